// What the search commands look for and when an index line matches it.
#pragma once

#include <string>
#include <string_view>

#include "server/site.h"

namespace quelvan::server {

// The search string: argument words 1 to 6 joined by single blanks, or the
// saved search string when there is no argument word; leading blanks
// removed. Empty means there is nothing to search for.
std::string search_string(const Site& site);

enum class LineMatch { No, Yes, BadFormat };

// WHAT: the subject part (from the first comma on), upper-cased, holds the
// upper-cased search string. An empty line never matches; a line without a
// comma is not an index line the subject search can read.
LineMatch subject_match(std::string_view line, std::string_view search);

// FROM: the From part as written (up to and including the first comma)
// holds the upper-cased search string directly followed by a comma, so
// the call sign has to stand right before the comma.
bool from_match(std::string_view line, std::string_view search);

}  // namespace quelvan::server
