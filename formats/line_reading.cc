/*
 * Collects the first lines of a file, ending the read through the callback's return value once the
 * count is reached.
 */
#include "formats/line_reading.h"

#include "common/files.h"

namespace quelvan::formats {

std::optional<std::vector<std::string>> first_lines_if_exists(FileSystem& files,
                                                              std::string_view prefix,
                                                              std::string_view bare,
                                                              std::size_t count) {
    auto in = files.open_existing(prefix, bare);
    if (!in)
        return std::nullopt;
    std::vector<std::string> lines;
    // The callback stores a line before it compares, so without this return a count of zero would
    // still yield one line.
    if (count == 0)
        return lines;
    read_lines_until(*in, [&](std::string_view line) {
        lines.emplace_back(line);
        return lines.size() < count;
    });
    return lines;
}

}  // namespace quelvan::formats
