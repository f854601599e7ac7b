// One user's commands run one at a time, whichever connection sends them.
#pragma once

#include <memory>
#include <string>

#include "common/files.h"

namespace quelvan::host {

// The lock file of a user in the site directory: CALL + ".LCK". Its time
// is the time of the user's last command, which dbfile doctor reads. Only
// doctor deletes it, for a user long gone and holding its lock; a waiter
// that then gets the lock of the deleted file takes the lock again.
std::string lock_file_name(const std::string& call);

// Holds an exclusive lock on the user's lock file (in the working
// directory, found by the file layer's name rule) from construction to
// destruction, waiting for it first: until it is free, or until a stop
// signal arrives (see watch_stop_signals), whichever comes first. Once it
// is held, the lock file's time is set to now. Throws HostError when the
// lock file cannot be opened or locked.
class UserLock {
  public:
    UserLock(FileSystem& files, const std::string& call);
    UserLock(const UserLock&) = delete;
    UserLock& operator=(const UserLock&) = delete;

    // False when a stop signal ended the wait: the lock is not held, and
    // the user's command must not run.
    bool held() const { return lock_ != nullptr; }

  private:
    std::unique_ptr<DiskLock> lock_;
};

}  // namespace quelvan::host
