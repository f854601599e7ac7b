// The real file system: the DOS file system of dos_files.h over the real
// disk (posix_disk.h), remembering its look-ups for the run.
#pragma once

#include <memory>

#include "common/files.h"

namespace quelvan {

std::unique_ptr<FileSystem> make_posix_file_system();

}  // namespace quelvan
