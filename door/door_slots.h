// The door manager's hold on the user's door file: slot 1 is the GOTO
// line, slots 2 on the record lines in file order. An empty slot holds
// nothing: an empty line of the file, or no line at all.
//
// The rewrites of GOTO and EXIT keep at most 99 records (slots 2 to 100).
// A record of a database that the table offers (a live record) is always
// written back, wherever it stands; records of databases no longer offered
// (stale records) are kept only within the slot range of the command, and
// when records must go they go first.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "formats/door_file.h"
#include "formats/vorlen_config.h"

namespace quelvan::door {

inline constexpr std::size_t max_records = 99;  // slots 2 to 100
inline constexpr std::size_t last_slot = max_records + 1;

struct DoorFile {
    bool present = false;  // false: the user has no door file yet ("NEW")
    // The four-character name of the open database, or "NONE"; empty when
    // the file is absent.
    std::string open_door;
    std::string goto_line;  // slot 1
    // Slots 2 on: the record lines of the file, or, read from a file, what
    // of them read_door_file holds.
    std::vector<std::string> records;
    // Record lines of the file that read_door_file did not hold, and how
    // many of them were not empty (records that no rewrite writes back).
    std::size_t unheld_lines = 0;
    std::size_t unheld_records = 0;

    // Slot 2 on; "" past the record lines held.
    const std::string& slot(std::size_t number) const;
    bool door_is_open() const {
        return !open_door.empty() && open_door != formats::kNoDoor;
    }
    // The file held more record lines than the rewrites keep.
    bool overfull() const { return records.size() + unheld_lines > max_records; }
};

// The slots of a door file from its lines: the first line is slot 1, the
// following lines up to the first that begins with ":" are the records,
// every one of them held.
DoorFile parse_door_file(const std::vector<std::string>& lines,
                         const std::vector<formats::OfferedDatabase>& table);

// Reads the user's door file line by line, up to its first line that
// begins with ":" (the batch section is never read: the rewrites make it
// anew); an absent file gives `present` false and no slot filled.
//
// A door file is small by nature, but one made by hand may be of any
// length, and what is held of it is bounded: the record lines of slots 2
// to 100 as they stand (every slot a rewrite can fill or keep a stale
// record in); past slot 100, the live records (those of databases the
// table offers, which the rewrites always write back), at most 99 of them,
// and the first line that is no live record (where GOTO puts a new record
// when slots 2 to 100 are all taken). The other lines past slot 100 are
// only counted: no rewrite would write them back. So the rewrites come
// out as from the whole file, except for a file with more than 99 live
// records past slot 100, whose further live records go like stale ones
// (counted among those dropped); a file of any length costs at most 199
// lines.
DoorFile read_door_file(FileSystem& files, std::string_view door_dir,
                        std::string_view door_name,
                        const std::vector<formats::OfferedDatabase>& table);
// The same from the door file open as `in` (nullptr: there is none).
DoorFile read_door_file(InputFile* in,
                        const std::vector<formats::OfferedDatabase>& table);

// What GOTO makes of the door file.
struct OpenedDoor {
    std::string text;         // the whole new door file
    std::string use_count;    // four characters, for the reply
    std::size_t dropped = 0;  // records of the old file not written back
};

// The door file opened on database `position` (counted from 1) of `table`,
// typed by the user as `word`; `args` are the request's argument words (1
// to 7), of which words 2 to 7 are search words. Updates every record of
// the database or adds a new one in the first free slot; with no slot
// free, in the first slot whose stale record goes.
OpenedDoor open_door_text(const DoorFile& door,
                          const std::vector<formats::OfferedDatabase>& table,
                          std::size_t position, std::string_view word,
                          const std::array<std::string, 7>& args);

// What EXIT makes of the door file: the no-door form, its records kept as
// read.
struct ClosedDoor {
    std::string text;
    std::size_t dropped = 0;  // records of the old file not written back
};

ClosedDoor closed_door_text(const DoorFile& door,
                            const std::vector<formats::OfferedDatabase>& table);

}  // namespace quelvan::door
