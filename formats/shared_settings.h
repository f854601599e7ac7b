// QUELVAN.SET: the optional settings file of a site, for what every
// program there shares: the code page of the texts, bbshost's log, the
// time limits of a command's run, and how dbfile mail takes the texts that
// arrive as messages. It is the one reader of the file;
// bbshost, the web view and dbfile take their values from it, and their
// options and environment override what it says.
//
// The file is text, one setting per line, `key = value`, blanks around
// either taken away; keys in any letter case; a line starting with `#` is
// a comment, an empty line is skipped. A setting left out keeps the
// program's own default:
//
//   # QUELVAN.SET
//   charset = CP437
//   log = /var/log/quelvan/bbshost.log
//   time-limit = 60
//   pg-time-limit = 10
//   mail-server = DBFILE
//   mail-trusted TECH = N0ABC N0DEF
//
// A mail setting may name what it is for between its key and the "=": a
// database (mail-server WX, mail-trusted TECH) or an e-mail address
// (mail-call n0abc@example.org). Lists are separated by blanks or commas.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvan {
class FileSystem;
}

namespace quelvan::formats {

inline constexpr const char* kSharedSettingsFile = "QUELVAN.SET";

// The longest time limit the file takes, in seconds (as bbshost's
// --time-limit).
inline constexpr double kLongestTimeLimit = 1e7;

// The biggest message dbfile mail takes when mail-max-size is left out, in
// bytes as it arrives.
inline constexpr std::size_t kDefaultMailMaxSize = 65536;
// The biggest mail-max-size taken.
inline constexpr std::size_t kLongestMail = 16u << 20;
// The sendmail program of mail-sendmail = on.
inline constexpr const char* kDefaultSendmail = "/usr/sbin/sendmail";

// How dbfile mail takes a message (dbfile(1)). Database names are kept in
// upper case, call signs in upper case, e-mail addresses in lower case.
struct MailSettings {
    // mail-server = NAME ...: the names (FBB server names, e-mail
    // addresses) whose messages name their database in the title, as
    // "TECH: Dipole for 40 m".
    std::vector<std::string> servers;
    // mail-server DB = NAME ...: names whose messages all go to DB.
    std::map<std::string, std::vector<std::string>> database_names;
    // mail-trusted DB = CALL ...: the senders whose texts DB files at once.
    std::map<std::string, std::vector<std::string>> trusted;
    // mail-call ADDRESS = CALL: the call sign an e-mail address files as.
    std::map<std::string, std::string> calls;
    // mail-default-call = CALL: the call sign of any other address.
    std::optional<std::string> default_call;
    // mail-max-size = BYTES: the biggest message taken, as it arrives.
    std::optional<std::size_t> max_size;
    // mail-import = PATH: FBB's import file, where answers go.
    std::optional<std::string> import_file;
    // mail-sendmail = on | off | PROGRAM: how answers to e-mail are sent;
    // off (the default) writes them on standard output.
    std::optional<std::string> sendmail;
    // mail-address = ADDRESS: the server's own e-mail address.
    std::optional<std::string> address;
};

struct SharedSettings {
    // The code page of the texts, by its short name in upper case: CP437
    // or LATIN1 (see named_code_page).
    std::optional<std::string> charset;
    // bbshost's log file; a relative path is taken from the site directory.
    std::optional<std::string> log;
    // Seconds for each command's run: in a session and in command mode,
    // and in the FBB program (where the whole BBS waits for it).
    std::optional<double> time_limit;
    std::optional<double> pg_time_limit;
    MailSettings mail;
};

struct SharedSettingsRead {
    SharedSettings settings;
    // One line for each line the reader passed over, naming the file and
    // the line: "QUELVAN.SET line 3: unknown setting \"colour\"". The
    // other lines still count.
    std::vector<std::string> problems;
};

// The settings of the file's text.
SharedSettingsRead parse_shared_settings(std::string_view text);

// The site's settings file in the working directory (found without regard
// to case). A site without one has no settings and no problems; one that
// cannot be read is one problem. Never throws.
SharedSettingsRead read_shared_settings(FileSystem& files);

// The file as dbfile init writes it into a new site: every setting there,
// commented out, so that the sysop sees what can be set and sets it by
// removing the "#". Lines end in LF: only the Linux side reads it.
std::string new_shared_settings();

// iconv's name for the code page that the site's settings file names, for
// the web view and dbfile list; nothing when it names none (or cannot be
// read).
std::optional<std::string> settings_code_page(FileSystem& files);
// The same of settings already read.
std::optional<std::string> settings_code_page(const SharedSettings& settings);

}  // namespace quelvan::formats
