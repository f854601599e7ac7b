/*
 * Builds the bare names of a database's two texts on one shared prefix, and recognises that family
 * by the prefix alone, whatever the rest of the name is.
 */
#include "formats/help_files.h"

namespace quelvan::formats {

namespace {
constexpr std::string_view kDatabaseTextPrefix = "KESO";
}  // namespace

std::string database_help_file(std::string_view database) {
    return std::string(kDatabaseTextPrefix) + std::string(database) + ".REP";
}

std::string database_trailer_file(std::string_view database) {
    return std::string(kDatabaseTextPrefix) + std::string(database) + ".TRL";
}

bool is_database_text_name(std::string_view bare) {
    return bare.substr(0, kDatabaseTextPrefix.size()) == kDatabaseTextPrefix;
}

}  // namespace quelvan::formats
