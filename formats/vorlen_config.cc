#include "formats/vorlen_config.h"

#include <algorithm>

#include "common/execution_error.h"
#include "common/text.h"

namespace quelvan::formats {

namespace {

// Hands out the lines of the file one at a time; asking for a line past
// the end is the read past the end of the file.
class LineSource {
  public:
    explicit LineSource(const std::vector<std::string>& lines) : lines_(lines) {}

    bool at_end() const { return next_ >= lines_.size(); }

    const std::string& next() {
        if (at_end())
            throw ExecutionError(error::input_past_end);
        return lines_[next_++];
    }

    // The next line that is not of zero length; a line of blanks counts.
    const std::string& next_non_empty() {
        while (next().empty()) {
        }
        return lines_[next_ - 1];
    }

  private:
    const std::vector<std::string>& lines_;
    std::size_t next_ = 0;
};

std::string setting(std::string_view line) {
    return upper(trim(line));
}

// EOF in any letter case in column 1 ends the table, whatever follows.
bool is_end_marker(std::string_view line) {
    return upper(left(trim_right(line), 3)) == "EOF";
}

// Leading blanks go; only the name part (the first four characters) is
// upper-cased, the description keeps the sysop's letter case.
std::string database_line(std::string_view line) {
    std::string_view text = trim_left(line);
    if (text.empty())
        throw ExecutionError(error::illegal_function_call);
    return upper(left(text, 4)) + std::string(from_column(text, 5));
}

}  // namespace

std::string database_name(const OfferedDatabase& database) {
    return db_key(database.line);
}

std::string_view section_label(const OfferedDatabase& database) {
    return left(database.line, 4);
}

VorlenConfig parse_vorlen_config(const std::vector<std::string>& lines) {
    LineSource source(lines);
    VorlenConfig config;
    config.bbs_name = setting(source.next_non_empty());
    config.door_dir = setting(source.next_non_empty());
    while (!source.at_end()) {
        const std::string& line = source.next();
        if (line.empty())
            continue;
        if (is_end_marker(line))
            break;
        if (config.databases.size() == kMaxDatabases) {
            config.table_full = true;
            break;
        }
        OfferedDatabase database;
        database.line = database_line(line);
        database.launch = upper(source.next());
        config.databases.push_back(std::move(database));
    }
    return config;
}

std::optional<VorlenConfig> read_vorlen_config(FileSystem& files) {
    auto lines = files.read_lines_if_exists("", kVorlenConfigFile);
    if (!lines)
        return std::nullopt;
    return parse_vorlen_config(*lines);
}

std::size_t find_database(const std::vector<OfferedDatabase>& table,
                          std::string_view word) {
    if (word.empty())
        return 0;
    const std::string key = db_key(word);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (database_name(table[i]) == key)
            return i + 1;
    }
    return 0;
}

std::optional<std::string> host_door_directory(const std::vector<std::string>& lines) {
    int seen = 0;
    for (const auto& line : lines) {
        if (line.empty())
            continue;
        if (++seen < 2)
            continue;
        std::string dir = setting(line);
        std::replace(dir.begin(), dir.end(), '\\', '/');
        return dir;
    }
    return std::nullopt;
}

std::optional<std::string> read_host_door_directory(FileSystem& files) {
    if (!files.exists("", kVorlenConfigFile))
        return std::nullopt;
    return host_door_directory(files.read_lines(std::string(kVorlenConfigFile)));
}

}  // namespace quelvan::formats
