// QUELVAN.SET: the optional settings file of a site, for what every
// program there shares: the code page of the texts, bbshost's log, and
// the time limits of a command's run. It is the one reader of the file;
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
#pragma once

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

}  // namespace quelvan::formats
