/*
 * Turns a program's name into the path of an executable regular file, asking a Disk what is there.
 * A bare name is looked for by find_in in one directory after another, and the first hit wins. A
 * name with a slash or backslash goes to find_path, which settles the folders from left to right
 * and leaves the last component to find_in. Nothing is remembered between searches, and a name
 * without a match gives nullopt.
 */
#include "host/program_lookup.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "common/dos_names.h"
#include "common/text.h"

namespace quelvan::host {

namespace {

std::string join(const std::string& dir, const std::string& name) {
    // An empty directory stands for a relative path: adding a slash here would turn "bin" into
    // "/bin".
    if (dir.empty())
        return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool is_directory(Disk& disk, const std::string& path) {
    FileInfo info;
    return disk.stat(path, info) == 0 && info.kind == FileKind::Directory;
}

bool is_executable_file(Disk& disk, const std::string& path) {
    FileInfo info;
    // A directory can carry execute permission too, so the permission alone does not make a
    // program.
    return disk.stat(path, info) == 0 && info.kind == FileKind::Regular &&
           disk.access(path, Access::Execute) == 0;
}

// The entries of `dir` that `name` stands for, best first (see
// dos_names::matching_entries).
std::vector<std::string> case_matches(Disk& disk, const std::string& dir,
                                      const std::string& name) {
    std::vector<std::string> entries;
    disk.list(dir, [&](const std::string& entry, FileKind) { entries.push_back(entry); });
    return dos_names::matching_entries(entries, name);
}

std::optional<std::string> find_in(Disk& disk, const std::string& dir,
                                   const std::string& name) {
    // The spellings that come first in that order are tried by name, one
    // stat each: a directory such as /usr/bin, thousands of entries, is
    // read only when none of them is a program there.
    std::vector<std::string> tried;
    for (const std::string& spelling : {name, upper(name), lower(name)}) {
        // For "edit" the lower-case spelling equals the first, so only "edit" and "EDIT" are
        // looked at.
        if (std::find(tried.begin(), tried.end(), spelling) != tried.end())
            continue;
        tried.push_back(spelling);
        if (is_executable_file(disk, join(dir, spelling)))
            return join(dir, spelling);
    }
    for (const auto& entry : case_matches(disk, dir, name)) {
        // These spellings failed above; what is left is one such as "Edit" for "edit".
        if (std::find(tried.begin(), tried.end(), entry) != tried.end())
            continue;
        std::string path = join(dir, entry);
        if (is_executable_file(disk, path))
            return path;
    }
    return std::nullopt;
}

std::optional<std::string> find_path(Disk& disk, const std::string& given) {
    const std::string path = dos_names::plain_path(given);
    std::string done = !path.empty() && path.front() == '/' ? "/" : "";
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        // Empty parts are dropped: "/usr//bin/" gives "usr" and "bin", and the leading slash lives
        // on only in done.
        if (slash > start)
            parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    if (parts.empty())
        return std::nullopt;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& part = parts[i];
        // These two are kept as they stand, not looked up among the directory's entries.
        if (part == "." || part == "..") {
            done = join(done, part);
            continue;
        }
        std::optional<std::string> next;
        for (const auto& entry : case_matches(disk, done, part)) {
            // A plain file of the same name is passed over. The first directory that matches is
            // final: if the program is not below it, a folder spelled otherwise is not tried.
            if (is_directory(disk, join(done, entry))) {
                next = join(done, entry);
                break;
            }
        }
        if (!next)
            return std::nullopt;
        done = *next;
    }
    return find_in(disk, done, parts.back());
}

}  // namespace

std::string own_directory() {
    std::string buffer(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return "";
    // readlink adds no terminating zero, so its count sets the length.
    buffer.resize(static_cast<std::size_t>(n));
    std::size_t slash = buffer.rfind('/');
    if (slash == std::string::npos)
        return "";
    // For "/bbshost" the slash is at 0 and the substring would be empty, which program_directories
    // leaves out.
    return slash == 0 ? "/" : buffer.substr(0, slash);
}

std::vector<std::string> program_directories(const std::string& own_dir,
                                             const char* path_variable) {
    std::vector<std::string> dirs;
    if (!own_dir.empty())
        dirs.push_back(own_dir);
    std::string_view rest = path_variable == nullptr ? "" : path_variable;
    while (!rest.empty()) {
        std::size_t colon = rest.find(':');
        // Without a colon substr takes all that is left, so the last entry is still added before
        // the loop ends.
        std::string_view entry = rest.substr(0, colon);
        if (!entry.empty())
            dirs.emplace_back(entry);
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return dirs;
}

std::optional<std::string> find_program(Disk& disk, std::string_view name,
                                        const std::vector<std::string>& dirs) {
    std::string wanted(name);
    if (wanted.empty() || wanted == "." || wanted == "..")
        return std::nullopt;
    if (wanted.find_first_of("/\\") != std::string::npos)
        return find_path(disk, wanted);
    for (const auto& dir : dirs) {
        if (auto found = find_in(disk, dir, wanted))
            return found;
    }
    return std::nullopt;
}

}  // namespace quelvan::host
