// Starting one program directly (never through a shell), with a time limit.
//
// Each run gets a process group of its own, led by a small keeper process
// that bbshost forks and that forks the program in turn. When the run ends
// for any reason, bbshost kills the whole group, so nothing the program
// started outlives it. Should bbshost itself die, even by SIGKILL, the
// kernel tells the keeper (its parent-death signal), and the keeper kills
// the group, itself included.
#pragma once

#include <csignal>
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
    bool stopped = false;    // ended because bbshost was asked to stop
};

// Runs `path` with the arguments `args` (argv[0] is `path`) in the current
// directory and waits for it, at most `time_limit` seconds. A program that
// is still running then is sent SIGTERM, and SIGKILL a little later, along
// with everything it started itself; the same happens when a stop signal
// arrives (see watch_stop_signals). Throws HostError with status 126 when
// the program cannot be started.
ChildResult run_child(const std::string& path, const std::vector<std::string>& args,
                      const ChildOutput& output, double time_limit);

// From now on SIGTERM, SIGHUP and SIGINT do not end bbshost at once: they
// are noted, a running program is stopped, and the session ends in order.
// Waits are interrupted by them (no SA_RESTART).
void watch_stop_signals();

// The stop signal that arrived, or 0.
int stop_signal();

}  // namespace quelvan::host
