// Reading a site file line by line as its blocks arrive, for readers that
// need only part of a file: each line is handed over and forgotten, and
// reading stops as soon as the reader has what it needs, so that a file of
// any length costs one block and one line (cut at kLongestLine) in memory.
#pragma once

#include <string_view>

#include "common/input.h"
#include "common/lines.h"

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

}  // namespace quelvan::formats
