// One command given on bbshost's own command line, for BBS software that
// starts a program once per user command, and for scripts.
#pragma once

#include <string>
#include <vector>

#include "host/user_command.h"

namespace quelvan::host {

struct CommandOptions {
    std::string site;
    std::string call;
    std::vector<std::string> words;  // the command line, one word each
    std::string eol = "\r\n";
    std::string log_file;  // the sysop's log instead of standard error
    HostSettings host;
};

// Runs the command as a session would and writes the reply to `out_fd`
// (no prompt). BYE, B and QUIT do nothing here. Returns the status of the
// program run (0 for every ordinary end). Throws HostError for a bad
// callsign, site or command line, and for a reply that cannot be written
// to `out_fd`.
int run_command(const CommandOptions& options, int out_fd);

}  // namespace quelvan::host
