#include "common/text_finder.h"

#include <cstring>

#include "common/text.h"

namespace quelvan {

TextFinder::TextFinder(std::string_view wanted) : wanted_(wanted) {
    // Every text holds the empty string, as contains() says.
    found_ = wanted_.empty();
}

bool TextFinder::feed(std::string_view block) {
    if (found_ || ended_)
        return false;
    if (const void* eof = std::memchr(block.data(), '\x1a', block.size())) {
        block = block.substr(0, static_cast<const char*>(eof) - block.data());
        ended_ = true;
    }
    const std::size_t kept = window_.size();
    window_.resize(kept + block.size());
    upper_into(block.data(), block.size(), window_.data() + kept);
    found_ = ::memmem(window_.data(), window_.size(), wanted_.data(), wanted_.size()) !=
             nullptr;
    // The bytes that may still begin a match with the next block.
    const std::size_t tail = std::min(window_.size(), wanted_.size() - 1);
    window_.erase(0, window_.size() - tail);
    return !found_ && !ended_;
}

}  // namespace quelvan
