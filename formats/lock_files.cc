#include "formats/lock_files.h"

#include "formats/quelvan_config.h"

namespace quelvan::formats {

namespace {
constexpr std::string_view kLockSuffix = ".LCK";
}  // namespace

std::string user_lock_file_name(std::string_view call) {
    return std::string(call) + std::string(kLockSuffix);
}

std::string database_lock_file_name(std::string_view database) {
    return std::string(database) + std::string(kLockSuffix);
}

std::string config_lock_file_name() {
    return std::string(kQuelvanConfigFile) + std::string(kLockSuffix);
}

}  // namespace quelvan::formats
