// The search string and the two ways an index line matches it.
#include <gtest/gtest.h>

#include "server/search_rules.h"

namespace quelvan::server {
namespace {

// These table tests call search_string, subject_match and from_match directly, without a database
// or a server run. The first settles which text is searched for; the other two decide whether one
// index line matches it, looking from the first comma on or right before it.
TEST(SearchString, FromTheWordsOrTheSavedString) {
    const struct {
        std::vector<std::string> words;
        std::string saved;
        std::string expected;
    } cases[] = {
        {{"ANTENNA", "NOTES"}, "SAVED", "ANTENNA NOTES"},
        {{"A", "B", "C", "D", "E", "F", "G"}, "", "A B C D E F"},
        {{"ANTENNA"}, "SAVED", "ANTENNA"},
        {{}, "  beam antenna  x", "beam antenna  x"},
        {{}, "", ""},
        {{}, "   ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Site site;
        // Slots without a word keep their initial value. The case with seven words fills one slot
        // more than search_string uses, so G is left out of the result.
        for (std::size_t n = 0; n < c.words.size(); ++n)
            site.request.args[n] = c.words[n];
        site.saved_search = c.saved;
        EXPECT_EQ(search_string(site), c.expected);
    }
}

// A line without a comma is BadFormat whatever the search string is, and that includes a line of
// blanks. Only a completely empty line gives No.
TEST(SubjectMatch, FromTheFirstCommaOnWithoutRegardToCase) {
    const struct {
        const char* line;
        const char* search;
        LineMatch expected;
    } cases[] = {
        {".001   N0CALL,        Antenna notes", "ANTENNA", LineMatch::Yes},
        {".001   N0CALL,        Antenna notes", "antenna notes", LineMatch::Yes},
        {".001   N0CALL,        Antenna  notes", "ANTENNA NOTES", LineMatch::No},
        {".001   ANTENNA,       Club meeting", "ANTENNA", LineMatch::No},
        {".001   N0CALL,        Club, antenna", "CLUB, ANTENNA", LineMatch::Yes},
        // The first comma itself belongs to the subject part.
        {".001   N0CALL,        Club", ", ", LineMatch::Yes},
        {"", "ANTENNA", LineMatch::No},
        {"Antenna notes without a comma", "ZZZ", LineMatch::BadFormat},
        {"   ", "ANTENNA", LineMatch::BadFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(subject_match(c.line, c.search), c.expected);
    }
}

// Only the search string is raised to upper case, not the line: n0call finds N0CALL, but a line
// holding n0call is never found by N0CALL.
TEST(FromMatch, TheCallSignStandsRightBeforeTheFirstComma) {
    const struct {
        const char* line;
        const char* search;
        bool expected;
    } cases[] = {
        {".001   N0CALL,        Notes", "N0CALL", true},
        {".001   N0CALL,        Notes", "CALL", true},
        {".001   N0CALL,        Notes", "n0call", true},
        {".001   n0call,        Notes", "N0CALL", false},
        {".001   N0CALL ,       Notes", "N0CALL", false},
        {".001   N0CALL,        Notes", "N0CAL", false},
        {".001   W1AW,          From N0CALL, again", "N0CALL", false},
        {".001   N0CALL         No comma", "N0CALL", false},
        {"", "N0CALL", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(from_match(c.line, c.search), c.expected);
    }
}

}  // namespace
}  // namespace quelvan::server
