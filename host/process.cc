#include "host/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "common/exit_status.h"
#include "host/host_error.h"

namespace quelvan::host {

namespace {

using Clock = std::chrono::steady_clock;

// How long a program has to end after SIGTERM before it is killed.
constexpr std::chrono::milliseconds kill_grace{2000};

// How long bbshost waits for a keeper told to end the run now.
constexpr std::chrono::milliseconds keeper_grace{2000};

// The signal that tells a keeper that bbshost is gone.
constexpr int parent_gone = SIGUSR1;
// The signal that tells a keeper to end the run now: its program and
// everything below it.
constexpr int end_now = SIGUSR2;

volatile std::sig_atomic_t stop_requested = 0;

// The stop pipe: a stop signal writes a byte into it, so that a wait that
// polls its read end wakes at once, also for a signal that comes just
// before the wait begins. Made once, by watch_stop_signals, in the process
// that watches; a keeper forked from it writes nothing there.
int stop_pipe[2] = {-1, -1};
pid_t stop_watcher = 0;

extern "C" void note_stop(int signal_number) {
    stop_requested = signal_number;
    if (stop_pipe[1] >= 0 && ::getpid() == stop_watcher) {
        int saved = errno;
        (void)!::write(stop_pipe[1], "!", 1);
        errno = saved;
    }
}

// The self-pipe of the end of a run, for a kernel without pidfd_open: the
// handler of SIGCHLD writes a byte into it while bbshost waits for a
// keeper.
int child_pipe[2] = {-1, -1};

extern "C" void note_child(int) {
    int saved = errno;
    (void)!::write(child_pipe[1], "c", 1);
    errno = saved;
}

// Reads what the pipe holds, without waiting.
void drain(int fd) {
    char bytes[64];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
}

// The decimal digits of `number` at `out`; returns the end.
char* put_number(char* out, long number) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

// Kills every process below the calling keeper, whichever session or
// process group it put itself in: the keeper is the child subreaper of
// its run, so that what a program leaves behind (a daemon that called
// setsid(), a grandchild whose parent ended) becomes the keeper's child,
// and its list of children is read from /proc until it is empty. Only
// async-signal-safe calls: it also runs in the keeper's signal handlers.
void end_descendants() {
    char path[64] = "/proc/self/task/";
    char* end = put_number(path + 16, ::getpid());
    const char tail[] = "/children";
    for (const char* c = tail; *c != '\0'; ++c)
        *end++ = *c;
    *end = '\0';
    for (int round = 0; round < 10000; ++round) {
        int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;  // no /proc: bbshost's kill of the group is all there is
        bool any = false;
        long pid = -1;
        char buffer[512];
        ssize_t got;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t i = 0; i < got; ++i) {
                char c = buffer[i];
                if (c >= '0' && c <= '9') {
                    pid = (pid < 0 ? 0 : pid * 10) + (c - '0');
                } else if (pid > 0) {
                    ::kill(static_cast<pid_t>(pid), SIGKILL);
                    any = true;
                    pid = -1;
                }
            }
        }
        if (pid > 0) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            any = true;
        }
        ::close(fd);
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (!any)
            return;
        struct timespec pause = {0, 1000000L};
        ::nanosleep(&pause, nullptr);
    }
}

extern "C" void kill_own_group(int) {
    end_descendants();
    ::kill(0, SIGKILL);
}

extern "C" void end_run_now(int) {
    end_descendants();
    ::_exit(128 + SIGKILL);
}

// How bbshost learns that a keeper has ended without looking again and
// again: a pidfd of the keeper, readable once it has ended, or, where the
// kernel has none, SIGCHLD through the self-pipe.
class EndWatch {
  public:
    explicit EndWatch(pid_t pid) {
#ifdef SYS_pidfd_open
        pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
        (void)pid;
#endif
        if (pidfd_ >= 0) {
            ::fcntl(pidfd_, F_SETFD, FD_CLOEXEC);
            return;
        }
        if (child_pipe[0] < 0 && ::pipe2(child_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;  // no way to be woken: the waits end at every kStopCheck
        struct sigaction ended = {};
        ended.sa_handler = note_child;
        ended.sa_flags = SA_RESTART | SA_NOCLDSTOP;
        sigemptyset(&ended.sa_mask);
        ::sigaction(SIGCHLD, &ended, &saved_);
        handler_ = true;
    }
    ~EndWatch() {
        if (pidfd_ >= 0)
            ::close(pidfd_);
        if (handler_)
            ::sigaction(SIGCHLD, &saved_, nullptr);
    }
    EndWatch(const EndWatch&) = delete;
    EndWatch& operator=(const EndWatch&) = delete;

    // The descriptor that becomes readable when the keeper may have ended.
    int fd() const {
        return pidfd_ >= 0 ? pidfd_ : handler_ ? child_pipe[0] : -1;
    }
    // After a wake-up: the self-pipe is emptied for the next one.
    void woken() const {
        if (pidfd_ < 0 && handler_)
            drain(child_pipe[0]);
    }

  private:
    int pidfd_ = -1;
    bool handler_ = false;
    struct sigaction saved_ {};
};

// Waits for `pid` to end, until `deadline` or a stop signal; true when it
// ended. The ended process is left unreaped, so that its process group
// cannot be taken by a new process before bbshost has killed what is left
// in it. Nothing is looked at between wake-ups: the end of the keeper, a
// stop signal (through the stop pipe) and the deadline each end the poll.
bool wait_until(pid_t pid, const EndWatch& end, Clock::time_point deadline,
                bool heed_stop) {
    for (;;) {
        siginfo_t info = {};
        int done =
            ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (done == 0 && info.si_pid == pid)
            return true;
        if (done < 0 && errno != EINTR)
            return true;
        if (Clock::now() >= deadline || (heed_stop && stop_requested != 0))
            return false;
        pollfd watch[2] = {{end.fd(), POLLIN, 0},
                           {heed_stop ? stop_signal_fd() : -1, POLLIN, 0}};
        if (::poll(watch, 2, poll_timeout(deadline)) > 0)
            end.woken();
    }
}

int decode(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return exit_status::host_failure;
}

void report_and_exit(int report_fd) {
    int saved = errno;
    (void)!::write(report_fd, &saved, sizeof saved);
    ::_exit(exit_status::cannot_start);
}

// The keeper, between fork and exit: only async-signal-safe calls. It
// leads the run's process group, starts the program in it, hands back its
// status, and kills the group should bbshost (`parent`) die first.
[[noreturn]] void keep(const char* path, char* const* argv, int null_fd,
                       const ChildOutput& output, int report_fd, pid_t parent) {
    ::setpgid(0, 0);
    // bbshost's way of learning that a run ended is not the keeper's.
    ::signal(SIGCHLD, SIG_DFL);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    struct sigaction gone = {};
    gone.sa_handler = kill_own_group;
    sigfillset(&gone.sa_mask);
    ::sigaction(parent_gone, &gone, nullptr);
    struct sigaction now = {};
    now.sa_handler = end_run_now;
    sigfillset(&now.sa_mask);
    ::sigaction(end_now, &now, nullptr);
    ::prctl(PR_SET_PDEATHSIG, parent_gone);
    if (::getppid() != parent)  // bbshost died before the line above
        ::kill(0, SIGKILL);
    // The session ignores SIGPIPE and notes stop signals; the program gets
    // the usual defaults back.
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    int out = ::dup(output.out_fd);
    int err = ::dup(output.err_fd);
    if (out < 0 || err < 0 || ::dup2(null_fd, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0) {
        report_and_exit(report_fd);
    }
    if (out > 2)
        ::close(out);
    if (err > 2)
        ::close(err);
    pid_t program = ::fork();
    if (program < 0)
        report_and_exit(report_fd);
    if (program == 0) {
        ::signal(parent_gone, SIG_DFL);
        ::signal(end_now, SIG_DFL);
        ::execv(path, argv);
        report_and_exit(report_fd);
    }
    ::close(report_fd);
    // The keeper itself outlasts SIGTERM to the group, so that it is still
    // there to kill the group should bbshost die during the grace time.
    ::signal(SIGTERM, SIG_IGN);
    int status = 0;
    while (::waitpid(program, &status, 0) < 0) {
        if (errno != EINTR)
            ::_exit(exit_status::host_failure);
    }
    // The program is gone; so must be everything it started.
    end_descendants();
    if (WIFEXITED(status))
        ::_exit(WEXITSTATUS(status));
    ::_exit(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : exit_status::host_failure);
}

void reap(pid_t pid, int& status) {
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

void watch_stop_signals() {
    if (stop_pipe[0] < 0 && ::pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        stop_pipe[0] = stop_pipe[1] = -1;  // the waits then look at every kStopCheck
    stop_watcher = ::getpid();
    struct sigaction note = {};
    note.sa_handler = note_stop;
    sigemptyset(&note.sa_mask);
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal_number, &note, nullptr);
}

int stop_signal() {
    return stop_requested;
}

int stop_signal_fd() {
    return stop_pipe[0];
}

int poll_timeout(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(
        std::clamp<long long>(left.count() + 1, 0, kStopCheck.count()));
}

namespace {

extern "C" void tick(int) {}

itimerval tick_every(std::chrono::milliseconds step) {
    itimerval timer = {};
    timer.it_interval.tv_sec = static_cast<time_t>(step.count() / 1000);
    timer.it_interval.tv_usec = static_cast<suseconds_t>(step.count() % 1000 * 1000);
    timer.it_value = timer.it_interval;
    return timer;
}

}  // namespace

StopTicks::StopTicks() {
    struct sigaction wake = {};
    wake.sa_handler = tick;  // and no SA_RESTART: the wait is interrupted
    sigemptyset(&wake.sa_mask);
    ::sigaction(SIGALRM, &wake, &saved_);
    itimerval timer = tick_every(kStopCheck);
    ::setitimer(ITIMER_REAL, &timer, nullptr);
}

StopTicks::~StopTicks() {
    itimerval off = {};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &saved_, nullptr);
}

ChildResult run_child(const std::string& path, const std::vector<std::string>& args,
                      const ChildOutput& output, double time_limit) {
    std::vector<std::string> storage;
    storage.push_back(path);
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null_fd < 0)
        throw HostError("cannot open /dev/null: " + std::string(std::strerror(errno)));
    // The keeper and the program report a failed start through this pipe;
    // a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(null_fd);
        throw HostError("cannot make a pipe: " + std::string(std::strerror(errno)));
    }
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) {
        int saved = errno;
        ::close(null_fd);
        ::close(report[0]);
        ::close(report[1]);
        throw HostError("cannot start " + path + ": " + std::strerror(saved),
                        exit_status::cannot_start);
    }
    if (pid == 0)
        keep(path.c_str(), argv.data(), null_fd, output, report[1], parent);

    ::setpgid(pid, pid);  // also here, so the group exists before any kill
    ::close(null_fd);
    ::close(report[1]);
    int exec_errno = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &exec_errno, sizeof exec_errno);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);

    int status = 0;
    if (got == static_cast<ssize_t>(sizeof exec_errno)) {
        ::kill(-pid, SIGKILL);
        reap(pid, status);
        throw HostError("cannot start " + path + ": " + std::strerror(exec_errno),
                        exit_status::cannot_start);
    }

    ChildResult result;
    auto limit = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(time_limit > 0 ? time_limit : 0));
    EndWatch end(pid);
    if (!wait_until(pid, end, Clock::now() + limit, true)) {
        result.stopped = stop_requested != 0;
        result.timed_out = !result.stopped;
        ::kill(-pid, SIGTERM);
        // Still running after the grace time: the keeper ends its program
        // and everything below it, also outside the group, and itself.
        if (!wait_until(pid, end, Clock::now() + kill_grace, false)) {
            ::kill(pid, end_now);
            wait_until(pid, end, Clock::now() + keeper_grace, false);
        }
    }
    // Whatever is left in the run's group goes, before the keeper is reaped.
    ::kill(-pid, SIGKILL);
    reap(pid, status);
    result.status =
        result.timed_out || result.stopped ? exit_status::timed_out : decode(status);
    return result;
}

}  // namespace quelvan::host
