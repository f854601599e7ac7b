#include "host/user_lock.h"

#include <cerrno>
#include <cstring>

#include "formats/lock_files.h"
#include "host/fd_io.h"
#include "host/host_error.h"
#include "host/process.h"

namespace quelvan::host {

std::string lock_file_name(const std::string& call) {
    return formats::user_lock_file_name(call);
}

namespace {

void log_unmarked(const std::string& name, int error) {
    log_line("cannot mark " + name +
             " with the time of this command: " + std::strerror(error));
}

}  // namespace

UserLock::UserLock(FileSystem& files, const std::string& call)
    : files_(files), call_(call) {
    std::string name = lock_file_name(call);
    // The lock file is opened close-on-exec, so that no program started
    // under the lock inherits it and keeps it after bbshost lets go. A
    // FIFO or device in its place is refused without waiting on it. The
    // wait is given up when a stop signal interrupts it. Only bbshost
    // makes the file, so it is looked for by exactly its name: the site
    // directory, which holds every user's files, is never read for it.
    files.own_exactly({name});
    for (;;) {
        TakenLock taken = files.take_lock(name, LockWait::no_wait());
        if (!taken && taken.opened && taken.error == EWOULDBLOCK && stop_signal() == 0) {
            // Another run of the user holds it: wait, and look for a stop
            // signal at every tick, also one that came before the wait began.
            StopTicks ticks;
            taken = files.take_lock(
                name, LockWait::until_released([] { return stop_signal() == 0; }));
        }
        if (taken) {
            // dbfile doctor removes the lock file of a user long gone while
            // it holds the lock; a lock taken on the removed file guards
            // nothing, so it is taken again on the file the name leads to.
            if (!taken.lock->stands_at(files.real_path(name)))
                continue;
            lock_ = std::move(taken.lock);
            // The lock file's time tells dbfile doctor when the user was
            // last here, what it holds the next command whether this one
            // ended cleanly; a site whose lock file cannot be touched still
            // serves the user.
            unfinished_ = formats::user_run_unfinished(files, call);
            if (int error = formats::mark_user_running(files, call)) {
                log_unmarked(name, error);
                unmarked_ = true;
            }
            return;
        }
        if (taken.opened && (taken.error == EINTR || taken.error == EWOULDBLOCK) &&
            stop_signal() != 0)
            return;
        if (taken.error == ENXIO)
            throw HostError("lock file " + name + " is not a regular file");
        if (!taken.opened)
            throw HostError("cannot open lock file " + name + ": " +
                            std::strerror(taken.error));
        throw HostError("cannot lock " + name + ": " + std::strerror(taken.error));
    }
}

void UserLock::finished() {
    // A lock file that could not be marked at the start is said once.
    if (int error = formats::mark_user_active(files_, call_); error != 0 && !unmarked_)
        log_unmarked(lock_file_name(call_), error);
}

}  // namespace quelvan::host
