#include "host/line_input.h"

namespace quelvan::host {

std::optional<InputLine> LineAssembler::feed(char byte) {
    if (byte == '\n' && after_cr_) {
        after_cr_ = false;
        return std::nullopt;
    }
    after_cr_ = byte == '\r';
    if (byte == '\r' || byte == '\n')
        return complete();
    started_ = true;
    unsigned char code = static_cast<unsigned char>(byte);
    if (code < 32 || code == 127)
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
    if (!started_)
        return std::nullopt;
    return complete();
}

std::optional<InputLine> LineAssembler::complete() {
    InputLine line = std::move(current_);
    current_ = InputLine();
    started_ = false;
    return line;
}

}  // namespace quelvan::host
