/*
 * Repeats write(2) on the unwritten rest until none is left; empty input makes no call.
 */
#include "common/fd_write.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace quelvan {

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            // Interrupted before any byte went out: same view again.
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace quelvan
