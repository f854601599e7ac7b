// Lines of configuration files as the formats tests build them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quelvan::formats::test_lines {

using Lines = std::vector<std::string>;

// The lines of `a`, then those of `b`.
inline Lines joined(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// `count` entries of VORLEN.CFG's table: a database line ("D7  Database 7")
// and its launch command ("quelvan") each.
inline Lines databases(std::size_t count) {
    Lines lines;
    for (std::size_t i = 0; i < count; ++i) {
        lines.push_back("D" + std::to_string(i) + "  Database " + std::to_string(i));
        lines.push_back("quelvan");
    }
    return lines;
}

}  // namespace quelvan::formats::test_lines
