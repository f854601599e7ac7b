/*
 * Converts, cuts, tests and joins short texts, and turns numbers into text and back. The functions
 * share no state, and case and character classes are fixed to ASCII by comparing byte values. The
 * larger ones are built from the smaller: as_one_line runs controls_as_blanks and then trim, and
 * number_line and plain_decimal reshape what number_text gives. Functions that return a
 * string_view point into the caller's bytes, which must outlive the result.
 */
#include "common/text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quelvan {

void upper_into(const char* from, std::size_t size, char* to) {
    // Eight bytes at a time: the full-text search upper-cases every byte of
    // every file it reads. Within each byte, adding to the low seven bits
    // sets the top bit from 'a' on and again past 'z'; bytes above 127 are
    // left alone.
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t tops = 0x8080808080808080u;
    std::size_t i = 0;
    // The whole word is read before it is written back, so working in place is fine, and memcpy
    // lets both pointers have any alignment.
    for (; i + 8 <= size; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, from + i, 8);
        std::uint64_t low = x & ~tops;
        // With the top bits cleared the largest sum is 0x7F + 0x1F = 0x9E, so no carry reaches the
        // next byte. 'a' gives 0x61 + 0x1F = 0x80, top bit set; on the next line 'z' gives 0x7A +
        // 5 = 0x7F, still clear, and '{' gives 0x80.
        std::uint64_t from_a = low + (0x80 - 'a') * ones;
        std::uint64_t past_z = low + (0x80 - 'z' - 1) * ones;
        std::uint64_t lower_case = from_a & ~past_z & ~x & tops;
        // The marker 0x80 moved down two places is 0x20, the case bit: 'a' 0x61 becomes 'A' 0x41.
        x ^= lower_case >> 2;
        std::memcpy(to + i, &x, 8);
    }
    // The last bytes, at most seven, go one at a time by the same rule.
    for (; i < size; ++i) {
        char c = from[i];
        to[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
}

std::string upper(std::string_view text) {
    std::string out(text.size(), '\0');
    upper_into(text.data(), text.size(), out.data());
    return out;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view trim_left(std::string_view text) {
    std::size_t start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view trim_right(std::string_view text) {
    std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view trim(std::string_view text) {
    return trim_right(trim_left(text));
}

std::string pad_right(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

std::string_view left(std::string_view text, std::size_t count) {
    return text.substr(0, count);
}

std::string_view from_column(std::string_view text, std::size_t column) {
    // Column 0 counts as 1; otherwise column - 1 would wrap round to a huge number and the result
    // would be empty.
    if (column == 0)
        column = 1;
    return column - 1 >= text.size() ? std::string_view() : text.substr(column - 1);
}

std::string db_key(std::string_view name) {
    return pad_right(name, 4);
}

namespace {
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

bool is_letter_or_digit(char c) {
    return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Marks off the longest run that reads as a number, then lets strtod convert just that run. For
// "12D3X" the run is "12D3", which becomes "12E3" and gives 12000.
float numeric_value(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    // Counts digits on both sides of the point, so ".5" and "5." are numbers while "-" and "."
    // give 0.
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it.
    if (i < text.size() &&
        (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        // A separate index looks ahead, so that "5E+" leaves i at the E and gives 5.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '-' || text[j] == '+'))
            ++j;
        if (j < text.size() && is_digit(text[j])) {
            while (j < text.size() && is_digit(text[j]))
                ++j;
            i = j;
        }
    }
    std::string number(text.substr(start, i - start));
    for (char& c : number) {
        // strtod does not take D as an exponent letter.
        if (c == 'D' || c == 'd')
            c = 'E';
    }
    double value = std::strtod(number.c_str(), nullptr);
    // Values too large for a float, and the infinity strtod returns on overflow, become the limit
    // with their sign; the cast below then stays in range.
    if (!std::isfinite(value) || std::fabs(value) > 3.4e38) {
        return value < 0 ? -3.4e38f : 3.4e38f;
    }
    return static_cast<float>(value);
}

std::string number_text(float value) {
    std::string sign = value < 0 ? "-" : " ";
    double magnitude = std::fabs(static_cast<double>(value));
    char buffer[64];
    // Whole numbers below 1e7 have at most seven digits and are shown in full; from there on %G
    // takes over, and 1e7 gives " 1E+07".
    if (magnitude == std::floor(magnitude) && magnitude < 1e7) {
        std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
        return sign + buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%.7G", magnitude);
    std::string digits = buffer;
    // The exponent is set aside so that trimming zeros cannot touch its digits: "1.5E+10" splits
    // into "1.5" and "E+10".
    std::size_t exponent = digits.find('E');
    std::string mantissa = digits.substr(0, exponent);
    std::string tail = exponent == std::string::npos ? "" : digits.substr(exponent);
    if (mantissa.find('.') != std::string::npos) {
        while (!mantissa.empty() && mantissa.back() == '0')
            mantissa.pop_back();
        if (!mantissa.empty() && mantissa.back() == '.')
            mantissa.pop_back();
    }
    if (mantissa.size() > 1 && mantissa[0] == '0' && mantissa[1] == '.') {
        mantissa.erase(0, 1);  // a fraction is shown as ".5"
    }
    return sign + mantissa + tail;
}

std::string number_line(float value) {
    return number_text(value) + " ";
}

std::string plain_decimal(float value) {
    std::string text = number_text(value);
    return text[0] == ' ' ? text.substr(1) : text;
}

std::string_view text_before_eof(std::string_view bytes) {
    return bytes.substr(0, bytes.find('\x1a'));
}

bool contains(std::string_view text, std::string_view part) {
    // Settled here so that memmem is not handed an empty part, whose data pointer may be null.
    if (part.empty())
        return true;
    return ::memmem(text.data(), text.size(), part.data(), part.size()) != nullptr;
}

bool is_plain_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name) {
        // Where char is signed, bytes above 127 would be negative and be refused as control
        // characters.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || c == '/' || c == '\\' || c == ':' || c == '*' ||
            c == '?')
            return false;
    }
    return true;
}

std::string join_words(const std::string* words, std::size_t count) {
    std::string joined;
    for (std::size_t i = 0; i < count; ++i) {
        if (words[i].empty())
            continue;
        if (!joined.empty())
            joined += ' ';
        joined += words[i];
    }
    return joined;
}

std::string join_words(std::string_view text) {
    std::vector<std::string> words;
    // A run of blanks yields empty words, which the other overload drops: "A  B " is split into
    // "A", "" and "B" and gives "A B".
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = std::min(text.find(' ', at), text.size());
        words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return join_words(words.data(), words.size());
}

std::string as_one_line(std::string_view text) {
    // The order matters: a line end at the tail has to become blanks before trim, which knows only
    // the space, can remove it.
    return std::string(trim(controls_as_blanks(text)));
}

bool all_ascii(std::string_view bytes) {
    // Gathers the bits of the whole text; the top bit ends up set if a single byte has it.
    unsigned char any = 0;
    for (unsigned char c : bytes)
        any |= c;
    return any < 0x80;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string controls_as_blanks(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127)
            c = ' ';
    }
    return line;
}

}  // namespace quelvan
