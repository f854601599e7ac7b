#include "filer/lock.h"

#include <cerrno>
#include <cstring>
#include <sstream>

#include "common/files.h"

namespace quelvan::filer {

namespace {

constexpr unsigned kLockFileMode = 0644;

}  // namespace

std::string FileLock::acquire(FileSystem& files, const std::string& path,
                              const std::string& shown, double wait_seconds) {
    return take(files.take_lock(path, LockWait::up_to(wait_seconds), Links::NoFollow,
                                kLockFileMode),
                shown, wait_seconds);
}

std::string FileLock::acquire_exactly(Disk& disk, const std::string& path,
                                      const std::string& shown, double wait_seconds) {
    return take(
        disk.lock(path, LockWait::up_to(wait_seconds), Links::NoFollow, kLockFileMode),
        shown, wait_seconds);
}

std::string FileLock::take(TakenLock taken, const std::string& shown,
                           double wait_seconds) {
    if (taken) {
        taken_ = std::move(taken);
        return "";
    }
    if (!taken.opened && taken.error == ENXIO)
        return "cannot open the lock file " + shown +
               ": it is not a regular file (a FIFO, socket or device stands there); "
               "move it away, and dbfile makes the lock file anew";
    if (!taken.opened)
        return "cannot open the lock file " + shown + ": " + std::strerror(taken.error) +
               "; the user running dbfile must be able to write there";
    if (taken.error != EWOULDBLOCK)
        return "cannot lock " + shown + ": " + std::strerror(taken.error);
    std::ostringstream waited;
    waited << wait_seconds << (wait_seconds == 1 ? " second" : " seconds");
    return "another dbfile run is changing this database (it holds " + shown +
           "); gave up after waiting " + waited.str() +
           "; try again when it has finished, or give --wait SECONDS";
}

}  // namespace quelvan::filer
