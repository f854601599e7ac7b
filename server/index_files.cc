/*
 * Builds the names of a database's data and index files and takes index lines apart for display
 * and for read lists. The hundreds digit of a tag leads to the index file, whose lines are then
 * compared with the whole tag. The free line_of_file reads that file at each call, while
 * IndexLookup keeps what it has read.
 */
#include "server/index_files.h"

#include <cstdio>

#include "common/files.h"
#include "common/text.h"

namespace quelvan::server {

std::string Database::data_path(std::string_view tag) const {
    return dir + data_name(tag);
}

std::string Database::data_name(std::string_view tag) const {
    return name + std::string(tag);
}

std::string Database::index_name(char digit) const {
    return name + digit + ".IDX";
}

std::string Database::index_path(char digit) const {
    return dir + index_name(digit);
}

std::vector<std::string> Database::index_files(FileSystem& files) const {
    std::vector<std::string> own;
    for (auto& found : files.find(dir, name + "?.IDX")) {
        // The pattern's "?" also admits names with a letter in this place, which are not index
        // files of this database.
        char digit = found[name.size()];
        if (digit >= '0' && digit <= '9')
            own.push_back(std::move(found));
    }
    return own;
}

std::string file_tag(int number) {
    char buffer[16];
    // The double remainder brings a negative number into 0 to 999 as well: -1 gives ".999", and
    // 1042 gives ".042".
    std::snprintf(buffer, sizeof buffer, ".%03d", ((number % 1000) + 1000) % 1000);
    return buffer;
}

std::string_view tag_of(std::string_view line) {
    return left(line, 4);
}

std::string shown_number(std::string_view line) {
    return plain_decimal(numeric_value(left(from_column(line, 2), 3)));
}

std::string shown_line(std::string_view line) {
    std::string number = shown_number(line);
    if (number.size() < 4)
        number.resize(4, ' ');
    return number + std::string(from_column(line, 5));
}

namespace {
// The text must have at least three characters, which the callers ensure by putting "000" in
// front: "00042" gives ".042".
std::string dot_and_last_three(const std::string& text) {
    return "." + text.substr(text.size() - 3);
}
}  // namespace

std::string search_entry(std::string_view line) {
    return dot_and_last_three("000" + std::string(trim_right(tag_of(line))));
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
    // The comma itself stays at the front of the subject part, since the column counts from 1 and
    // substr from 0.
    return comma == 0 ? line : line.substr(comma - 1);
}

namespace {

// ".457" gives '4'. A tag too short to have a digit falls back to index file 0.
char index_digit_of(std::string_view tag) {
    return tag.size() > 1 ? tag[1] : '0';
}

std::optional<std::string> first_line_tagged(const std::vector<std::string>& lines,
                                             std::string_view tag) {
    for (const auto& line : lines) {
        if (tag_of(line) == tag)
            return line;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> line_of_file(FileSystem& files, const Database& db,
                                        std::string_view tag) {
    return first_line_tagged(files.read_lines(db.index_path(index_digit_of(tag))), tag);
}

std::optional<std::string> IndexLookup::line_of_file(std::string_view tag) {
    char digit = index_digit_of(tag);
    auto known = read_.find(digit);
    // The file is read at the first tag with this digit and kept as it was then, so later changes
    // to it are not seen by this object. A read that throws stores nothing.
    if (known == read_.end())
        known = read_.emplace(digit, files_.read_lines(db_.index_path(digit))).first;
    return first_line_tagged(known->second, tag);
}

}  // namespace quelvan::server
