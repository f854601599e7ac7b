#include "host/user_lock.h"

#include <cerrno>
#include <cstring>

#include "formats/lock_files.h"
#include "host/host_error.h"
#include "host/process.h"

namespace quelvan::host {

std::string lock_file_name(const std::string& call) {
    return formats::user_lock_file_name(call);
}

UserLock::UserLock(FileSystem& files, const std::string& call) {
    std::string name = lock_file_name(call);
    // The lock file is opened close-on-exec, so that no program started
    // under the lock inherits it and keeps it after bbshost lets go. A
    // FIFO or device in its place is refused without waiting on it. The
    // wait is given up when a stop signal interrupts it. Only bbshost
    // makes the file, so it is looked for by exactly its name: the site
    // directory, which holds every user's files, is never read for it.
    files.own_exactly({name});
    TakenLock taken = files.take_lock(name, LockWait::no_wait());
    if (!taken && taken.opened && taken.error == EWOULDBLOCK && stop_signal() == 0) {
        // Another run of the user holds it: wait, and look for a stop
        // signal at every tick, also one that came before the wait began.
        StopTicks ticks;
        taken = files.take_lock(
            name, LockWait::until_released([] { return stop_signal() == 0; }));
    }
    if (taken) {
        lock_ = std::move(taken.lock);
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

}  // namespace quelvan::host
