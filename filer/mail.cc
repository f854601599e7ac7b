/*
 * Turns a message from FBB or from e-mail into a filed text, a waiting text or a refusal, and lets
 * the sysop settle the waiting ones. take_in decides on call sign, database, subject and trust;
 * take_message then files through file_text, or keeps the text with keep_waiting. Accepting and
 * rejecting go through on_waiting, which holds the waiting texts' lock until the text is settled.
 * All but the listing work inside run_and_deliver, which may run the site's part as the site's
 * owner and writes FBB's import file only once that part has ended.
 */
#include "filer/mail.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>

#include "common/console.h"
#include "common/execution_error.h"
#include "common/files.h"
#include "common/text.h"
#include "filer/answer.h"
#include "filer/change_lock.h"
#include "filer/database.h"
#include "filer/filing.h"
#include "filer/import.h"
#include "filer/import_folder.h"
#include "filer/lock.h"
#include "filer/newest.h"
#include "filer/shown_text.h"
#include "filer/site_commands.h"
#include "filer/site_owner.h"
#include "filer/text_copy.h"
#include "filer/text_rules.h"
#include "formats/pending_texts.h"
#include "formats/quelvan_config.h"

namespace quelvan::filer {

namespace {

using formats::MailSettings;
using formats::PendingText;

bool holds(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A call sign as FBB gives it, without the SSID and a BBS after "@".
std::string bare_call(std::string call) {
    // The part after "@" is cut first, then the SSID: "ab1cd-7@xy2zz" becomes "ab1cd-7" and then
    // "AB1CD". Where a sign is missing, find gives npos and substr keeps the whole string.
    call = call.substr(0, call.find('@'));
    return upper(call.substr(0, call.find('-')));
}

bool has_digit(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The names that are this server's own: messages from them are never
// taken, and they are never answered.
std::vector<std::string> own_names(const Message& message, const MailSettings& mail) {
    std::vector<std::string> names = mail.servers;
    for (const auto& [database, list] : mail.database_names)
        names.insert(names.end(), list.begin(), list.end());
    // Put in upper case because take_in compares these names with the sender in upper case.
    if (mail.address)
        names.push_back(upper(*mail.address));
    // With FBB, the names a message was sent to count as the server's own, so a message whose
    // sender is also its addressee is refused. An e-mail's addressees are not added.
    if (message.from_fbb)
        names.insert(names.end(), message.to.begin(), message.to.end());
    return names;
}

std::string database_list(const std::vector<std::string>& databases) {
    std::string list;
    for (const auto& name : databases)
        list += (list.empty() ? "" : ", ") + name;
    return list.empty() ? "none yet" : list;
}

// The database a message goes to and the subject it is filed with, by the
// names it came to, else by its title's "NAME:" prefix.
void find_database(const Message& message, const MailSettings& mail,
                   const std::vector<std::string>& databases, Intake& in) {
    std::string title = as_one_line(message.title);
    // The loops run to their end, so when several addressees or databases match, the last match
    // visited sets both the database and the server name the answer comes from.
    for (const auto& [database, names] : mail.database_names) {
        for (const auto& to : message.to) {
            if (holds(names, to)) {
                in.database = database;
                in.server = to;
            }
        }
    }
    // "tech : Dipole" gives the prefix "TECH". A title without a colon gives an empty prefix,
    // which can't equal a chosen database below.
    std::size_t colon = title.find(':');
    std::string prefix =
        colon == std::string::npos ? "" : upper(trim(title.substr(0, colon)));
    // The title decides only when no addressee did, and only for a database the site has, so an
    // ordinary title such as "Question: antennas" doesn't pick one.
    if (in.database.empty() && holds(databases, prefix))
        in.database = prefix;
    // The prefix is taken off only when it names the database chosen. A message addressed to
    // TECH's own name but titled "NEWS: Dipole" keeps its whole title as the subject. The test for
    // an empty database also ensures that there is a colon to cut after.
    if (!in.database.empty() && prefix == in.database)
        title = std::string(trim(std::string_view(title).substr(colon + 1)));
    in.subject = title;
    // The second refusal can only concern a database that mail.database_names gave, since a
    // title's prefix was looked up in the site's list before it was used.
    if (in.database.empty())
        in.refusal =
            "its title names no database: begin the title with the database's name and "
            "a colon, as TECH: Dipole for 40 m (the databases here: " +
            database_list(databases) + ")";
    else if (!holds(databases, in.database))
        in.refusal = "the database " + in.database + " is not one of this site";
}

// The subject as filed: the text's first line when the title gives none,
// cut to the subject field.
void fit_subject(const Message& message, Intake& in) {
    // This happens with an empty title and also with a bare "TECH:", whose prefix was cut off
    // before. The note is added only when the text's first line did give a subject.
    if (in.subject.empty()) {
        in.subject = as_one_line(first_line_subject(message.text));
        if (!in.subject.empty())
            in.notes.push_back("The subject was taken from the text's first line.");
    }
    // The limit counts bytes. Blanks left at the end by the cut are trimmed, so the result can be
    // shorter than the limit, and the note shows the sender the subject that remains.
    if (in.subject.size() > kMaxSubjectLength) {
        in.subject = std::string(
            trim_right(std::string_view(in.subject).substr(0, kMaxSubjectLength)));
        in.notes.push_back("The subject was cut to " + std::to_string(kMaxSubjectLength) +
                           " characters: " + in.subject);
    }
}

}  // namespace

Intake take_in(const Message& message, const MailSettings& mail,
               const std::vector<std::string>& databases, std::size_t size) {
    // Checks run in turn and the first refusal ends them. The server name, the call sign and the
    // address to answer are worked out before any refusal, because take_message needs them to tell
    // the sender; the database and subject may still be empty in a refused Intake.
    Intake in;
    const std::vector<std::string> own = own_names(message, mail);
    // The first addressee is only a fallback: an addressee among the server's own names is
    // preferred, so that the answer comes from the name the sender wrote to.
    in.server = message.to.empty() ? "" : message.to[0];
    for (const auto& to : message.to) {
        if (holds(own, to)) {
            in.server = to;
            break;
        }
    }
    // Tells a sender identified by FBB or by a mail-call entry from one who merely gets the
    // default call sign. Only the former can be trusted below.
    bool known_sender = message.from_fbb;
    if (message.from_fbb) {
        in.call = bare_call(message.from);
        in.answer_to = in.call;
    } else {
        in.answer_to = message.from;
        // The address is looked up just as the message gives it. An address without an entry can
        // still be handled under the default call sign, but its text then waits for the sysop,
        // even if that call sign is on a trusted list.
        auto mapped = mail.calls.find(message.from);
        if (mapped != mail.calls.end()) {
            in.call = mapped->second;
            known_sender = true;
        } else if (mail.default_call) {
            in.call = *mail.default_call;
        }
    }
    // Never an answer to an answer, to a program, to a server.
    std::string sender = message.from_fbb ? in.call : upper(message.from);
    // Both forms of an FBB sender are compared: the bare call and the full name as given. With a
    // server name "TECH", a message from "TECH-1" matches through the bare call.
    bool from_own = holds(own, sender) || holds(own, upper(message.from));
    // Clearing answer_to silences every later answer, since give_answer stops on an empty address,
    // but it does not by itself refuse the message. Titles beginning "Re:" in any case of letters
    // count as answers, and an FBB sender without a digit, such as "SYSOP", gets none.
    if (from_own || message.automatic ||
        lower(trim(message.title).substr(0, 3)) == "re:" ||
        (message.from_fbb && !has_digit(in.call)))
        in.answer_to.clear();

    const std::size_t max = mail.max_size.value_or(formats::kDefaultMailMaxSize);
    // The first reason that applies is the one told. The size compared is that of the raw message,
    // headers included, not of the text alone.
    if (from_own) {
        in.refusal = "it comes from the server's own name " + sender;
    } else if (!message.problem.empty()) {
        in.refusal = message.problem;
    } else if (size > max) {
        in.refusal = "it is over the " + std::to_string(max) +
                     " bytes this site takes (mail-max-size)";
    } else if (in.call.empty()) {
        in.refusal = "the address " + message.from +
                     " has no call sign here (mail-call), and the site has no "
                     "mail-default-call";
    } else if (std::string problem = call_sign_problem(in.call); !problem.empty()) {
        in.refusal = problem;
    }
    if (!in.refusal.empty())
        return in;
    find_database(message, mail, databases, in);
    if (!in.refusal.empty())
        return in;
    // The whole text is tried here with nothing written, so that one which could never be filed is
    // refused at once and does not end up waiting for the sysop.
    TextStream text;
    text.feed_all(message.text);
    if (!text.problem().empty()) {
        in.refusal = "the text cannot be filed: " + text.problem();
        return in;
    }
    // This comes after find_database, which has taken the database's prefix off the title; cutting
    // first would spend part of the subject's length on the prefix.
    fit_subject(message, in);
    // Trust is per database: the sender must be known, the database must have a trusted list, and
    // the call sign must be on it. Failing that, the text is not refused but waits.
    auto trusted = mail.trusted.find(in.database);
    in.trusted =
        known_sender && trusted != mail.trusted.end() && holds(trusted->second, in.call);
    return in;
}

namespace {

// The outcome of filing one text.
struct Filed {
    // Stays -1 unless the text was filed, so callers test for number >= 0. At most one of number,
    // duplicate_of and problem is set, and callers look at them in that order.
    int number = -1;
    std::string duplicate_of;  // the number of the same text, filed before
    std::string problem;       // why it could not be filed
    bool may_pass = false;     // the problem is a lock or the disk
};

// Files `text` in `database` by the filing path of add: under the
// database's lock, never twice.
Filed file_text(Env& env, const std::string& database, const std::string& call,
                const std::string& subject, const std::string& text, double wait) {
    Filed filed;
    Target target;
    filed.problem = open_database(env.files, database, target);
    if (!filed.problem.empty())
        return filed;
    // Both are checked here although take_in has looked at the call sign, because accept_pending
    // brings values read back from a waiting text or given on the command line.
    filed.problem = subject_problem(subject);
    if (filed.problem.empty())
        filed.problem = call_sign_problem(call);
    if (!filed.problem.empty())
        return filed;
    try {
        // The lock lives to the end of the try block, so the search for a duplicate, the reading
        // of the newest number and the filing are one step to other runs. Released earlier, two
        // runs could file the same text twice or settle on the same number.
        FileLock lock;
        filed.problem = lock_for_change(env.files, target, wait, lock);
        if (!filed.problem.empty()) {
            filed.may_pass = true;
            return filed;
        }
        // With no output given, copy_text only reads the text through for its fingerprint. The
        // filing below uses the same function, so both passes treat the text alike.
        Fingerprint print =
            copy_text(*std::make_unique<BytesInput>(text), nullptr).fingerprint();
        // The second argument makes a fresh input over the text each time number_of asks for one,
        // so a comparison starts at the first byte.
        filed.duplicate_of = FiledTexts(env.files, target)
                                 .number_of(print, [&]() -> std::unique_ptr<InputFile> {
                                     return std::make_unique<BytesInput>(text);
                                 });
        if (!filed.duplicate_of.empty())
            return filed;
        // Read only once the lock is held: a number read before could be out of date by the time
        // of filing.
        Newest newest = read_newest(env.files, target);
        filed.problem = numbering_problem(env.files, target, newest);
        if (!filed.problem.empty())
            return filed;
        // The text is not copied into the item but written by this function when file_texts asks
        // for it. It refers to `text`, which stays alive because file_texts is called within this
        // block.
        Text item{filed_call(call), filed_subject(subject),
                  [&](OutputFile& out) -> std::string {
                      BytesInput in(text);
                      std::string fault = copy_text(in, &out).problem();
                      return fault.empty() ? "" : "the text cannot be filed: " + fault;
                  }};
        Filing filing = file_texts(env.files, target, newest, {item});
        if (!filing.problem.empty())
            filed.problem = filing.problem;
        else
            filed.number = filing.numbers[0];
    } catch (const ExecutionError& failure) {
        // The failure becomes a problem text instead of leaving the function, which lets
        // take_message keep the message waiting and lets accept_pending leave the waiting text
        // where it is.
        filed.problem = failure_text_at(failure, env.files);
        filed.may_pass = true;
    }
    return filed;
}

// The site's databases, by QUELVAN.CFG's sections.
std::vector<std::string> site_databases(FileSystem& files) {
    std::vector<std::string> names;
    // Without the configuration file the list is empty, and take_in then refuses each message that
    // gets as far as the choice of a database.
    if (!files.exists("", formats::kQuelvanConfigFile))
        return names;
    for (const auto& section :
         formats::read_server_settings(files.read_lines(formats::kQuelvanConfigFile))
             .sections)
        names.push_back(upper(trim_right(section.key)));
    // The names are in upper case without trailing blanks, the form find_database puts a title's
    // prefix in before comparing.
    return names;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// What the site's part of a run hands back to the part that delivers:
// its exit status and the answers that go through FBB's import file.
struct Outcome {
    int status = exit_status::ok;
    std::vector<std::string> fbb_answers;
};

std::string pack(const Outcome& outcome) {
    // The form is the status and a newline, then for each answer its length, a newline and its
    // bytes. Status 0 with the one answer "Hello" packs as 0, newline, 5, newline, Hello. Answers
    // have lines of their own, so a length marks their end and not a separator.
    std::string bytes = std::to_string(outcome.status) + "\n";
    for (const auto& answer : outcome.fbb_answers)
        bytes += std::to_string(answer.size()) + "\n" + answer;
    return bytes;
}

Outcome unpack(const std::string& bytes) {
    Outcome outcome;
    std::size_t at = bytes.find('\n');
    // Bytes without a first newline hold no complete status, so the run counts as refused and not
    // as done.
    if (at == std::string::npos)
        return {exit_status::refused, {}};
    outcome.status = std::atoi(bytes.substr(0, at).c_str());
    ++at;
    // For the nine bytes of status 0 and "Hello", `at` starts at 2, the newline is found at 3,
    // five bytes are taken from 4, and `at` becomes 9, which ends the loop. pack and this loop
    // must change together.
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            break;
        std::size_t size = std::strtoul(bytes.substr(at, end - at).c_str(), nullptr, 10);
        outcome.fbb_answers.push_back(bytes.substr(end + 1, size));
        at = end + 1 + size;
    }
    return outcome;
}

// Whether this run hands the site's part to the site's owner.
bool splits(const FilerHost& host) {
    // Both must hold: the host asks for the split, and the site belongs to another user. Otherwise
    // the whole run stays in this process.
    return host.split_as_root && site_of_another_user();
}

// The site's settings, read in the part of the run that works on the site.
formats::SharedSettings site_settings(Env& env) {
    return formats::read_shared_settings(env.files).settings;
}

// The code page texts and answers are converted with.
std::string mail_code_page(const formats::SharedSettings& settings) {
    return formats::settings_code_page(settings).value_or(kDefaultMailCodePage);
}

// The site's part of a run, given the site's settings.
using SiteWork = std::function<Outcome(const formats::SharedSettings&)>;

// Runs the site's part (`work`) as run_as_site_owner says when the host
// splits, with the site's settings read once there (or `known`, read
// already, when the run does not split), then appends its FBB answers to
// FBB's import file: the one the site's QUELVAN.SET names, or, for a run
// as root, only the one FBB's own configuration names (the site's owner
// never chooses a file for root to write).
int run_and_deliver(Env& env, const FilerHost& host, const SiteWork& work, double wait,
                    const formats::SharedSettings* known = nullptr) {
    std::optional<std::string> configured;
    Outcome outcome;
    if (splits(host)) {
        try {
            // Only the packed string comes back from the site's part, so whatever the delivering
            // part needs must be in Outcome. The settings are read inside, and `known` is not used
            // on this path.
            outcome =
                unpack(run_as_site_owner([&] { return pack(work(site_settings(env))); }));
        } catch (const std::runtime_error& failure) {
            // The status asks for another try, which also makes mail_message leave FBB's file in
            // place.
            env.console.line(std::string("dbfile: ") + failure.what());
            return kTryAgainLater;
        }
    } else {
        const formats::SharedSettings settings = known ? *known : site_settings(env);
        configured = settings.mail.import_file;
        outcome = work(settings);
    }
    if (outcome.fbb_answers.empty())
        return outcome.status;
    std::string import_file =
        fbb_import_file(env.files.disk(), configured, host.fbb_config);
    // The answers are joined so that the import file is opened and waited for once.
    std::string all;
    for (const auto& answer : outcome.fbb_answers)
        all += answer;
    // A failure here is told on the console but leaves the status alone: the text has been filed,
    // kept or refused already, and a repeated run would handle the message a second time.
    std::string problem = append_to_import_file(env.files.disk(), import_file, all, wait,
                                                seconds_since_epoch(env.clock.now()));
    if (!problem.empty())
        env.console.line("dbfile: the sender was not told: " + problem);
    else
        env.console.line("dbfile: the answer went to FBB's import file " + import_file);
    return outcome.status;
}

// The e-mail address answers come from.
std::string own_address(const MailSettings& mail, const Intake& in) {
    if (mail.address)
        return *mail.address;
    return in.server.empty() ? "dbfile" : lower(in.server);
}

// Gives `answer`: an FBB one into the outcome, an e-mail through sendmail
// or, when `may_print` and mail-sendmail is off, on standard output.
void give_answer(Env& env, const formats::SharedSettings& settings, const Answer& answer,
                 const std::string& from_address, bool may_print, Outcome& outcome) {
    const MailSettings& mail = settings.mail;
    // The one place where "no answer" takes effect: take_in clears the address, and callers may
    // then call this without a test of their own.
    if (answer.to.empty())
        return;
    // Only collected here, because FBB's import file is written by run_and_deliver after the
    // site's part is over, possibly as a different user.
    if (answer.fbb) {
        outcome.fbb_answers.push_back(fbb_answer_bytes(answer));
        return;
    }
    std::string bytes = mail_answer_bytes(answer, from_address, mail_code_page(settings));
    // An unset mail-sendmail counts as "off", "on" stands for the default program, and any other
    // value is itself passed on as the program to use.
    std::string how = mail.sendmail.value_or("off");
    if (how == "off") {
        // dbfile mail may print the answer for whoever started it to pass on; when a waiting text
        // is settled, output goes to the sysop, so the console only says that the sender was not
        // told.
        if (may_print)
            env.console.out(bytes);
        else
            env.console.line(
                "dbfile: the sender was not told: answers to e-mail go out only with "
                "mail-sendmail on (QUELVAN.SET)");
        return;
    }
    std::string problem = send_mail(how == "on" ? formats::kDefaultSendmail : how, bytes);
    if (!problem.empty())
        env.console.line("dbfile: the sender was not told: " + problem);
}

// Keeps `text` waiting under the next number, holding the waiting texts'
// lock. Returns "" or why it could not be kept.
std::string keep_waiting(Env& env, PendingText& text, double wait) {
    try {
        // The folder is made first, since a site that has never kept a text need not have one.
        env.files.make_directories(formats::kPendingDir);
        FileLock lock;
        const std::string path = formats::pending_lock_path();
        std::string problem =
            lock.acquire(env.files, path, path, wait, Guarded::WaitingTexts);
        if (!problem.empty())
            return problem;
        // With 3 and 7 waiting the new text gets 8; once 7 is settled the next gets 4, so numbers
        // can come back. This relies on pending_numbers listing them in ascending order, and on
        // the lock, without which two runs could choose the same number. The number is set in the
        // caller's text, which take_message then shows.
        std::vector<int> numbers = formats::pending_numbers(env.files);
        text.number = numbers.empty() ? 1 : numbers.back() + 1;
        formats::write_pending(env.files, text);
    } catch (const ExecutionError& failure) {
        return failure_text(failure);
    }
    return "";
}

// The input, at most `max` + 1 bytes of it.
std::string read_input(InputFile& in, std::size_t max) {
    std::string bytes;
    char buffer[8192];
    // One byte past the limit is enough for take_in to see that a message is too big, without
    // reading all of it. With a limit of 10, an input of 500 bytes stops at 11, and 11 > 10
    // refuses it.
    while (bytes.size() <= max) {
        std::size_t got =
            in.read(buffer, std::min(sizeof buffer, max + 1 - bytes.size()));
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    return bytes;
}

Answer answer_for(const Message& message, const Intake& in) {
    Answer answer;
    answer.fbb = message.from_fbb;
    answer.to = in.answer_to;
    answer.from = in.server;
    // The answer carries the sender's own title, database prefix included, so that it can be
    // recognised; the filed subject only fills in for a missing title.
    answer.title = message.title.empty() ? in.subject : as_one_line(message.title);
    answer.message_id = message.message_id;
    return answer;
}

// The site's part of dbfile mail: the message taken in, filed or kept.
Outcome take_message(const Message& message, std::size_t size,
                     const formats::SharedSettings& settings, Env& env, double wait) {
    Outcome outcome;
    const MailSettings& mail = settings.mail;
    Intake in = take_in(message, mail, site_databases(env.files), size);
    Answer answer = answer_for(message, in);
    const std::string from_address = own_address(mail, in);
    // Adds the notes on a subject taken from the text or cut to every answer it gives. The refusal
    // below and the failure to keep the text set their lines directly and leave the notes out.
    auto tell = [&](std::vector<std::string> lines) {
        lines.insert(lines.end(), in.notes.begin(), in.notes.end());
        answer.lines = lines;
        give_answer(env, settings, answer, from_address, true, outcome);
    };
    const std::string what = quoted(in.subject);
    if (!in.refusal.empty()) {
        env.console.line("dbfile: the message from " + message.from +
                         " was not filed: " + in.refusal);
        answer.lines = {
            "Your message " +
            quoted(as_one_line(message.title.empty() ? "(no title)" : message.title)) +
            " was not filed: " + in.refusal + "."};
        give_answer(env, settings, answer, from_address, true, outcome);
        outcome.status = exit_status::refused;
        return outcome;
    }
    // The reason for an untrusted sender; it is replaced below when a trusted text could not be
    // filed.
    std::string why_waiting = in.call + " is not trusted for " + in.database;
    if (in.trusted) {
        Filed filed =
            file_text(env, in.database, in.call, in.subject, message.text, wait);
        if (filed.number >= 0) {
            // (Standard output is the answer's when it goes there.)
            env.console.line("dbfile: filed as " + in.database + " " +
                             number_digits(filed.number));
            tell({"Your text " + what + " is filed as " + in.database + " " +
                  number_digits(filed.number) + "."});
            return outcome;
        }
        // A duplicate is a success: the text is in the database, so nothing is kept and the status
        // stays ok.
        if (!filed.duplicate_of.empty()) {
            env.console.line("dbfile: the same text is filed as " + in.database + " " +
                             filed.duplicate_of + " already");
            tell({"The same text is filed as " + in.database + " " + filed.duplicate_of +
                  " already; it was not filed again."});
            return outcome;
        }
        // From here a trusted text takes the same way as an untrusted one, whatever the problem
        // was, so that a busy lock or a full disk doesn't lose it.
        why_waiting = "it could not be filed at once: " + filed.problem;
    }
    // Holds all that a later accept or reject needs to file the text and answer its sender,
    // because the message itself is no longer at hand then. The reason for waiting comes first
    // among the notes.
    PendingText text;
    text.time = formats::pending_time(env.clock.now());
    text.via = message.from_fbb ? formats::kViaFbb : formats::kViaMail;
    text.call = in.call;
    text.answer_to = in.answer_to;
    text.server = in.server;
    text.database = in.database;
    text.subject = in.subject;
    text.title = as_one_line(message.title);
    text.message_id = message.message_id;
    text.notes = {why_waiting};
    text.notes.insert(text.notes.end(), in.notes.begin(), in.notes.end());
    text.text = message.text;
    std::string problem = keep_waiting(env, text, wait);
    if (!problem.empty()) {
        env.console.line("dbfile: the message from " + message.from +
                         " could be neither filed nor kept: " + problem);
        answer.lines = {"Your text " + what +
                        " could not be taken now; please send it again later."};
        give_answer(env, settings, answer, from_address, true, outcome);
        // With this status FBB's file is not removed, as the text is stored nowhere else.
        outcome.status = kTryAgainLater;
        return outcome;
    }
    env.console.line(cat("dbfile: the text waits for your say as number ", text.number,
                         " (", why_waiting, "); dbfile pending ", text.number,
                         " shows it"));
    tell({"Your text " + what + " waits for the sysop's say before it is filed in " +
          in.database + "."});
    return outcome;
}

// The number of a waiting text given on the command line; nothing (told
// on the console) when it is none.
std::optional<int> waiting_number(const std::string& word, Env& env) {
    char* end = nullptr;
    long number = std::strtol(word.c_str(), &end, 10);
    // The whole word must be a number, so "12x" is refused, as is 0. A number too big for long
    // comes back from strtol as its largest value and fails the range test; the upper bound also
    // makes the cast to int lossless.
    if (word.empty() || *end != '\0' || number < 1 || number > 999999999) {
        env.console.line("dbfile: \"" + word + "\" is no number of a waiting text");
        return std::nullopt;
    }
    return static_cast<int>(number);
}

bool pending_folder_exists(FileSystem& files) {
    return files.info(formats::kPendingDir).kind == FileKind::Directory;
}

// The waiting text `number`, read under the waiting texts' lock (`lock`);
// nothing (told on the console) when there is none or the lock cannot be
// had.
std::optional<PendingText> take_waiting(Env& env, int number, double wait,
                                        FileLock& lock) {
    // The lock belongs to the caller, so it is still held after this returns and the text can't be
    // settled by another run in between.
    const std::string path = formats::pending_lock_path();
    // Without the folder the lock is passed over, and the read below leads to the usual message
    // that no such text waits. Asking for a text that isn't there thus creates nothing.
    if (pending_folder_exists(env.files)) {
        std::string problem =
            lock.acquire(env.files, path, path, wait, Guarded::WaitingTexts);
        if (!problem.empty()) {
            env.console.line("dbfile: " + problem);
            return std::nullopt;
        }
    }
    std::optional<PendingText> text = formats::read_pending(env.files, number);
    if (!text)
        env.console.line(cat("dbfile: no text waits as number ", number,
                             "; dbfile pending lists those that wait"));
    return text;
}

// Runs `act` on the waiting text `number`, taken under the waiting
// texts' lock in the site's part of the run; the run is refused when there
// is no such text.
int on_waiting(Env& env, const FilerHost& host, int number, double wait,
               const std::function<void(const PendingText&,
                                        const formats::SharedSettings&, Outcome&)>& act) {
    return run_and_deliver(
        env, host,
        [&](const formats::SharedSettings& settings) {
            Outcome outcome;
            // Declared outside `act`'s call so that it is held until the text is filed or dropped
            // and its file removed. When accepting, file_text takes the database's lock inside
            // this one; take_message never holds the two together, so the order is the same
            // everywhere here.
            FileLock lock;
            std::optional<PendingText> text = take_waiting(env, number, wait, lock);
            if (!text)
                outcome.status = exit_status::refused;
            else
                act(*text, settings, outcome);
            return outcome;
        },
        wait);
}

Answer answer_to_waiting(const PendingText& text) {
    Answer answer;
    // The way the message came decides the way its answer goes, as recorded when the text was
    // kept.
    answer.fbb = text.via == formats::kViaFbb;
    answer.to = text.answer_to;
    answer.from = text.server;
    answer.title = text.title.empty() ? text.subject : text.title;
    answer.message_id = text.message_id;
    return answer;
}

// The waiting text's file removed, and the answer given (through sendmail
// or FBB only: the sysop's terminal is no way to the sender).
void close_waiting(Env& env, const formats::SharedSettings& settings,
                   const PendingText& text, Answer answer, Outcome& outcome) {
    // The file goes before the answer, so an answer that can't be sent does not leave a settled
    // text in the list.
    formats::remove_pending(env.files, text.number);
    // give_answer would pass over an empty address without a word; here the sysop is told why
    // nobody is answered.
    if (answer.to.empty()) {
        env.console.line(
            "dbfile: its sender is not answered (the message was an "
            "answer, or sent by a program)");
        return;
    }
    give_answer(env, settings, answer, settings.mail.address.value_or(lower(text.server)),
                false, outcome);
}

}  // namespace

int mail_message(const Args& args, Env& env, const FilerHost& host) {
    // The message is read first, by this process: FBB's file is FBB's.
    formats::SharedSettings settings = formats::read_shared_settings(env.files).settings;
    const std::size_t max = settings.mail.max_size.value_or(formats::kDefaultMailMaxSize);
    const bool from_fbb = args.has("--fbb");
    const std::string fbb_file = args.value("--fbb");
    std::string bytes;
    if (from_fbb) {
        RegularFileInput in(env.files.disk());
        if (in.open(fbb_file))
            bytes = read_input(in, max);
        // Tested after the reading, so it covers both a file that could not be opened and one that
        // failed part way. This return also skips the removal of FBB's file below.
        if (!in.problem().empty()) {
            env.console.line("dbfile: cannot read the message " + fbb_file + ": " +
                             in.problem());
            return exit_status::refused;
        }
    } else {
        ConsoleInput in(env.console);
        bytes = read_input(in, max);
    }
    // Taken before parsing, so that the limit applies to what was read, up to one byte beyond it.
    const std::size_t size = bytes.size();
    // The message is parsed inside the site's part, because an e-mail is converted with the code
    // page from the settings read there. The settings read above are handed over for a run that
    // does not split, which saves reading them twice.
    int status = run_and_deliver(
        env, host,
        [&](const formats::SharedSettings& site) {
            Message message = from_fbb ? read_fbb_message(bytes)
                                       : read_mail_message(bytes, mail_code_page(site));
            return take_message(message, size, site, env, args.wait);
        },
        args.wait, &settings);
    // FBB leaves its file to the server; one dealt with goes.
    if (from_fbb && status != kTryAgainLater)
        env.files.disk().unlink(fbb_file);
    return status;
}

int list_pending(const Args& args, Env& env) {
    // A waiting text is in the code page dbfile mail converted it to.
    Shown shown(env.files, kDefaultMailCodePage);
    if (!args.words.empty()) {
        std::optional<int> number = waiting_number(args.words[0], env);
        if (!number)
            return exit_status::usage;
        std::optional<PendingText> text = formats::read_pending(env.files, *number);
        if (!text) {
            env.console.line(cat("dbfile: no text waits as number ", *number,
                                 "; dbfile pending lists those that wait"));
            return exit_status::refused;
        }
        std::string bytes = formats::pending_bytes(*text);
        env.console.out(shown(bytes));
        if (!bytes.empty() && bytes.back() != '\n')
            env.console.out("\n");
        return exit_status::ok;
    }
    std::vector<int> numbers = formats::pending_numbers(env.files);
    if (numbers.empty()) {
        env.console.line("dbfile: no text waits for your say");
        return exit_status::ok;
    }
    for (int number : numbers) {
        std::optional<PendingText> text = formats::read_pending(env.files, number);
        // A file that can't be read as a waiting text gets a line with its path, and the listing
        // goes on, so one bad file doesn't hide the others.
        if (!text) {
            env.console.out(cat(number, "  (not a waiting text's file: ",
                                formats::pending_file_path(number), ")\n"));
            continue;
        }
        std::string call = text->call;
        // Pads for the columns without ever cutting: "AB1CD" gets five blanks, while a call of
        // twelve characters stays whole and shifts its line.
        call.resize(std::max<std::size_t>(call.size(), 10), ' ');
        std::string database = text->database.empty() ? "?" : text->database;
        database.resize(std::max<std::size_t>(database.size(), 4), ' ');
        env.console.out(cat(number, "  ", text->time, "  ", shown(call), " ", database,
                            "  ", shown(text->subject), "\n"));
    }
    return exit_status::ok;
}

int accept_pending(const Args& args, Env& env, const FilerHost& host) {
    std::optional<int> number = waiting_number(args.words[0], env);
    if (!number)
        return exit_status::usage;
    // Checked before any lock is taken or site work begun, so a bad subject costs nothing and
    // leaves the waiting text alone.
    if (args.has("--subject")) {
        std::string problem = subject_problem(args.value("--subject"));
        if (!problem.empty())
            return refuse_change(env, {problem});
    }
    return on_waiting(
        env, host, *number, args.wait,
        [&](const PendingText& waiting, const formats::SharedSettings& settings,
            Outcome& outcome) {
            const PendingText* text = &waiting;
            // --into wins over the database stored with the text, and either is put in upper case,
            // as the site's names are.
            std::string database =
                upper(args.has("--into") ? args.value("--into") : text->database);
            // Brought to its filed form here as well, so that the answer quotes the subject the
            // sender will find in the database.
            std::string subject = args.has("--subject")
                                      ? filed_subject(args.value("--subject"))
                                      : text->subject;
            if (database.empty()) {
                outcome.status = refuse_change(
                    env, {cat("text ", *number,
                              " names no database; give it one with --into NAME")});
                return;
            }
            // There is no look at the trusted lists: the sysop's command takes their place. The
            // database, call sign and duplicate checks still apply.
            Filed filed =
                file_text(env, database, text->call, subject, text->text, args.wait);
            Answer answer = answer_to_waiting(*text);
            if (filed.number >= 0) {
                env.console.out(database + " " + number_digits(filed.number) + "\n");
                answer.lines = {"Your text " + quoted(subject) + " is filed as " +
                                database + " " + number_digits(filed.number) + "."};
            } else if (!filed.duplicate_of.empty()) {
                env.console.line("dbfile: the same text is filed as " + database + " " +
                                 filed.duplicate_of + " already; the waiting text goes");
                answer.lines = {"The same text is filed as " + database + " " +
                                filed.duplicate_of + " already; it was not filed again."};
            } else {
                // Returning before close_waiting keeps the text waiting and its sender unanswered,
                // so the sysop can accept it again once the problem is gone.
                outcome.status = refuse_change(env, {filed.problem});
                return;
            }
            close_waiting(env, settings, *text, answer, outcome);
        });
}

int reject_pending(const Args& args, Env& env, const FilerHost& host) {
    std::optional<int> number = waiting_number(args.words[0], env);
    if (!number)
        return exit_status::usage;
    // Made one line before the test, since it becomes part of a line in the sender's answer.
    std::string reason = as_one_line(args.value("--reason"));
    if (reason.empty()) {
        env.console.line("dbfile: reject needs --reason TEXT, which the sender is told");
        return exit_status::usage;
    }
    return on_waiting(env, host, *number, args.wait,
                      [&](const PendingText& waiting,
                          const formats::SharedSettings& settings, Outcome& outcome) {
                          const PendingText* text = &waiting;
                          Answer answer = answer_to_waiting(*text);
                          answer.lines = {"Your text " + quoted(text->subject) +
                                          " was not filed: " + reason};
                          // Nothing is filed on this path: the text's file is removed, and the
                          // reason goes to the sender if there is one to answer.
                          close_waiting(env, settings, *text, answer, outcome);
                          env.console.line(cat("dbfile: text ", *number, " is dropped"));
                      });
}

}  // namespace quelvan::filer
