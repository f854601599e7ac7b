#include "formats/quelvan_config.h"

#include "common/execution_error.h"
#include "common/files.h"
#include "common/text.h"
#include "formats/line_reading.h"

namespace quelvan::formats {

namespace {

bool is_end_marker(std::string_view line) {
    return trim_left(line).substr(0, 3) == "EOF";
}

}  // namespace

float top_block_of(std::string_view capacity_line) {
    if (capacity_line == "1000")
        return 900;
    float value = numeric_value(std::string(left(capacity_line, 1)) + "00") - 100;
    return value < 0 ? 0 : value;
}

QuelvanConfigReader::QuelvanConfigReader(std::string_view database, QuelvanConfig& config)
    : key_(db_key(database)), config_(config) {}

bool QuelvanConfigReader::line(std::string_view text) {
    switch (step_) {
        case Step::Settings: {
            if (text.empty())
                return true;
            const std::string setting(trim(text));
            switch (settings_++) {
                case 0:
                    config_.site_name = upper(setting);
                    break;
                case 1:
                    config_.text_dir = upper(setting);
                    break;
                case 2:
                    config_.door_dir = upper(setting);
                    break;
                case 3:
                    config_.search_max = numeric_value(upper(setting));
                    if (config_.search_max < 5)
                        config_.search_max = 5;
                    break;
                default:
                    config_.has_tail = upper(setting) != "NONE";
                    config_.tail_line = config_.has_tail ? setting : "";
                    step_ = Step::Section;
                    break;
            }
            return true;
        }
        case Step::Section:
            if (is_end_marker(text)) {
                result_ = QuelvanConfigResult::EndMarkerFirst;
                step_ = Step::Done;
                return false;
            }
            if (db_key(trim_left(text)) == key_) {
                config_.db_dir = upper(trim_left(from_column(text, 5)));
                step_ = Step::Capacity;
            }
            return true;
        case Step::Capacity:
            config_.capacity = std::string(text);
            config_.top_block = top_block_of(config_.capacity);
            config_.found_section = true;
            step_ = Step::Done;
            return false;
        case Step::Done:
            break;
    }
    return false;
}

QuelvanConfigResult QuelvanConfigReader::finish() const {
    if (step_ == Step::Settings || step_ == Step::Capacity)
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
    read_lines_until(*in, [&](std::string_view line) { return reader.line(line); });
    return reader.finish();
}

}  // namespace quelvan::formats
