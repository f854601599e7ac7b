#include "filer/newest.h"

#include <algorithm>

#include "common/files.h"
#include "common/text.h"

namespace quelvan::filer {

namespace {

bool all_digits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

}  // namespace

Newest read_newest(FileSystem& files, const Target& target) {
    Newest newest;
    if (!files.exists("", target.newest_file))
        return newest;
    newest.present = true;
    auto lines = files.read_lines(target.newest_file);
    if (lines.empty()) {
        newest.problem =
            target.newest_file + " is empty; it must hold the newest file number";
        return newest;
    }
    std::string_view first = trim(lines[0]);
    std::string_view significant =
        first.substr(std::min(first.find_first_not_of('0'), first.size()));
    if (!all_digits(first) || significant.size() > 3) {
        newest.problem = target.newest_file + " starts with \"" + lines[0] +
                         "\", not a file number from 0 to 999";
        return newest;
    }
    newest.number = std::stoi(std::string(first));
    newest.after.assign(lines.begin() + 1, lines.end());
    return newest;
}

int next_number(const Newest& newest, const Target& target) {
    if (!newest.present)
        return 0;
    int next = newest.number + 1;
    return next > target.last_in_ring ? 0 : next;
}

void write_newest(FileSystem& files, const Target& target, int number,
                  const std::vector<std::string>& after) {
    std::vector<std::string> lines;
    lines.push_back(std::to_string(number));
    lines.insert(lines.end(), after.begin(), after.end());
    files.replace_lines(target.newest_file, lines);
}

}  // namespace quelvan::filer
