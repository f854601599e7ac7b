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

bool only_whole_crlf_pairs(std::string_view bytes) {
    const std::size_t size = bytes.size();
    if (size == 0)
        return true;
    const char* at = bytes.data();
    if (at[0] == '\n' || at[size - 1] == '\r')
        return false;
    // A CR not followed by LF, or an LF not after a CR, is a mismatch of
    // neighbours. Counted over fixed runs of bytes without a branch, so
    // that the compiler can compare many at once.
    constexpr std::size_t kRun = 64;
    std::size_t i = 0;
    for (; i + kRun < size; i += kRun) {
        unsigned char mismatches = 0;
        for (std::size_t j = 0; j < kRun; ++j)
            mismatches |=
                static_cast<unsigned char>((at[i + j] == '\r') ^ (at[i + j + 1] == '\n'));
        if (mismatches != 0)
            return false;
    }
    for (; i + 1 < size; ++i) {
        if ((at[i] == '\r') != (at[i + 1] == '\n'))
            return false;
    }
    return true;
}

std::vector<std::string> lines_of(InputFile& in) {
    std::vector<std::string> lines;
    for_each_line(in, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

}  // namespace quelvan
