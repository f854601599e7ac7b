/*
 * Reads the configuration file line by line through one small state machine: first the settings,
 * then a key line, then its capacity line. The server's reading looks for a single section and
 * stops as soon as it has it; the tool's reading collects all sections as pairs. Both fill a
 * QuelvanConfig owned by the caller, and head_ counts the lines for both. A caller feeds line()
 * until it returns false or the file ends; the server's reading then needs finish() to tell a
 * usable file from one cut short.
 */
#include "formats/quelvan_config.h"

#include "common/execution_error.h"
#include "common/files.h"
#include "common/text.h"
#include "formats/line_reading.h"

namespace quelvan::formats {

bool is_server_end_marker(std::string_view line) {
    // Only the first three characters count, so "  EOF" and "EOFX" are both end markers, but "eof"
    // is not.
    return trim_left(line).substr(0, 3) == "EOF";
}

std::string section_key(std::string_view key_line) {
    return db_key(trim_left(key_line));
}

std::string_view section_dir(std::string_view key_line) {
    return trim_left(from_column(key_line, kAfterNameColumn));
}

float top_block_of(std::string_view capacity_line) {
    // Needs its own case: by the rule below, "1000" would count as "100" and give 0.
    if (capacity_line == "1000")
        return 900;
    // "500" becomes "500" less 100, so 400; "100" gives 0, and an empty line gives -100, raised to
    // 0.
    float value = numeric_value(std::string(left(capacity_line, 1)) + "00") - 100;
    return value < 0 ? 0 : value;
}

// The reader keeps a reference to `config`, which must outlive it. The name goes through db_key,
// as key lines do in section_key, so that the two compare equal.
QuelvanConfigReader::QuelvanConfigReader(std::string_view database, QuelvanConfig& config)
    : every_section_(false),
      key_(db_key(database)),
      config_(config),
      head_(kServerSettingLines, config.setting_lines) {}

QuelvanConfigReader::QuelvanConfigReader(QuelvanConfig& config)
    : every_section_(true),
      config_(config),
      head_(kServerSettingLines, config.setting_lines) {}

void QuelvanConfigReader::take_setting(std::size_t n, std::string_view text) {
    const std::string setting(trim(text));
    // `n` counts from 1. Whatever is not 1 to 4 is the tail line, as the head has five lines.
    switch (n) {
        case 1:
            config_.site_name = upper(setting);
            break;
        case 2:
            config_.text_dir = upper(setting);
            break;
        case 3:
            config_.door_dir = upper(setting);
            break;
        case 4:
            config_.search_max = numeric_value(upper(setting));
            if (config_.search_max < 5)
                config_.search_max = 5;
            break;
        default:
            // Only the comparison ignores letter case; the tail line itself is stored as typed.
            // "none" leaves has_tail false, while an empty setting would leave it true with no
            // text.
            config_.has_tail = upper(setting) != kNoTailLine;
            config_.tail_line = config_.has_tail ? setting : "";
            break;
    }
}

void QuelvanConfigReader::note_end_marker() {
    // The first marker wins, since later ones must not move the place where the server stops.
    if (config_.end_marker_line == 0)
        config_.end_marker_line = head_.line_number();
}

bool QuelvanConfigReader::take_section(std::string_view text) {
    if (every_section_ && text.empty())
        return true;
    // Tested before the key, so a line starting with EOF can never open a section, whatever
    // database is asked for.
    if (is_server_end_marker(text)) {
        note_end_marker();
        if (!every_section_)
            result_ = QuelvanConfigResult::EndMarkerFirst;
        step_ = Step::Done;
        return false;
    }
    if (every_section_) {
        config_.sections.push_back(
            {section_key(text), std::string(section_dir(text)), "", head_.line_number()});
        step_ = Step::Capacity;
    } else if (section_key(text) == key_) {
        config_.db_dir = upper(section_dir(text));
        step_ = Step::Capacity;
    }
    return true;
}

bool QuelvanConfigReader::take_capacity(std::string_view text) {
    if (every_section_) {
        // The server stops at an end marker even where the tool's pairs put
        // a capacity line; the editor adds a section in front of it.
        if (is_server_end_marker(text))
            note_end_marker();
        // back() is valid because the Capacity step is entered in this reading only right after a
        // section was added.
        config_.sections.back().capacity = std::string(text);
        step_ = Step::Section;
        return true;
    }
    // Here the line after the key line is the capacity whatever it says, with no test for an end
    // marker.
    config_.capacity = std::string(text);
    config_.top_block = top_block_of(config_.capacity);
    config_.found_section = true;
    step_ = Step::Done;
    return false;
}

bool QuelvanConfigReader::line(std::string_view text) {
    switch (step_) {
        case Step::Settings: {
            const std::size_t before = config_.setting_lines.size();
            // A line is a setting only if the head stored it; the new size is then its number, so
            // skipped empty lines do not shift the numbering.
            if (head_.take(text) && config_.setting_lines.size() > before)
                take_setting(config_.setting_lines.size(), text);
            if (head_.complete())
                step_ = Step::Section;
            return true;
        }
        case Step::Section:
            // The settings are complete, but the head must still see each line, because section
            // and end marker line numbers come from its count.
            head_.take(text);
            return take_section(text);
        case Step::Capacity:
            head_.take(text);
            return take_capacity(text);
        case Step::Done:
            break;
    }
    return false;
}

QuelvanConfigResult QuelvanConfigReader::finish() const {
    // Ending in the Section step is no error: the database was not found, and the result is still
    // Loaded. Callers must look at found_section.
    if (!every_section_ && (step_ == Step::Settings || step_ == Step::Capacity))
        throw ExecutionError(error::input_past_end);
    return result_;
}

QuelvanConfigResult parse_quelvan_config(const std::vector<std::string>& lines,
                                         std::string_view database,
                                         QuelvanConfig& config) {
    QuelvanConfigReader reader(database, config);
    for (const auto& line : lines) {
        if (!reader.line(line))
            break;
    }
    return reader.finish();
}

QuelvanConfigResult load_quelvan_config(FileSystem& files, std::string_view database,
                                        QuelvanConfig& config) {
    auto in = files.open_existing("", kQuelvanConfigFile);
    if (!in)
        return QuelvanConfigResult::Missing;
    QuelvanConfigReader reader(database, config);
    // Reading stops at the first false, so the rest of a long file is not parsed.
    read_lines_until(*in, [&](std::string_view line) { return reader.line(line); });
    return reader.finish();
}

ServerSettings read_server_settings(const std::vector<std::string>& lines) {
    QuelvanConfig config;
    QuelvanConfigReader reader(config);
    for (const auto& line : lines) {
        if (!reader.line(line))
            break;
    }
    ServerSettings settings;
    // Taken from the count of stored lines, so a short file yields an incomplete result here
    // instead of an error.
    settings.complete = config.setting_lines.size() == kServerSettingLines;
    settings.site_name = setting_value(config.setting_lines, 1);
    settings.text_dir = setting_value(config.setting_lines, 2);
    settings.door_dir = setting_value(config.setting_lines, 3);
    settings.sections = std::move(config.sections);
    return settings;
}

const ServerSection* find_section(const ServerSettings& settings, std::string_view name) {
    std::string key = name_field(name);
    for (const auto& section : settings.sections) {
        // With duplicate keys the first section wins. The pointer leads into `settings` and is
        // good only while its sections stay unchanged.
        if (section.key == key)
            return &section;
    }
    return nullptr;
}

}  // namespace quelvan::formats
