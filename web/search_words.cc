/*
 * Scans the typed text once from left to right, cutting it at blanks and double quotes, and hands
 * each piece to add_part, which drops empty pieces and repeats.
 */
#include "web/search_words.h"

#include "common/text.h"

namespace quelvan::web {

namespace {

void add_part(SearchWords& words, std::string_view text, bool quoted) {
    std::string joined = join_words(text);
    if (joined.empty())
        return;
    // The blank is looked for after joining, so a quoted single word equals the same word unquoted
    // and is kept once.
    SearchWords::Part part{joined, quoted && joined.find(' ') != std::string::npos};
    for (const auto& known : words.parts)
        if (known.text == part.text && known.phrase == part.phrase)
            return;
    words.parts.push_back(std::move(part));
}

}  // namespace

bool SearchWords::has_phrase() const {
    for (const auto& part : parts)
        if (part.phrase)
            return true;
    return false;
}

SearchWords read_search_words(std::string_view typed) {
    SearchWords words;
    std::size_t at = 0;
    while (at < typed.size()) {
        if (typed[at] == ' ') {
            ++at;
        } else if (typed[at] == '"') {
            std::size_t close = typed.find('"', at + 1);
            std::size_t end = close == std::string_view::npos ? typed.size() : close;
            add_part(words, typed.substr(at + 1, end - at - 1), true);
            // With the quote left open, `end` is the size, so this steps one past it and the loop
            // stops.
            at = end + 1;
        } else {
            std::size_t end = typed.find_first_of(" \"", at);
            if (end == std::string_view::npos)
                end = typed.size();
            add_part(words, typed.substr(at, end - at), false);
            at = end;
        }
    }
    return words;
}

}  // namespace quelvan::web
