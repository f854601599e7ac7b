#include "filer/database.h"

#include "common/files.h"
#include "common/text.h"
#include "server/config.h"
#include "server/index_line.h"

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

    server::ServerConfig config;
    switch (server::load_config(files, name, config)) {
        case server::ConfigResult::Missing:
            return std::string("no ") + server::kConfigFile +
                   " here; run dbfile in the site directory";
        case server::ConfigResult::EndMarkerFirst:
            return "unknown database " + name + ": " + server::kConfigFile +
                   " has no section for it before its end marker";
        case server::ConfigResult::Loaded:
            if (config.found_section) {
                target.db = {config.db_dir, name};
                target.last_in_ring = server::last_in_ring(config.top_block);
                target.newest_file = "LAST" + name;
                return "";
            }
            break;
    }
    return "unknown database " + name + ": " + server::kConfigFile +
           " has no section for it";
}

}  // namespace quelvan::filer
