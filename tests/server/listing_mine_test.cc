// MINE run in this process: the filter on the saved search string, the stop at the
// entry where the previous listing began, the first MINE after a new
// configuration record, MINE with words and MINE NONE, and the
// nothing-matching reply. TECH3 is full, TECH4 runs up to the newest file
// 457, TECH2 is missing; every number divisible by 4 has "ANTENNA" in its
// subject, 455 has "Antenna" in lower case: the saved search string is
// looked for without regard to case, so 455 matches "ANTENNA" too.
#include <gtest/gtest.h>

#include "server/listing_site.h"
#include "support/test_names.h"

namespace quelvan::test {
namespace {

std::string subject(int number) {
    if (number == 455)
        return "Antenna in lower case";
    if (number % 4 == 0)
        return "ANTENNA notes " + std::to_string(number);
    return default_subject(number);
}

class MineListing : public ::testing::Test {
  protected:
    void SetUp() override {
        site.write_index(3, 100, subject);
        site.write_index(4, 58, subject);
        site.newest("457");
    }
    std::vector<std::string> antenna_lines(int from, int to) const {
        std::vector<std::string> lines;
        for (int n = from; n >= to; --n) {
            if (n % 4 == 0 || n == 455)
                lines.push_back(site.shown(n));
        }
        return lines;
    }
    std::string door_with(std::string_view search) const {
        return ListingSite::door_file(
            ListingSite::record(marker_of(site.line(457)), search));
    }

    ListingSite site;
};

TEST_F(MineListing, StopsRightAfterTheEntryWherePreviousListingBegan) {
    site.set_record(marker_of(site.line(440)), "ANTENNA");

    ASSERT_EQ(site.run("MINE").status, 0);
    // 455's subject holds "Antenna" in lower case and matches too.
    EXPECT_EQ(site.reply(), reply_of({site.shown(456), site.shown(455), site.shown(452),
                                      site.shown(448), site.shown(444), banner_for(440),
                                      site.shown(440)},
                                     kMoreLine));
    EXPECT_EQ(site.read_list(),
              read_list_of({".456", ".455", ".452", ".448", ".444", ".440"}));
    // 58 - 6: the lines passed over by the filter move the resume line up.
    EXPECT_EQ(site.state_file(), state_of(" 457 ", " 52 ", " 2 "));
    // The mark is the first line examined, though the filter passed it over.
    EXPECT_EQ(site.door(), door_with("ANTENNA"));

    // MORE lists without the filter, from line 52 (file 451), after the
    // banner.
    ASSERT_EQ(site.run("MORE 3").status, 0);
    EXPECT_EQ(site.reply(),
              reply_of(join({{banner_for(457)}, site.shown_range(451, 449)}), kMoreLine));
    EXPECT_EQ(site.state_file(), state_of(" 457 ", " 49 ", " 2 "));
}

TEST_F(MineListing, TheSavedSearchStringIsFoundInAMixedCaseSubject) {
    // The request line is upper-cased, so the saved string always is: a
    // subject written in mixed case must still be found.
    site.set_record(marker_of(site.line(454)), "LOWER");
    ASSERT_EQ(site.run("MINE").status, 0);
    EXPECT_EQ(site.reply(), reply_of({site.shown(455)}, kNoMoreLine));
    EXPECT_EQ(site.read_list(), read_list_of({".455"}));
}

TEST_F(MineListing, AMarkerEntryWithoutTheSearchStringIsPassedOver) {
    site.set_record(marker_of(site.line(441)), "ANTENNA");

    ASSERT_EQ(site.run("MINE").status, 0);
    EXPECT_EQ(
        site.reply(),
        reply_of(join({antenna_lines(457, 400), antenna_lines(399, 300)}), kNoMoreLine));
    EXPECT_FALSE(site.dir.exists("USER1.MOR"));
}

// The record has no last file: MINE lists its 100 entries unfiltered.
class FirstMineAfterANewRecord : public MineListing,
                                 public ::testing::WithParamInterface<const char*> {};

TEST_P(FirstMineAfterANewRecord, ListsEverything) {
    const char* command = GetParam();
    site.set_record("", "");
    ASSERT_EQ(site.run(command).status, 0);
    EXPECT_EQ(site.reply(), reply_of(site.shown_range(457, 358), kMoreLine));
    EXPECT_EQ(site.read_list(), read_list_of(tags(457, 358)));
    EXPECT_EQ(site.state_file(), state_of(" 357 ", " 58 ", " 0 "));
    EXPECT_EQ(site.door(), door_with(std::string(command) == "MINE" ? "" : "ANTENNA"));
}

INSTANTIATE_TEST_SUITE_P(Commands, FirstMineAfterANewRecord,
                         ::testing::Values("MINE", "MINE ANTENNA"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return name_of_command(info.param);
                         });

TEST_F(MineListing, WordsAreTheSearchStringNeverASize) {
    site.set_record(marker_of(site.line(405)), "ANTENNA");
    ASSERT_EQ(site.run("MINE 5").status, 0);
    // Every line holding a "5", down to the marker line of 405.
    std::vector<std::string> lines;
    for (int n : {457, 456, 455, 454, 453, 452, 451, 450, 445, 435, 425, 415})
        lines.push_back(site.shown(n));
    lines.push_back(banner_for(405));
    lines.push_back(site.shown(405));
    EXPECT_EQ(site.reply(), reply_of(lines, kMoreLine));
    EXPECT_EQ(site.state_file(), state_of(" 457 ", " 45 ", " 2 "));
    EXPECT_EQ(site.door(), door_with("5"));
}

TEST_F(MineListing, MineNoneListsEveryNonEmptyLineDownToTheMarker) {
    std::vector<std::string> file4;
    for (int n = 400; n <= 457; ++n)
        file4.push_back(index_line(n, subject(n)));
    file4[453 - 400] = "";
    site.write_index_lines(4, file4);
    site.set_record(marker_of(site.line(450)), "ANTENNA");

    ASSERT_EQ(site.run("MINE NONE").status, 0);
    EXPECT_EQ(site.reply(), reply_of(join({site.shown_range(457, 454),
                                           site.shown_range(452, 451),
                                           {banner_for(450)},
                                           {site.shown(450)}}),
                                     kMoreLine));
    EXPECT_EQ(site.state_file(), state_of(" 457 ", " 51 ", " 2 "));
    EXPECT_EQ(site.door(), door_with(""));
}

TEST_F(MineListing, NothingMatchingInADatabaseThatRunsOut) {
    site.set_record(marker_of(site.line(440)), "ANTENNA");
    site.state({"USER1", "TECH", " 457 ", " 38 ", " 0 "});

    ASSERT_EQ(site.run("MINE XYZZY").status, 0);
    EXPECT_EQ(site.reply(), crlf({"Nothing matching your search { XYZZY } was found",
                                  std::string(kTail)}));
    EXPECT_EQ(site.read_list(), read_list_of({}));
    EXPECT_FALSE(site.dir.exists("USER1.MOR"));
    EXPECT_EQ(site.door(), door_with("XYZZY"));
}

}  // namespace
}  // namespace quelvan::test
