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

int mark_user_active(FileSystem& files, std::string_view call) {
    const std::string path = files.real_path(user_lock_file_name(call));
    std::unique_ptr<DiskFile> file;
    if (int error = files.disk().open(path, OpenFor::Truncate, file, Links::NoFollow))
        return error;
    return file->close();
}

std::string database_lock_file_name(std::string_view database) {
    return std::string(database) + std::string(kLockSuffix);
}

std::string config_lock_file_name() {
    return std::string(kQuelvanConfigFile) + std::string(kLockSuffix);
}

}  // namespace quelvan::formats
