// The user's door file: a batch file whose first line jumps to the section
// of the open database (or to the no-door section), and whose lines in
// between hold one configuration record per database the user has opened.
//
// The door manager holds the file in numbered slots: slot 1 is the GOTO
// line, slots 2 to 100 the records in file order. An empty slot holds
// nothing: an empty line of the file, or no line at all.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "door/config.h"

namespace quelvan::door {

inline constexpr std::size_t max_records = 99;  // slots 2 to 100
inline constexpr std::size_t last_slot = max_records + 1;

inline constexpr std::string_view no_door = "NONE";

struct DoorFile {
    bool present = false;  // false: the user has no door file yet ("NEW")
    // The four-character name of the open database, or "NONE"; empty when
    // the file is absent.
    std::string open_door;
    std::string goto_line;                         // slot 1
    std::array<std::string, max_records> records;  // slots 2 to 100
    std::size_t records_left_out = 0;              // record lines beyond slot 100

    // Slot 2 to 100; records[slot - 2].
    const std::string& slot(std::size_t number) const { return records[number - 2]; }
    bool door_is_open() const { return !open_door.empty() && open_door != no_door; }
};

// Door directory + door name + ".BAT".
std::string door_file_path(std::string_view door_dir, std::string_view door_name);

// The slots of a door file from its lines: the first line is slot 1, the
// following lines up to the first that begins with ":" are the records.
DoorFile parse_door_file(const std::vector<std::string>& lines,
                         const std::vector<Database>& table);

// Reads the user's door file; an absent file gives `present` false and no
// slot filled.
DoorFile read_door_file(FileSystem& files, std::string_view door_dir,
                        std::string_view door_name, const std::vector<Database>& table);

// The Used field: the count in decimal, cut to four digits, filled with
// blanks to four.
std::string used_field(float count);

// What GOTO makes of the door file.
struct OpenedDoor {
    std::string text;       // the whole new door file
    std::string use_count;  // four characters, for the reply
};

// The door file opened on database `position` (counted from 1) of `table`,
// typed by the user as `word`; `args` are the request's argument words (1
// to 7), of which words 2 to 7 are search words. Updates every record of
// the database or adds a new one in the first free slot.
OpenedDoor open_door_text(const DoorFile& door, const std::vector<Database>& table,
                          std::size_t position, std::string_view word,
                          const std::array<std::string, 7>& args);

// The door file in the no-door form, its records kept as read.
std::string closed_door_text(const DoorFile& door, const std::vector<Database>& table);

// Writes a door file's new content with the safe rewrite of the file layer.
void write_door_file(FileSystem& files, const std::string& path, std::string_view text);

}  // namespace quelvan::door
