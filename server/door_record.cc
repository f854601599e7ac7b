#include "server/door_record.h"

#include "common/text.h"

namespace quelvan::server {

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

std::optional<std::string> mine_search_string(const Request& request) {
    if (request.command != "MINE" || request.args[0].empty())
        return std::nullopt;
    if (request.args[0] == "NONE")
        return std::string();
    std::string words = request.args[0];
    for (int i = 1; i <= 5; ++i) {
        if (!request.args[i].empty())
            words += " " + request.args[i];
    }
    return words;
}

DoorValues read_door_file(FileSystem& files, const std::string& path,
                          const std::string& database, const Request& request) {
    std::vector<std::string> lines = files.read_lines(path);
    std::optional<std::string> mine = mine_search_string(request);
    DoorValues values;
    std::size_t end = record_lines_end(lines);
    for (std::size_t i = 1; i < end; ++i) {
        std::string& line = lines[i];
        if (!is_record_of(line, database))
            continue;
        if (mine)
            line = pad_right(left(line, 24), 24) + *mine;
        values.last_file = std::string(trim_right(left(from_column(line, 11), 14)));
        values.saved_search = std::string(trim_right(from_column(line, 25)));
    }
    if (mine) {
        values.saved_search = *mine;
        std::vector<std::string> kept;
        for (auto& line : lines) {
            if (!line.empty())
                kept.push_back(std::move(line));
        }
        files.replace_lines(path, kept);
    }
    return values;
}

}  // namespace quelvan::server
