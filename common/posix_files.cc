/*
 * Builds the file system programs run on by joining the DOS layer to the shared disk.
 */
#include "common/posix_files.h"

#include "common/dos_files.h"
#include "common/posix_disk.h"

namespace quelvan {

std::unique_ptr<FileSystem> make_posix_file_system() {
    return std::make_unique<DosFileSystem>(posix_disk(),
                                           DosFileSystem::Lookups::RememberForRun);
}

}  // namespace quelvan
