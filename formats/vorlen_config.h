// VORLEN.CFG: the BBS name, the door directory and the database table,
// and the one reader of the file. The door manager, bbshost, dbfile, the
// web view and the editor that adds a database (site_config_edit.h) all
// read it through VorlenConfigReader, each in its own reading.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "formats/config_lines.h"

namespace quelvan::formats {

inline constexpr const char* kVorlenConfigFile = "VORLEN.CFG";

// The head: the BBS name and the door directory.
inline constexpr std::size_t kDoorSettingLines = 2;

// The table holds this many databases; further entries of VORLEN.CFG are
// not offered.
inline constexpr std::size_t kMaxDatabases = 25;

// INFO shows the descriptions under a heading whose "Description" starts
// in this column.
inline constexpr std::size_t kDescriptionColumn = 34;
// A database line stays on one line of an 80-column screen.
inline constexpr std::size_t kMaxDatabaseLine = 79;

// An end marker: EOF in any letter case in column 1, whatever follows.
bool is_door_end_marker(std::string_view line);

// A database line as INFO lists it: leading blanks removed, the first four
// characters in upper case, the description as the sysop wrote it.
std::string offered_line(std::string_view line);

// One database that the door manager offers.
struct OfferedDatabase {
    // The database line as INFO lists it (offered_line).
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

// An entry of the table as the sysop tool takes it.
struct DoorEntry {
    std::string name;         // the first four characters, upper case, blank-filled
    std::string text;         // the database line as INFO shows it
    std::string launch;       // the next line, upper case
    bool has_launch = false;  // the file does not end after the database line
    std::size_t line_no = 0;  // of the database line
};

struct VorlenConfig {
    std::string bbs_name;  // upper case, trimmed
    std::string door_dir;  // upper case, trimmed; a prefix of file names
    std::vector<OfferedDatabase> databases;
    // VORLEN.CFG listed more databases than the table holds; the rest of the
    // file was not read.
    bool table_full = false;

    // What the reading took, as written.
    std::vector<ConfigLine> setting_lines;  // two once the file has them
    // The end marker's line, where reading stopped; 0 when it met none.
    std::size_t end_marker_line = 0;
    // The sysop tool's reading only: every entry, in order.
    std::vector<DoorEntry> entries;
};

// What a reading of VORLEN.CFG takes after the two settings lines (the
// first two non-empty ones).
enum class VorlenReading {
    // The door manager's: the table, a database line and its launch command
    // for each database, until the end marker or until the table is full;
    // a database line of blanks is error 5. The door manager offers what
    // its table holds, so a file of any length costs 25 databases.
    DoorManager,
    // bbshost's: nothing more. It needs the door directory alone, and says
    // itself that a site whose file is too short is not set up.
    Settings,
    // The sysop tool's: every entry up to the end marker into `entries`,
    // with its line number, a line of blanks as an entry without a name, so
    // that dbfile can count them, point at each one and add one more.
    SysopTool,
};

// VORLEN.CFG read line by line as it arrives. Reading stops where the
// reading has what it wants: what follows is never looked at.
class VorlenConfigReader {
  public:
    explicit VorlenConfigReader(VorlenReading reading = VorlenReading::DoorManager);
    // The head keeps its lines in the reader's own table.
    VorlenConfigReader(const VorlenConfigReader&) = delete;
    VorlenConfigReader& operator=(const VorlenConfigReader&) = delete;

    // Takes the file's next line; false once the reader needs no more. In
    // the door manager's reading, a database line of blanks only throws
    // ExecutionError 5.
    bool line(std::string_view text);

    // What was read. In the door manager's reading, a file that ended
    // where a setting line or a launch command must stand throws
    // ExecutionError 62; the other readings never throw (`setting_lines`
    // tells whether the settings are all there).
    VorlenConfig finish();

  private:
    enum class Step { Settings, Table, Launch, Done };

    bool take_table_line(std::string_view text);
    void take_launch(std::string_view text);

    VorlenReading reading_;
    VorlenConfig config_;
    ConfigHead head_;
    Step step_ = Step::Settings;
};

// Parses the lines of VORLEN.CFG in the door manager's reading. A file that
// ends where a setting line or a launch command must stand throws
// ExecutionError 62; a database line of blanks only throws ExecutionError 5.
VorlenConfig parse_vorlen_config(const std::vector<std::string>& lines);

// Reads VORLEN.CFG from the current directory, in the door manager's
// reading; nothing when it is missing. Telling the sysop about a missing
// file or a full table is the door manager's job.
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

// VORLEN.CFG as the sysop tool shows it, from the tool's reading: the
// settings as written and every entry with its line number.
struct DoorSettings {
    bool complete = false;  // BBS name and door directory are there
    std::string bbs_name;   // as written, trimmed
    std::string door_dir;   // as written, trimmed
    std::vector<DoorEntry> entries;
};

DoorSettings read_door_settings(const std::vector<std::string>& lines);

// The entry of `name` (upper case, four characters at most), or null.
const DoorEntry* find_entry(const DoorSettings& settings, std::string_view name);

}  // namespace quelvan::formats
