#include "host/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>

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
// The signal that tells a keeper to send SIGTERM to the run's process
// group (a run past its time limit, or a stop signal to bbshost).
int terminate_run() {
    return SIGRTMIN;
}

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

// The keeper: a small process that bbshost forks at its first run and
// keeps for as long as it lives, so that a run costs one fork and exec of
// the program, as a shell's would, and not a fork of bbshost as well. It
// is the child subreaper of every run, starts each program in a process
// group of its own, hands back its status once everything the program
// started is gone, and kills all below it should bbshost die.
//
// bbshost and the keeper talk over a socket pair of packets. A request is
// the program's path and arguments, each ending in NUL, with the program's
// standard output, its standard error and the working directory passed as
// descriptors; the keeper answers with one Report packet when the run is
// over: the program's status, or that it could not be started. bbshost
// never needs the program's pid: the keeper sends the run's group SIGTERM
// when bbshost asks (terminate_run) and ends it all on end_now.
struct Report {
    enum Kind : int { cannot_start, ended } kind;
    int value;  // the errno of the failed start, or the status
};

// The program of the run under way in the keeper, for its signal handlers.
volatile std::sig_atomic_t running_program = 0;

// The largest request: a program's path and its few arguments.
constexpr std::size_t kRequestMax = 60000;

// The keeper's end of the socket, once it has been moved there.
constexpr int kKeeperSocket = 3;

struct KeeperHandle {
    pid_t pid = -1;
    int socket = -1;
    pid_t owner = 0;  // the process that forked it; a fork of that has none
};
KeeperHandle keeper;

// Closes every descriptor from `first` up.
void close_from(int first) {
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, first, ~0U, 0) == 0)
        return;
#endif
    long most = ::sysconf(_SC_OPEN_MAX);
    for (int fd = first; fd < (most > 0 ? most : 1024); ++fd)
        ::close(fd);
}

bool send_report(Report::Kind kind, int value) {
    Report report{kind, value};
    ssize_t sent;
    do {
        sent = ::send(kKeeperSocket, &report, sizeof report, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(sizeof report);
}

// The request's bytes and descriptors (output, error, working directory);
// false when bbshost has gone.
bool receive_request(char* bytes, std::size_t size, std::size_t& length, int fds[3]) {
    for (;;) {
        iovec part = {bytes, size - 1};
        alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))];
        msghdr message = {};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        ssize_t got = ::recvmsg(kKeeperSocket, &message, MSG_CMSG_CLOEXEC);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        if (header == nullptr || header->cmsg_type != SCM_RIGHTS ||
            header->cmsg_len != CMSG_LEN(3 * sizeof(int))) {
            return false;  // not bbshost's: the keeper ends
        }
        std::memcpy(fds, CMSG_DATA(header), 3 * sizeof(int));
        length = static_cast<std::size_t>(got);
        bytes[length] = '\0';
        return true;
    }
}

// The program of a run, between the keeper's fork and its exec.
[[noreturn]] void start_program(const char* path, char* const* argv, const int fds[3],
                                int report_fd, pid_t keeper_pid) {
    ::setpgid(0, 0);
    // Should the keeper itself be killed, its program goes with it: bbshost
    // knows no pid of the run to end it by.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != keeper_pid)
        ::_exit(128 + SIGKILL);
    for (int signal_number :
         {parent_gone, end_now, terminate_run(), SIGPIPE, SIGTERM, SIGHUP, SIGINT})
        ::signal(signal_number, SIG_DFL);
    if (::fchdir(fds[2]) != 0 || ::dup2(fds[0], 1) < 0 || ::dup2(fds[1], 2) < 0) {
        int error = errno;
        (void)!::write(report_fd, &error, sizeof error);
        ::_exit(exit_status::cannot_start);
    }
    ::execv(path, argv);
    int error = errno;
    (void)!::write(report_fd, &error, sizeof error);
    ::_exit(exit_status::cannot_start);
}

// One run, in the keeper: starts the program, waits for it, ends its
// process group and everything else below the keeper, and reports.
void keep_one_run(char* bytes, std::size_t length, const int fds[3]) {
    char* argv[1024];
    std::size_t count = 0;
    for (std::size_t at = 0; at < length && count + 1 < std::size(argv);) {
        argv[count++] = bytes + at;
        while (at < length && bytes[at] != '\0')
            ++at;
        ++at;
    }
    argv[count] = nullptr;
    // A fork of the small keeper, not posix_spawn: glibc's posix_spawn sets
    // each of the 64 signals back one by one in the child (some 115 calls a
    // run), and measured no faster. A failed exec reports its errno through
    // the pipe, which a successful one closes.
    int report[2] = {-1, -1};
    pid_t program = -1;
    int error = EINVAL;
    const pid_t self = ::getpid();
    if (count > 0 && ::pipe2(report, O_CLOEXEC | O_NONBLOCK) == 0) {
        program = ::fork();
        if (program == 0)
            start_program(argv[0], argv, fds, report[1], self);
        error = errno;
        ::close(report[1]);
    } else if (count > 0) {
        error = errno;
    }
    for (int i = 0; i < 3; ++i)
        ::close(fds[i]);
    if (program < 0) {
        if (report[0] >= 0)
            ::close(report[0]);
        send_report(Report::cannot_start, error);
        return;
    }
    ::setpgid(program, program);  // also here, so the group exists before any kill
    running_program = program;
    // The program's end, seen without reaping it: until it is reaped its
    // process group cannot be taken by another process, so the kill of
    // what is left in the group hits only this run's.
    int status = exit_status::host_failure;
    for (;;) {
        siginfo_t info = {};
        if (::waitid(P_PID, static_cast<id_t>(program), &info, WEXITED | WNOWAIT) == 0) {
            if (info.si_code == CLD_EXITED)
                status = info.si_status;
            else if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED)
                status = 128 + info.si_status;
            break;
        }
        if (errno != EINTR) {
            status = 128 + SIGKILL;  // reaped by the end-now handler
            break;
        }
    }
    running_program = 0;
    ::kill(-program, SIGKILL);
    while (::waitpid(program, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The program is gone; so must be everything it started.
    end_descendants();
    // A program that could not be started has said why before it ended.
    int exec_errno = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &exec_errno, sizeof exec_errno);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof exec_errno)) {
        send_report(Report::cannot_start, exec_errno);
        return;
    }
    send_report(Report::ended, status);
}

extern "C" void keeper_parent_gone(int) {
    end_descendants();
    ::_exit(0);
}

extern "C" void keeper_end_now(int) {
    end_descendants();
}

extern "C" void keeper_terminate_run(int) {
    pid_t program = running_program;
    if (program > 0)
        ::kill(-program, SIGTERM);
}

// The keeper's life, between fork and exit: only async-signal-safe calls.
[[noreturn]] void keep(int socket, pid_t parent) {
    // bbshost's way of learning of stop signals is not the keeper's: it
    // outlasts SIGTERM, SIGHUP and SIGINT (a terminal's Ctrl-C), so that it
    // is still there to end a run should bbshost die during the grace time.
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGPIPE})
        ::signal(signal_number, SIG_IGN);
    ::signal(SIGCHLD, SIG_DFL);
    ::signal(SIGALRM, SIG_DFL);
    itimerval off = {};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    struct sigaction gone = {};
    gone.sa_handler = keeper_parent_gone;
    sigfillset(&gone.sa_mask);
    ::sigaction(parent_gone, &gone, nullptr);
    struct sigaction now = {};
    now.sa_handler = keeper_end_now;
    sigfillset(&now.sa_mask);
    ::sigaction(end_now, &now, nullptr);
    struct sigaction terminate = {};
    terminate.sa_handler = keeper_terminate_run;
    sigfillset(&terminate.sa_mask);
    ::sigaction(terminate_run(), &terminate, nullptr);
    ::prctl(PR_SET_PDEATHSIG, parent_gone);
    if (::getppid() != parent)  // bbshost died before the line above
        ::_exit(0);
    // Nothing of bbshost's stays open here (the user's connection would
    // outlive the session): standard input, output and error become
    // /dev/null, the socket to bbshost descriptor 3.
    if (socket != kKeeperSocket && ::dup2(socket, kKeeperSocket) < 0)
        ::_exit(exit_status::host_failure);
    int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd < 0 || ::dup2(null_fd, 0) < 0 || ::dup2(null_fd, 1) < 0 ||
        ::dup2(null_fd, 2) < 0)
        ::_exit(exit_status::host_failure);
    close_from(kKeeperSocket + 1);
    ::fcntl(kKeeperSocket, F_SETFD, FD_CLOEXEC);
    static char bytes[kRequestMax + 1];
    std::size_t length = 0;
    int fds[3];
    while (receive_request(bytes, sizeof bytes, length, fds))
        keep_one_run(bytes, length, fds);
    // bbshost has closed its end or ended.
    end_descendants();
    ::_exit(0);
}

// Forgets the keeper: closes the socket and, unless it is another
// process's (this is a fork of the one that made it), reaps it.
void drop_keeper(bool kill_it) {
    if (keeper.socket >= 0)
        ::close(keeper.socket);
    if (keeper.owner == ::getpid() && keeper.pid > 0) {
        if (kill_it)
            ::kill(keeper.pid, SIGKILL);
        while (::waitpid(keeper.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    keeper = KeeperHandle{};
}

// At bbshost's end the keeper is told so (its socket closes) and waited
// for, so that nothing of bbshost's outlives it.
struct KeeperEnd {
    ~KeeperEnd() {
        if (keeper.socket >= 0)
            drop_keeper(false);
    }
} keeper_end;

// The keeper of this process, forked when there is none yet.
void ensure_keeper() {
    if (keeper.socket >= 0 && keeper.owner == ::getpid())
        return;
    if (keeper.socket >= 0) {  // a fork's copy of its parent's keeper
        ::close(keeper.socket);
        keeper = KeeperHandle{};
    }
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        throw HostError("cannot make a socket pair: " + std::string(std::strerror(errno)),
                        exit_status::cannot_start);
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) {
        int saved = errno;
        ::close(pair[0]);
        ::close(pair[1]);
        throw HostError(
            "cannot start the keeper of the runs: " + std::string(std::strerror(saved)),
            exit_status::cannot_start);
    }
    if (pid == 0) {
        ::close(pair[0]);
        keep(pair[1], parent);
    }
    ::close(pair[1]);
    keeper = KeeperHandle{pid, pair[0], parent};
}

// Sends the run's request; false when the keeper is gone.
bool send_request(const std::string& bytes, const int fds[3]) {
    iovec part = {const_cast<char*>(bytes.data()), bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))] = {};
    msghdr message = {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(3 * sizeof(int));
    std::memcpy(CMSG_DATA(header), fds, 3 * sizeof(int));
    ssize_t sent;
    do {
        sent = ::sendmsg(keeper.socket, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(bytes.size());
}

enum class Wait { report, gone, deadline, stopped };

// Waits for the keeper's next report until `deadline` (or a stop signal,
// when `heed_stop`). Nothing is looked at between wake-ups: the report,
// the keeper's end, a stop signal (through the stop pipe) and the
// deadline each end the poll.
Wait next_report(Report& report, Clock::time_point deadline, bool heed_stop) {
    for (;;) {
        ssize_t got = ::recv(keeper.socket, &report, sizeof report, MSG_DONTWAIT);
        if (got == static_cast<ssize_t>(sizeof report))
            return Wait::report;
        if (got >= 0 || (errno != EAGAIN && errno != EINTR))
            return Wait::gone;  // ended, or a packet that is not a report
        if (heed_stop && stop_requested != 0)
            return Wait::stopped;
        if (Clock::now() >= deadline)
            return Wait::deadline;
        pollfd watch[2] = {{keeper.socket, POLLIN, 0},
                           {heed_stop ? stop_signal_fd() : -1, POLLIN, 0}};
        ::poll(watch, 2, poll_timeout(deadline));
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
    std::string request = path;
    request.push_back('\0');
    for (const auto& arg : args) {
        request += arg;
        request.push_back('\0');
    }
    if (request.size() > kRequestMax)
        throw HostError("cannot start " + path + ": its arguments are too long",
                        exit_status::cannot_start);
    ensure_keeper();
    int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (here < 0)
        throw HostError(
            "cannot open the working directory: " + std::string(std::strerror(errno)),
            exit_status::cannot_start);
    const int fds[3] = {output.out_fd, output.err_fd, here};
    bool sent = send_request(request, fds);
    if (!sent) {  // a keeper that has died since the last run: once more
        drop_keeper(true);
        try {
            ensure_keeper();
        } catch (const HostError&) {
            ::close(here);
            throw;
        }
        sent = send_request(request, fds);
    }
    int saved = errno;
    ::close(here);
    if (!sent) {
        drop_keeper(true);
        throw HostError("cannot start " + path + ": " + std::strerror(saved),
                        exit_status::cannot_start);
    }

    ChildResult result;
    Report report{};
    auto limit = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(time_limit > 0 ? time_limit : 0));
    Wait waited = next_report(report, Clock::now() + limit, true);
    if (waited == Wait::deadline || waited == Wait::stopped) {
        result.stopped = waited == Wait::stopped;
        result.timed_out = !result.stopped;
        ::kill(keeper.pid, terminate_run());
        waited = next_report(report, Clock::now() + kill_grace, false);
        // Still running after the grace time: the keeper ends its program
        // and everything below it, also outside the group.
        if (waited == Wait::deadline) {
            ::kill(keeper.pid, end_now);
            waited = next_report(report, Clock::now() + keeper_grace, false);
        }
    }
    if (waited == Wait::report && report.kind == Report::cannot_start)
        throw HostError("cannot start " + path + ": " + std::strerror(report.value),
                        exit_status::cannot_start);
    int status = report.value;
    if (waited != Wait::report || report.kind != Report::ended) {
        // A keeper that is gone or does not answer goes, and the run with
        // it (its parent-death signal), as if killed; the next run gets a
        // new keeper.
        drop_keeper(true);
        status = 128 + SIGKILL;
    }
    result.status = result.timed_out || result.stopped ? exit_status::timed_out : status;
    return result;
}

}  // namespace quelvan::host
