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

}  // namespace

RegularFileInput::~RegularFileInput() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool RegularFileInput::open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        problem_ = std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem_ = kind_of(info.st_mode);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

std::size_t RegularFileInput::read(char* buffer, std::size_t size) {
    while (fd_ >= 0) {
        ssize_t got = ::read(fd_, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR) {
            problem_ = std::strerror(errno);
            ::close(fd_);
            fd_ = -1;
        }
    }
    return 0;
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
        FolderFile file{name, path};
        scan.files.push_back(std::move(file));
    }
    return scan;
}

}  // namespace quelvan::filer
