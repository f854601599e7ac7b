#include "host/hints.h"

#include <algorithm>

#include "common/request_line.h"
#include "common/text.h"
#include "formats/door_file.h"

namespace quelvan::host {

bool is_server_command(std::string_view word) {
    std::string wanted = upper(word);
    return std::any_of(kServerCommands.begin(), kServerCommands.end(),
                       [&](std::string_view known) { return wanted == known; });
}

std::string expand_hints(std::string_view line, const std::string& database) {
    std::string_view text = trim(line);
    std::size_t end = text.find(' ');
    std::string first = upper(text.substr(0, end));
    std::string_view rest =
        end == std::string_view::npos ? std::string_view() : trim(text.substr(end));
    if (first == "ALL" && rest.empty())
        return "READ ALL";
    // bbshost's own words keep their meaning too.
    bool own_word = first == "DOOR" || first == "BYE" || first == "B" || first == "QUIT";
    if (database.empty() || database == formats::kNoDoor || first != upper(database) ||
        is_server_command(first) || own_word) {
        return std::string(line);
    }
    return rest.empty() ? std::string("?") : std::string(rest);
}

}  // namespace quelvan::host
