/*
 * Turns an attempt to take a lock file into either a held lock or a sentence for the sysop. Both
 * public ways in refuse symbolic links and differ only in how the path is found; they meet in
 * take(), where an empty string means the lock is held and other text says why not.
 */
#include "filer/lock.h"

#include <cerrno>
#include <cstring>
#include <sstream>

#include "common/files.h"

namespace quelvan::filer {

namespace {

constexpr unsigned kLockFileMode = 0644;

// What the run that holds the lock is doing, as a run that gave up waiting
// tells it. A configuration change is told as a database's: create and
// remove-database each change one database.
const char* what_is_changing(Guarded guarded) {
    switch (guarded) {
        case Guarded::Database:
        case Guarded::Configuration:
            return "this database";
        case Guarded::WaitingTexts:
            return "the waiting texts";
    }
    return "this database";
}

}  // namespace

std::string FileLock::acquire(FileSystem& files, const std::string& path,
                              const std::string& shown, double wait_seconds,
                              Guarded guarded) {
    return take(files.take_lock(path, LockWait::up_to(wait_seconds), Links::NoFollow,
                                kLockFileMode),
                shown, wait_seconds, guarded);
}

std::string FileLock::acquire_exactly(Disk& disk, const std::string& path,
                                      const std::string& shown, double wait_seconds) {
    return take(
        disk.lock(path, LockWait::up_to(wait_seconds), Links::NoFollow, kLockFileMode),
        shown, wait_seconds, Guarded::Database);
}

std::string FileLock::take(TakenLock taken, const std::string& shown, double wait_seconds,
                           Guarded guarded) {
    if (taken) {
        // Only this branch fills taken_, which held() looks at; after a failure the object is as
        // it was before the call.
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
    // EWOULDBLOCK is what flock gives while another run holds the lock, so here it means the wait
    // ran out. Other errors are told with the system's own words.
    if (taken.error != EWOULDBLOCK)
        return "cannot lock " + shown + ": " + std::strerror(taken.error);
    std::ostringstream waited;
    // The stream writes 10.0 as "10 seconds" and 0.5 as "0.5 seconds", where std::to_string would
    // give "10.000000".
    waited << wait_seconds << (wait_seconds == 1 ? " second" : " seconds");
    return std::string("another dbfile run is changing ") + what_is_changing(guarded) +
           " (it holds " + shown + "); gave up after waiting " + waited.str() +
           "; try again when it has finished, or give --wait SECONDS";
}

}  // namespace quelvan::filer
