// What a member types into the search box, read as words: every word must
// be found, in any order and letter case, and words in double quotes must
// be found together, as one phrase. A subject or full-text search is met
// by an entry that holds every part. (WHAT and FIND take the words as one
// string instead, blanks included: the phrase search.)
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelvan::web {

struct SearchWords {
    // Each part is a word or a phrase (its words joined by single blanks),
    // as typed (UTF-8), in the order typed, each once.
    struct Part {
        std::string text;
        bool phrase = false;
    };
    std::vector<Part> parts;

    bool empty() const { return parts.empty(); }
    bool has_phrase() const;
};

// Splits `typed` at blanks, except between double quotes; a quote left
// open runs to the end. A quoted part of one word is a plain word; an
// empty pair of quotes is nothing.
SearchWords read_search_words(std::string_view typed);

}  // namespace quelvan::web
