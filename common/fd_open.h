// Opening a regular file without ever waiting.
#pragma once

#include <sys/types.h>

#include <string>

namespace quelvan {

// Opens `path` with `flags` (and `mode` when it creates the file), close
// on exec, without waiting: a FIFO without a writer or a reader, or a
// device, would otherwise hold the program for good. Once the open has
// proved a regular file, a descriptor for writing blocks again as usual
// (reads of a regular file never wait). Returns -1
// with errno set when the open fails; a directory is reported as EISDIR,
// anything else that is not a regular file is closed and reported as
// ENXIO.
int open_regular(const std::string& path, int flags, mode_t mode = 0);
// The same, telling the file's size at the open in `size`.
int open_regular(const std::string& path, int flags, mode_t mode, off_t& size);

}  // namespace quelvan
