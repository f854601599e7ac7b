// WHAT, W and FROM on the fixture database of search_site.h, run in this
// process: the server searches the index files; replies and read state
// files are compared whole.
#include <gtest/gtest.h>

#include "server/search_site.h"

namespace quelvan::test::search {
namespace {

// Each test sets up a database of its own, runs one or more command lines on it and compares the
// reply and the read list left behind. Index lines are matched file after file, and each match
// yields both a shown line and a read list entry. Expected replies are put together by lines_of
// and reply_of from headings, shown lines, a possible warning and closing lines, so the order of
// the pieces is checked too. When a test runs several commands, each starts from the read state
// the one before it left.
const std::string kShown001 = "1      N0CALL,        Antenna notes for 40 m";
const std::string kShown002 = "2      W1AW,          Beam ANTENNA NOTES";
// The two blanks make this line match ANTENNA but not ANTENNA NOTES.
const std::string kShown006 = "6      KB2XYZ,        Antenna  notes, two blanks";
// The number takes the place of the tag and is filled with blanks to the same seven columns, so
// ".100   " becomes "100    " and ".001   " becomes "1      ".
const std::string kShown100 = "100    N0CALL,        Wire antenna notes";
const std::string kShown112 = "112    XN0CALL,       Antenna mast";
const std::string kShown300 = "300    W1AW,          Antenna notes archive";

// GoogleTest makes a new fixture object for each test, so index files and read lists changed in
// one test do not reach the next.
class WhatAndFromOverIndexFiles : public ::testing::Test {
  protected:
    void SetUp() override { site.write_database(); }
    SearchSite site;
};

class WhatSpelling : public ::testing::TestWithParam<const char*> {};

// The read list starts with .003, which does not match. Its absence afterwards shows that WHAT
// replaces the old list and does not narrow it. The heading is expected with ANTENNA for the lower
// case command too.
TEST_P(WhatSpelling, ListsTheMatchingSubjectsOfEveryIndexFile) {
    SearchSite site;
    site.write_database();
    site.write_read_list({".003"});
    auto result = site.run(GetParam());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(site.reply(), reply_of(lines_of({search_heading("ANTENNA"),
                                               file_heading(),
                                               {kShown001, kShown002, kShown006},
                                               file_heading(),
                                               {kShown100, kShown112},
                                               file_heading(),
                                               {kShown300},
                                               closing_lines()})));
    EXPECT_EQ(site.read_state(),
              read_list({".001", ".002", ".006", ".100", ".112", ".300"}));
}

INSTANTIATE_TEST_SUITE_P(Commands, WhatSpelling,
                         ::testing::Values("WHAT ANTENNA", "W ANTENNA", "WHAT antenna"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name, and names must differ within a suite, so a command with a
                             // blank cannot be used as it is.
                             return name_of_command(info.param);
                         });

TEST_F(WhatAndFromOverIndexFiles, SeveralWordsMatchOnlyWithOneBlankBetweenThem) {
    site.run("WHAT ANTENNA NOTES");
    EXPECT_EQ(site.reply(), reply_of(lines_of({search_heading("ANTENNA NOTES"),
                                               file_heading(),
                                               {kShown001, kShown002},
                                               file_heading(),
                                               {kShown100},
                                               file_heading(),
                                               {kShown300},
                                               closing_lines()})));
    EXPECT_EQ(site.read_state(), read_list({".001", ".002", ".100", ".300"}));
}

TEST_F(WhatAndFromOverIndexFiles, WhatSearchesOnlyFromTheFirstComma) {
    // .007's call sign is ANTENNA and .000's is N0CALL, in the From part.
    site.run("WHAT CLUB");
    EXPECT_EQ(site.reply(), reply_of(lines_of({search_heading("CLUB"),
                                               file_heading(),
                                               {"7      ANTENNA,       Club meeting"},
                                               closing_lines()})));
    // The call sign stands before the first comma in every line that has it, so WHAT finds
    // nothing. The reply then has neither a search heading nor file headings.
    site.run("WHAT N0CALL");
    EXPECT_EQ(site.reply(),
              reply_of({"A search of the TECH data at TEST BBS on MM-DD-YYYY at HH:MM:SS",
                        "found nothing matching your search criteria of N0CALL", ""}));
}

// The index files were searched, so the result, though empty, replaces the old list of .001 and
// .002. NEXT then has no entry left to go on with.
TEST_F(WhatAndFromOverIndexFiles, NothingFoundLeavesAnEmptyReadList) {
    site.write_read_list({".001", ".002"});
    site.run("WHAT NOTHING LIKE THIS");
    EXPECT_EQ(
        site.reply(),
        reply_of({"A search of the TECH data at TEST BBS on MM-DD-YYYY at HH:MM:SS",
                  "found nothing matching your search criteria of NOTHING LIKE THIS",
                  ""}));
    EXPECT_EQ(site.read_state(), read_list({}));
    site.run("NEXT");
    EXPECT_EQ(site.reply(), reply_of({"No more found"}));
}

TEST_F(WhatAndFromOverIndexFiles,
       ADatabaseWithoutIndexFilesFindsNothingAndKeepsTheReadList) {
    // These three are the index files the other tests get their file headings from. Once they are
    // gone, only the names written below could still be taken for index files of TECH.
    for (int digit : {0, 1, 3})
        site.dir.remove("db/TECH" + std::to_string(digit) + ".IDX");
    // Neither another database's index files nor names that only look
    // like this database's are searched.
    site.dir.write("db/TECHX0.IDX", crlf({".001   N0CALL,        Antenna"}));
    // A letter stands here where the digit belongs, and the next name has two digits. Both files
    // hold a line that FROM N0CALL would match, so opening either would change the reply.
    site.dir.write("db/TECHA.IDX", crlf({".001   N0CALL,        Antenna"}));
    site.dir.write("db/TECH10.IDX", crlf({".001   N0CALL,        Antenna"}));
    site.write_read_list({".003"});
    site.run("FROM N0CALL");
    EXPECT_EQ(site.reply(),
              reply_of({"A search of the TECH data at TEST BBS on MM-DD-YYYY at HH:MM:SS",
                        "found nothing matching your search criteria of N0CALL", ""}));
    // The reply is the same as for a search without a match, but here no index file was searched
    // and the old list stays. With index files present it would have been emptied.
    EXPECT_EQ(site.read_state(), read_list({".003"}));
}

// The leading blanks of the saved string are dropped before it is used, otherwise "  beam antenna"
// would not match the single blank before Beam's neighbours or appear trimmed in the heading.
TEST_F(WhatAndFromOverIndexFiles, TheSavedSearchStringStandsInForMissingWords) {
    site.set_saved_search("  beam antenna");
    site.run("WHAT");
    EXPECT_EQ(site.reply(),
              reply_of(lines_of({search_heading("beam antenna"),
                                 file_heading(),
                                 {"2      W1AW,          Beam ANTENNA NOTES"},
                                 closing_lines()})));
    // Words on the request line win over the saved string.
    site.run("W GROUNDING");
    // The saved string is still set at this point. Had it been used, the list would hold .002 and
    // not .301.
    EXPECT_EQ(site.read_state(), read_list({".301"}));
}

class NoSearchStringAtAll : public ::testing::TestWithParam<const char*> {};

// All four commands stop before they touch the read state, so .001 is still listed afterwards. No
// saved string is set here, which is what leaves the commands without criteria.
TEST_P(NoSearchStringAtAll, FindsNoCriteriaAndKeepsTheReadList) {
    SearchSite site;
    site.write_database();
    site.write_read_list({".001"});
    site.run(GetParam());
    EXPECT_EQ(site.reply(), reply_of({"No search criteria found"}));
    EXPECT_EQ(site.read_state(), read_list({".001"}));
}

INSTANTIATE_TEST_SUITE_P(Commands, NoSearchStringAtAll,
                         ::testing::Values("WHAT", "W", "FIND", "TEXT"));

// The entries are the whole read list expected after the command, in the order of the index files
// and of the lines within them.
struct FromCase {
    const char* command;
    std::vector<std::string> entries;
};

// Not .004 (lower case) nor .005 (a blank before the comma); .112's XN0CALL
// holds N0CALL and its comma.
const FromCase kFromCases[] = {
    {"FROM N0CALL", {".000", ".001", ".100", ".112"}},
    {"FROM CALL", {".000", ".001", ".100", ".112"}},
    {"FROM W1AW", {".002", ".300"}},
    {"FROM ANTENNA", {".007"}},
    {"FROM N0CAL", {}},
    {"FROM NOTES", {}},
};

class FromNeedsTheCallSign : public ::testing::TestWithParam<FromCase> {};

// The search string has to end exactly at the first comma. CALL matches "N0CALL," because it is
// the end of the call sign, N0CAL does not because an L follows, and NOTES stands only after the
// comma. The last two leave an empty list, as the index files were searched.
TEST_P(FromNeedsTheCallSign, RightBeforeTheFirstComma) {
    SearchSite site;
    site.write_database();
    site.run(GetParam().command);
    EXPECT_EQ(site.read_state(), read_list(GetParam().entries));
}

INSTANTIATE_TEST_SUITE_P(Commands, FromNeedsTheCallSign, ::testing::ValuesIn(kFromCases),
                         [](const ::testing::TestParamInfo<FromCase>& info) {
                             return name_of_command(info.param.command);
                         });

// TECH1 has no line from W1AW and gets no file heading: only index files with a match show one.
TEST_F(WhatAndFromOverIndexFiles, FromListsTheMatchesOfEveryIndexFile) {
    site.run("FROM W1AW");
    EXPECT_EQ(site.reply(), reply_of(lines_of({search_heading("W1AW"),
                                               file_heading(),
                                               {kShown002},
                                               file_heading(),
                                               {kShown300},
                                               closing_lines()})));
}

// WHAT ANTENNA counts: heading 1, TECH0's file heading 2, three lines to 5,
// TECH1's heading 6, two lines to 8, TECH3's heading 9, one line to 10. The
// maximum is tested after each heading, before each line.
struct MaximumCase {
    const char* maximum;
    // The lines expected between the search heading and the closing lines, which appear in every
    // case, cut short or not.
    std::vector<std::string> body;
    std::vector<std::string> entries;
};

// These three lines take the count from 2 to 5. The definition must stay above kMaximumCases,
// which copies it while the file's constants are initialised in order.
const std::vector<std::string> kShownIn0 = {kShown001, kShown002, kShown006};

// With 5 or 6 the count is 6 after TECH1's heading, so the warning follows that heading directly.
// With 7 there is room for .100, which makes 7 and stops .112. With 8 both lines fit, and TECH3's
// heading makes 9. With 10 the last line is tested at 9 and shown; the count reaches 10, but no
// further line is tested, so no warning appears.
const MaximumCase kMaximumCases[] = {
    {"5",
     lines_of({file_heading(), kShownIn0, file_heading(), max_warning()}),
     {".001", ".002", ".006"}},
    {"6",
     lines_of({file_heading(), kShownIn0, file_heading(), max_warning()}),
     {".001", ".002", ".006"}},
    {"7",
     lines_of({file_heading(), kShownIn0, file_heading(), {kShown100}, max_warning()}),
     {".001", ".002", ".006", ".100"}},
    {"8",
     lines_of({file_heading(),
               kShownIn0,
               file_heading(),
               {kShown100, kShown112},
               file_heading(),
               max_warning()}),
     {".001", ".002", ".006", ".100", ".112"}},
    {"10",
     lines_of({file_heading(),
               kShownIn0,
               file_heading(),
               {kShown100, kShown112},
               file_heading(),
               {kShown300}}),
     {".001", ".002", ".006", ".100", ".112", ".300"}},
};

class SearchMaximum : public ::testing::TestWithParam<MaximumCase> {};

TEST_P(SearchMaximum, CutsTheListAcrossIndexFiles) {
    const MaximumCase& c = GetParam();
    SearchSite site(c.maximum);
    site.write_database();
    site.run("WHAT ANTENNA");
    EXPECT_EQ(site.reply(),
              reply_of(lines_of({search_heading("ANTENNA"), c.body, closing_lines()})));
    // Only shown lines enter the read list. A match cut off by the maximum is missing from it, and
    // a file heading without lines adds nothing.
    EXPECT_EQ(site.read_state(), read_list(c.entries));
}

INSTANTIATE_TEST_SUITE_P(Maxima, SearchMaximum, ::testing::ValuesIn(kMaximumCases),
                         [](const ::testing::TestParamInfo<MaximumCase>& info) {
                             return std::string("Maximum") + info.param.maximum;
                         });

// The search heading and file heading make 2, and Note 0 to Note 2 bring the count to 5, so the
// test before Note 3 stops the list. The notes lines of TECH1 and TECH3 would match NOTE as well;
// their absence shows that the maximum ends the whole search and not just the current file.
TEST_F(WhatAndFromOverIndexFiles, TenMatchesInOneFileAgainstAMaximumOfFive) {
    std::vector<std::string> index;
    for (int k = 0; k < 10; ++k)
        index.push_back(".01" + std::to_string(k) + "   N0CALL,        Note " +
                        std::to_string(k));
    site.write_index(0, index);
    site.configure("5");
    site.run("WHAT NOTE");
    EXPECT_EQ(site.reply(), reply_of(lines_of({search_heading("NOTE"),
                                               file_heading(),
                                               {"10     N0CALL,        Note 0",
                                                "11     N0CALL,        Note 1",
                                                "12     N0CALL,        Note 2"},
                                               max_warning(),
                                               closing_lines()})));
    EXPECT_EQ(site.read_state(), read_list({".010", ".011", ".012"}));
}

// The empty line is passed over, while the line without a comma ends the search at once. Neither
// .003 below it nor the ANTENNA lines of TECH1 and TECH3 are reached, but the two matches already
// found stay in the reply and in the read list.
TEST_F(WhatAndFromOverIndexFiles, ALineWithoutACommaEndsWhatWithTheBadFormatLine) {
    site.write_index(0, {".001   N0CALL,        Antenna notes", "",
                         ".002   W1AW,          Antenna beam", "This line has no comma",
                         ".003   K1ABC,         Antenna mast"});
    site.run("WHAT ANTENNA");
    EXPECT_EQ(site.reply(),
              reply_of(lines_of({search_heading("ANTENNA"),
                                 file_heading(),
                                 {"1      N0CALL,        Antenna notes",
                                  "2      W1AW,          Antenna beam", kBadFormat},
                                 closing_lines()})));
    EXPECT_EQ(site.read_state(), read_list({".001", ".002"}));

    // FROM only looks before the first comma, so the line is no obstacle.
    site.run("FROM K1ABC");
    // Entry .003 stands below the bad line and .301 comes from a later index file, so FROM went on
    // through both.
    EXPECT_EQ(site.read_state(), read_list({".003", ".301"}));
}

// The search heading is written only with the first match. A bad line ahead of it therefore leaves
// a reply of the bad format line and an empty line, without closing lines. The old entry .005 is
// gone all the same.
TEST_F(WhatAndFromOverIndexFiles, ABadLineBeforeAnyMatch) {
    site.write_index(0, {"no comma here", ".001   N0CALL,        Antenna notes"});
    site.write_read_list({".005"});
    site.run("WHAT ANTENNA");
    EXPECT_EQ(site.reply(), reply_of({kBadFormat, ""}));
    EXPECT_EQ(site.read_state(), read_list({}));
}

// X,Y has a comma and matches from there on, so both headings are written. Its three characters
// cannot hold a four-column tag, so the bad format line takes the place of the shown line and no
// entry is added.
TEST_F(WhatAndFromOverIndexFiles, AMatchingLineTooShortForItsTag) {
    site.write_index(0, {".001   N0CALL,        Antenna notes", "X,Y"});
    site.run("WHAT Y");
    EXPECT_EQ(site.reply(),
              reply_of(lines_of(
                  {search_heading("Y"), file_heading(), {kBadFormat}, closing_lines()})));
    EXPECT_EQ(site.read_state(), read_list({}));
}

TEST_F(WhatAndFromOverIndexFiles, OddTagsKeepTheirColumnsInTheListEntry) {
    // A tag of a point, two digits and a blank: shown number 42, entry
    // "..42"; .000 gives 0 and .000.
    site.write_index(0,
                     {".42    N0CALL,        Odd tag", ".000   N0CALL,        Odd zero"});
    site.run("WHAT ODD");
    EXPECT_EQ(site.reply(), reply_of(lines_of({search_heading("ODD"),
                                               file_heading(),
                                               {"42     N0CALL,        Odd tag",
                                                "0      N0CALL,        Odd zero"},
                                               closing_lines()})));
    // The entries keep the order of the index lines and are not sorted by number, so 42 comes
    // before 0.
    EXPECT_EQ(site.read_state(), read_list({"..42", ".000"}));
}

}  // namespace
}  // namespace quelvan::test::search
