// One user's commands run one at a time, whichever connection sends them.
#pragma once

#include <string>

namespace quelvan::host {

// The lock file of a user in the site directory: CALL + ".LCK". It is
// never deleted: deleting it would let a second holder lock a new file
// while the first still holds the old one.
std::string lock_file_name(const std::string& call);

// Holds an exclusive flock on the user's lock file (in the working
// directory) from construction to destruction, waiting for it first.
// Throws HostError when the lock file cannot be opened or locked.
class UserLock {
  public:
    explicit UserLock(const std::string& call);
    ~UserLock();
    UserLock(const UserLock&) = delete;
    UserLock& operator=(const UserLock&) = delete;

  private:
    int fd_ = -1;
};

}  // namespace quelvan::host
