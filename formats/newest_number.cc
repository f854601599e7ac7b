/*
 * Names and recognises newest-number files, reads their first line either loosely as listing
 * position and start line or strictly as a number, and puts a new number in front of the lines
 * kept.
 */
#include "formats/newest_number.h"

#include <algorithm>

#include "common/text.h"

namespace quelvan::formats {

namespace {

constexpr std::string_view kNewestFilePrefix = "LAST";

bool all_digits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

}  // namespace

std::string newest_file_name(std::string_view database) {
    return std::string(kNewestFilePrefix) + std::string(database);
}

std::optional<std::string> newest_file_database(std::string_view bare) {
    // The match is case-sensitive, and "LAST" alone gives an empty name, not nothing.
    if (bare.substr(0, kNewestFilePrefix.size()) != kNewestFilePrefix)
        return std::nullopt;
    return std::string(bare.substr(kNewestFilePrefix.size()));
}

float newest_position(std::string_view first_line) {
    return numeric_value(first_line);
}

float newest_start_line(std::string_view first_line) {
    std::string text = "000" + std::string(first_line);
    return numeric_value(std::string_view(text).substr(text.size() - 2)) + 1;
}

std::optional<int> newest_file_number(std::string_view first_line) {
    std::string_view digits = trim(first_line);
    // Leading zeros do not count towards the three digits: "0457" gives 457. For zeros only, min
    // turns npos into the length, leaving this empty.
    std::string_view significant =
        digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    if (!all_digits(digits) || significant.size() > 3)
        return std::nullopt;
    return std::stoi(std::string(digits));
}

std::vector<std::string> newest_lines(int number, const std::vector<std::string>& after) {
    std::vector<std::string> lines;
    lines.push_back(std::to_string(number));
    lines.insert(lines.end(), after.begin(), after.end());
    return lines;
}

}  // namespace quelvan::formats
