// What QUELVAN.CFG and VORLEN.CFG have in common: a head of setting lines,
// each the next line of the file that is not empty, and database names
// held in a field of four characters at the start of a line. Every reader
// of the two files and the editor that adds a database take these rules
// from here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quelvan::formats {

// Both files name a database by exactly four characters: a shorter name
// is filled with blanks to four, and the rest of the line starts in the
// column after them.
inline constexpr std::size_t kNameField = 4;
inline constexpr std::size_t kAfterNameColumn = kNameField + 1;

// The name as both files hold it: upper case, filled with blanks to four.
std::string name_field(std::string_view name);

// One line of a configuration file as a reader took it.
struct ConfigLine {
    std::size_t number = 0;  // counted from 1 in the file as written
    std::string text;        // as written
};

// The head of a configuration file: its first `count` lines that are not
// empty (a line of blanks counts, and gives an empty value), kept as
// written with their numbers in `lines`. It also counts the file's lines,
// so that a reader can say where each line it takes stands.
class ConfigHead {
  public:
    ConfigHead(std::size_t count, std::vector<ConfigLine>& lines)
        : count_(count), lines_(lines) {}

    // Counts the file's next line. True when the head takes it (a setting
    // line, or an empty line before one); false for a line after the head.
    bool take(std::string_view text);

    bool complete() const { return lines_.size() >= count_; }
    // The number of the line counted last.
    std::size_t line_number() const { return number_; }

  private:
    std::size_t count_;
    std::size_t number_ = 0;
    std::vector<ConfigLine>& lines_;
};

// Setting `n` (from 1) of a head as written, blanks around it removed; ""
// when the file ended before it. The programs take this value, most of
// them in upper case; the sysop tool shows it as it is.
std::string setting_value(const std::vector<ConfigLine>& lines, std::size_t n);

}  // namespace quelvan::formats
