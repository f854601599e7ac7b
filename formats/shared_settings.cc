/*
 * Turns the text of the settings file into a SharedSettings and a list of problems.
 * parse_shared_settings passes each line that is neither empty nor a comment to take_line, which
 * hands the "mail-" keys on to take_mail_line. Both return "" on success or the problem's text, to
 * which the parser adds the file name and line number before it goes on. A value is checked before
 * it is stored, so a refused line leaves an earlier good one in force, while a later good line
 * replaces it.
 */
#include "formats/shared_settings.h"

#include <cmath>
#include <cstdlib>

#include "common/code_page.h"
#include "common/execution_error.h"
#include "common/files.h"
#include "common/lines.h"
#include "common/text.h"

namespace quelvan::formats {

namespace {

// A number of seconds above 0 and at most the longest limit, or nothing.
std::optional<double> seconds_of(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The whole text must be used up, so "60s" is refused where strtod alone would give 60. The
    // isfinite test is needed because a NaN passes both range comparisons.
    if (end != text.c_str() + text.size() || !std::isfinite(value) || value <= 0 ||
        value > kLongestTimeLimit) {
        return std::nullopt;
    }
    return value;
}

// The words of a list: separated by blanks, tabs or commas.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    // The added blank ends the last word, so it needs no step after the loop. Separators in a row
    // make no empty words: "N0ABC, N0DEF" gives two.
    for (char c : std::string(text) + " ") {
        if (c == ' ' || c == '\t' || c == ',') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

std::vector<std::string> upper_words(std::string_view text) {
    std::vector<std::string> words = words_of(text);
    for (auto& word : words)
        word = upper(word);
    return words;
}

// One word with an "@" in it, neither first nor last.
bool is_address(std::string_view text) {
    std::size_t at = text.find('@');
    return words_of(text).size() == 1 && at != std::string_view::npos && at > 0 &&
           at + 1 < text.size();
}

// A mail setting (its key begins with "mail-"): `what` is the word between
// the key and the "=", `value` what follows it.
std::string take_mail_line(const std::string& key, const std::string& what,
                           const std::string& value, MailSettings& mail) {
    // Of the two keys that can take a database name, mail-server may go without one but
    // mail-trusted may not.
    const bool per_database = key == "mail-server" || key == "mail-trusted";
    if (key == "mail-trusted" && what.empty())
        return "mail-trusted needs the database it trusts for (mail-trusted TECH = "
               "N0ABC)";
    if (key == "mail-call" && !is_address(what))
        return "mail-call needs an e-mail address before the = (mail-call "
               "n0abc@example.org = N0ABC)";
    // This runs before the key itself is known to exist, so an unknown mail key with a word after
    // it gets this message and not "unknown setting".
    if (!what.empty() && !per_database && key != "mail-call")
        return key + " takes nothing between its name and the =";
    if (per_database && !what.empty() && !is_plain_name(what))
        return key + " needs a database name, not \"" + what + "\"";
    std::vector<std::string> words = words_of(value);
    if (key == "mail-server") {
        if (words.empty())
            return "mail-server needs a name to take messages for";
        // Assignment replaces the whole list, so names spread over two mail-server lines do not
        // add up; the later line wins. Lists for different databases are kept apart by the map
        // key.
        if (what.empty())
            mail.servers = upper_words(value);
        else
            mail.database_names[upper(what)] = upper_words(value);
    } else if (key == "mail-trusted") {
        // Unlike mail-server, an empty list is accepted here and is stored as an entry without
        // senders.
        mail.trusted[upper(what)] = upper_words(value);
    } else if (key == "mail-call" || key == "mail-default-call") {
        if (words.size() != 1)
            return key + " needs one call sign, not \"" + value + "\"";
        if (key == "mail-call")
            mail.calls[lower(what)] = upper(value);
        else
            mail.default_call = upper(value);
    } else if (key == "mail-max-size") {
        char* end = nullptr;
        unsigned long long bytes = std::strtoull(value.c_str(), &end, 10);
        // The minus sign is tested by hand because strtoull accepts one and wraps:
        // "-18446744073709551615" would come out as 1. A number too big for the type comes back as
        // its largest value, which the kLongestMail test (16777216) refuses.
        if (value.empty() || value[0] == '-' || *end != '\0' || bytes == 0 ||
            bytes > kLongestMail)
            return "mail-max-size needs a number of bytes from 1 to " +
                   std::to_string(kLongestMail) + ", not \"" + value + "\"";
        mail.max_size = static_cast<std::size_t>(bytes);
    } else if (key == "mail-import") {
        if (value.empty())
            return "mail-import needs a file";
        mail.import_file = value;
    } else if (key == "mail-sendmail") {
        std::string how = lower(value);
        if (how != "on" && how != "off" && value.rfind('/', 0) != 0)
            return "mail-sendmail takes on, off or a program's full path, not \"" +
                   value + "\"";
        // The words on and off are stored in lower case, but a path keeps the case it was given
        // in.
        mail.sendmail = how == "on" || how == "off" ? how : value;
    } else if (key == "mail-address") {
        if (!is_address(value))
            return "mail-address needs an e-mail address, not \"" + value + "\"";
        mail.address = lower(value);
    } else {
        return "unknown setting \"" + key + "\"";
    }
    return "";
}

// Takes one `key = value` line into `settings`; the problem, or "".
std::string take_line(std::string_view line, SharedSettings& settings) {
    // The first "=" divides the line, so a value may hold more of them: "log = /a=b" gives the
    // file "/a=b".
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return "not a setting (key = value)";
    std::string key = lower(trim(line.substr(0, equals)));
    std::string value(trim(line.substr(equals + 1)));
    // Everything before the "=" is in lower case by now, including a database name or address.
    // "mail-trusted TECH = N0ABC" arrives as "mail-trusted tech"; the blank at 12 splits it into
    // the key "mail-trusted" and the word "tech", which take_mail_line puts back into upper case
    // for its map.
    if (key.rfind("mail-", 0) == 0) {
        std::size_t blank = key.find_first_of(" \t");
        std::string what;
        if (blank != std::string::npos) {
            // The word must be copied out before the resize below cuts it off the key.
            what = std::string(trim(std::string_view(key).substr(blank)));
            key.resize(blank);
        }
        return take_mail_line(key, what, value, settings.mail);
    }
    if (key == "charset") {
        if (!named_code_page(value))
            return "charset takes CP437 or LATIN1, not \"" + value + "\"";
        // The short name is kept, not what named_code_page returned; settings_code_page looks it
        // up again when asked.
        settings.charset = upper(value);
    } else if (key == "log") {
        if (value.empty())
            return "log needs a file";
        settings.log = value;
    } else if (key == "time-limit" || key == "pg-time-limit") {
        auto seconds = seconds_of(value);
        if (!seconds)
            return key + " needs a number of seconds above 0, not \"" + value + "\"";
        (key == "time-limit" ? settings.time_limit : settings.pg_time_limit) = seconds;
    } else {
        return "unknown setting \"" + key + "\"";
    }
    return "";
}

}  // namespace

SharedSettingsRead parse_shared_settings(std::string_view text) {
    SharedSettingsRead read;
    std::size_t number = 0;
    for (const std::string& raw : split_lines(text)) {
        // Skipped lines are counted too, so that the number in a problem matches the line in the
        // file.
        ++number;
        // Trimming comes first, so an indented "#" still starts a comment.
        std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#')
            continue;
        std::string problem = take_line(line, read.settings);
        if (!problem.empty()) {
            read.problems.push_back(std::string(kSharedSettingsFile) + " line " +
                                    std::to_string(number) + ": " + problem);
        }
    }
    return read;
}

SharedSettingsRead read_shared_settings(FileSystem& files) {
    // An ExecutionError from either file call gives empty settings and one problem without a line
    // number, so a caller can tell it from a missing file by the problems list.
    try {
        if (!files.exists("", kSharedSettingsFile))
            return {};
        return parse_shared_settings(files.read_bytes(kSharedSettingsFile));
    } catch (const ExecutionError& failure) {
        SharedSettingsRead read;
        read.problems.push_back(std::string(kSharedSettingsFile) + ": " +
                                std::string(error_message(failure.number())));
        return read;
    }
}

std::optional<std::string> settings_code_page(FileSystem& files) {
    // The problems of the read are dropped here; a caller that wants to report them reads the
    // settings itself and uses the other overload.
    return settings_code_page(read_shared_settings(files).settings);
}

std::optional<std::string> settings_code_page(const SharedSettings& settings) {
    if (!settings.charset)
        return std::nullopt;
    return named_code_page(*settings.charset);
}

std::string new_shared_settings() {
    // Every line must start with "#", so that parsing the new file gives no settings and no
    // problems. The blank left when a sysop removes the "#" is trimmed by the parser. The size
    // shown for mail-max-size comes from kDefaultMailMaxSize, so the sample follows the constant.
    return "# " + std::string(kSharedSettingsFile) +
           ": what bbshost, the web view and dbfile share (quelvan-site(5)).\n"
           "# A setting left out keeps each program's own default; remove the # to\n"
           "# set one. Options and the environment override what is set here.\n"
           "# charset = CP437\n"
           "# log = /var/log/quelvan/bbshost.log\n"
           "# time-limit = 60\n"
           "# pg-time-limit = 10\n"
           "# dbfile mail: the names messages come to (FBB's server line, or an\n"
           "# e-mail address), whose titles begin with the database, as TECH: ...\n"
           "# mail-server = DBFILE\n"
           "# names whose messages all go to one database (the title is the subject)\n"
           "# mail-server WX = WXDB\n"
           "# the senders whose texts a database files at once; others wait\n"
           "# mail-trusted TECH = N0ABC N0DEF\n"
           "# the call sign an e-mail address files as, and that of any other\n"
           "# mail-call n0abc@example.org = N0ABC\n"
           "# mail-default-call = EMAIL\n"
           "# the biggest message taken, in bytes as it arrives\n"
           "# mail-max-size = " +
           std::to_string(kDefaultMailMaxSize) +
           "\n"
           "# FBB's import file, where answers go (left out: fbb.conf's import line)\n"
           "# mail-import = /var/ax25/fbb/mail/mail.in\n"
           "# answers to e-mail: on sends them with sendmail, off writes them out\n"
           "# mail-sendmail = on\n"
           "# the server's own e-mail address, the sender of its answers\n"
           "# mail-address = dbfile@n0bbs.example.org\n";
}

}  // namespace quelvan::formats
