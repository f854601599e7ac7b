// A bbshost that runs while a test talks to it: its standard input and
// output are pipes or a socket that the test holds, so the test decides
// when to send, when to read and when to stop reading. Every wait is
// bounded; a bbshost still running when the object goes is killed.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/site_dir.h"

namespace quelvan::test {

using SteadyClock = std::chrono::steady_clock;

inline double seconds_since(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// Starts `program` with `args` in `cwd`, its standard input `in_fd`,
// standard output `out_fd`, standard error `err_fd`. Returns its pid.
inline pid_t start_program(const std::string& program,
                           const std::vector<std::string>& args, const std::string& cwd,
                           int in_fd, int out_fd, int err_fd,
                           const std::vector<int>& close_in_child) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL);  // the test process may ignore it
        ::dup2(in_fd, 0);
        ::dup2(out_fd, 1);
        ::dup2(err_fd, 2);
        for (int fd : close_in_child)
            if (fd > 2)
                ::close(fd);
        if (::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execvp(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// Waits at most `bound` seconds for `pid`; its status (128 + signal for a
// signal), or nothing when it is still running.
inline std::optional<int> wait_for(pid_t pid, double bound) {
    auto give_up = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                            std::chrono::duration<double>(bound));
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0)
            return -1;
        if (SteadyClock::now() > give_up)
            return std::nullopt;
        ::usleep(10000);
    }
}

// Waits at most `bound` seconds for the file at `path` to hold a whole
// line (a pid that a test's program wrote there); the pid, or 0 when none
// came.
inline pid_t pid_in_file(const std::string& path, double bound) {
    auto start = SteadyClock::now();
    while (seconds_since(start) < bound) {
        std::string text = slurp(path);
        if (!text.empty() && text.back() == '\n')
            return static_cast<pid_t>(std::stol(text));
        ::usleep(10000);
    }
    return 0;
}

// The children of process `pid` (of its main thread), as /proc lists them.
inline std::vector<pid_t> children_of(pid_t pid) {
    std::istringstream list(slurp("/proc/" + std::to_string(pid) + "/task/" +
                                  std::to_string(pid) + "/children"));
    std::vector<pid_t> children;
    for (long child; list >> child;)
        children.push_back(static_cast<pid_t>(child));
    return children;
}

// True when process `pid` is gone or a zombie (dead, only not reaped yet).
inline bool process_gone(pid_t pid) {
    if (::kill(pid, 0) != 0)
        return true;
    std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ||
           stat[close + 2] == 'Z' || stat[close + 2] == 'X';
}

// Waits at most `bound` seconds for every process of `pids` to be gone.
inline bool all_gone(const std::vector<pid_t>& pids, double bound) {
    auto start = SteadyClock::now();
    for (;;) {
        bool gone = true;
        for (pid_t pid : pids)
            gone = gone && process_gone(pid);
        if (gone)
            return true;
        if (seconds_since(start) > bound)
            return false;
        ::usleep(20000);
    }
}

// Reads from `fd` until `text` holds `needle` or `bound` seconds pass, or
// the other end closes. True when the needle was seen.
inline bool read_until(int fd, std::string& text, const std::string& needle,
                       double bound) {
    auto start = SteadyClock::now();
    while (text.find(needle) == std::string::npos) {
        double left = bound - seconds_since(start);
        if (left <= 0)
            return false;
        pollfd watch = {fd, POLLIN, 0};
        if (::poll(&watch, 1, static_cast<int>(left * 1000) + 1) <= 0)
            continue;
        char buffer[4096];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return text.find(needle) != std::string::npos;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// A listening socket on 127.0.0.1 with a port the kernel picks.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(fd, 1) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
            return;
        }
        port = ntohs(address.sin_port);
    }
    ~Listener() {
        if (fd >= 0)
            ::close(fd);
    }
    // The next connection, waiting at most `bound` seconds.
    int accept_one(double bound) {
        pollfd watch = {fd, POLLIN, 0};
        if (::poll(&watch, 1, static_cast<int>(bound * 1000)) <= 0)
            return -1;
        return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    }
};

// bbshost with a pipe for each of standard input, output and error.
class LiveBbshost {
  public:
    LiveBbshost(const std::vector<std::string>& args, const std::string& cwd) {
        int in[2], out[2], err[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        pid_ = start_program(program_path("bbshost"), args, cwd, in[0], out[1], err[1],
                             {in[0], in[1], out[0], out[1], err[0], err[1]});
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        to_ = in[1];
        from_ = out[0];
        log_ = err[0];
        ::signal(SIGPIPE, SIG_IGN);
    }
    ~LiveBbshost() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            wait_for(pid_, 10);
        }
        for (int fd : {to_, from_, log_})
            if (fd >= 0)
                ::close(fd);
    }
    LiveBbshost(const LiveBbshost&) = delete;
    LiveBbshost& operator=(const LiveBbshost&) = delete;

    pid_t pid() const { return pid_; }
    int output_fd() const { return from_; }

    void send(const std::string& text) {
        ASSERT_EQ(::write(to_, text.data(), text.size()),
                  static_cast<ssize_t>(text.size()));
    }
    bool read_until(const std::string& needle, double bound) {
        return test::read_until(from_, out_, needle, bound);
    }
    const std::string& out() const { return out_; }

    // The exit status, waiting at most `bound` seconds.
    std::optional<int> wait(double bound) {
        if (!status_)
            status_ = wait_for(pid_, bound);
        return status_;
    }

    // Everything on standard error; only once bbshost has ended.
    std::string log() {
        std::string text;
        test::read_until(log_, text, "\x01never\x01", 5);
        return text;
    }

  private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1, log_ = -1;
    std::string out_;
    std::optional<int> status_;
};

}  // namespace quelvan::test
