// The lock that makes the changes of one database happen one at a time.
//
// Every dbfile command that changes a database holds an exclusive flock(2)
// on the file NAME.LCK in the database's own directory (db/tech/TECH.LCK)
// from before it reads the newest-number file until its last write. The
// lock file lives with the files it guards, so databases that share a
// directory still have one lock each, and it never meets bbshost's lock
// files of users (CALL.LCK in the site directory). No program reads it as a
// text: a data file has a three-digit extension. It is never deleted, since
// deleting a lock file lets two runs lock two different files.
//
// A lock file is a regular file that dbfile makes itself (mode 0644),
// never taken through a symbolic link; a FIFO, socket or device in its
// place is refused at once, so that no run ever waits on one.
#pragma once

#include <string>

#include "common/disk.h"

namespace quelvan {
class FileSystem;
}

namespace quelvan::filer {

// How long a run waits for another run's lock before it gives up.
constexpr double kDefaultLockWait = 10.0;

// What a lock keeps to one run at a time, which a run that gives up
// waiting for it names: a database (NAME.LCK), the configuration files
// (QUELVAN.CFG.LCK) or the texts that wait in pending/ (PENDING.LCK).
enum class Guarded { Database, Configuration, WaitingTexts };

class FileLock {
  public:
    bool held() const { return taken_.lock != nullptr; }

    // Takes the lock on `path` (created when missing), found by the file
    // system's name rule, waiting at most `wait_seconds`. Returns "" when
    // held, or why not, naming `shown` (the path as the sysop knows it).
    std::string acquire(FileSystem& files, const std::string& path,
                        const std::string& shown, double wait_seconds,
                        Guarded guarded = Guarded::Database);

    // The same on `path` exactly as written, for a directory made exactly
    // as the sysop typed it (dbfile create).
    std::string acquire_exactly(Disk& disk, const std::string& path,
                                const std::string& shown, double wait_seconds);

  private:
    std::string take(TakenLock taken, const std::string& shown, double wait_seconds,
                     Guarded guarded);

    TakenLock taken_;
};

}  // namespace quelvan::filer
