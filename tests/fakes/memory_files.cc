#include "fakes/memory_files.h"

namespace quelvan::fakes {

std::optional<std::string> MemoryFiles::resolve_file(const std::string& path) const {
    // Looked up by a file system of its own over this disk, with the same
    // names owned: a look-up only reads the disk, and leaves this one's
    // state (the files opened) as it was.
    DosFileSystem look(const_cast<MemoryFiles&>(*this), Lookups::ForgetEachCall);
    look.own_exactly(owned());
    std::string key = key_of(look.real_path(path));
    if (files.count(key) == 0)
        return std::nullopt;
    return key;
}

}  // namespace quelvan::fakes
