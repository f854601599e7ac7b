/*
 * Turns a directory prefix of a configuration file into a path on this machine, and makes
 * directories and whole files. A prefix goes through plain_prefix and tidy before the file system
 * looks it up, and in_directory counts on the "." that tidy gives for the site directory.
 * make_directories_as_written takes no part in that lookup, since it must not settle for another
 * spelling.
 */
#include "filer/site_paths.h"

#include <cerrno>

#include "common/disk.h"
#include "common/dos_names.h"
#include "common/files.h"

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
        // The "/" goes between components only, so the root's own slash is not doubled: "/db/"
        // gives "/db". A ".." is kept like a name.
        if (!tidied.empty() && tidied.back() != '/')
            tidied += '/';
        tidied += part;
    }
    return tidied.empty() ? "." : tidied;
}

}  // namespace

std::string plain_prefix(std::string_view prefix) {
    return dos_names::plain_path(prefix);
}

std::optional<std::string> real_directory(FileSystem& files, std::string_view prefix) {
    std::string real = files.real_path(tidy(plain_prefix(prefix)));
    if (files.info(real).kind != FileKind::Directory)
        return std::nullopt;
    return tidy(real);
}

int make_directories_as_written(Disk& disk, const std::string& path) {
    std::size_t end = !path.empty() && path[0] == '/' ? 1 : 0;
    while (end < path.size()) {
        // Searching from past `end` skips the root's slash: "/srv/db" makes "/srv", then
        // "/srv/db".
        end = path.find('/', end + 1);
        if (end == std::string::npos)
            end = path.size();
        const std::string made = path.substr(0, end);
        if (made.back() == '/')
            continue;  // "a//b"
        int error = disk.mkdir(made);
        // EEXIST is given for a plain file of that name too, so only stat tells whether the way is
        // open.
        if (error == EEXIST) {
            FileInfo info;
            if (disk.stat(made, info) != 0 || info.kind != FileKind::Directory)
                return ENOTDIR;
        } else if (error != 0) {
            return error;
        }
    }
    return 0;
}

std::string in_directory(const std::string& dir, const std::string& name) {
    return dir == "." ? name : dir + "/" + name;
}

void write_whole_file(FileSystem& files, const std::string& path,
                      const std::string& bytes, WriteMode mode) {
    auto out = files.open_output(path, mode);
    out->write(bytes);
    out->close();
}

}  // namespace quelvan::filer
