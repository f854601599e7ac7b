#include "filer/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

namespace quelvan::filer {

FileLock::~FileLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

std::string FileLock::acquire(const std::string& path, const std::string& shown,
                              double wait_seconds) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                    0644);
    if (fd < 0)
        return "cannot open the lock file " + shown + ": " + std::strerror(errno) +
               "; the user running dbfile must be able to write there";
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long>(wait_seconds * 1000));
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            std::string why = std::strerror(errno);
            ::close(fd);
            return "cannot lock " + shown + ": " + why;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            std::ostringstream waited;
            waited << wait_seconds << (wait_seconds == 1 ? " second" : " seconds");
            return "another dbfile run is changing this database (it holds " + shown +
                   "); gave up after waiting " + waited.str() +
                   "; try again when it has finished, or give --wait SECONDS";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
    return "";
}

}  // namespace quelvan::filer
