// The two configuration files of a site as the sysop tool (dbfile init
// and create) writes them: QUELVAN.CFG (the server's settings and database
// sections) and VORLEN.CFG (the door manager's settings and database
// table), new, or with a database added keeping every other byte. Where a
// new database goes is found by each file's one reader (quelvan_config.h,
// vorlen_config.h), in the sysop tool's reading.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/config_lines.h"
#include "formats/quelvan_config.h"
#include "formats/vorlen_config.h"

namespace quelvan {
class FileSystem;
}

namespace quelvan::formats {

// The files of a new site.
std::string new_server_config(std::string_view site_name);
std::string new_door_config(std::string_view site_name);
// The door and text directories that a new site uses.
constexpr const char* kSiteDoorDir = "doors/";
constexpr const char* kSiteTextDir = "text/";

// The file's bytes with a new database added in front of its end marker
// (or at its end when it has none), in the line ends the file uses. Every
// other byte stays as it was.
std::string with_server_section(std::string_view bytes, std::string_view name,
                                std::string_view dir, std::string_view capacity);
std::string with_door_entry(std::string_view bytes, std::string_view name,
                            std::string_view description, std::string_view launch);

// The file's bytes without the database `name` (upper case): the key line
// and capacity line of its section, or its database line and the launch
// line after it, each with its line end. Every other byte stays as it
// was; a file without the database is given back as it is.
std::string without_server_section(std::string_view bytes, std::string_view name);
std::string without_door_entry(std::string_view bytes, std::string_view name);

// The database line that with_door_entry writes: the name field, blanks up
// to the description column, the description.
std::string door_database_line(std::string_view name, std::string_view description);

}  // namespace quelvan::formats

namespace quelvan::formats {

// Why `name` (as the sysop gave it) cannot name a database in both files,
// or "". A name is one to four letters or digits: both files and the door
// manager's launch line know a database by four characters, so a longer
// name would be cut, and other characters end up in file names and the
// server's request line.
std::string database_name_problem(std::string_view name);

}  // namespace quelvan::formats
