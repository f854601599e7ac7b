#include "host/user_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/fd_open.h"
#include "formats/lock_files.h"
#include "host/host_error.h"

namespace quelvan::host {

std::string lock_file_name(const std::string& call) {
    return formats::user_lock_file_name(call);
}

UserLock::UserLock(const std::string& call) {
    std::string name = lock_file_name(call);
    // Close-on-exec (as open_regular opens every file), so that no program
    // started under the lock inherits it and keeps it after bbshost lets
    // go. A FIFO or device in its place is refused without waiting on it.
    fd_ = open_regular(name, O_RDWR | O_CREAT, 0666);
    if (fd_ < 0) {
        if (errno == ENXIO)
            throw HostError("lock file " + name + " is not a regular file");
        throw HostError("cannot open lock file " + name + ": " + std::strerror(errno));
    }
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        int saved = errno;
        ::close(fd_);
        throw HostError("cannot lock " + name + ": " + std::strerror(saved));
    }
}

UserLock::~UserLock() {
    // Closing the file lets the lock go.
    ::close(fd_);
}

}  // namespace quelvan::host
