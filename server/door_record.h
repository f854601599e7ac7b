// The server's use of the user's door file: the record values of the open
// database, and the new saved search string of MINE with words.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/files.h"
#include "common/request_line.h"
#include "formats/door_file.h"

namespace quelvan::server {

// MINE's first word that empties the saved search string. The same word
// as the door file's no-door label and QUELVAN.CFG's no-tail setting, but
// a rule of its own: MINE compares it as typed, in upper case.
inline constexpr std::string_view kClearSearchWord = "NONE";

// The new saved search string when the request is MINE with words: the
// words 1 to 6 joined by single blanks, or "" for MINE NONE.
std::optional<std::string> mine_search_string(const Request& request);

// Reads the door file at `path`, open as `in`, for `database`; when the
// request is MINE with words, stores the new search string in every record
// of the database and rewrites the file without its empty lines.
formats::RecordValues read_door_file(FileSystem& files, std::unique_ptr<InputFile> in,
                                     const std::string& path, const std::string& database,
                                     const Request& request);

}  // namespace quelvan::server
