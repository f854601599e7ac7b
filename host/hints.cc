/*
 * Turns one typed line into the command it stands for, by rules applied in a fixed order.
 * expand_hints looks at the upper-case first word, drops the open database's name, splits what is
 * left again, and only then tests for door words and READ's arguments. With TECH open, "tech read
 * tech.004" thus becomes "read tech.004" and then "READ 004".
 */
#include "host/hints.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/request_line.h"
#include "common/text.h"
#include "formats/door_file.h"

namespace quelvan::host {

namespace {

// The line's first word in upper case and the rest, blanks around it
// removed.
struct Split {
    std::string first;
    // Points into the text given to split_first, so that text must outlive the Split and stay
    // unchanged.
    std::string_view rest;
};

Split split_first(std::string_view text) {
    text = trim(text);
    // Without a blank, end is npos: the first substr then takes the whole text, but substr(npos)
    // would throw, so the rest is chosen separately.
    std::size_t end = text.find(' ');
    return {upper(text.substr(0, end)),
            end == std::string_view::npos ? std::string_view() : trim(text.substr(end))};
}

bool is_own_word(const std::string& word) {
    return word == "DOOR" || word == "BYE" || word == "B" || word == "QUIT";
}

bool is_door_word(const std::string& word) {
    return word == "GOTO" || word == "EXIT" || word == "I";
}

// READ's arguments with each "NAME.nnn" of the open database as "nnn";
// nothing when none is written so.
std::optional<std::string> read_numbers(std::string_view rest,
                                        const std::string& database) {
    const std::string prefix = upper(database) + ".";
    std::string line = "READ";
    bool any = false;
    std::size_t at = 0;
    while (at < rest.size()) {
        if (rest[at] == ' ') {
            ++at;
            continue;
        }
        // The last word has no blank after it, so npos is cut down to the end of the text.
        std::size_t end = std::min(rest.find(' ', at), rest.size());
        std::string_view word = rest.substr(at, end - at);
        // substr throws for a start past the end, so a word shorter than the prefix gets an empty
        // view instead.
        std::string_view digits = word.substr(std::min(prefix.size(), word.size()));
        // all_of is true for an empty range; the size test keeps "TECH." without digits as it was
        // typed.
        bool named = word.size() > prefix.size() &&
                     upper(word.substr(0, prefix.size())) == prefix &&
                     std::all_of(digits.begin(), digits.end(),
                                 [](char c) { return c >= '0' && c <= '9'; });
        line += ' ';
        line += named ? digits : word;
        any = any || named;
        at = end;
    }
    // With no such name the caller keeps the line as typed, instead of this copy with its blanks
    // and first word normalised.
    if (!any)
        return std::nullopt;
    return line;
}

}  // namespace

bool is_server_command(std::string_view word) {
    std::string wanted = upper(word);
    return std::any_of(kServerCommands.begin(), kServerCommands.end(),
                       [&](std::string_view known) { return wanted == known; });
}

std::string expand_hints(std::string_view line, const std::string& database) {
    Split split = split_first(line);
    // Tested before the open database matters, so ALL alone gives READ ALL even when none is open.
    if (split.first == "ALL" && split.rest.empty())
        return "READ ALL";
    bool open = !database.empty() && database != formats::kNoDoor;
    std::string result(line);
    if (open && split.first == upper(database) && !is_server_command(split.first) &&
        !is_own_word(split.first)) {
        result = split.rest.empty() ? std::string("?") : std::string(split.rest);
        // The later rules must see the word after the database name. The new split points into
        // result, which is not changed after this.
        split = split_first(result);
    }
    // The line keeps its case: "goto tech" becomes "DOOR goto tech".
    if (is_door_word(split.first) && !(open && is_server_command(split.first)))
        return "DOOR " + std::string(trim(result));
    if (open && split.first == "READ") {
        if (auto numbers = read_numbers(split.rest, database))
            return *numbers;
    }
    return result;
}

}  // namespace quelvan::host
