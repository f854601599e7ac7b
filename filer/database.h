// The database that dbfile works on, as the server of this site finds it:
// its directory and capacity from QUELVAN.CFG, its files, and its
// newest-number file in the site directory.
#pragma once

#include <string>
#include <string_view>

#include "formats/index_file.h"

namespace quelvan {
class FileSystem;
}

namespace quelvan::filer {

struct Target {
    formats::Database db;     // directory prefix and upper-case name
    int last_in_ring = 99;    // the highest file number the ring keeps
    std::string newest_file;  // "LAST" + name, in the site directory
};

// Finds the database `name` in QUELVAN.CFG of the current directory.
// Returns why it cannot be used (no QUELVAN.CFG, no section for it, a
// name that is not one the door manager can open), or "" and fills
// `target`. A configuration that ends too early throws error 62.
std::string open_database(FileSystem& files, std::string_view name, Target& target);

}  // namespace quelvan::filer
