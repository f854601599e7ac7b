// Starting one program directly (never through a shell), with a time limit.
//
// Each run gets a process group of its own. Its program is started by a
// small keeper process that bbshost forks at its first run and keeps for
// as long as it lives (a session's runs share it), so that a run costs the
// start of the program alone. The keeper is the child subreaper of every
// run: whatever the program starts stays below it, also a process that
// leaves the group with setsid(). When the program ends, the keeper kills
// what is left in its group and every process below it, and only then
// reports the run's end to bbshost. A run past its time limit gets SIGTERM
// for its group, and then the keeper is told to end it all at once.
// Should bbshost itself die, even by SIGKILL, the kernel tells the keeper
// (its parent-death signal), and the keeper kills everything below it and
// ends; it holds nothing of bbshost's open (its input and output are
// /dev/null), so the user's connection closes with bbshost.
//
// bbshost sleeps while a run goes on, and wakes the moment the keeper
// reports the end, a stop signal arrives (the stop pipe) or the time limit
// is reached: the end of a run is seen at once, without looking again and
// again.
#pragma once

#include <chrono>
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

// A descriptor that is readable once a stop signal has arrived, for a wait
// that polls to wake at once (-1 before watch_stop_signals, or when it
// could not be made). Never read from: it stays readable.
int stop_signal_fd();

// The longest that any wait of bbshost goes without looking for a stop
// signal, so that one that comes just before a wait begins is acted on
// within a second all the same.
constexpr std::chrono::milliseconds kStopCheck{250};

// The timeout for a poll(2) that waits until `deadline`: the milliseconds
// left, rounded up so that the wait does not end just before it, at least
// 0 and at most kStopCheck.
int poll_timeout(std::chrono::steady_clock::time_point deadline);

// While it lives, SIGALRM interrupts the process every kStopCheck, so that
// a wait that blocks in the kernel (the user's lock) gets EINTR and looks
// for a stop signal again. For one wait at a time in a process of one
// thread.
class StopTicks {
  public:
    StopTicks();
    ~StopTicks();
    StopTicks(const StopTicks&) = delete;
    StopTicks& operator=(const StopTicks&) = delete;

  private:
    struct sigaction saved_ {};
};

}  // namespace quelvan::host
