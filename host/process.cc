#include "host/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "host/host_error.h"

namespace quelvan::host {

namespace {

using Clock = std::chrono::steady_clock;

// How long a program has to end after SIGTERM before it is killed.
constexpr std::chrono::milliseconds kill_grace{2000};

void pause_briefly(std::chrono::milliseconds& step) {
    struct timespec wait = {0, static_cast<long>(step.count()) * 1000000L};
    ::nanosleep(&wait, nullptr);
    if (step < std::chrono::milliseconds(16))
        step *= 2;
}

// Waits for `pid` until `deadline`; true with `status` set when it ended.
bool wait_until(pid_t pid, Clock::time_point deadline, int& status) {
    std::chrono::milliseconds step{1};
    for (;;) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR)
            return true;
        if (Clock::now() >= deadline)
            return false;
        pause_briefly(step);
    }
}

int decode(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return host_exit::failure;
}

// The child's side between fork and exec: only async-signal-safe calls.
[[noreturn]] void become(const char* path, char* const* argv, int null_fd,
                         const ChildOutput& output, int report_fd) {
    ::setpgid(0, 0);
    // The session ignores SIGPIPE; the program gets the usual default back.
    ::signal(SIGPIPE, SIG_DFL);
    int out = ::dup(output.out_fd);
    int err = ::dup(output.err_fd);
    if (out < 0 || err < 0 || ::dup2(null_fd, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0) {
        int saved = errno;
        (void)!::write(report_fd, &saved, sizeof saved);
        ::_exit(host_exit::cannot_start);
    }
    if (out > 2)
        ::close(out);
    if (err > 2)
        ::close(err);
    ::execv(path, argv);
    int saved = errno;
    (void)!::write(report_fd, &saved, sizeof saved);
    ::_exit(host_exit::cannot_start);
}

}  // namespace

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
    // The child reports a failed exec through this pipe; a successful exec
    // closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(null_fd);
        throw HostError("cannot make a pipe: " + std::string(std::strerror(errno)));
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        int saved = errno;
        ::close(null_fd);
        ::close(report[0]);
        ::close(report[1]);
        throw HostError("cannot start " + path + ": " + std::strerror(saved),
                        host_exit::cannot_start);
    }
    if (pid == 0)
        become(path.c_str(), argv.data(), null_fd, output, report[1]);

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
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        throw HostError("cannot start " + path + ": " + std::strerror(exec_errno),
                        host_exit::cannot_start);
    }

    ChildResult result;
    auto limit = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(time_limit));
    if (wait_until(pid, Clock::now() + limit, status)) {
        result.status = decode(status);
        return result;
    }
    result.timed_out = true;
    result.status = host_exit::timed_out;
    ::kill(-pid, SIGTERM);
    if (!wait_until(pid, Clock::now() + kill_grace, status)) {
        ::kill(-pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return result;
}

}  // namespace quelvan::host
