/*
 * Connects a request with the door file's record values: a MINE with words also hands over a new
 * saved search string.
 */
#include "server/door_record.h"

#include "common/text.h"

namespace quelvan::server {

std::optional<std::string> mine_search_string(const Request& request) {
    // No value means that there is no new search string, while an empty string is a new value that
    // clears the old one. Only the first word is compared, so MINE NONE X clears too.
    if (request.command != "MINE" || request.args[0].empty())
        return std::nullopt;
    if (request.args[0] == kClearSearchWord)
        return std::string();
    return join_words(request.args.data(), 6);
}

formats::RecordValues read_door_file(FileSystem& files, std::unique_ptr<InputFile> in,
                                     const std::string& path, const std::string& database,
                                     const Request& request) {
    return formats::read_record_values(files, std::move(in), path, database,
                                       mine_search_string(request));
}

}  // namespace quelvan::server
