#include "formats/vorlen_config.h"

#include "common/dos_names.h"
#include "common/execution_error.h"
#include "common/text.h"
#include "formats/line_reading.h"

namespace quelvan::formats {

namespace {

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

bool VorlenConfigReader::line(std::string_view text) {
    switch (step_) {
        case Step::BbsName:
            if (!text.empty()) {
                config_.bbs_name = setting(text);
                step_ = Step::DoorDir;
            }
            return true;
        case Step::DoorDir:
            if (!text.empty()) {
                config_.door_dir = setting(text);
                step_ = Step::Table;
            }
            return true;
        case Step::Table:
            if (text.empty())
                return true;
            if (is_end_marker(text)) {
                step_ = Step::Done;
                return false;
            }
            if (config_.databases.size() == kMaxDatabases) {
                config_.table_full = true;
                step_ = Step::Done;
                return false;
            }
            config_.databases.push_back(OfferedDatabase{database_line(text), ""});
            step_ = Step::Launch;
            return true;
        case Step::Launch:
            config_.databases.back().launch = upper(text);
            step_ = Step::Table;
            return true;
        case Step::Done:
            break;
    }
    return false;
}

VorlenConfig VorlenConfigReader::finish() {
    if (step_ == Step::BbsName || step_ == Step::DoorDir || step_ == Step::Launch)
        throw ExecutionError(error::input_past_end);
    return std::move(config_);
}

VorlenConfig parse_vorlen_config(const std::vector<std::string>& lines) {
    VorlenConfigReader reader;
    for (const auto& line : lines) {
        if (!reader.line(line))
            break;
    }
    return reader.finish();
}

std::optional<VorlenConfig> read_vorlen_config(FileSystem& files) {
    auto in = files.open_existing("", kVorlenConfigFile);
    if (!in)
        return std::nullopt;
    VorlenConfigReader reader;
    read_lines_until(*in, [&](std::string_view line) { return reader.line(line); });
    return reader.finish();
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

namespace {

// The door directory line of VORLEN.CFG as bbshost takes it; false once
// it is found.
bool take_host_door_line(std::string_view line, int& seen,
                         std::optional<std::string>& dir) {
    if (line.empty() || ++seen < 2)
        return true;
    dir = dos_names::with_slashes(setting(line));
    return false;
}

}  // namespace

std::optional<std::string> host_door_directory(const std::vector<std::string>& lines) {
    int seen = 0;
    std::optional<std::string> dir;
    for (const auto& line : lines) {
        if (!take_host_door_line(line, seen, dir))
            break;
    }
    return dir;
}

std::optional<std::string> read_host_door_directory(FileSystem& files) {
    auto in = files.open_existing("", kVorlenConfigFile);
    if (!in)
        return std::nullopt;
    int seen = 0;
    std::optional<std::string> dir;
    read_lines_until(
        *in, [&](std::string_view line) { return take_host_door_line(line, seen, dir); });
    return dir;
}

}  // namespace quelvan::formats
