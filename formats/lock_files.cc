#include "formats/lock_files.h"

#include "common/disk.h"
#include "common/files.h"
#include "common/text.h"
#include "formats/quelvan_config.h"

namespace quelvan::formats {

namespace {
constexpr std::string_view kLockSuffix = ".LCK";
}  // namespace

std::string user_lock_file_name(std::string_view call) {
    return std::string(call) + std::string(kLockSuffix);
}

std::optional<std::string> call_of_user_lock(std::string_view bare) {
    std::string name = upper(bare);
    if (name.size() <= kLockSuffix.size() ||
        name.compare(name.size() - kLockSuffix.size(), kLockSuffix.size(), kLockSuffix) !=
            0)
        return std::nullopt;
    std::string call = name.substr(0, name.size() - kLockSuffix.size());
    if (!is_plain_name(call) || call.find('.') != std::string::npos ||
        call.find(' ') != std::string::npos)
        return std::nullopt;
    return call;
}

namespace {

// Opens the user's lock file as `how` says, writes `content` at its start
// and closes it; its time is then now.
int write_user_lock(FileSystem& files, std::string_view call, OpenFor how,
                    std::string_view content) {
    const std::string path = files.real_path(user_lock_file_name(call));
    std::unique_ptr<DiskFile> file;
    if (int error = files.disk().open(path, how, file, Links::NoFollow))
        return error;
    int error = content.empty() ? 0 : file->write(content);
    int closed = file->close();
    return error != 0 ? error : closed;
}

}  // namespace

int mark_user_active(FileSystem& files, std::string_view call) {
    return write_user_lock(files, call, OpenFor::Truncate, "");
}

int mark_user_running(FileSystem& files, std::string_view call) {
    // Written over what is there, never after a truncation: a file system
    // that flushes a file emptied and written again at its close (ext4's
    // replace-by-truncate rule) would start a write to the disk at every
    // command. So the mark usually lives and dies in the page cache, which
    // outlives a killed bbshost; after a power cut during a command it may
    // be lost, and the leftovers then wait for dbfile doctor.
    return write_user_lock(files, call, OpenFor::ReadWriteCreate, kUserRunMark);
}

bool user_run_unfinished(FileSystem& files, std::string_view call) {
    FileInfo info;
    return files.disk().stat(files.real_path(user_lock_file_name(call)), info,
                             Links::NoFollow) == 0 &&
           info.kind == FileKind::Regular && info.size > 0;
}

std::string database_lock_file_name(std::string_view database) {
    return std::string(database) + std::string(kLockSuffix);
}

std::string config_lock_file_name() {
    return std::string(kQuelvanConfigFile) + std::string(kLockSuffix);
}

}  // namespace quelvan::formats
