// Writing a whole text to a file descriptor.
#pragma once

#include <string_view>

namespace quelvan {

// Writes all of `bytes` to `fd`, going on after short writes and
// interruptions; false when a write fails (errno says why).
bool write_all(int fd, std::string_view bytes);

}  // namespace quelvan
