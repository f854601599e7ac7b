// What the search commands look for and when an index line matches it.
#pragma once

#include <string>
#include <string_view>

#include "formats/index_line.h"
#include "server/site.h"

namespace quelvan::server {

// The line rules of both searches live with the index line.
using formats::from_match;
using formats::LineMatch;
using formats::subject_match;

// The search string: argument words 1 to 6 joined by single blanks, or the
// saved search string when there is no argument word; leading blanks
// removed. Empty means there is nothing to search for.
std::string search_string(const Site& site);

}  // namespace quelvan::server
