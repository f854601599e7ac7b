// The user's door file (door directory + door name + ".BAT"): a batch file
// whose first line, the GOTO line, jumps to the section of the open
// database or to the no-door section; whose record lines, after the first
// line and before the first line that begins with ":", hold one
// configuration record per database the user has opened; and whose batch
// section the host runs. The batch lines are never read as a record nor
// changed by a record rewrite.
//
// A configuration record: columns 1-5 the database name as the user typed
// it (its first four characters, filled with blanks to four, are the
// database key), 6-9 the use count, 11-24 the last file (the start of the
// index line a listing began with), 25 on the saved search string.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvan {
class FileSystem;
class FileRewrite;
class InputFile;
}  // namespace quelvan

namespace quelvan::formats {

// The GOTO target and section label of a door file with no door open.
inline constexpr std::string_view kNoDoor = "NONE";

inline constexpr std::size_t kNameWidth = 5;
inline constexpr std::size_t kUseCountColumn = 6;
inline constexpr std::size_t kUseCountWidth = 4;
inline constexpr std::size_t kLastFileColumn = 11;
inline constexpr std::size_t kLastFileWidth = 14;
inline constexpr std::size_t kSearchColumn = 25;

// What the no-door section's COPY redirects its console message to, in
// the site directory; nothing reads it.
inline constexpr const char* kCopyMessageFile = "Text.txt";

// Door name + ".BAT", and the same after the door directory.
std::string door_file_name(std::string_view door);
std::string door_file_path(std::string_view door_dir, std::string_view door);

// Writes a door file's new content with the safe rewrite of the file layer.
void write_door_file(FileSystem& files, const std::string& path, std::string_view text);
// The same through a rewrite that was given the old file (read through it
// beforehand): a door file that would come out byte for byte as it is, is
// left as it is. True when the file was written.
bool write_door_file(FileRewrite& rewrite, std::string_view text);

// Index one past the last record line of the door file's lines.
std::size_t record_lines_end(const std::vector<std::string>& lines);

// Which record lines belong to a database. Two rules, on purpose:
//
// Reading and updating a record (the server's record values and MINE
// rewrite, the door manager's GOTO): the line's first four characters,
// filled with blanks to four, equal the database key, so a record cut
// short by hand still counts.
bool is_record_of(std::string_view line, std::string_view database);

// The listing's last-file mark: the line begins with the whole key, so a
// line shorter than four characters is never widened into a record.
bool begins_with_key(std::string_view line, std::string_view database);

// A record's fields as written.
std::string_view use_count_columns(std::string_view record);  // columns 6-9
std::string_view last_file_columns(std::string_view record);  // columns 11-24
std::string_view search_columns(std::string_view record);     // columns 25 on

// The Used field: the count in decimal, cut to four digits, filled with
// blanks to four.
std::string used_field(float count);

// A record: the name as typed filled with blanks to five, the Used field,
// a blank, the last file filled with blanks to 14, the search string.
std::string record_line(std::string_view typed_name, std::string_view used,
                        std::string_view last_file, std::string_view search);

// The record with `search` as its saved search string: columns 1-24 kept
// (filled with blanks to 24), the string from column 25.
std::string with_search_string(std::string_view record, std::string_view search);

// The door file's lines with the listing's mark written into every record
// line that begins with the key of `database`: the first 14 characters of
// `index_line` replace as many characters from column 11 on; the line then
// loses its trailing blanks. Every other line stays as it is.
std::vector<std::string> with_last_file(std::vector<std::string> lines,
                                        std::string_view database,
                                        std::string_view index_line);

// What the server takes from the records of one database: the last of them
// gives the values, trailing blanks removed.
struct RecordValues {
    std::string last_file;
    std::string saved_search;
};

// Reads the door file at `path` (which must exist) for `database`, line by
// line. With `new_search`, stores it in every record of the database and
// rewrites the file without its empty lines (MINE with words), writing the
// new file as the old one is read, and leaving the file as it is when that
// changes no byte; the values then hold it as the saved search string.
RecordValues read_record_values(FileSystem& files, const std::string& path,
                                std::string_view database,
                                const std::optional<std::string>& new_search);
// The same on the door file already open as `in`.
RecordValues read_record_values(FileSystem& files, std::unique_ptr<InputFile> in,
                                const std::string& path, std::string_view database,
                                const std::optional<std::string>& new_search);

// Reads the door file (none when it fails the exists test), applies
// with_last_file and writes every line back in its place (safe rewrite),
// line by line as the old file is read; a file that already holds the mark
// is left as it is.
void record_last_file(FileSystem& files, const std::string& door_dir,
                      const std::string& door, const std::string& database,
                      std::string_view index_line);

// The GOTO line that jumps to `target` (a database key or "NONE"):
// "@GOTO " and the target, trailing blanks removed.
std::string goto_line(std::string_view target);

// Which database a GOTO line names. Two readings, on purpose:
//
// The door manager reads the name where it writes it: columns 7-10,
// filled with blanks to four (the caller checks it against its table).
std::string goto_column_name(std::string_view line);

// bbshost reads the line as the batch processor would: any letter case,
// "@" optional, "GOTO " then the name with blanks around it removed;
// "NONE" for a file without such a first line.
std::string goto_target(const std::vector<std::string>& lines);

// True when `lines` have the layout the door manager writes: a GOTO line
// first ("@GOTO " in any letter case, then a name), after it the label of
// the section it jumps to (":" and the name, in any letter case, blanks
// after it allowed), and EXIT or @EXIT as the last line that holds
// anything. This tells a user's door file from a batch file of the
// sysop's that merely ends in ".BAT".
bool has_door_file_layout(const std::vector<std::string>& lines);

// The section of an open door, as lines: the label ":" + `name` (the first
// four characters of the database's line), "@ECHO OFF", the launch command
// with the server's database field when it runs the server, and "EXIT".
std::vector<std::string> door_section(std::string_view name, std::string_view launch);

// The no-door section as the text that ends the file: its last line has no
// line end.
std::string no_door_section_text();

}  // namespace quelvan::formats
