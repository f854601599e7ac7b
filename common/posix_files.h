// The real file system: the FileSystem interface on POSIX calls, with the
// DOS name semantics of files.h (see dos_names.h for the rules on names).
#pragma once

#include <memory>

#include "common/files.h"

namespace quelvan {

std::unique_ptr<FileSystem> make_posix_file_system();

}  // namespace quelvan
