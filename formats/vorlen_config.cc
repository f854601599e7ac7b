/*
 * Turns the lines of VORLEN.CFG into settings and a database table through one step machine, which
 * leaves the settings for the table, alternates between a database line and its launch line, and
 * ends in Done. The parsing functions differ in the reading they choose and in whether the lines
 * come from a vector or from the file. They feed lines in order until line() returns false, then
 * call finish() once, since it moves the result out.
 */
#include "formats/vorlen_config.h"

#include "common/dos_names.h"
#include "common/execution_error.h"
#include "common/text.h"
#include "formats/line_reading.h"

namespace quelvan::formats {

bool is_door_end_marker(std::string_view line) {
    // Only trailing blanks are trimmed: "eofx" matches, but " EOF" yields " EO" and does not.
    return upper(left(trim_right(line), 3)) == "EOF";
}

std::string offered_line(std::string_view line) {
    std::string_view text = trim_left(line);
    // Columns are counted after the leading blanks are gone, so "  tech  Notes" becomes "TECH
    // Notes".
    return upper(left(text, kNameField)) +
           std::string(from_column(text, kAfterNameColumn));
}

std::string database_name(const OfferedDatabase& database) {
    return db_key(database.line);
}

std::string_view section_label(const OfferedDatabase& database) {
    return left(database.line, kNameField);
}

// head_ fills config_.setting_lines, so config_ must stay declared before head_ in the class.
VorlenConfigReader::VorlenConfigReader(VorlenReading reading)
    : reading_(reading), head_(kDoorSettingLines, config_.setting_lines) {}

bool VorlenConfigReader::take_table_line(std::string_view text) {
    if (text.empty())
        return true;
    // Tested only where a database line may stand; a launch line reading "EOF" is taken as a
    // command.
    if (is_door_end_marker(text)) {
        config_.end_marker_line = head_.line_number();
        step_ = Step::Done;
        return false;
    }
    if (reading_ == VorlenReading::SysopTool) {
        std::string shown = offered_line(text);
        // The key must be taken before shown is moved into the entry.
        std::string name = db_key(shown);
        config_.entries.push_back(
            {std::move(name), std::move(shown), "", false, head_.line_number()});
    } else {
        // Checked after the end marker and before the blank test: 25 databases followed by EOF do
        // not count as overfull, and a 26th line of blanks ends the reading instead of raising
        // error 5.
        if (config_.databases.size() == kMaxDatabases) {
            config_.table_full = true;
            step_ = Step::Done;
            return false;
        }
        if (trim_left(text).empty())
            throw ExecutionError(error::illegal_function_call);
        config_.databases.push_back(OfferedDatabase{offered_line(text), ""});
    }
    step_ = Step::Launch;
    return true;
}

void VorlenConfigReader::take_launch(std::string_view text) {
    if (reading_ == VorlenReading::SysopTool) {
        // Belongs to the entry take_table_line() has just added, so back() exists. An empty line
        // here is stored as an empty command, not skipped.
        config_.entries.back().launch = upper(text);
        config_.entries.back().has_launch = true;
    } else {
        config_.databases.back().launch = upper(text);
    }
    step_ = Step::Table;
}

bool VorlenConfigReader::line(std::string_view text) {
    switch (step_) {
        case Step::Settings: {
            // Growth of setting_lines shows that the head accepted this line; the old size, 0 or
            // 1, tells which setting it is.
            const std::size_t before = config_.setting_lines.size();
            head_.take(text);
            if (config_.setting_lines.size() > before) {
                const std::string setting = upper(trim(text));
                if (before == 0)
                    config_.bbs_name = setting;
                else
                    config_.door_dir = setting;
            }
            if (!head_.complete())
                return true;
            step_ = reading_ == VorlenReading::Settings ? Step::Done : Step::Table;
            return step_ != Step::Done;
        }
        case Step::Table:
            // Called even though the head is complete, and before the table step, which records
            // head_.line_number().
            head_.take(text);
            return take_table_line(text);
        case Step::Launch:
            head_.take(text);
            take_launch(text);
            return true;
        case Step::Done:
            break;
    }
    return false;
}

VorlenConfig VorlenConfigReader::finish() {
    // Ending in Step::Table is accepted, so the end marker is optional.
    if (reading_ == VorlenReading::DoorManager &&
        (step_ == Step::Settings || step_ == Step::Launch))
        throw ExecutionError(error::input_past_end);
    return std::move(config_);
}

namespace {

VorlenConfig read_lines(const std::vector<std::string>& lines, VorlenReading reading) {
    VorlenConfigReader reader(reading);
    for (const auto& line : lines) {
        if (!reader.line(line))
            break;
    }
    return reader.finish();
}

std::optional<std::string> host_door_directory(const VorlenConfig& config) {
    // Without this test a short file would pass for one with an empty door directory.
    if (config.setting_lines.size() < kDoorSettingLines)
        return std::nullopt;
    return dos_names::with_slashes(config.door_dir);
}

}  // namespace

VorlenConfig parse_vorlen_config(const std::vector<std::string>& lines) {
    return read_lines(lines, VorlenReading::DoorManager);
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
    // Both sides are reduced to the same key, so "TECHNICAL" finds "TECH". Of duplicate names, the
    // first wins.
    const std::string key = db_key(word);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (database_name(table[i]) == key)
            return i + 1;
    }
    return 0;
}

std::optional<std::string> host_door_directory(const std::vector<std::string>& lines) {
    return host_door_directory(read_lines(lines, VorlenReading::Settings));
}

std::optional<std::string> read_host_door_directory(FileSystem& files) {
    auto in = files.open_existing("", kVorlenConfigFile);
    if (!in)
        return std::nullopt;
    VorlenConfigReader reader(VorlenReading::Settings);
    read_lines_until(*in, [&](std::string_view line) { return reader.line(line); });
    return host_door_directory(reader.finish());
}

DoorSettings read_door_settings(const std::vector<std::string>& lines) {
    VorlenConfig config = read_lines(lines, VorlenReading::SysopTool);
    DoorSettings settings;
    settings.complete = config.setting_lines.size() == kDoorSettingLines;
    // Taken from setting_lines because the reader's bbs_name and door_dir are already in upper
    // case.
    settings.bbs_name = setting_value(config.setting_lines, 1);
    settings.door_dir = setting_value(config.setting_lines, 2);
    settings.entries = std::move(config.entries);
    return settings;
}

// The result points into settings.entries and is valid only while that vector lives unchanged.
const DoorEntry* find_entry(const DoorSettings& settings, std::string_view name) {
    std::string key = name_field(name);
    for (const auto& entry : settings.entries) {
        if (entry.name == key)
            return &entry;
    }
    return nullptr;
}

}  // namespace quelvan::formats
