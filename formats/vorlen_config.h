// VORLEN.CFG: the BBS name, the door directory and the database table.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"

namespace quelvan::formats {

// One database that the door manager offers.
struct OfferedDatabase {
    // As INFO lists it: leading blanks removed, the first four characters in
    // upper case, the description as the sysop wrote it.
    std::string line;
    // The command the user's door section runs, in upper case.
    std::string launch;
};

// The database's name: the first four characters of its line, filled with
// blanks to four.
std::string database_name(const OfferedDatabase& database);

// The label of the database's section in a door file: the first four
// characters of its line as they stand, since the GOTO line that jumps
// there loses the name's filling blanks.
std::string_view section_label(const OfferedDatabase& database);

// The table holds this many databases; further entries of VORLEN.CFG are
// not offered.
inline constexpr std::size_t kMaxDatabases = 25;

inline constexpr std::string_view kVorlenConfigFile = "VORLEN.CFG";

struct VorlenConfig {
    std::string bbs_name;  // upper case, trimmed
    std::string door_dir;  // upper case, trimmed; a prefix of file names
    std::vector<OfferedDatabase> databases;
    // VORLEN.CFG listed more databases than the table holds; the rest of the
    // file was not read.
    bool table_full = false;
};

// VORLEN.CFG read line by line as it arrives: the two settings lines (the
// first two non-empty ones), then the table, a database line and its
// launch command for each database, until the end marker or until the
// table is full. Reading stops there: what follows is never looked at, so
// a file of any length costs a table of 25 databases.
class VorlenConfigReader {
  public:
    // Takes the file's next line; false once the reader needs no more. A
    // database line of blanks only throws ExecutionError 5.
    bool line(std::string_view text);

    // The table read. A file that ended where a setting line or a launch
    // command must stand throws ExecutionError 62.
    VorlenConfig finish();

  private:
    enum class Step { BbsName, DoorDir, Table, Launch, Done };

    VorlenConfig config_;
    Step step_ = Step::BbsName;
};

// Parses the lines of VORLEN.CFG. A file that ends where a setting line or
// a launch command must stand throws ExecutionError 62; a database line of
// blanks only throws ExecutionError 5.
VorlenConfig parse_vorlen_config(const std::vector<std::string>& lines);

// Reads VORLEN.CFG from the current directory; nothing when it is missing.
// Telling the sysop about a missing file or a full table is the door
// manager's job.
std::optional<VorlenConfig> read_vorlen_config(FileSystem& files);

// The table position (counted from 1) of the first database whose name
// equals the word's first four characters filled with blanks to four; 0
// when none does. An empty word names no database.
std::size_t find_database(const std::vector<OfferedDatabase>& table,
                          std::string_view word);

// The door directory as bbshost takes it from the lines of VORLEN.CFG: the
// same setting line the door manager reads (the second non-empty one,
// upper case, blanks around it removed), with backslashes taken as "/"
// because bbshost hands the directory on in paths of its own. Nothing when
// the file has fewer than two non-empty lines: bbshost reports a site that
// is not set up where the door manager stops with error 62.
std::optional<std::string> host_door_directory(const std::vector<std::string>& lines);

// The same, read from VORLEN.CFG in the current directory up to that line;
// nothing when the file is missing.
std::optional<std::string> read_host_door_directory(FileSystem& files);

}  // namespace quelvan::formats
