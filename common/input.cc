#include "common/input.h"

#include <algorithm>
#include <cstring>

namespace quelvan {

std::size_t BytesInput::read(char* buffer, std::size_t size) {
    const std::size_t n = std::min(size, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
}

std::vector<std::string> lines_of(InputFile& in) {
    std::vector<std::string> lines;
    for_each_line(in, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

}  // namespace quelvan
