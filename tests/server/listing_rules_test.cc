// The listings' small rules as tables: the index file of a position, the
// start line from the newest-number file, the banner text, the contains
// test, the listing state file's lines and the door file's last-file mark.
#include <gtest/gtest.h>

#include "common/posix_files.h"
#include "formats/door_file.h"
#include "formats/index_file.h"
#include "formats/listing_state.h"
#include "formats/newest_number.h"
#include "server/listing_rules.h"
#include "server/listing_site.h"

namespace quelvan::server {
namespace {

// The digit fits the third character from the end of the number as written: 1234 gives '2', -43
// gives its minus sign and 3e38 the plus of its exponent. Where that place is blank or lies before
// the number, as for 57 or -5, the digit is '0'. A position outside 0 to 999 therefore need not
// give a digit at all.
TEST(ListingRules, IndexDigitOfAPosition) {
    const struct {
        float position;
        char digit;
    } cases[] = {{457, '4'}, {400, '4'}, {0, '0'},    {57, '0'}, {99, '0'},
                 {999, '9'}, {900, '9'}, {1234, '2'}, {-5, '0'}, {-43, '-'},
                 {2.5, '2'}, {100, '1'}, {3e38f, '+'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(formats::index_digit(c.position), c.digit);
    }
}

TEST(ListingRules, StartLineFromTheNewestNumber) {
    const struct {
        const char* line;
        float start;
    } cases[] = {{"457", 58}, {"300", 1}, {"99", 100}, {"5", 6},
                 {"", 1},     {"-9", -8}, {"457 ", 8}, {"100", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(formats::newest_start_line(c.line), c.start);
    }
}

// A start line is held within 0 to 105 before it serves as a table line: -8 becomes 0, while 106
// and 3e38 both become 105. The limit has to be applied to the float, since converting a float
// outside the range of int is undefined in C++.
TEST(ListingRules, StartLineAsATableLine) {
    const struct {
        float start;
        int line;
    } cases[] = {{58, 58}, {1, 1}, {0, 0}, {-8, 0}, {105, 105}, {106, 105}, {3e38f, 105}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(table_line(c.start), c.line);
    }
}

// MINE does not look at its size word. For the others a fraction is kept, not rounded, and a value
// that is not above zero, such as -3, falls back to twenty.
TEST(ListingRules, SizeOfMineIsAlwaysAHundred) {
    EXPECT_EQ(listing_size(ListingKind::Mine, "5"), 100);
    EXPECT_EQ(listing_size(ListingKind::More, "50"), 50);
    EXPECT_EQ(listing_size(ListingKind::List, "2.5"), 2.5f);
    EXPECT_EQ(listing_size(ListingKind::List, "-3"), 20);
}

// An empty search text is found in a line that has characters, but an empty line fails even for an
// empty text. A plain std::string::find would report a hit there, so the empty line needs its own
// test.
TEST(ListingRules, AnEmptyLineHoldsNothing) {
    EXPECT_FALSE(line_holds("", ""));
    EXPECT_TRUE(line_holds(".042", ""));
    EXPECT_TRUE(line_holds(".042   N0C042, ANTENNA", "ANTENNA"));
    EXPECT_FALSE(line_holds(".042   N0C042, Antenna", "ANTENNA"));
    // MINE's test of the saved search string: the same, in either case.
    EXPECT_FALSE(line_holds_ignoring_case("", ""));
    EXPECT_TRUE(line_holds_ignoring_case(".042", ""));
    EXPECT_TRUE(line_holds_ignoring_case(".042   N0C042, Antenna", "ANTENNA"));
    // The text is one letter longer than the word in the line, so ignoring case is not enough for
    // a match.
    EXPECT_FALSE(line_holds_ignoring_case(".042   N0C042, Antenna", "ANTENNAS"));
}

// The number is read from behind the first character, whatever that character is, so both ".042"
// and "X-12" work. It keeps a sign column: 42 has a blank there, which makes two blanks after
// "record", and -12 has its minus there.
TEST(ListingRules, BannerNamesTheRecordWithItsSignCharacter) {
    EXPECT_EQ(previously_listed_banner("USER1", ".042   N0CALL,"),
              " ***** USER1 Has previously listed data up to record  42 *****");
    EXPECT_EQ(previously_listed_banner("G4ABC", ".000"),
              " ***** G4ABC Has previously listed data up to record  0 *****");
    EXPECT_EQ(previously_listed_banner("USER1", "X-12"),
              " ***** USER1 Has previously listed data up to record -12 *****");
}

TEST(ListingRules, ClosingLines) {
    EXPECT_EQ(nothing_matching_line("ANTENNA TUNER"),
              "Nothing matching your search { ANTENNA TUNER } was found");
    EXPECT_EQ(nothing_matching_line(""), "Nothing matching your search {  } was found");
}

// The numbers are given as position, resume line and banner state. Each is written with a sign
// column in front and a blank behind, so 38 becomes " 38 " and -1 becomes "-1 ".
TEST(ListingState, FiveLinesWithTheNumbersInStateFileForm) {
    EXPECT_EQ(formats::listing_state_text("USER1", "TECH", {457, 38, 2}),
              "USER1\r\nTECH\r\n 457 \r\n 38 \r\n 2 \r\n");
    EXPECT_EQ(formats::listing_state_text("USER1", "TECH", {0, -1, 0}),
              "USER1\r\nTECH\r\n 0 \r\n-1 \r\n 0 \r\n");
}

// The order of the members matters: dir must exist before here takes its path, and they are
// destroyed in reverse. The bare name USER1.MOR has to mean the same file to dir.write and to the
// loader.
class StateFile : public ::testing::Test {
  protected:
    std::optional<formats::ListingState> load(const std::string& content) {
        dir.write("USER1.MOR", content);
        return formats::load_listing_state(*files, "USER1.MOR", "USER1", "TECH");
    }
    test::TempDir dir;
    test::ScopedCurrentDir here{dir.path()};
    std::unique_ptr<FileSystem> files = make_posix_file_system();
};

TEST_F(StateFile, ReadsTheNumbersBack) {
    auto state = load(test::crlf({"USER1", "TECH", " 457 ", " 38 ", " 2 "}));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->position, 457);
    EXPECT_EQ(state->start_line, 38);
    EXPECT_EQ(state->banner, 2);
}

// The resume line is the last line that is required. Four lines load with banner state 0, while
// three lines or fewer give no state at all, not one with zeros filled in.
TEST_F(StateFile, AMissingBannerStateIsZeroAMissingLineOfPositionIsNoState) {
    auto four = load(test::crlf({"USER1", "TECH", " 457 ", " 38 "}));
    ASSERT_TRUE(four);
    EXPECT_EQ(four->banner, 0);
    EXPECT_FALSE(load(test::crlf({"USER1", "TECH", " 457 "})));
    EXPECT_FALSE(load(test::crlf({"USER1", "TECH"})));
    EXPECT_FALSE(load(""));
}

// Both owner lines are compared untrimmed, so the single blank after USER1 is enough to refuse the
// file. A missing file gives the same empty result as one of another owner.
TEST_F(StateFile, OwnerLinesMustMatchExactly) {
    EXPECT_FALSE(load(test::crlf({"USER2", "TECH", " 457 ", " 38 ", " 0 "})));
    EXPECT_FALSE(load(test::crlf({"USER1", "WX", " 457 ", " 38 ", " 0 "})));
    EXPECT_FALSE(load(test::crlf({"USER1 ", "TECH", " 457 ", " 38 ", " 0 "})));
    dir.remove("USER1.MOR");
    EXPECT_FALSE(formats::load_listing_state(*files, "USER1.MOR", "USER1", "TECH"));
}

// A record is known by its first four characters, compared with the database name cut or filled
// with blanks to four. So TECHNICAL also marks TECHX1, and WX needs "WX  ". The first line is
// skipped even if it would match, and the TECH 9 after the :TECH line stays unmarked.
TEST(DoorLastFile, MarksOnlyTheRecordLinesOfTheDatabase) {
    // Fourteen characters of this, ".457   N0C457,", go into columns 11 to 24 of a record. The
    // rest must be dropped, or it would run over the search string that begins in column 25.
    const std::string mark = ".457   N0C457,        Notes";
    const struct {
        const char* name;
        const char* database;
        std::vector<std::string> before;
        std::vector<std::string> after;
    } cases[] = {
        {"a new record gets the field",
         "TECH",
         {"@GOTO TECH", "TECH 1", ":TECH", "EXIT"},
         {"@GOTO TECH", "TECH 1    .457   N0C457,", ":TECH", "EXIT"}},
        {"the search string stays",
         "TECH",
         {"@GOTO TECH", "TECH 3    .300   N0C300,ANTENNA TUNER"},
         {"@GOTO TECH", "TECH 3    .457   N0C457,ANTENNA TUNER"}},
        {"every record of the database, none of another, empty lines kept",
         "TECHNICAL",
         {"@GOTO TECH", "WX   2", "TECH 1", "", "TECHX1", ":TECH", "TECH 9"},
         {"@GOTO TECH", "WX   2", "TECH 1    .457   N0C457,", "",
          "TECHX1    .457   N0C457,", ":TECH", "TECH 9"}},
        {"the first line is never a record",
         "@GOT",
         {"@GOTO TECH", "@GOT 1"},
         {"@GOTO TECH", "@GOT 1    .457   N0C457,"}},
        {"a line shorter than four characters never matches",
         "WX",
         {"@GOTO WX", "WX ", "WX  ", "WX  1"},
         {"@GOTO WX", "WX ", "WX        .457   N0C457,", "WX  1     .457   N0C457,"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formats::with_last_file(c.before, c.database, mark), c.after);
    }
}

// As many characters are replaced as the index line has: ".457" overwrites four and leaves "
// N0C300,X" behind it. An empty index line thus leaves the record as it was.
TEST(DoorLastFile, AShortIndexLineReplacesOnlyItsOwnLength) {
    const std::vector<std::string> door = {"@GOTO TECH", "TECH 1    .300   N0C300,X"};
    EXPECT_EQ(formats::with_last_file(door, "TECH", ".457"),
              (std::vector<std::string>{"@GOTO TECH", "TECH 1    .457   N0C300,X"}));
    EXPECT_EQ(formats::with_last_file(door, "TECH", ""), door);
    // Blanks at the end of the new field are removed with the line's own.
    EXPECT_EQ(formats::with_last_file({"@GOTO TECH", "TECH 1"}, "TECH", ".457          "),
              (std::vector<std::string>{"@GOTO TECH", "TECH 1    .457"}));
}

// The rewritten file ends every line in CR LF, so the @EXIT that came without one gains it. USER2
// has no door file and so no record to mark; the result is a file without content.
TEST(DoorLastFile, RewritesTheDoorFileOrCreatesItEmpty) {
    test::TempDir dir;
    auto files = make_posix_file_system();
    dir.mkdir("doors");
    dir.write("doors/USER1.BAT", "@GOTO TECH\r\nTECH 1\r\n:TECH\r\n@EXIT");
    formats::record_last_file(*files, dir.file("doors/"), "USER1", "TECH",
                              ".457   N0C457,");
    EXPECT_EQ(dir.read("doors/USER1.BAT"),
              "@GOTO TECH\r\nTECH 1    .457   N0C457,\r\n:TECH\r\n@EXIT\r\n");
    formats::record_last_file(*files, dir.file("doors/"), "USER2", "TECH",
                              ".457   N0C457,");
    EXPECT_EQ(dir.read("doors/USER2.BAT"), "");
}

}  // namespace
}  // namespace quelvan::server
