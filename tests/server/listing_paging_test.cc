// LIST, LAST and MORE run in this process on a fixture database: TECH0.IDX of 99
// lines, TECH1.IDX with empty, short and 14- and 15-character lines, full
// TECH2 and TECH3, TECH4 up to the newest file 457, no TECH5 to TECH9 (so
// the walk runs out below file 000). Whole reply, read state, listing
// state and door files are compared.
#include <gtest/gtest.h>

#include "server/listing_site.h"
#include "support/test_names.h"

namespace quelvan::test {
namespace {

class ListingPaging : public ::testing::Test {
  protected:
    void SetUp() override {
        site.write_index(0, 99);
        std::vector<std::string> file1;
        for (int n = 100; n <= 199; ++n)
            file1.push_back(index_line(n, default_subject(n)));
        file1[199 - 100] = "";                 // the last line is empty
        file1[180 - 100] = "";                 // an empty line inside
        file1[170 - 100] = ".170   N0C170,";   // exactly 14 characters
        file1[169 - 100] = ".169   N0C169,X";  // 15 characters
        file1[160 - 100] = ".160";             // short
        site.write_index_lines(1, file1);
        site.write_index(2, 100);
        site.write_index(3, 100);
        site.write_index(4, 58);
        site.newest("457");
    }

    ListingSite site;
};

TEST_F(ListingPaging, ShownLinesKeepTheDisplayTextInItsColumns) {
    site.run("LIST 2");
    EXPECT_EQ(site.reply(), crlf({"457    N0C457,        Notes on item 457",
                                  "456    N0C456,        Notes on item 456",
                                  std::string(kMoreLine), std::string(kTail)}));
}

TEST_F(ListingPaging, ListMoreMoreWithThePreviouslyListedBanner) {
    const std::string before_list = marker_of(site.line(450));
    site.set_record(before_list, "");

    ASSERT_EQ(site.run("LIST 10").status, 0);
    EXPECT_EQ(site.reply(), reply_of(join({site.shown_range(457, 451),
                                           {banner_for(450)},
                                           site.shown_range(450, 448)}),
                                     kMoreLine));
    EXPECT_EQ(site.read_list(), read_list_of(tags(457, 448)));
    EXPECT_EQ(site.state_file(), state_of(" 457 ", " 48 ", " 2 "));
    const std::string door_after_list =
        ListingSite::door_file(ListingSite::record(marker_of(site.line(457)), ""));
    EXPECT_EQ(site.door(), door_after_list);

    // The MORE page begins with the banner, which now names the LIST's own
    // first line: that is the last file read at the start of the MORE.
    ASSERT_EQ(site.run("MORE 5").status, 0);
    EXPECT_EQ(site.reply(),
              reply_of(join({{banner_for(457)}, site.shown_range(447, 443)}), kMoreLine));
    EXPECT_EQ(site.read_list(), read_list_of(tags(447, 443)));
    EXPECT_EQ(site.state_file(), state_of(" 457 ", " 43 ", " 2 "));
    EXPECT_EQ(site.door(), door_after_list);  // MORE never marks the door file

    // Down through the first line of file 4 into file 3 at line 100.
    ASSERT_EQ(site.run("MORE 50").status, 0);
    EXPECT_EQ(site.reply(),
              reply_of(join({{banner_for(457)}, site.shown_range(442, 393)}), kMoreLine));
    EXPECT_EQ(site.read_list(), read_list_of(tags(442, 393)));
    EXPECT_EQ(site.state_file(), state_of(" 357 ", " 93 ", " 2 "));
    EXPECT_EQ(site.door(), door_after_list);
}

TEST_F(ListingPaging, ListWithoutALastFileWritesNoBanner) {
    ASSERT_EQ(site.run("LIST").status, 0);
    EXPECT_EQ(site.reply(), reply_of(site.shown_range(457, 438), kMoreLine));
    EXPECT_EQ(site.read_list(), read_list_of(tags(457, 438)));
    EXPECT_EQ(site.state_file(), state_of(" 457 ", " 38 ", " 0 "));
    EXPECT_EQ(site.door(), ListingSite::door_file("TECH 1    .457   N0C457,"));

    // A saved banner state of 0 stays 0.
    site.run("MORE 2");
    EXPECT_EQ(site.reply(), reply_of(site.shown_range(437, 436), kMoreLine));
    EXPECT_EQ(site.state_file(), state_of(" 457 ", " 36 ", " 0 "));
}

TEST_F(ListingPaging, PassedOverLinesMoveTheResumeLineUp) {
    site.state({"USER1", "TECH", " 199 ", " 100 ", " 0 "});

    // Line 100 is empty, so the walk starts at line 99; the empty line of
    // file 180 is passed over.
    site.run("MORE 25");
    EXPECT_EQ(site.reply(), reply_of(site.shown_range(198, 173, {180}), kMoreLine));
    EXPECT_EQ(site.read_list(), read_list_of(tags(198, 173, {180})));
    EXPECT_EQ(site.state_file(), state_of(" 199 ", " 74 ", " 0 "));

    // 99 - 25 = 74: the next page begins with 173 again. The 14-character
    // line of 170 is examined but not listed; the 15-character one is.
    site.run("MORE 5");
    EXPECT_EQ(site.reply(),
              crlf({site.shown(173), site.shown(172), site.shown(171), "169    N0C169,X",
                    site.shown(168), std::string(kMoreLine), std::string(kTail)}));
    EXPECT_EQ(site.state_file(), state_of(" 199 ", " 69 ", " 0 "));

    // Past the short line of 160, then position 99 enters the 99-line
    // file 0, whose line 100 is empty: it starts at line 99 (file 098).
    site.run("MORE 70");
    EXPECT_EQ(
        site.reply(),
        reply_of(join({site.shown_range(168, 100, {160}), site.shown_range(98, 97)}),
                 kMoreLine));
    EXPECT_EQ(site.state_file(), state_of(" 99 ", " 97 ", " 0 "));
}

TEST_F(ListingPaging, RunningOutOfIndexFilesEndsTheChain) {
    site.state({"USER1", "TECH", " 57 ", " 10 ", " 0 "});

    // From file 009 down to 000; below 0 comes the top block, file 9, which
    // is missing.
    ASSERT_EQ(site.run("MORE 50").status, 0);
    EXPECT_EQ(site.reply(), reply_of(site.shown_range(9, 0), kNoMoreLine));
    EXPECT_EQ(site.read_list(), read_list_of(tags(9, 0)));
    EXPECT_FALSE(site.dir.exists("USER1.MOR"));

    site.run("MORE");
    EXPECT_EQ(site.reply(), crlf({"No more found", std::string(kTail)}));
    EXPECT_EQ(site.read_list(), read_list_of(tags(9, 0)));
}

TEST_F(ListingPaging, AMissingFirstIndexFileGivesOnlyTheClosingLine) {
    site.newest("757");
    site.state({"USER1", "TECH", " 457 ", " 38 ", " 0 "});
    site.set_record(marker_of(site.line(450)), "");
    const std::string door = site.door();

    ASSERT_EQ(site.run("LIST").status, 0);
    EXPECT_EQ(site.reply(), reply_of({}, kNoMoreLine));
    EXPECT_EQ(site.read_list(), read_list_of({}));
    EXPECT_FALSE(site.dir.exists("USER1.MOR"));
    EXPECT_EQ(site.door(), door);
}

TEST_F(ListingPaging, ResumeLineZeroGoesOnWithTheNextOlderFile) {
    site.newest("419");  // start line 20
    site.run("LIST 20");
    EXPECT_EQ(site.reply(), reply_of(site.shown_range(419, 400), kMoreLine));
    EXPECT_EQ(site.state_file(), state_of(" 419 ", " 0 ", " 0 "));

    site.run("MORE 3");
    EXPECT_EQ(site.reply(), reply_of(site.shown_range(399, 397), kMoreLine));
    EXPECT_EQ(site.state_file(), state_of(" 319 ", " 97 ", " 0 "));
}

// A listing that fails: the command and what is missing or short.
struct FailureCase {
    const char* name;
    const char* command;
    std::function<void(ListingSite&)> arrange;
};

const FailureCase kFailureCases[] = {
    {"MORE without a listing state file", "MORE", [](ListingSite&) {}},
    {"MORE with a state file of two lines", "MORE",
     [](ListingSite& s) {
         s.state({"USER1", "TECH"});
     }},
    {"MORE with a state file without its resume line", "MORE",
     [](ListingSite& s) {
         s.state({"USER1", "TECH", " 457 "});
     }},
    {"LIST without a newest-number file", "LIST",
     [](ListingSite& s) { s.dir.remove("LASTTECH"); }},
    {"LAST without a newest-number file", "LAST 5",
     [](ListingSite& s) { s.dir.remove("LASTTECH"); }},
    {"MINE without a newest-number file", "MINE",
     [](ListingSite& s) { s.dir.remove("LASTTECH"); }},
    {"LIST with an empty newest-number file", "LIST",
     [](ListingSite& s) { s.dir.write("LASTTECH", ""); }},
};

// The failures answer "No more found" and leave the user's files alone.
class ListingPagingFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ListingPagingFailure, AnswersNoMoreFoundAndTouchesNothing) {
    const FailureCase& c = GetParam();
    ListingSite fresh;
    fresh.write_index(4, 58);
    fresh.newest("457");
    fresh.set_record(marker_of(fresh.line(450)), "");
    fresh.dir.write("USER1.NXT", crlf({"USER1", "TECH", ".042"}));
    c.arrange(fresh);
    const bool had_state = fresh.dir.exists("USER1.MOR");
    const std::string state = had_state ? fresh.state_file() : "";
    const std::string door = fresh.door();

    auto result = fresh.run(c.command);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(fresh.reply(), crlf({"No more found", std::string(kTail)}));
    EXPECT_EQ(fresh.read_list(), crlf({"USER1", "TECH", ".042"}));
    EXPECT_EQ(fresh.dir.exists("USER1.MOR"), had_state);
    if (had_state) {
        EXPECT_EQ(fresh.state_file(), state);
    }
    EXPECT_EQ(fresh.door(), door);
    EXPECT_FALSE(fresh.dir.exists("ERROR.LOG"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ListingPagingFailure, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             return name_of_words(info.param.name);
                         });

}  // namespace
}  // namespace quelvan::test
