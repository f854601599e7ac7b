#include "filer/import_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace quelvan::filer {

namespace {

const char* kind_of(mode_t mode) {
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

// The file's bytes, opened so that it can be neither followed through a
// link nor left waiting on; false when it is not a regular file after all.
bool read_regular(const std::string& path, std::string& bytes, std::string& problem) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = kind_of(info.st_mode);
        ::close(fd);
        return false;
    }
    char block[65536];
    for (;;) {
        ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            problem = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        bytes.append(block, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}

}  // namespace

bool read_regular_file(const std::string& path, std::string& bytes,
                       std::string& problem) {
    return read_regular(path, bytes, problem);
}

FolderScan scan_folder(const std::string& dir) {
    FolderScan scan;
    std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(dir.c_str()), ::closedir);
    if (!handle) {
        scan.problem = "cannot read the folder " + dir + ": " + std::strerror(errno) +
                       "; give the folder that holds the texts";
        return scan;
    }
    scan.found = true;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(handle.get())) {
        if (entry->d_name[0] != '.')
            names.push_back(entry->d_name);
    }
    std::sort(names.begin(), names.end());
    std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    for (const auto& name : names) {
        std::string path = prefix + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            continue;  // gone since the folder was read
        if (S_ISDIR(info.st_mode))
            continue;
        if (!S_ISREG(info.st_mode)) {
            scan.skipped.push_back(path + ": skipped, it is " + kind_of(info.st_mode) +
                                   "; only regular files are filed");
            continue;
        }
        FolderFile file{name, {}};
        std::string problem;
        if (!read_regular(path, file.bytes, problem)) {
            scan.unreadable.push_back(path + ": cannot be read: " + problem);
            continue;
        }
        scan.files.push_back(std::move(file));
    }
    return scan;
}

}  // namespace quelvan::filer
