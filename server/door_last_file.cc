/*
 * Writes the start of an index line into the configuration records of one database in the user's
 * door file. with_last_file changes the lines in memory, and record_last_file wraps it between
 * reading the file and replacing it.
 */
#include "server/door_last_file.h"

#include "common/text.h"
#include "server/door_record.h"
#include "server/listing_rules.h"

namespace quelvan::server {

namespace {
constexpr std::size_t kLastFileColumn = 11;
// A record that holds nothing but its four-character key grows to 24 characters, just enough for
// 14 characters from column 11 on.
constexpr std::size_t kRoom = 20;  // blanks added so that the field always fits
}  // namespace

std::vector<std::string> with_last_file(std::vector<std::string> lines,
                                        std::string_view database,
                                        std::string_view index_line) {
    const std::string key = db_key(database);
    const std::string_view marker = left(index_line, kMarkerLength);
    const std::size_t end = record_lines_end(lines);
    // The first line is skipped even if it begins with the key.
    for (std::size_t i = 1; i < end; ++i) {
        std::string& line = lines[i];
        if (line.size() < key.size() || line.compare(0, key.size(), key) != 0)
            continue;
        std::string widened = line + std::string(kRoom, ' ');
        // A marker shorter than the field replaces only its own length; the rest of the old field
        // stays.
        widened.replace(kLastFileColumn - 1, marker.size(), marker);
        line = std::string(trim_right(widened));
    }
    return lines;
}

void record_last_file(FileSystem& files, const std::string& door_dir,
                      const std::string& door, const std::string& database,
                      std::string_view index_line) {
    const std::string bare = door + ".BAT";
    std::vector<std::string> lines;
    if (files.exists(door_dir, bare))
        lines = files.read_lines(door_dir + bare);
    files.replace_lines(door_dir + bare,
                        with_last_file(std::move(lines), database, index_line));
}

}  // namespace quelvan::server
