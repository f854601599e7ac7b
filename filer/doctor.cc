// dbfile doctor: the whole site checked, each fault said in plain words
// with a command or step that mends it; --fix removes leftover temporary
// files and the files of users not seen for --days days, --dry-run lists
// what --fix would remove (doctor_cleanup.h says what may go, and when).
// The checks change nothing. The age of a file is told by the run's
// clock.
#include <cstdlib>
#include <ostream>

#include "common/files.h"
#include "common/text.h"
#include "filer/check.h"
#include "filer/config_faults.h"
#include "filer/database.h"
#include "filer/doctor_cleanup.h"
#include "filer/doctor_report.h"
#include "filer/newest.h"
#include "filer/site_commands.h"
#include "filer/site_paths.h"
#include "filer/site_settings.h"
#include "formats/help_files.h"
#include "formats/newest_number.h"
#include "formats/pending_texts.h"
#include "formats/quelvan_config.h"
#include "formats/site_config_edit.h"
#include "formats/vorlen_config.h"

namespace quelvan::filer {

using namespace formats;

namespace {

// A user not seen for this many days is named, and removed by --fix.
constexpr long kDefaultDays = 90;

// An empty `written` stands for the site directory, which `what` alone then names. real_directory
// looks the directory up, and at most one fault comes of it: the write test is made only on a
// directory that was found, and only where `must_write` asks for it.
void check_directory(Report& report, FileSystem& files, const std::string& written,
                     const std::string& what, bool must_write) {
    std::string named = written.empty() ? what : what + " " + written;
    std::optional<std::string> real = real_directory(files, written);
    if (!real) {
        report.fault(named + " does not exist; create it (mkdir -p " +
                     plain_prefix(written) + ")");
    } else if (must_write && !files.may_write_into(*real)) {
        // The answer holds for the user who runs doctor, so the message asks for another run as
        // the user the programs run under.
        report.fault("the programs cannot write in " + named +
                     "; give the user that runs them write access (chown or chmod), and "
                     "run dbfile doctor as that user");
    }
}

// `why` ends both messages, after "and" or after a semicolon, so callers pass a clause that starts
// in lower case and says what the lack causes or what to write.
void check_file(Report& report, FileSystem& files, const std::string& dir,
                const std::string& bare, const std::string& why) {
    if (files.exists(dir, bare))
        return;
    std::string path = files.real_path(dir + bare);
    // The link itself is looked at, not what it points to; otherwise a symbolic link could not be
    // told apart and the fault would give the wrong cause.
    FileInfo info = files.info(path, Links::NoFollow);
    if (info.kind == FileKind::Other || info.kind == FileKind::Directory ||
        info.kind == FileKind::Link)
        report.fault(path + " is not a regular file (" +
                     (info.kind == FileKind::Directory ? "a directory"
                      : info.kind == FileKind::Link    ? "a symbolic link"
                                                       : "a FIFO, socket or device") +
                     "), so the programs take it as missing; move it away (mv '" + path +
                     "' '" + path + ".moved') and " + why);
    else
        report.fault(path + " is missing; " + why);
}

// Each database the door manager offers, as the server would open it.
void check_databases(Report& report, Env& env, const SiteSettings& site) {
    const ServerSettings& server = site.server;
    const DoorSettings& door = site.door;
    const std::vector<std::string>& server_lines = site.server_lines;
    // Faults of the configuration lines come first and stop nothing: the entries below are still
    // gone through one by one.
    for (const auto& fault : config_line_faults(site))
        report.fault(fault);
    for (const auto& entry : door.entries) {
        std::string where =
            std::string(kVorlenConfigFile) + " line " + std::to_string(entry.line_no);
        if (!is_sound_entry(entry))
            continue;
        // The search minds case and takes QUELVAN anywhere in the launch line. An entry without it
        // does not start the server, so it needs no section in QUELVAN.CFG.
        if (entry.launch.find("QUELVAN") == std::string::npos)
            continue;
        std::string name(trim_right(entry.name));
        formats::QuelvanConfig config;
        // The lines already read are searched here, before open_database, so that a missing
        // section can be told with the line of VORLEN.CFG that offers the name.
        auto result = formats::parse_quelvan_config(server_lines, name, config);
        // Two outcomes lead here, an end marker that comes before the section and a search that
        // ran to the end without finding it. Only the first adds "before its end marker" to the
        // message.
        if (result != formats::QuelvanConfigResult::Loaded || !config.found_section) {
            report.fault(where + " offers " + name + ", but " + kQuelvanConfigFile +
                         " has no section for it" +
                         (result == formats::QuelvanConfigResult::EndMarkerFirst
                              ? " before its end marker"
                              : "") +
                         "; add its key line (\"" + name_field(name) +
                         " db/dir/\") and capacity line before EOF, or remove the entry");
            continue;
        }
        Target target;
        // This looks the section up again but also applies the rules for names: a name of five
        // characters is refused here even when it has a section. On success it fills `target`,
        // which check_database needs below.
        std::string problem = open_database(env.files, name, target);
        if (!problem.empty()) {
            report.fault(problem);
            continue;
        }
        const ServerSection* section = find_section(server, name);
        // `dir` serves only the message. The test below uses config.db_dir, the directory that the
        // search of the server's lines gave, and that also stands in when find_section has
        // nothing.
        std::string dir = section ? section->dir : config.db_dir;
        if (!real_directory(env.files, config.db_dir)) {
            report.fault("the directory " + dir + " of " + name +
                         " does not exist; create "
                         "it (mkdir -p " +
                         dir + ")");
            // With the directory gone, the help, trailer and database checks are passed over, so
            // one cause gives one fault for this entry.
            continue;
        }
        check_file(
            report, env.files, server.text_dir, database_help_file(name),
            "HELP in " + name + " answers with it; write the help text of " + name);
        check_file(report, env.files, server.text_dir, database_trailer_file(name),
                   "write the trailer text of " + name + " (a line ending every reply)");
        CheckResult checked = check_database(env.files, target);
        // The faults come without the database's name, so it is put in front; a site with several
        // databases could not tell them apart otherwise.
        for (const auto& fault : checked.faults)
            report.fault(name + ": " + fault + " (see dbfile check " + name + ")");
    }
}

// --days, or the default; false (told on the console) when it is no
// whole number from 1.
bool read_days(const Args& args, Env& env, long& days) {
    // Set before the switch is looked at, so a run without --days returns true with 90.
    days = kDefaultDays;
    if (!args.has("--days"))
        return true;
    const std::string& text = args.value("--days");
    char* end = nullptr;
    days = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "30x" leaves `end` on the x and is
    // refused, as are "0" and "-5" by the lower bound. Blanks before the number are accepted. A
    // number too large for a long becomes the largest long, which no user's absence reaches.
    if (text.empty() || *end != '\0' || days < 1) {
        env.console.text(cat("dbfile: --days takes a whole number of days from 1, not \"",
                             text, "\"\n"));
        return false;
    }
    return true;
}

// False when either configuration file is missing: nothing else can be
// looked at then.
bool check_config_files(Report& report, FileSystem& files) {
    // Both files are looked for before either is reported, because each message depends on the
    // other file. With only VORLEN.CFG there, the advice is to write or copy QUELVAN.CFG; with
    // neither, it is to change directory or run dbfile init.
    bool have_server = files.exists("", kQuelvanConfigFile);
    bool have_door = files.exists("", kVorlenConfigFile);
    // Outside a site both are missing, and init makes a site; in a site
    // that has one of them, init writes nothing (it makes only new sites).
    const std::string from_new_site =
        "; write it by hand (quelvan-site(5)), or copy it from a new site that dbfile "
        "init /tmp/new --name SITE makes";
    if (!have_server)
        report.fault(
            std::string(kQuelvanConfigFile) +
            (have_door ? " is missing" + from_new_site
                       : " is missing; run dbfile doctor in the site directory, or make "
                         "a site with dbfile init DIR"));
    if (!have_door)
        report.fault(
            std::string(kVorlenConfigFile) +
            " is missing; users get \"The sysop has not configured this "
            "program\"" +
            (have_server ? from_new_site : "; dbfile init DIR makes both files"));
    return have_server && have_door;
}

// Call this only after check_config_files has returned true. The lines of QUELVAN.CFG go along
// with the parsed settings, since check_databases searches them again for each entry.
SiteSettings read_site_settings(FileSystem& files) {
    std::vector<std::string> server_lines = files.read_lines(kQuelvanConfigFile);
    return site_settings(std::move(server_lines), files.read_lines(kVorlenConfigFile));
}

// False when either file ends before its settings.
bool check_settings(Report& report, const SiteSettings& site) {
    if (!site.server.complete)
        report.fault(std::string(kQuelvanConfigFile) +
                     " has fewer than its five setting lines (site name, text directory, "
                     "door directory, search maximum, tail line); the server stops with "
                     "error 62");
    if (!site.door.complete)
        report.fault(std::string(kVorlenConfigFile) +
                     " has fewer than its two setting lines (BBS name, door directory); "
                     "the door manager stops with error 62");
    // Both files are judged before returning, so one run tells of both. False keeps doctor_site
    // from using directories that may never have been read.
    return site.server.complete && site.door.complete;
}

// The directories and files of the site itself.
void check_site_layout(Report& report, FileSystem& files, const SiteSettings& site) {
    const ServerSettings& server = site.server;
    const DoorSettings& door = site.door;
    // Both sides go through plain_prefix and upper first, so a difference in case alone is no
    // fault. The message shows them as they are written in the files.
    if (upper(plain_prefix(server.door_dir)) != upper(plain_prefix(door.door_dir)))
        report.fault("the door directories disagree: " + std::string(kQuelvanConfigFile) +
                     " line 3 says \"" + server.door_dir + "\", " + kVorlenConfigFile +
                     " line 2 says \"" + door.door_dir +
                     "\"; make them the same, or the server never finds a user's "
                     "door file");
    check_directory(report, files, "", "the site directory", true);
    check_directory(report, files, door.door_dir, "the door directory", true);
    // Write access is asked for the site and door directories but not for this one.
    check_directory(report, files, server.text_dir, "the text directory", false);
    check_file(report, files, "", kClosedDoorText,
               "a user whose door is closed gets no reply; write the text shown then, "
               "such as: printf 'No database door is open.\\r\\n' > VORLEN.TXT");
    check_file(report, files, door.door_dir, kDoorHelpFile,
               "DOOR HELP says the information file has not been provided; write the "
               "door manager's help text");
}

// What a dbfile create that stopped part way leaves, with the commands
// that finish or undo it: a section that VORLEN.CFG does not offer, and a
// newest-number file of a database that neither file names.
void check_partial_creates(Report& report, FileSystem& files, const SiteSettings& site) {
    // The text breaks off after "dbfile create " because both users of it append the database's
    // name next, then the rest of the two commands.
    const std::string mend =
        "; a dbfile create that stopped part way leaves this: finish "
        "it with dbfile create ";
    for (const auto& section : site.server.sections) {
        std::string name = upper(trim_right(section.key));
        // A section that VORLEN.CFG offers is no leftover; check_databases looks at it from the
        // side of the entry.
        if (name_runs_on(section.key) || find_entry(site.door, name))
            continue;
        std::string where = cat(kQuelvanConfigFile, " line ", section.line_no,
                                " has the section of ", name, ", but ", kVorlenConfigFile,
                                " does not offer it, so users cannot open it");
        Database db{upper(plain_prefix(section.dir)), name};
        // Texts in the directory decide the advice. A database that holds some is to be offered or
        // taken out with --keep-texts, so that following the advice does not cost the texts; one
        // without any is to be finished or undone. holds_texts is asked only once the directory is
        // known to exist.
        if (real_directory(files, section.dir) && holds_texts(files, db))
            report.fault(where + "; offer it in " + kVorlenConfigFile +
                         " (its database line, then QUELVAN on the next line), or take "
                         "it out with dbfile remove-database " +
                         name + " --keep-texts");
        else
            report.fault(where + mend + name +
                         " --description TEXT, or undo it with dbfile remove-database " +
                         name);
    }
    for (const auto& bare : files.find("", kNewestFilePattern)) {
        std::string name = newest_file_database(bare).value_or("");
        // A name with a section is left to the loop above, so a create that left both a section
        // and a newest-number file gives one fault, not two.
        if (!database_name_problem(name).empty() || find_section(site.server, name) ||
            find_entry(site.door, name))
            continue;
        auto lines = files.read_lines(bare);
        // The first line must read as a newest number, so another file whose name happens to fit
        // the pattern is not reported. The test for no lines comes first because lines[0] needs
        // one.
        if (lines.empty() || !newest_file_number(lines[0]))
            continue;  // not a newest-number file
        report.fault(
            bare + " is there, but no database " + name + " is configured" + mend + name +
            " --description TEXT, or undo it with dbfile remove-database " + name);
    }
}

// The texts that wait for the sysop's say: counted, the oldest named. They
// are no fault, but none should wait unseen.
void tell_waiting(Env& env) {
    std::vector<int> numbers = pending_numbers(env.files);
    if (numbers.empty())
        return;
    std::optional<PendingText> oldest;
    for (int number : numbers) {
        std::optional<PendingText> text = read_pending(env.files, number);
        // A text that cannot be read is passed over but still counted in the line below. Of two
        // texts with the same time, the one listed first stays the oldest.
        if (text && (!oldest || text->time < oldest->time))
            oldest = text;
    }
    std::string line = cat("waiting: ", numbers.size(),
                           numbers.size() == 1 ? " text waits" : " texts wait",
                           " for your say (dbfile pending)");
    // When none of the texts could be read, the line ends after the count.
    if (oldest)
        line += cat("; the oldest, number ", oldest->number, " from ", oldest->call,
                    oldest->database.empty() ? "" : " for " + oldest->database, ", came ",
                    oldest->time);
    // Written straight to the console and not through `report`, so waiting texts do not change the
    // exit status.
    env.console.out(line + "\n");
}

// The exit status follows from report.faults alone, so every check must report before this is
// called.
int summary(Report& report, Env& env) {
    if (report.faults == 0) {
        env.console.out(cat("dbfile doctor: no faults found\n"));
        return exit_status::ok;
    }
    env.console.out(cat("dbfile doctor: ", report.faults,
                        (report.faults == 1 ? " fault" : " faults"), " found\n"));
    return exit_status::refused;
}

}  // namespace

// The options are settled before any file is read, and a wrong one ends the run with the usage
// status. After that each stage needs the one before: the files must exist to be read, and their
// settings must be complete before the directories they name are looked at. Every way out past the
// options goes through summary.
int doctor_site(const Args& args, Env& env) {
    long days = kDefaultDays;
    if (!read_days(args, env, days))
        return exit_status::usage;
    bool fix = args.switches.count("--fix") > 0;
    bool dry_run = args.switches.count("--dry-run") > 0;
    if (fix && dry_run) {
        env.console.line("dbfile: doctor takes --fix or --dry-run, not both");
        return exit_status::usage;
    }
    Report report{env};
    if (!check_config_files(report, env.files))
        return summary(report, env);
    SiteSettings site = read_site_settings(env.files);
    if (check_settings(report, site)) {
        check_site_layout(report, env.files, site);
        check_databases(report, env, site);
        check_partial_creates(report, env.files, site);
        // The clean-up comes after the checks, so they see the site as it was before --fix removed
        // anything. Without a switch the mode is Report, which tells leftovers as faults and
        // removes nothing.
        clean_up_site(report, env, site, days,
                      fix       ? CleanupMode::Fix
                      : dry_run ? CleanupMode::DryRun
                                : CleanupMode::Report);
        tell_waiting(env);
    }
    return summary(report, env);
}

}  // namespace quelvan::filer
