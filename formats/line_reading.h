// Reading a site file line by line as its blocks arrive, for readers that
// need only part of a file: each line is handed over and forgotten, and
// reading stops as soon as the reader has what it needs, so that a file of
// any length costs one block and one line (cut at kLongestLine) in memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/input.h"
#include "common/lines.h"

namespace quelvan {
class FileSystem;
}

namespace quelvan::formats {

// Hands the lines of `in` (the rule of lines.h) to `take`, a callable that
// returns false once it needs no more lines; the rest of the file is then
// not read.
template <typename Take>
void read_lines_until(InputFile& in, Take take) {
    bool wanted = true;
    auto visit = [&](std::string_view line) {
        if (wanted)
            wanted = take(line);
    };
    LineSplitter splitter;
    for_each_block(in, [&](std::string_view block) {
        return splitter.feed(block, visit) && wanted;
    });
    if (wanted)
        splitter.finish(visit);
}

// The first `count` lines of prefix + bare when it passes the exists test
// (fewer when the file has fewer); nothing when it does not. The rest of
// the file is not read.
std::optional<std::vector<std::string>> first_lines_if_exists(FileSystem& files,
                                                              std::string_view prefix,
                                                              std::string_view bare,
                                                              std::size_t count);

}  // namespace quelvan::formats
