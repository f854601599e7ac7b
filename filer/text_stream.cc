/*
 * Keeps the verdict and the subject of a text up to date as its blocks arrive. The flags are only
 * ever set, never cleared, so what one block showed still holds in the next, and problem reads
 * them once the text has ended.
 */
#include "filer/text_stream.h"

#include <cstring>

namespace quelvan::filer {

void TextStream::feed_all(std::string_view bytes) {
    auto nowhere = [](std::string_view) {};
    feed(bytes, nowhere);
    finish(nowhere);
}

void TextStream::check(std::string_view block) {
    if (!nul_ && std::memchr(block.data(), '\0', block.size()) != nullptr)
        nul_ = true;
    if (!ended_) {
        std::size_t end = block.find('\x1a');
        if (!not_blank_ &&
            block.substr(0, end).find_first_not_of(" \t\r\n\f") != std::string_view::npos)
            not_blank_ = true;
        if (end == std::string_view::npos)
            return;
        ended_ = true;
        // The rest starts with the Ctrl-Z itself, which the next test lets pass: "Hi", Ctrl-Z, CR
        // LF is fit, while "Hi", Ctrl-Z, "x" is not.
        block.remove_prefix(end);
    }
    if (!after_end_ && block.find_first_not_of("\x1a\r\n") != std::string_view::npos)
        after_end_ = true;
}

std::string TextStream::problem() const {
    if (nul_)
        return "it holds NUL bytes, so it is not text";
    if (after_end_)
        return "it holds a Ctrl-Z before its end; the server would stop reading there";
    if (!not_blank_)
        return "it is empty";
    return "";
}

void TextStream::take_subject(std::string_view line) {
    if (has_subject_)
        return;
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return;
    std::size_t end = line.find_last_not_of(" \t");
    subject_ = std::string(line.substr(start, end - start + 1));
    has_subject_ = true;
}

}  // namespace quelvan::filer
