// A file system held in memory for the tests: the real DOS file system of
// common/dos_files.h (DosFileSystem), run over a disk in memory
// (MemoryDisk). It does not restate any rule of names or files: how a path
// is found, what a directory search returns, how a safe rewrite goes, the
// error numbers and "Last file opened" are the real file system's, so that
// a program run in-process on it behaves as a real run does.
//
// `files` maps each file's path as it stands "on disk" to its bytes and
// `dirs` holds the directories with nothing in them (see memory_disk.h).
// Tests change both directly between calls and between runs in the same
// process; the file system sees every such change because it keeps no
// look-up memory from one call to the next (Lookups::ForgetEachCall),
// where the real one remembers its look-ups for the run. The rule applied
// is the same: only the memory goes.
//
// A MemoryFiles is its own disk, so a test can plant links and special
// entries, set the clock and hold locks on it directly, and a copy is a
// copy of the whole disk.
#pragma once

#include <optional>
#include <string>

#include "common/dos_files.h"
#include "fakes/memory_disk.h"

namespace quelvan::fakes {

class MemoryFiles : public MemoryDisk, public DosFileSystem {
  public:
    MemoryFiles() : DosFileSystem(static_cast<Disk&>(*this), Lookups::ForgetEachCall) {}
    MemoryFiles(const MemoryFiles& other)
        : MemoryDisk(other), DosFileSystem(static_cast<Disk&>(*this), other) {}
    MemoryFiles& operator=(const MemoryFiles& other) {
        MemoryDisk::operator=(other);
        take_state(other);
        return *this;
    }

    // The stored path of the regular file that `path` stands for, or
    // nothing when no regular file matches it.
    std::optional<std::string> resolve_file(const std::string& path) const;
};

}  // namespace quelvan::fakes
