#include "filer/site_paths.h"

#include "common/dos_files.h"
#include "common/dos_names.h"
#include "common/posix_disk.h"

namespace quelvan::filer {

namespace {

// The path without "." and empty components ("./db//tech/" is "db/tech"),
// "." when nothing is left of a relative one: the form in which two
// spellings of one directory compare equal.
std::string tidy(const std::string& path) {
    std::string tidied = !path.empty() && path[0] == '/' ? "/" : "";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string_view part = std::string_view(path).substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (!tidied.empty() && tidied.back() != '/')
            tidied += '/';
        tidied += part;
    }
    return tidied.empty() ? "." : tidied;
}

// The real path that `path` stands for by the programs' own rule, and what
// is there (links followed).
std::string resolve(const std::string& path, FileInfo& info) {
    DosFileSystem files(posix_disk(), DosFileSystem::Lookups::ForgetEachCall);
    std::string real = files.real_path(path);
    info = files.info(real);
    return real;
}

}  // namespace

std::string plain_prefix(std::string_view prefix) {
    return dos_names::plain_path(prefix);
}

std::optional<std::string> real_entry(const std::string& dir, std::string_view bare) {
    FileInfo info;
    std::string real = resolve(tidy(dir) + "/" + std::string(bare), info);
    if (info.kind == FileKind::None &&
        posix_disk().stat(real, info, Links::NoFollow) != 0)
        return std::nullopt;
    return tidy(real);
}

std::optional<std::string> real_directory(std::string_view prefix) {
    FileInfo info;
    std::string real = resolve(tidy(plain_prefix(prefix)), info);
    if (info.kind != FileKind::Directory)
        return std::nullopt;
    return tidy(real);
}

}  // namespace quelvan::filer
