#include "filer/database.h"

#include "common/files.h"
#include "common/text.h"
#include "formats/index_file.h"
#include "formats/newest_number.h"
#include "formats/quelvan_config.h"

namespace quelvan::filer {

std::string open_database(FileSystem& files, std::string_view given, Target& target) {
    std::string name = upper(given);
    if (!is_plain_name(name) || contains(name, " "))
        return "\"" + std::string(given) + "\" is not a database name";
    // These mark the fields of the server's request line.
    if (name.find_first_of("!@<>[]*") != std::string::npos)
        return "\"" + std::string(given) +
               "\" holds a character that marks a field of the request line";
    // The door manager starts the server with the first four characters of
    // the database's name, so files of a longer name would never be read.
    if (name.size() > 4)
        return "\"" + std::string(given) +
               "\" is longer than four characters; a database is named by at most four";

    formats::QuelvanConfig config;
    switch (formats::load_quelvan_config(files, name, config)) {
        case formats::QuelvanConfigResult::Missing:
            return std::string("no ") + formats::kQuelvanConfigFile +
                   " here; run dbfile in the site directory";
        case formats::QuelvanConfigResult::EndMarkerFirst:
            return "unknown database " + name + ": " + formats::kQuelvanConfigFile +
                   " has no section for it before its end marker";
        case formats::QuelvanConfigResult::Loaded:
            if (config.found_section) {
                target.db = {config.db_dir, name};
                target.last_in_ring = formats::last_in_ring(config.top_block);
                target.newest_file = formats::newest_file_name(name);
                return "";
            }
            break;
    }
    return "unknown database " + name + ": " + formats::kQuelvanConfigFile +
           " has no section for it";
}

}  // namespace quelvan::filer
