// Starting one program directly (never through a shell), with a time limit.
#pragma once

#include <string>
#include <vector>

namespace quelvan::host {

// Where a started program's output goes. Its standard input is always
// /dev/null: the programs take nothing from it, and in a session it would
// be the user's connection.
struct ChildOutput {
    int out_fd = 1;
    int err_fd = 2;
};

struct ChildResult {
    int status = 0;          // exit status, or 128 + signal number
    bool timed_out = false;  // ended by bbshost past its time limit
};

// Runs `path` with the arguments `args` (argv[0] is `path`) in the current
// directory and waits for it, at most `time_limit` seconds. A program that
// is still running then is sent SIGTERM, and SIGKILL a little later, along
// with everything it started itself. Throws HostError with status 126 when
// the program cannot be started.
ChildResult run_child(const std::string& path, const std::vector<std::string>& args,
                      const ChildOutput& output, double time_limit);

}  // namespace quelvan::host
