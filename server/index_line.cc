/*
 * Converts between file numbers, their places in the index files and their tags, and lays out the
 * index line in its fixed columns.
 */
#include "server/index_line.h"

#include "common/text.h"
#include "server/index_files.h"

namespace quelvan::server {

IndexPosition position_of(int number) {
    // The number must lie in 0 to 999, or the character is not a digit.
    return {static_cast<char>('0' + number / 100),
            static_cast<std::size_t>(number % 100) + 1};
}

int number_at(char digit, std::size_t line) {
    return (digit - '0') * 100 + static_cast<int>(line) - 1;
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

std::string index_line(int number, std::string_view call, std::string_view subject) {
    std::string line = pad_right(file_tag(number), kFromColumn - 1);
    line += call;
    line += ',';
    // A longer call sign is not cut: the subject then follows its comma directly.
    if (line.size() < kSubjectColumn - 1)
        line.resize(kSubjectColumn - 1, ' ');
    line += subject;
    return line;
}

int last_in_ring(float top_block) {
    int top = static_cast<int>(top_block);
    if (top < 0)
        top = 0;
    if (top > 900)
        top = 900;
    // Any number within a hundred gives that hundred's last file: 450 - 50 + 99 is 499.
    return top - top % 100 + 99;
}

}  // namespace quelvan::server
