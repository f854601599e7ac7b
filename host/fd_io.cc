#include "host/fd_io.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace quelvan::host {

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void log_line(std::string_view text) {
    std::string line = "bbshost: ";
    line.append(text);
    line += '\n';
    write_all(2, line);
}

}  // namespace quelvan::host
