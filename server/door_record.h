// The server's view of the user's door file: the configuration record of
// the open database (last file, saved search string) and the rewrite that
// MINE with words makes. Only record lines count: the lines after the
// first line and before the first line that begins with ":". The batch
// lines are never read as a record nor changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "common/request_line.h"

namespace quelvan::server {

struct DoorValues {
    std::string last_file;     // columns 11-24, trailing blanks removed
    std::string saved_search;  // columns 25 on, trailing blanks removed
};

// Index one past the last record line of the door file's lines.
std::size_t record_lines_end(const std::vector<std::string>& lines);

// Whether a door-file line is the record of `database` (first four
// characters, blank-filled, against the database key).
bool is_record_of(std::string_view line, std::string_view database);

// The new saved search string when the request is MINE with words: the
// words 1 to 6 joined by single blanks, or "" for MINE NONE.
std::optional<std::string> mine_search_string(const Request& request);

// Reads the door file (which must exist) for `database`; when the request
// is MINE with words, stores the new search string in every record of the
// database and rewrites the file without its empty lines.
DoorValues read_door_file(FileSystem& files, const std::string& path,
                          const std::string& database, const Request& request);

}  // namespace quelvan::server
