/*
 * Runs a piece of work as the owner of the current directory when root starts it in another user's
 * directory, and otherwise in the calling process. A forked child gives up root, does the work and
 * sends its string back through a pipe. The parent reads that to the end, collects the child, and
 * returns the string or throws, depending on the exit status.
 */
#include "filer/site_owner.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "common/fd_write.h"

namespace quelvan::filer {

namespace {

// Becomes `uid` with the one group `gid` for good (dbfile is linked
// static, so it looks up no user's other groups); false when any step
// fails, or root could come back.
bool become(uid_t uid, gid_t gid) {
    // The order matters: groups can be changed only while still root, so setuid comes last. The
    // final setuid(0) has to fail, which shows that root cannot be regained.
    return ::setgroups(1, &gid) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 &&
           ::setuid(0) != 0;
}

}  // namespace

bool site_of_another_user() {
    struct stat site {};
    return ::geteuid() == 0 && ::stat(".", &site) == 0 && site.st_uid != 0;
}

std::string run_as_site_owner(const std::function<std::string()>& work) {
    struct stat site {};
    if (!site_of_another_user() || ::stat(".", &site) != 0)
        return work();
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("cannot make a pipe: ") +
                                 std::strerror(errno));
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error(std::string("cannot start a process: ") +
                                 std::strerror(errno));
    if (child == 0) {
        ::close(pipe_fds[0]);
        if (!become(site.st_uid, site.st_gid)) {
            std::fprintf(stderr,
                         "dbfile: running as root, cannot become the site directory's "
                         "owner (uid %u): %s\n",
                         static_cast<unsigned>(site.st_uid), std::strerror(errno));
            std::fflush(stderr);
            ::_exit(2);
        }
        std::string result;
        int status = 0;
        try {
            result = work();
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "dbfile: %s\n", failure.what());
            status = 3;
        }
        // _exit does not flush stdio, so what work() printed would be lost without this.
        std::fflush(stdout);
        std::fflush(stderr);
        write_all(pipe_fds[1], result);
        ::close(pipe_fds[1]);
        ::_exit(status);
    }
    ::close(pipe_fds[1]);
    std::string result;
    char buffer[4096];
    // Reading comes before waitpid because a result larger than the pipe holds would block the
    // child while the parent waited for it.
    for (;;) {
        ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Status 2 means the child could not become the owner; death by a signal is reported the same
    // way. Status 3 means work() threw.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 2)
        throw std::runtime_error("the part of the run as the site's owner failed");
    if (WEXITSTATUS(status) == 3)
        throw std::runtime_error("the part of the run as the site's owner stopped");
    return result;
}

}  // namespace quelvan::filer
