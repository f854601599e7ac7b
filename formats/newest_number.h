// The newest-number file ("LAST" + database name, in the site directory):
// its first line is the number of the newest text, which the listings start
// from and dbfile counts on from; any lines after it are kept as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvan::formats {

// "LAST" + database name.
std::string newest_file_name(std::string_view database);

// The DOS pattern that finds every newest-number file of a folder.
inline constexpr const char* kNewestFilePattern = "LAST*";

// The database whose newest-number file the bare name `bare` would be
// ("LASTTECH" is TECH's), or nothing when it does not start as one does.
// The name is not checked as a database name.
std::optional<std::string> newest_file_database(std::string_view bare);

// Two readings of the first line, each for its reader:
//
// The listings take any text, as the server always has: the position is
// the line's numeric value, and the start line the value of the last two
// characters of "000" and the line, plus 1.
float newest_position(std::string_view first_line);
float newest_start_line(std::string_view first_line);

// dbfile numbers on only from a line that says plainly which file is the
// newest: digits (blanks around them allowed) making a number from 0 to 999.
std::optional<int> newest_file_number(std::string_view first_line);

// The file's lines with `number` in plain digits first, then `after`.
std::vector<std::string> newest_lines(int number, const std::vector<std::string>& after);

}  // namespace quelvan::formats
