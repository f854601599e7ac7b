/*
 * Gives tests a temporary directory to fill and inspect, and runs programs in it as child
 * processes. run_request and run_program both end in run_program_as, which forks, optionally
 * changes user, enters the directory and executes the program, while the parent feeds input and
 * gathers both outputs until they close. Only then is the child waited for and its status worked
 * out. Trouble in the helpers is mostly recorded as a non-fatal test failure, so the calling test
 * carries on. mask_clock makes the collected text comparable between runs.
 */
#include "support/site_dir.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace quelvan::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "quelvan-test-XXXXXX").string();
    // mkdtemp replaces the X's inside the buffer itself, so afterwards `pattern` holds the real
    // directory name.
    char* made = mkdtemp(pattern.data());
    if (made == nullptr) {
        ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code form reports a failed removal instead of throwing, since an exception leaving
    // a destructor would end the test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const {
    // Joined as text, so a name starting with "/" still lands below the directory; the path
    // operator "/" would let it replace the whole path.
    return path_ + "/" + std::string(name);
}

void TempDir::write(std::string_view name, std::string_view content) const {
    fs::path target = file(name);
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) {
        ADD_FAILURE() << "cannot write " << target;
    }
}

std::string TempDir::read(std::string_view name) const {
    std::ifstream in(file(name), std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "missing file " << name;
        return "";
    }
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool TempDir::exists(std::string_view name) const {
    return fs::exists(file(name));
}

void TempDir::mkdir(std::string_view name) const {
    fs::create_directories(file(name));
}

void TempDir::remove(std::string_view name) const {
    std::error_code ignored;
    // Takes away one file or one empty directory. A missing name or a directory with entries in it
    // is passed over silently.
    fs::remove(file(name), ignored);
}

std::vector<std::string> TempDir::list(std::string_view subdir) const {
    std::vector<std::string> names;
    for (const auto& entry :
         fs::directory_iterator(subdir.empty() ? path_ : file(subdir))) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order; sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

// The current directory belongs to the whole process, so threads running at the same time see the
// change too. Objects of this class must end in the reverse order of their making.
ScopedCurrentDir::ScopedCurrentDir(const std::string& dir) {
    // With a null buffer getcwd allocates the result, which has to be freed here. If it fails,
    // old_ stays empty and the destructor does not try to go back.
    char* here = ::getcwd(nullptr, 0);
    if (here != nullptr) {
        old_ = here;
        std::free(here);
    }
    if (::chdir(dir.c_str()) != 0)
        ADD_FAILURE() << "cannot enter " << dir;
}

ScopedCurrentDir::~ScopedCurrentDir() {
    if (!old_.empty() && ::chdir(old_.c_str()) != 0)
        ADD_FAILURE() << "cannot go back to " << old_;
}

std::string program_path(std::string_view name) {
    return std::string(QUELVAN_BIN_DIR) + "/" + std::string(name);
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, std::string_view input) {
    return run_program_as(Identity{}, program, args, cwd, input);
}

RunResult run_program_as(const Identity& as, const std::string& program,
                         const std::vector<std::string>& args, const std::string& cwd,
                         std::string_view input) {
    RunResult result;
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
        ADD_FAILURE() << "pipe failed";
        return result;
    }
    // The argument vector is built before fork: after it only
    // async-signal-safe calls are allowed, and tests run programs from
    // several threads at once.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    // A program that ends without reading all its input must not kill the
    // test with SIGPIPE: the write then fails with EPIPE and the input is
    // given up. The child gets the default back, as a shell would give it.
    std::signal(SIGPIPE, SIG_IGN);
    pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // Once copied to 0, 1 and 2 the pipe ends are closed. If the child kept its own copy of
        // the input's write end, it would never see end of file on standard input.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0],
                       err_pipe[1]}) {
            close(fd);
        }
        // Groups first, then the group, then the user: once the user is
        // changed the others can no longer be.
        if (as.drop &&
            (setgroups(0, nullptr) != 0 || setgid(as.gid) != 0 || setuid(as.uid) != 0)) {
            _exit(125);
        }
        // Entered after the change of user, so that user needs access to `cwd`. The codes 125, 126
        // and 127 tell a failed identity change, chdir and execve apart, though a program may also
        // return them itself.
        if (chdir(cwd.c_str()) != 0) {
            _exit(126);
        }
        // execve does not search PATH, and a relative program path is resolved from `cwd`, which
        // is already current.
        execve(program.c_str(), argv.data(), environ);
        _exit(127);
    }
    // The parent must drop the child's ends: while it held a write end of the output pipes, its
    // reads would never reach end of file.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);

    std::size_t written = 0;
    bool in_open = true;
    // With nothing to send, closing at once gives the child an immediate end of file.
    if (input.empty()) {
        close(in_pipe[1]);
        in_open = false;
    }
    bool out_open = true, err_open = true;
    char buffer[65536];
    // Runs until both outputs are closed, not until the child exits; a descendant that inherited
    // them keeps the loop going.
    while (out_open || err_open) {
        std::vector<pollfd> fds;
        if (in_open)
            fds.push_back({in_pipe[1], POLLOUT, 0});
        if (out_open)
            fds.push_back({out_pipe[0], POLLIN, 0});
        if (err_open)
            fds.push_back({err_pipe[0], POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (const auto& p : fds) {
            // Hang-up and error events count as well as readable data: the read below then returns
            // 0 or less, which closes that output.
            if (p.revents == 0)
                continue;
            if (p.fd == in_pipe[1]) {
                ssize_t n =
                    ::write(in_pipe[1], input.data() + written, input.size() - written);
                if (n > 0)
                    written += static_cast<std::size_t>(n);
                if (n < 0 || written == input.size()) {
                    close(in_pipe[1]);
                    in_open = false;
                }
            } else {
                ssize_t n = ::read(p.fd, buffer, sizeof buffer);
                if (n <= 0) {
                    close(p.fd);
                    (p.fd == out_pipe[0] ? out_open : err_open) = false;
                } else {
                    (p.fd == out_pipe[0] ? result.out : result.err).append(buffer, n);
                }
            }
        }
    }
    // A child can close its outputs with input still unsent. Closing the pipe before waitpid lets
    // a child that still reads come to the end and exit.
    if (in_open)
        close(in_pipe[1]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit code is kept as it is; death by signal 9 gives 128 + 9 = 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

RunResult run_request(std::string_view program, std::string_view request_line,
                      const std::string& cwd) {
    return run_program(program_path(program), {std::string(request_line)}, cwd);
}

namespace {
bool digits_at(const std::string& text, std::size_t at, std::size_t count) {
    // Text too short for the digits is a plain mismatch, so callers may probe near the end.
    if (at + count > text.size())
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (text[at + i] < '0' || text[at + i] > '9')
            return false;
    }
    return true;
}
}  // namespace

std::string mask_clock(std::string text) {
    // Eight is the length of a time, the shorter pattern; dates check for their ten themselves.
    // Only the shape counts, so "99:99:99" is masked too, and "112:34:56" becomes "1HH:MM:SS".
    for (std::size_t i = 0; i + 8 <= text.size(); ++i) {
        if (i + 10 <= text.size() && digits_at(text, i, 2) && text[i + 2] == '-' &&
            digits_at(text, i + 3, 2) && text[i + 5] == '-' &&
            digits_at(text, i + 6, 4)) {
            text.replace(i, 10, "MM-DD-YYYY");
            // Together with the loop's ++i this steps over all ten characters just written.
            i += 9;
        } else if (digits_at(text, i, 2) && text[i + 2] == ':' &&
                   digits_at(text, i + 3, 2) && text[i + 5] == ':' &&
                   digits_at(text, i + 6, 2)) {
            text.replace(i, 8, "HH:MM:SS");
            i += 7;
        }
    }
    return text;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "";
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace quelvan::test
