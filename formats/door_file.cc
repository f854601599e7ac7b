#include "formats/door_file.h"

#include "common/files.h"
#include "common/text.h"

namespace quelvan::formats {

namespace {
constexpr std::size_t kRoom = 20;  // blanks added so that the mark always fits
constexpr std::string_view kEchoOff = "@ECHO OFF";
constexpr std::string_view kLaunchArguments = " @%1 %2 %3 %4 %5 %6 %7 %8 %9";
constexpr std::string_view kServerProgram = "QUELVAN";
}  // namespace

std::string door_file_name(std::string_view door) {
    return std::string(door) + ".BAT";
}

std::string door_file_path(std::string_view door_dir, std::string_view door) {
    return std::string(door_dir) + door_file_name(door);
}

std::optional<std::vector<std::string>> read_door_lines(FileSystem& files,
                                                        std::string_view door_dir,
                                                        std::string_view door) {
    return files.read_lines_if_exists(door_dir, door_file_name(door));
}

void write_door_file(FileSystem& files, const std::string& path, std::string_view text) {
    auto out = files.open_output(path, WriteMode::Replace);
    out->write(text);
    out->close();
}

std::size_t record_lines_end(const std::vector<std::string>& lines) {
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (!lines[i].empty() && lines[i][0] == ':')
            return i;
    }
    return lines.size();
}

bool is_record_of(std::string_view line, std::string_view database) {
    return db_key(line) == db_key(database);
}

bool begins_with_key(std::string_view line, std::string_view database) {
    const std::string key = db_key(database);
    return line.size() >= key.size() && line.compare(0, key.size(), key) == 0;
}

std::string_view use_count_columns(std::string_view record) {
    return left(from_column(record, kUseCountColumn), kUseCountWidth);
}

std::string_view last_file_columns(std::string_view record) {
    return left(from_column(record, kLastFileColumn), kLastFileWidth);
}

std::string_view search_columns(std::string_view record) {
    return from_column(record, kSearchColumn);
}

std::string used_field(float count) {
    return pad_right(left(plain_decimal(count), kUseCountWidth), kUseCountWidth);
}

std::string record_line(std::string_view typed_name, std::string_view used,
                        std::string_view last_file, std::string_view search) {
    return pad_right(typed_name, kNameWidth) + std::string(used) + " " +
           pad_right(last_file, kLastFileWidth) + std::string(search);
}

std::string with_search_string(std::string_view record, std::string_view search) {
    return pad_right(left(record, kSearchColumn - 1), kSearchColumn - 1) +
           std::string(search);
}

std::vector<std::string> with_last_file(std::vector<std::string> lines,
                                        std::string_view database,
                                        std::string_view index_line) {
    const std::string_view marker = left(index_line, kLastFileWidth);
    const std::size_t end = record_lines_end(lines);
    for (std::size_t i = 1; i < end; ++i) {
        std::string& line = lines[i];
        if (!begins_with_key(line, database))
            continue;
        std::string widened = line + std::string(kRoom, ' ');
        widened.replace(kLastFileColumn - 1, marker.size(), marker);
        line = std::string(trim_right(widened));
    }
    return lines;
}

RecordValues read_record_values(FileSystem& files, const std::string& path,
                                std::string_view database,
                                const std::optional<std::string>& new_search) {
    std::vector<std::string> lines = files.read_lines(path);
    RecordValues values;
    const std::size_t end = record_lines_end(lines);
    for (std::size_t i = 1; i < end; ++i) {
        std::string& line = lines[i];
        if (!is_record_of(line, database))
            continue;
        if (new_search)
            line = with_search_string(line, *new_search);
        values.last_file = std::string(trim_right(last_file_columns(line)));
        values.saved_search = std::string(trim_right(search_columns(line)));
    }
    if (new_search) {
        values.saved_search = *new_search;
        std::vector<std::string> kept;
        for (auto& line : lines) {
            if (!line.empty())
                kept.push_back(std::move(line));
        }
        files.replace_lines(path, kept);
    }
    return values;
}

void record_last_file(FileSystem& files, const std::string& door_dir,
                      const std::string& door, const std::string& database,
                      std::string_view index_line) {
    std::vector<std::string> lines =
        read_door_lines(files, door_dir, door).value_or(std::vector<std::string>());
    files.replace_lines(door_file_path(door_dir, door),
                        with_last_file(std::move(lines), database, index_line));
}

std::string goto_line(std::string_view target) {
    return std::string(trim_right("@GOTO " + std::string(target)));
}

std::string goto_column_name(std::string_view line) {
    return db_key(left(from_column(line, 7), 4));
}

std::string goto_target(const std::vector<std::string>& lines) {
    if (lines.empty())
        return std::string(kNoDoor);
    std::string first = upper(lines.front());
    std::string_view text = trim_left(first);
    if (!text.empty() && text.front() == '@')
        text.remove_prefix(1);
    if (text.substr(0, 5) != "GOTO ")
        return std::string(kNoDoor);
    std::string name(trim(text.substr(5)));
    return name.empty() ? std::string(kNoDoor) : name;
}

std::vector<std::string> door_section(std::string_view name, std::string_view launch) {
    std::string command(launch);
    if (contains(command, kServerProgram))
        command += " !" + std::string(name);
    command += kLaunchArguments;
    return {":" + std::string(name), std::string(kEchoOff), command, "EXIT"};
}

std::string no_door_section_text() {
    return ":" + std::string(kNoDoor) + "\r\n@COPY VORLEN.TXT %1.OUT > Text.txt\r\n@EXIT";
}

}  // namespace quelvan::formats
