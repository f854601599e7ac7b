#include "formats/quelvan_config.h"

#include "common/execution_error.h"
#include "common/files.h"
#include "common/text.h"

namespace quelvan::formats {

namespace {

// The configuration's settings lines skip empty lines before each; running
// out of lines is a read past the end of the file.
class LineReader {
  public:
    explicit LineReader(const std::vector<std::string>& lines) : lines_(lines) {}

    const std::string& next_counted() {
        while (at_ < lines_.size() && lines_[at_].empty())
            ++at_;
        return next();
    }
    const std::string& next() {
        if (at_ >= lines_.size())
            throw ExecutionError(error::input_past_end);
        return lines_[at_++];
    }
    bool done() const { return at_ >= lines_.size(); }

  private:
    const std::vector<std::string>& lines_;
    std::size_t at_ = 0;
};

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

QuelvanConfigResult parse_quelvan_config(const std::vector<std::string>& lines,
                                         std::string_view database,
                                         QuelvanConfig& config) {
    LineReader reader(lines);
    config.site_name = upper(trim(reader.next_counted()));
    config.text_dir = upper(trim(reader.next_counted()));
    config.door_dir = upper(trim(reader.next_counted()));
    config.search_max = numeric_value(upper(trim(reader.next_counted())));
    if (config.search_max < 5)
        config.search_max = 5;
    std::string tail(trim(reader.next_counted()));
    config.has_tail = upper(tail) != "NONE";
    config.tail_line = config.has_tail ? tail : "";

    std::string key = db_key(database);
    while (!reader.done()) {
        const std::string& line = reader.next();
        if (is_end_marker(line))
            return QuelvanConfigResult::EndMarkerFirst;
        if (db_key(trim_left(line)) == key) {
            config.db_dir = upper(trim_left(from_column(line, 5)));
            config.capacity = reader.next();
            config.top_block = top_block_of(config.capacity);
            config.found_section = true;
            break;
        }
    }
    return QuelvanConfigResult::Loaded;
}

QuelvanConfigResult load_quelvan_config(FileSystem& files, std::string_view database,
                                        QuelvanConfig& config) {
    auto lines = files.read_lines_if_exists("", kQuelvanConfigFile);
    if (!lines)
        return QuelvanConfigResult::Missing;
    return parse_quelvan_config(*lines, database, config);
}

}  // namespace quelvan::formats
