/*
 * Names, checks, reads and rewrites a user's read list. The writer puts the two owner lines first,
 * and the loader accepts a file only when owned_by finds them equal to the caller's.
 */
#include "formats/read_state.h"

#include "common/text.h"

namespace quelvan::formats {

std::string read_state_file_name(std::string_view base) {
    return std::string(base) + ".NXT";
}

bool owned_by(const std::vector<std::string>& lines, const std::string& door,
              const std::string& database) {
    // Both arms yield a temporary string, a copy of the line when there is one, and the reference
    // keeps it alive until the function returns.
    const std::string& first = lines.size() > 0 ? lines[0] : std::string();
    const std::string& second = lines.size() > 1 ? lines[1] : std::string();
    return first == door && second == database;
}

std::optional<ReadList> load_read_list(FileSystem& files, const std::string& path,
                                       const std::string& door,
                                       const std::string& database) {
    auto found = files.read_lines_if_exists("", path);
    if (!found)
        return std::nullopt;
    const std::vector<std::string>& lines = *found;
    if (!owned_by(lines, door, database))
        return std::nullopt;
    ReadList list;
    // Entries start at index 2, after the owner lines.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        if (!contains(lines[i], "."))
            continue;
        list.entries.emplace_back(trim_right(lines[i]));
        // A file with exactly 100 entries also sets reached_max, although nothing was left unread.
        if (list.entries.size() == kMaxReadEntries) {
            list.reached_max = true;
            break;
        }
    }
    return list;
}

ReadListWriter::ReadListWriter(FileSystem& files, const std::string& path,
                               const std::string& door, const std::string& database)
    : out_(files.open_output(path, WriteMode::ReplaceNoSync)) {
    out_->line(door);
    out_->line(database);
}

void ReadListWriter::add(const std::string& entry) {
    out_->line(entry);
}

void ReadListWriter::close() {
    if (out_)
        out_->close();
}

}  // namespace quelvan::formats
