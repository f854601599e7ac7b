// The files READ names by their shown numbers.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace quelvan::server {

// Argument words 1 to 5, each word whose numeric value is above 0 made
// into a file tag from its last three characters ("1234" gives ".234");
// of the words, as many are taken, from the first, as there were such
// numbers. So "3 X 5" gives ".003" and "X": the count, not the position,
// decides which words are read.
std::vector<std::string> read_names(const std::array<std::string, 7>& args);

}  // namespace quelvan::server
