// The two configuration files of a site as the sysop tool (dbfile init,
// create and doctor) reads and writes them: QUELVAN.CFG (the server's
// settings and database sections) and VORLEN.CFG (the door manager's
// settings and database table), as written, with line numbers, so that a
// new database can be added keeping every other byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quelvan {
class FileSystem;
}

namespace quelvan::formats {

constexpr const char* kServerConfig = "QUELVAN.CFG";
constexpr const char* kDoorConfig = "VORLEN.CFG";

// Both files name a database by exactly four characters: a shorter name is
// filled with blanks to four, and the rest of the line starts after them.
constexpr std::size_t kNameField = 4;
// The door manager's table holds at most this many databases.
constexpr std::size_t kMaxDoorDatabases = 25;
// INFO shows the descriptions under a heading whose "Description" starts
// in this column.
constexpr std::size_t kDescriptionColumn = 34;
// A database line of VORLEN.CFG stays on one line of an 80-column screen.
constexpr std::size_t kMaxDatabaseLine = 79;

// A database section of QUELVAN.CFG: its key line and the capacity line
// after it. Line numbers count from 1 in the file as written.
struct ServerSection {
    std::string key;          // the first four characters, blank-filled
    std::string dir;          // from column 5 as written, leading blanks removed
    std::string capacity;     // the next line as written
    std::size_t line_no = 0;  // of the key line
};

struct ServerSettings {
    bool present = false;
    bool complete = false;                // the five setting lines are there
    std::string site_name;                // line 1 as written, trimmed
    std::string text_dir;                 // line 2 as written, trimmed
    std::string door_dir;                 // line 3 as written, trimmed
    std::vector<ServerSection> sections;  // before the end marker, in order
    bool has_end_marker = false;
};

struct DoorEntry {
    std::string name;         // the first four characters, upper case, blank-filled
    std::string text;         // the database line as INFO shows it
    std::string launch;       // the next line, upper case
    bool has_launch = false;  // the file does not end after the database line
    std::size_t line_no = 0;  // of the database line
};

struct DoorSettings {
    bool present = false;
    bool complete = false;  // BBS name and door directory are there
    std::string bbs_name;   // as written, trimmed
    std::string door_dir;   // as written, trimmed
    std::vector<DoorEntry> entries;
};

// Reads the files as the programs read them, from their lines. The
// sections of QUELVAN.CFG are taken as pairs of a key line and a capacity
// line, the way the sysop tool writes them.
ServerSettings read_server_settings(const std::vector<std::string>& lines);
DoorSettings read_door_settings(const std::vector<std::string>& lines);

// The name as both files hold it: upper case, filled with blanks to four.
std::string name_field(std::string_view name);

// The section of `name` (upper case, four characters at most), or null.
const ServerSection* find_section(const ServerSettings& settings, std::string_view name);
const DoorEntry* find_entry(const DoorSettings& settings, std::string_view name);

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
