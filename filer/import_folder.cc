#include "filer/import_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quelvan::filer {

namespace {

// What stands at a path that is not a regular file, in words.
const char* kind_of(const FileInfo& info) {
    if (info.kind == FileKind::Link)
        return "a symbolic link";
    switch (info.special) {
        case Special::Fifo:
            return "a FIFO";
        case Special::Socket:
            return "a socket";
        case Special::Device:
            return "a device";
        case Special::None:
            break;
    }
    return "not a regular file";
}

}  // namespace

bool RegularFileInput::open(const std::string& path) {
    int error = disk_.open(path, OpenFor::Read, file_, Links::NoFollow);
    if (error == 0)
        return true;
    file_.reset();
    // A directory or a special file is named for what it is; a link, as
    // the refusal to follow it says.
    FileInfo info;
    if ((error == EISDIR || error == ENXIO) &&
        disk_.stat(path, info, Links::NoFollow) == 0)
        problem_ = kind_of(info);
    else
        problem_ = std::strerror(error);
    return false;
}

std::size_t RegularFileInput::read(char* buffer, std::size_t size) {
    if (!file_)
        return 0;
    std::size_t got = 0;
    if (int error = file_->read(buffer, size, got)) {
        problem_ = std::strerror(error);
        file_.reset();
        return 0;
    }
    return got;
}

FolderScan scan_folder(Disk& disk, const std::string& dir) {
    FolderScan scan;
    std::vector<std::string> names;
    // "" would be the working directory to the disk; typed, it names none.
    int error =
        dir.empty() ? ENOENT : disk.list(dir, [&](const std::string& name, FileKind) {
            if (name[0] != '.')
                names.push_back(name);
        });
    if (error != 0) {
        scan.problem = "cannot read the folder " + dir + ": " + std::strerror(error) +
                       "; give the folder that holds the texts";
        return scan;
    }
    scan.found = true;
    std::sort(names.begin(), names.end());
    std::string prefix = dir.back() == '/' ? dir : dir + "/";
    for (const auto& name : names) {
        std::string path = prefix + name;
        FileInfo info;
        if (disk.stat(path, info, Links::NoFollow) != 0)
            continue;  // gone since the folder was read
        if (info.kind == FileKind::Directory)
            continue;
        if (info.kind != FileKind::Regular) {
            scan.skipped.push_back(path + ": skipped, it is " + kind_of(info) +
                                   "; only regular files are filed");
            continue;
        }
        scan.files.push_back({name, path});
    }
    return scan;
}

}  // namespace quelvan::filer
