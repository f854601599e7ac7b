/*
 * Copies each line out, since the views for_each_line hands over last only briefly.
 */
#include "common/lines.h"

namespace quelvan {

std::vector<std::string> split_lines(std::string_view bytes) {
    std::vector<std::string> lines;
    for_each_line(bytes, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

}  // namespace quelvan
