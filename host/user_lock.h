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
// is held, what the lock file holds tells whether the user's last command
// ended cleanly, and the file is marked with the command that starts now
// (formats::mark_user_running): its time is now, and it holds the run mark
// until finished() clears it. A bbshost that dies before then leaves
// the mark for the next command of the user. Throws HostError when the
// lock file cannot be opened or locked. `files` must outlive the lock.
class UserLock {
  public:
    UserLock(FileSystem& files, const std::string& call);
    UserLock(const UserLock&) = delete;
    UserLock& operator=(const UserLock&) = delete;

    // False when a stop signal ended the wait: the lock is not held, and
    // the user's command must not run.
    bool held() const { return lock_ != nullptr; }

    // True when the lock file held the run mark of a command that never
    // ended cleanly: its leftovers must be looked for.
    bool last_run_unfinished() const { return unfinished_; }

    // The command is over, and so is the removal of whatever leftovers it
    // may have made: nothing of it is left to look for. Empties the lock
    // file, whose time becomes now.
    void finished();

  private:
    FileSystem& files_;
    std::string call_;
    std::unique_ptr<DiskLock> lock_;
    bool unfinished_ = false;
    bool unmarked_ = false;  // the mark of the start could not be written
};

}  // namespace quelvan::host
