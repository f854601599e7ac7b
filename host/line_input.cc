#include "host/line_input.h"

namespace quelvan::host {

namespace {

// Control characters (below 32, and DEL) never reach a command line.
bool dropped(char byte) {
    unsigned char code = static_cast<unsigned char>(byte);
    return code < 32 || code == 127;
}

}  // namespace

std::string words_as_line(const std::vector<std::string>& words) {
    std::string line;
    bool any = false;  // a word before this one held something
    for (const auto& word : words) {
        if (any)
            line += ' ';
        any = any || !word.empty();
        for (char c : word) {
            if (!dropped(c))
                line += c;
        }
    }
    return line;
}

std::optional<InputLine> LineAssembler::feed(char byte) {
    if (byte == '\n' && after_cr_) {
        after_cr_ = false;
        return std::nullopt;
    }
    after_cr_ = byte == '\r';
    if (byte == '\r' || byte == '\n')
        return complete();
    if (dropped(byte))
        return std::nullopt;
    if (current_.text.size() < limit_) {
        current_.text += byte;
    } else {
        current_.too_long = true;
    }
    return std::nullopt;
}

std::optional<InputLine> LineAssembler::finish() {
    after_cr_ = false;
    // Without a line end, only a line that holds something counts: a
    // connection that ends after CR NUL sent no further command.
    if (current_.text.empty() && !current_.too_long)
        return std::nullopt;
    return complete();
}

std::optional<InputLine> LineAssembler::complete() {
    InputLine line = std::move(current_);
    current_ = InputLine();
    return line;
}

}  // namespace quelvan::host
