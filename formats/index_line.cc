/*
 * Builds index lines and takes them apart, by fixed columns and by the first comma. index_line is
 * the writing side; on the reading side the tag functions use columns 1-4, the shown number comes
 * from columns 2-4, and the From and subject functions split where first_comma says. Results
 * returned as string_view point into the caller's line, which must outlive them.
 */
#include "formats/index_line.h"

#include <cstdio>

#include "common/text.h"
#include "common/text_finder.h"

namespace quelvan::formats {

std::string file_tag(int number) {
    char buffer[16];
    // The double remainder brings any number, negative ones too, into 0 to 999, so the tag is four
    // characters wide: 1042 gives ".042", -1 gives ".999".
    std::snprintf(buffer, sizeof buffer, ".%03d", ((number % 1000) + 1000) % 1000);
    return buffer;
}

std::string_view tag_of(std::string_view line) {
    return left(line, 4);
}

std::optional<int> tag_number(std::string_view tag) {
    if (tag.size() != 4 || tag[0] != '.')
        return std::nullopt;
    int number = 0;
    for (char c : tag.substr(1)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

std::optional<int> line_number(std::string_view line) {
    return tag_number(tag_of(line));
}

bool is_listed_line(std::string_view line) {
    return line.size() > kLongestUnlistedLine;
}

std::string index_line(int number, std::string_view call, std::string_view subject) {
    std::string line = pad_right(file_tag(number), kFromColumn - 1);
    line += call;
    line += ',';
    // Pads but never cuts: a call of 14 characters ends with its comma in column 7 + 14 + 1 = 22,
    // and a longer one pushes the subject to the right.
    if (line.size() < kSubjectColumn - 1)
        line.resize(kSubjectColumn - 1, ' ');
    line += subject;
    return line;
}

float shown_value(std::string_view line) {
    return numeric_value(left(from_column(line, 2), 3));
}

std::string shown_number(std::string_view line) {
    return plain_decimal(shown_value(line));
}

std::string shown_line(std::string_view line) {
    std::string number = shown_number(line);
    if (number.size() < 4)
        number.resize(4, ' ');
    return number + std::string(from_column(line, 5));
}

namespace {
std::string dot_and_last_three(const std::string& text) {
    // Needs at least three characters, or the start position wraps round and substr throws; the
    // callers ensure this by putting "000" in front.
    return "." + text.substr(text.size() - 3);
}
}  // namespace

std::string typed_tag(std::string_view word) {
    return dot_and_last_three("000" + std::string(word));
}

std::string search_entry(std::string_view line) {
    return typed_tag(trim_right(tag_of(line)));
}

std::string listing_entry(std::string_view line) {
    return dot_and_last_three("000" + shown_number(line));
}

std::size_t first_comma(std::string_view line) {
    std::size_t at = line.find(',');
    return at == std::string_view::npos ? 0 : at + 1;
}

std::string_view from_part(std::string_view line) {
    return left(line, first_comma(line));
}

std::string_view subject_part(std::string_view line) {
    std::size_t comma = first_comma(line);
    // first_comma counts from 1, so index comma - 1 is the comma itself, which stays in this part;
    // shown_subject starts one further on.
    return comma == 0 ? line : line.substr(comma - 1);
}

std::string_view shown_call(std::string_view line) {
    std::size_t comma = first_comma(line);
    if (comma == 0)
        return {};
    return trim(from_column(line.substr(0, comma - 1), 5));
}

std::string_view shown_subject(std::string_view line) {
    std::size_t comma = first_comma(line);
    return trim(comma == 0 ? from_column(line, 5) : line.substr(comma));
}

LineMatch subject_match(std::string_view line, std::string_view search) {
    if (line.empty())
        return LineMatch::No;
    // Tested before the search, so a line without a comma is BadFormat even if it contains the
    // search string.
    if (first_comma(line) == 0)
        return LineMatch::BadFormat;
    return contains_ignoring_case(subject_part(line), search) ? LineMatch::Yes
                                                              : LineMatch::No;
}

bool from_match(std::string_view line, std::string_view search) {
    // The From part has its only comma at the end, so the search must match the end of the call:
    // "AB" finds "XAB," but not "ABX,". The line is not upper-cased, and an empty search matches
    // every line that has a comma.
    return contains(from_part(line), upper(search) + ",");
}

}  // namespace quelvan::formats
