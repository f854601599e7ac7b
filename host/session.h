// One connected user in line mode, on a pair of file descriptors.
#pragma once

#include <optional>
#include <string>

#include "host/connection.h"
#include "host/site.h"
#include "host/user_command.h"

namespace quelvan::host {

struct SessionOptions {
    SiteRequest site;                 // how the site is found
    std::optional<std::string> call;  // the callsign; else the first input line
    bool ask_call = false;            // prompt for the callsign before reading it
    double idle_limit =
        kDefaultIdleLimit;     // seconds without progress before the user is dropped
    std::string eol = "\r\n";  // line end of everything sent
    bool raw = false;          // no telnet protocol on the connection
    // The site's code page (--charset); else QUELVAN.SET's, else
    // kDefaultCodePage.
    std::optional<std::string> charset;
    std::string log_file;  // the sysop's log instead of standard error
    // --time-limit; else QUELVAN.SET's time-limit, else kDefaultTimeLimit.
    std::optional<double> time_limit;
    HostSettings host;
};

// bbshost's own lines of a session: the greeting, the goodbye and the
// refusal of a line too long.
std::string welcome_line(const std::string& call);
std::string goodbye_line(const std::string& call);
std::string line_too_long_text();
// The prompt after every reply: the open database ("NONE" when no door is
// open) and ">".
std::string prompt_line(const std::string& database);

// The prompt that --ask-call sends before the callsign is read.
constexpr const char* callsign_prompt = "Please enter your callsign: ";

// Serves one user: reads command lines from `in_fd`, runs each one and
// sends its reply and a prompt to `out_fd`, until the user leaves, goes
// quiet for too long, stops reading or disconnects, or a stop signal
// arrives. The sysop's log gets the session's start and end and why it
// ended. Returns the exit status (0 for every ordinary end). A folder that
// is no site is refused at once: the user gets one line, the log the
// reason, and nothing is written there. Throws HostError for a bad
// --call.
int run_session(const SessionOptions& options, int in_fd, int out_fd);

// The command line a user's line stands for, with the hints of the
// replies ("ALL", "TECH ?") expanded for the user's open database.
Route route_user_line(FileSystem& files, const std::string& call,
                      const std::string& line);

}  // namespace quelvan::host
