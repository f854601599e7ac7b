// Turning the bytes a user sends into command lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quelvan::host {

// The longest command line a user may send, in characters.
constexpr std::size_t max_line_length = 250;

struct InputLine {
    std::string text;       // without its line end and control characters
    bool too_long = false;  // more than the limit; `text` then holds its start
};

// Assembles lines from bytes as a node sends them. A line ends at CR, LF
// or CR LF (a LF right after a CR only completes that line end, even when
// it arrives later on its own). Control characters (below 32, and DEL) and
// NUL are dropped. A line longer than the limit is marked too long; its
// text is not kept past the limit.
// The words of a command line given as arguments (command mode, FBB's PG
// words) as one line: joined by single blanks, control characters dropped
// as LineAssembler drops them.
std::string words_as_line(const std::vector<std::string>& words);

class LineAssembler {
  public:
    explicit LineAssembler(std::size_t limit = max_line_length) : limit_(limit) {}

    // Takes one byte; gives the line that it ends, if it ends one.
    std::optional<InputLine> feed(char byte);

    // At the end of the input: the last line when it had no line end and
    // holds something.
    std::optional<InputLine> finish();

  private:
    std::optional<InputLine> complete();

    std::size_t limit_;
    InputLine current_;
    bool after_cr_ = false;
};

}  // namespace quelvan::host
