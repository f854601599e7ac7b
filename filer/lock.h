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
#pragma once

#include <string>

namespace quelvan::filer {

// How long a run waits for another run's lock before it gives up.
constexpr double kDefaultLockWait = 10.0;

class FileLock {
  public:
    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }

    // Takes the lock on `path` (created when missing), waiting at most
    // `wait_seconds`. Returns "" when held, or why not, naming `shown`
    // (the path as the sysop knows it).
    std::string acquire(const std::string& path, const std::string& shown,
                        double wait_seconds);

  private:
    int fd_ = -1;
};

}  // namespace quelvan::filer
