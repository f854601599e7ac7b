// The listing's mark in the user's door file: the first index line that a
// LIST, LAST or MINE examines goes into the last file field (columns 11 to
// 24) of the database's configuration records, so that the next listing
// can show where this one began.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"

namespace quelvan::server {

// The door file's lines with the marker written into every record line of
// `database`: the lines after the first and before the first label line
// (":"), whose first four characters are the database key. A line shorter
// than four characters is never such a line. The first 14 characters of
// `index_line` replace as many characters from column 11 on; the line then
// loses its trailing blanks. Every other line stays as it is.
std::vector<std::string> with_last_file(std::vector<std::string> lines,
                                        std::string_view database,
                                        std::string_view index_line);

// Reads the door file (none when it fails the exists test), applies
// with_last_file and writes every line back in its place (safe rewrite).
void record_last_file(FileSystem& files, const std::string& door_dir,
                      const std::string& door, const std::string& database,
                      std::string_view index_line);

}  // namespace quelvan::server
