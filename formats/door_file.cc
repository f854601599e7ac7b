#include "formats/door_file.h"

#include <memory>

#include "common/file_rewrite.h"
#include "common/files.h"
#include "common/input.h"
#include "common/reply.h"
#include "common/text.h"
#include "formats/help_files.h"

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

void write_door_file(FileSystem& files, const std::string& path, std::string_view text) {
    auto out = files.open_output(path, WriteMode::Replace);
    out->write(text);
    out->close();
}

bool write_door_file(FileRewrite& rewrite, std::string_view text) {
    rewrite.out().write(text);
    return rewrite.close();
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

namespace {

// The line with the listing's mark, for a record line of `database`.
std::string marked(std::string_view line, std::string_view marker) {
    std::string widened = std::string(line) + std::string(kRoom, ' ');
    widened.replace(kLastFileColumn - 1, marker.size(), marker);
    return std::string(trim_right(widened));
}

// Rewrites the door file at `path` (the safe rewrite, left undone when
// nothing changes: see file_rewrite.h) from the old one as it is read,
// line by line, so that a door file of any length costs a block and a
// line: `rewrite(line, is_record_line, out)` writes what becomes of each
// line. A failure while the old file is read gives the new one up and
// leaves the old one as it was. Without `in` (no old file) the new file is
// empty.
template <typename Rewrite>
void rewrite_door_file(FileSystem& files, std::unique_ptr<InputFile> in,
                       const std::string& path, Rewrite rewrite) {
    // Given up unless closed: a failure leaves the old file as it was.
    FileRewrite door(files, path, WriteMode::Replace, std::move(in));
    if (InputFile* old = door.old()) {
        // The record lines: after the first line, up to the first line
        // that begins with ":".
        bool first = true, records = false;
        for_each_line(*old, [&](std::string_view line) {
            if (records && !line.empty() && line.front() == ':')
                records = false;
            rewrite(line, records, door.out());
            if (first)
                records = true;
            first = false;
        });
    }
    door.close();
}

}  // namespace

std::vector<std::string> with_last_file(std::vector<std::string> lines,
                                        std::string_view database,
                                        std::string_view index_line) {
    const std::string_view marker = left(index_line, kLastFileWidth);
    const std::size_t end = record_lines_end(lines);
    for (std::size_t i = 1; i < end; ++i) {
        std::string& line = lines[i];
        if (begins_with_key(line, database))
            line = marked(line, marker);
    }
    return lines;
}

RecordValues read_record_values(FileSystem& files, const std::string& path,
                                std::string_view database,
                                const std::optional<std::string>& new_search) {
    return read_record_values(files, files.open_input(path), path, database, new_search);
}

RecordValues read_record_values(FileSystem& files, std::unique_ptr<InputFile> in,
                                const std::string& path, std::string_view database,
                                const std::optional<std::string>& new_search) {
    RecordValues values;
    auto take = [&](std::string_view record) {
        values.last_file = std::string(trim_right(last_file_columns(record)));
        values.saved_search = std::string(trim_right(search_columns(record)));
    };
    if (!new_search) {
        bool first = true, records = false;
        for_each_line(*in, [&](std::string_view line) {
            if (records && !line.empty() && line.front() == ':')
                records = false;
            if (records && is_record_of(line, database))
                take(line);
            if (first)
                records = true;
            first = false;
        });
        return values;
    }
    // MINE with words: the search string goes into every record of the
    // database, and the file is written back without its empty lines.
    rewrite_door_file(files, std::move(in), path,
                      [&](std::string_view line, bool record, OutputFile& out) {
                          if (record && is_record_of(line, database)) {
                              const std::string changed =
                                  with_search_string(line, *new_search);
                              take(changed);
                              out.line(changed);
                          } else if (!line.empty()) {
                              out.line(line);
                          }
                      });
    values.saved_search = *new_search;
    return values;
}

void record_last_file(FileSystem& files, const std::string& door_dir,
                      const std::string& door, const std::string& database,
                      std::string_view index_line) {
    const std::string_view marker = left(index_line, kLastFileWidth);
    rewrite_door_file(files, files.open_existing(door_dir, door_file_name(door)),
                      door_file_path(door_dir, door),
                      [&](std::string_view line, bool record, OutputFile& out) {
                          if (record && begins_with_key(line, database))
                              out.line(marked(line, marker));
                          else
                              out.line(line);
                      });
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

bool has_door_file_layout(const std::vector<std::string>& lines) {
    if (lines.empty() || upper(left(lines[0], 6)) != "@GOTO ")
        return false;
    const std::string target = upper(trim(std::string_view(lines[0]).substr(6)));
    if (target.empty())
        return false;
    std::size_t last = lines.size();
    while (last > 1 && trim(lines[last - 1]).empty())
        --last;
    const std::string end = upper(trim(lines[last - 1]));
    if (last == 1 || (end != "EXIT" && end != "@EXIT"))
        return false;
    for (std::size_t i = 1; i < last; ++i) {
        if (upper(trim_right(lines[i])) == ":" + target)
            return true;
    }
    return false;
}

std::string no_door_section_text() {
    // %1, the first argument of the batch run, is the user's reply name.
    return ":" + std::string(kNoDoor) + "\r\n@COPY " + kClosedDoorText + " " +
           reply_file_name("%1") + " > " + kCopyMessageFile + "\r\n@EXIT";
}

}  // namespace quelvan::formats
