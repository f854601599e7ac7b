/*
 * Opens first and then checks the type on the descriptor itself, so what fstat judged is the very
 * file handed back.
 */
#include "common/fd_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quelvan {

int open_regular(const std::string& path, int flags, mode_t mode) {
    off_t size = 0;
    return open_regular(path, flags, mode, size);
}

int open_regular(const std::string& path, int flags, mode_t mode, off_t& size) {
    // O_NOCTTY keeps a terminal at this path from becoming the controlling one before the type
    // check turns it away.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        // close() may overwrite errno, so the fstat failure is kept for the caller.
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = ENXIO;
        return -1;
    }
    size = info.st_size;
    // O_NONBLOCK means nothing to a regular file's reads: only a
    // descriptor for writing is set back.
    if ((flags & O_ACCMODE) != O_RDONLY) {
        int status = ::fcntl(fd, F_GETFL);
        if (status >= 0)
            ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    }
    return fd;
}

}  // namespace quelvan
