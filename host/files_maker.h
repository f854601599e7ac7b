// How bbshost gets at the site's files.
#pragma once

#include <functional>
#include <memory>

#include "common/files.h"

namespace quelvan::host {

// Makes a file system for the working directory. A new one is made after
// each program run: a file system keeps what it learnt of the directories,
// and the programs change them.
using FileSystemMaker = std::function<std::unique_ptr<FileSystem>()>;

}  // namespace quelvan::host
