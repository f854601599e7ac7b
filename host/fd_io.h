// Writing whole texts to file descriptors.
#pragma once

#include <string_view>

namespace quelvan::host {

// Writes all of `bytes` to `fd`; false when the other end is gone or the
// write fails.
bool write_all(int fd, std::string_view bytes);

// A line of bbshost's own on the sysop's log (standard error).
void log_line(std::string_view text);

}  // namespace quelvan::host
