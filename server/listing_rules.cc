/*
 * Turns raw values of the listing commands into a size, a table line, a match or a line of reply
 * text; nothing here keeps state or touches a file.
 */
#include "server/listing_rules.h"

#include <cmath>

#include "common/text.h"
#include "common/text_finder.h"
#include "formats/index_line.h"

namespace quelvan::server {

float listing_size(ListingKind kind, std::string_view first_word) {
    if (kind == ListingKind::Mine)
        return kMineSize;
    float asked = numeric_value(first_word);
    // A fraction stays as it is: with a size of 2.5, a count that goes up by ones reaches it at
    // the third entry.
    return asked > 0 ? asked : kDefaultSize;
}

int table_line(float start_line) {
    // Written as a negation because a comparison with NaN is false, so NaN ends here too and never
    // reaches the rounding.
    if (!(start_line >= 0))
        return 0;  // also a value that is no number at all
    if (start_line > kIndexTableLines)
        return kIndexTableLines;
    // Both ends are cut off before this, so the rounded value fits an int; 0.5 gives 1 and 104.6
    // gives 105.
    return static_cast<int>(std::lround(start_line));
}

bool line_holds(std::string_view line, std::string_view part) {
    return !line.empty() && contains(line, part);
}

bool line_holds_ignoring_case(std::string_view line, std::string_view part) {
    return !line.empty() && contains_ignoring_case(line, part);
}

std::string previously_listed_banner(std::string_view door, std::string_view last_file) {
    // The last file is the start of an index line: its tag's number.
    float record = formats::shown_value(last_file);
    return " ***** " + std::string(door) + " Has previously listed data up to record " +
           number_text(record) + " *****";
}

std::string nothing_matching_line(std::string_view search) {
    return "Nothing matching your search { " + std::string(search) + " } was found";
}

}  // namespace quelvan::server
