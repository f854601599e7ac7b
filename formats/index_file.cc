/*
 * Maps file numbers and tags to the places that hold them: a number or tag gives a digit, the
 * digit names one of ten index files, and the last two digits of a number give the line in it.
 * Database turns these into bare names for directory look-ups and into full paths. The two
 * line_of_file look-ups share one search; IndexLookup also keeps the lines it has read.
 */
#include "formats/index_file.h"

#include "common/files.h"
#include "common/text.h"
#include "formats/index_line.h"

namespace quelvan::formats {

std::string Database::data_path(std::string_view tag) const {
    return dir + data_name(tag);
}

std::string Database::data_name(std::string_view tag) const {
    return name + std::string(tag);
}

std::string Database::data_pattern() const {
    return name + ".???";
}

std::optional<int> Database::data_number(std::string_view bare) const {
    // The exact length keeps out longer names that begin alike: for TECH, "TECHS.042" has nine
    // characters, not eight.
    if (bare.size() != name.size() + 4 || bare.substr(0, name.size()) != name)
        return std::nullopt;
    return tag_number(bare.substr(name.size()));
}

std::string Database::index_name(char digit) const {
    return name + digit + ".IDX";
}

std::string Database::index_path(char digit) const {
    return dir + index_name(digit);
}

std::vector<std::string> Database::index_files(FileSystem& files) const {
    std::vector<std::string> own;
    for (char digit = '0'; digit <= '9'; ++digit) {
        std::string bare = index_name(digit);
        if (files.exists(dir, bare))
            own.push_back(std::move(bare));
    }
    return own;
}

std::unique_ptr<InputFile> Database::open_index(FileSystem& files, char digit) const {
    return files.open_existing(dir, index_name(digit));
}

char index_digit(float position) {
    std::string text = "000" + plain_decimal(position);
    // The "000" in front guarantees three characters to count back over: 42 becomes "00042" and
    // gives '0', 457 becomes "000457" and gives '4'.
    return text[text.size() - 3];
}

char index_digit_of_tag(std::string_view tag) {
    return tag.size() > 1 ? tag[1] : '0';
}

IndexPosition position_of(int number) {
    return {index_digit(static_cast<float>(number)),
            static_cast<std::size_t>(number % 100) + 1};
}

int number_at(char digit, std::size_t line) {
    return (digit - '0') * 100 + static_cast<int>(line) - 1;
}

int last_in_ring(float top_block) {
    int top = static_cast<int>(top_block);
    if (top < 0)
        top = 0;
    if (top > 900)
        top = 900;
    // After the clamp to 0 to 900 the result lies between 99 and 999: 450 gives 450 - 50 + 99 =
    // 499.
    return top - top % 100 + 99;
}

std::vector<int> newest_first(int newest, int last) {
    std::vector<int> numbers;
    numbers.reserve(last >= 0 ? static_cast<std::size_t>(last) + 1 : 0);
    for (int n = newest; n >= 0; --n)
        numbers.push_back(n);
    // With newest 2 and last 5 the order is 2, 1, 0, 5, 4, 3; when newest is not below last, this
    // loop adds nothing.
    for (int n = last; n > newest; --n)
        numbers.push_back(n);
    return numbers;
}

namespace {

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
    return first_line_tagged(files.read_lines(db.index_path(index_digit_of_tag(tag))),
                             tag);
}

std::optional<std::string> IndexLookup::line_of_file(std::string_view tag) {
    char digit = index_digit_of_tag(tag);
    // Lines are kept for the life of the object, so a later change to the file is not seen.
    auto known = read_.find(digit);
    if (known == read_.end())
        known = read_.emplace(digit, files_.read_lines(db_.index_path(digit))).first;
    return first_line_tagged(known->second, tag);
}

}  // namespace quelvan::formats
