// One connected user in line mode, on a pair of file descriptors.
#pragma once

#include <optional>
#include <string>

#include "host/connection.h"
#include "host/user_command.h"

namespace quelvan::host {

struct SessionOptions {
    std::string site;                 // the site directory
    std::optional<std::string> call;  // the callsign; else the first input line
    bool ask_call = false;            // prompt for the callsign before reading it
    double idle_limit =
        kDefaultIdleLimit;     // seconds without progress before the user is dropped
    std::string eol = "\r\n";  // line end of everything sent
    bool raw = false;          // no telnet protocol on the connection
    std::string charset = kDefaultCodePage;  // the site's code page (--charset)
    std::string log_file;                    // the sysop's log instead of standard error
    HostSettings host;
};

// The prompt that --ask-call sends before the callsign is read.
constexpr const char* callsign_prompt = "Please enter your callsign: ";

// Serves one user: reads command lines from `in_fd`, runs each one and
// sends its reply and a prompt to `out_fd`, until the user leaves, goes
// quiet for too long, stops reading or disconnects, or a stop signal
// arrives. The sysop's log gets the session's start and end and why it
// ended. Returns the exit status (0 for every ordinary end). Throws
// HostError for a bad site or --call.
int run_session(const SessionOptions& options, int in_fd, int out_fd);

// The command line a user's line stands for, with the hints of the
// replies ("ALL", "TECH ?") expanded for the user's open database.
Route route_user_line(FileSystem& files, const std::string& call,
                      const std::string& line);

}  // namespace quelvan::host
