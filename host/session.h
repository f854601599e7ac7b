// One connected user in line mode, on a pair of file descriptors.
#pragma once

#include <optional>
#include <string>

#include "host/user_command.h"

namespace quelvan::host {

struct SessionOptions {
    std::string site;                 // the site directory
    std::optional<std::string> call;  // the callsign; else the first input line
    double idle_limit = 600;          // seconds without input before the user is dropped
    std::string eol = "\r\n";         // line end of everything sent
    std::string log_file;             // the sysop's log instead of standard error
    HostSettings host;
};

// Serves one user: reads command lines from `in_fd`, runs each one and
// sends its reply and a prompt to `out_fd`, until the user leaves, goes
// quiet for too long or disconnects. Returns the exit status (0 for every
// ordinary end). Throws HostError for a bad site or --call.
int run_session(const SessionOptions& options, int in_fd, int out_fd);

}  // namespace quelvan::host
