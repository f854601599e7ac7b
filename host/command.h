// One command given on bbshost's own command line, for BBS software that
// starts a program once per user command, and for scripts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/site.h"
#include "host/user_command.h"

namespace quelvan::host {

struct CommandOptions {
    SiteRequest site;
    std::string call;
    std::vector<std::string> words;  // the command line, one word each
    std::string eol = "\r\n";
    std::string log_file;  // the sysop's log instead of standard error
    // --time-limit; else QUELVAN.SET's time-limit, else kDefaultTimeLimit.
    std::optional<double> time_limit;
    HostSettings host;
};

// Runs the command as a session would and writes the reply to `out_fd`
// (no prompt). BYE, B and QUIT do nothing here. Returns the status of the
// program run (0 for every ordinary end). A folder that is no site is
// refused with one line on `out_fd`. Throws HostError for a bad callsign,
// site or command line, and for a reply that cannot be written to
// `out_fd`.
int run_command(const CommandOptions& options, int out_fd);

}  // namespace quelvan::host
