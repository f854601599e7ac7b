// The index-line rules that dbfile and the server share: positions, tags,
// the columns of a line, the ring a capacity gives and where a listing of
// the newest entries begins.
#include "formats/index_line.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "formats/index_file.h"
#include "formats/newest_number.h"
#include "formats/quelvan_config.h"

namespace quelvan::formats {
namespace {

TEST(IndexLine, ColumnsOfCallSignAndSubject) {
    struct Case {
        int number;
        const char* call;
        const char* subject;
        const char* line;
    };
    const Case cases[] = {
        {42, "N0CALL", "Antenna notes", ".042   N0CALL,        Antenna notes"},
        {0, "A", "x", ".000   A,             x"},
        {999, "ABCDEFGHIJKLMN", "Longest call", ".999   ABCDEFGHIJKLMN,Longest call"},
        {5, "G4ABC-15", "Subject, with commas",
         ".005   G4ABC-15,      Subject, with commas"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(index_line(c.number, c.call, c.subject), c.line) << c.line;
}

// What the server derives from the line the filer writes.
TEST(IndexLine, ReadsBackAsTheServerSeesIt) {
    std::string line = index_line(42, "N0CALL", "Antenna notes");
    EXPECT_EQ(tag_of(line), ".042");
    EXPECT_EQ(from_part(line), ".042   N0CALL,");
    EXPECT_EQ(subject_part(line), ",        Antenna notes");
    EXPECT_EQ(shown_line(line), "42     N0CALL,        Antenna notes");
    EXPECT_EQ(search_entry(line), ".042");
    EXPECT_EQ(listing_entry(line), ".042");
    EXPECT_EQ(kMaxCallLength, 14u);
}

// What a list of entries (dbfile list, the web view) shows of a line, and
// which lines a listing shows at all.
TEST(IndexLine, ShownCallAndSubject) {
    struct Case {
        std::string line;
        const char* call;
        const char* subject;
        std::optional<int> number;
        bool listed;
    };
    const Case cases[] = {
        {index_line(42, "N0CALL", "Antenna notes"), "N0CALL", "Antenna notes", 42, true},
        {index_line(5, "G4ABC-15", "Subject, with commas"), "G4ABC-15",
         "Subject, with commas", 5, true},
        {".007   ,  only a subject ", "", "only a subject", 7, true},
        {".007,subject at once", "", "subject at once", 7, true},
        {".007   no comma at all  ", "", "no comma at all", 7, true},
        {".007   N0CALL", "", "N0CALL", 7, false},
        {".42    N0CALL,        Short tag", "N0CALL", "Short tag", std::nullopt, true},
        {",", "", "", std::nullopt, false},
        {".0", "", "", std::nullopt, false},
        {"", "", "", std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown_call(c.line), c.call) << '"' << c.line << '"';
        EXPECT_EQ(shown_subject(c.line), c.subject) << '"' << c.line << '"';
        EXPECT_EQ(line_number(c.line), c.number) << '"' << c.line << '"';
        EXPECT_EQ(is_listed_line(c.line), c.listed) << '"' << c.line << '"';
    }
    EXPECT_EQ(kMaxSubjectLength + kSubjectColumn - 1, kMaxLineWidth);
}

TEST(IndexLine, TheRingNewestFirst) {
    EXPECT_EQ(newest_first(2, 5), (std::vector<int>{2, 1, 0, 5, 4, 3}));
    EXPECT_EQ(newest_first(0, 3), (std::vector<int>{0, 3, 2, 1}));
    EXPECT_EQ(newest_first(3, 3), (std::vector<int>{3, 2, 1, 0}));
    std::vector<int> full = newest_first(457, 999);
    ASSERT_EQ(full.size(), 1000u);
    EXPECT_EQ(full.front(), 457);
    EXPECT_EQ(full[457], 0);
    EXPECT_EQ(full[458], 999);
    EXPECT_EQ(full.back(), 458);
}

TEST(IndexLine, PositionOfAFileNumberAndBack) {
    struct Case {
        int number;
        char digit;
        std::size_t line;
    };
    const Case cases[] = {{0, '0', 1},    {5, '0', 6},    {99, '0', 100}, {100, '1', 1},
                          {250, '2', 51}, {457, '4', 58}, {999, '9', 100}};
    for (const auto& c : cases) {
        IndexPosition at = position_of(c.number);
        EXPECT_EQ(at.digit, c.digit) << c.number;
        EXPECT_EQ(at.line, c.line) << c.number;
        EXPECT_EQ(number_at(c.digit, c.line), c.number);
    }
}

TEST(IndexLine, WellFormedTagsOnly) {
    EXPECT_EQ(tag_number(".042"), 42);
    EXPECT_EQ(tag_number(".000"), 0);
    EXPECT_EQ(tag_number(".999"), 999);
    for (const char* bad :
         {"", ".42", ".42 ", "042.", ".04a", "..42", ".0420", " .04", "X042"})
        EXPECT_FALSE(tag_number(bad).has_value()) << '"' << bad << '"';
}

// A number typed as a word names the tag of its last three digits; the
// value of columns 2-4 is what the listings show and the banner names.
TEST(IndexLine, TypedNumbersAndShownValues) {
    const std::pair<const char*, const char*> typed[] = {{"7", ".007"},
                                                         {"42", ".042"},
                                                         {"457", ".457"},
                                                         {"1234", ".234"},
                                                         {"0042", ".042"}};
    for (const auto& [word, tag] : typed)
        EXPECT_EQ(typed_tag(word), tag) << word;
    const std::pair<const char*, float> shown[] = {
        {".042   N0CALL,", 42}, {".999", 999}, {".5", 5}, {".", 0}, {"", 0}, {"X1 2", 1}};
    for (const auto& [line, value] : shown)
        EXPECT_EQ(shown_value(line), value) << '"' << line << '"';
}

// The ring runs from 000 to the last file of the top block's hundred, the
// top block read from the capacity line as the server reads it.
TEST(IndexLine, LastFileOfTheRingForACapacityLine) {
    struct Case {
        const char* capacity;
        int last;
    };
    const Case cases[] = {{"1000", 999}, {"500", 499},  {"900", 899},  {"200", 199},
                          {"100", 99},   {"5", 499},    {"250", 199},  {"", 99},
                          {"1500", 99},  {"2000", 199}, {"1000 ", 99}, {"X", 99}};
    for (const auto& c : cases)
        EXPECT_EQ(last_in_ring(top_block_of(c.capacity)), c.last)
            << '"' << c.capacity << '"';
}

// The listings' reading of the newest-number file, which dbfile check
// follows: a trailing blank moves the start line away from the file.
TEST(IndexLine, WhereTheListingOfTheNewestBegins) {
    struct Case {
        const char* first_line;
        float position;
        float line;
    };
    const Case cases[] = {{"457", 457, 58}, {"300", 300, 1}, {"0", 0, 1},
                          {"043", 43, 44},  {"5", 5, 6},     {"43 ", 43, 4},
                          {" 99", 99, 100}, {"", 0, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(numeric_value(c.first_line), c.position) << '"' << c.first_line << '"';
        EXPECT_EQ(newest_start_line(c.first_line), c.line) << '"' << c.first_line << '"';
    }
}

}  // namespace
}  // namespace quelvan::formats
