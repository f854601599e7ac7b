// The small rules of the listings, each in one place: the listing size,
// the index table, the previously-listed banner, the closing lines. Which
// index file a position names and where the newest-number file makes a
// listing start are rules of the files themselves (formats/).
#pragma once

#include <string>
#include <string_view>

#include "formats/index_line.h"
#include "server/listing.h"

namespace quelvan::server {

// An index file is held in a table of this many lines; the walk looks at
// no line beyond it.
constexpr int kIndexTableLines = 105;

// Lines up to this long are examined but never listed.
constexpr std::size_t kShortLine = formats::kLongestUnlistedLine;

constexpr float kMineSize = 100;
constexpr float kDefaultSize = 20;

constexpr std::string_view kMoreLine = "To obtain older listings enter MORE at this time";
constexpr std::string_view kNoMoreLine = "No more listings are available";

// MINE lists up to 100 entries; the others take the first argument word
// when its value is above 0, and 20 otherwise.
float listing_size(ListingKind kind, std::string_view first_word);

// A start line as a line of the index table: whole, and within 0 to 105
// (0 examines no line).
int table_line(float start_line);

// Whether an index line holds `part`. An empty line holds nothing, not
// even an empty part; any other line holds the empty part.
bool line_holds(std::string_view line, std::string_view part);

// The same without regard to ASCII case, as MINE looks for the saved
// search string: the one case-folding search of common/text_finder.h.
bool line_holds_ignoring_case(std::string_view line, std::string_view part);

// " ***** USER1 Has previously listed data up to record  42 *****": the
// number is the value of columns 2-4 of the last file, with its sign
// character.
std::string previously_listed_banner(std::string_view door, std::string_view last_file);

// "Nothing matching your search { ANTENNA } was found".
std::string nothing_matching_line(std::string_view search);

}  // namespace quelvan::server
