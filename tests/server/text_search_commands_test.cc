// The text searches FIND and TEXT run in this process over the files of
// the read list: the reply, the warning at the maximum, the hundred-entry
// limit and the read list they leave.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "server/search_commands.h"

namespace quelvan::test::search_commands {
namespace {

class TextSite : public Site {
  public:
    using Site::Site;
    // The number becomes an extension of at least three digits: 1 writes DB/TECH.001, 105 writes
    // DB/TECH.105. With its point it is also the tag by which index lines and read list entries
    // name the file.
    void data(int number, const std::string& content) {
        char tag[16];
        std::snprintf(tag, sizeof tag, ".%03d", number);
        file(std::string("DB/TECH") + tag, content);
    }
};

// The reply, without any tail line, to a search that matched nothing. `search` must be given as
// the program used it: words of the command come back in upper case, a saved string as it was
// saved. The date and time stand as letters, so the reply compared with it must carry them masked
// the same way.
std::string no_files(const std::string& search) {
    return crlf({"No files found that matched " + search,
                 "in the database at TEST SITE on MM-DD-YYYY at HH:MM:SS", "", ""});
}

// The list names WX while the search runs on TECH. DB/TECH.001 holds the word, so using the stale
// list would show a match; instead the run ends with status 0 and U1.NXT is removed.
TEST(FindInTexts, ReadListOfAnotherDatabaseIsGoneAndGivesNoMoreFound) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.data(1, "ANTENNA\r\n");
    site.state({".001"}, "USER1", "WX");
    ASSERT_EQ(site.run("TEXT ANTENNA"), 0);
    EXPECT_EQ(site.reply(), crlf({"No more found"}));
    EXPECT_FALSE(site.has("U1.NXT"));
}

// Here the database fits but the owner, USER2, does not. The site's second argument comes back in
// the last line, TECH 73, so ending the search early does not skip the reply's tail.
TEST(FindInTexts, ReadListOfAnotherDoorIsGoneAndGivesNoMoreFound) {
    TextSite site("50", "73");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.data(1, "ANTENNA\r\n");
    site.state({".001"}, "USER2");
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    EXPECT_EQ(site.reply(), crlf({"No more found", "TECH 73"}));
    EXPECT_FALSE(site.has("U1.NXT"));
}

// No read list is written, so a list check made first would answer No more found. The other reply
// shows that the search string is settled before that.
TEST(FindInTexts, NoWordsAndNoSavedStringGivesNoSearchCriteriaBeforeTheListCheck) {
    TextSite site("50");
    site.door();
    ASSERT_EQ(site.run("FIND"), 0);
    EXPECT_EQ(site.reply(), crlf({"No search criteria found"}));
    ASSERT_EQ(site.run("TEXT"), 0);
    EXPECT_EQ(site.reply(), crlf({"No search criteria found"}));
}

// In the first file the word is the last seven bytes; in the second the search string is the
// entire file. A search that needed a line end, or stopped one position early, would miss both.
TEST(FindInTexts, WordAtTheVeryEndOfAFileWithoutLineEndIsFound) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX",
              crlf({line(".001", "N0CALL", "One"), line(".002", "W1AW", "Two")}));
    site.data(1, "ends with ANTENNA");
    site.data(2, "X");
    site.state({".001", ".002"});
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    std::vector<std::string> want{"1      N0CALL,        One", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    // The first search cut the list down to .001, so both entries must be put back before .002 can
    // be searched.
    site.state({".001", ".002"});
    ASSERT_EQ(site.run("FIND X"), 0);
    want = {"2      W1AW,        Two", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
}

// Four of the five entries have no readable data file: .001 has just its index line, .003 is a
// directory, .* would reach other files if taken as a pattern, and ./X is a path. None stops the
// run, and all four leave the list, which is rewritten with the matches.
TEST(FindInTexts, MissingDataFilesAreSkippedSilently) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX",
              crlf({line(".001", "N0CALL", "One"), line(".002", "W1AW", "Two")}));
    site.data(2, "ANTENNA\r\n");
    site.mkdir("DB/TECH.003");
    site.state({".001", ".003", ".002", ".*", "./X"});
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    std::vector<std::string> want{"2      W1AW,        Two", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".002"}));
}

// The warning comes when the matches are more than the maximum less one. For 7.5 that limit is
// 6.5, so six matches would stay below it and seven pass it, although seven is less than the
// maximum itself.
TEST(FindInTexts, FractionalMaximumInTheWarning) {
    TextSite site("7.5");
    site.door();
    std::vector<std::string> index;
    std::vector<std::string> entries;
    std::vector<std::string> want;
    for (int i = 1; i <= 7; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof tag, ".%03d", i);
        index.push_back(std::string(tag) + " X,");
        entries.push_back(tag);
        // The reply puts the number, padded to four columns, in place of the four-column tag and
        // keeps the rest of the index line. Three blanks of padding and the line's own blank make
        // the four before X.
        want.push_back(std::to_string(i) + "    X,");
        site.data(i, "antenna\r\n");
    }
    site.file("DB/TECH0.IDX", crlf(index));
    site.state(entries);
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    // 7 is greater than 7.5 - 1.
    want.push_back("Kesotech found more files than the sysops maximum of  7.5");
    want.push_back("Searching for ANTENNA");
    want.push_back("Please re-try request using a narrower search criteria ");
    want.push_back("");
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
}

// The tag's hundred picks the index file, so .105 needs DB/TECH1.IDX, which is not there, and the
// run ends with status 1 before .002 is searched. A match joins the read list before its index
// line is looked up, which is why .105 is in the list without having been shown.
TEST(FindInTexts, MissingIndexFileEndsTheRunThroughTheErrorHandler) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")}));
    site.data(1, "ANTENNA\r\n");
    site.data(105, "ANTENNA\r\n");
    site.data(2, "ANTENNA\r\n");
    site.state({".001", ".105", ".002"});
    EXPECT_EQ(site.run("FIND ANTENNA"), 1);
    // The reply breaks off after the first match; neither the empty line nor the closing lines
    // follow.
    EXPECT_EQ(site.reply(), crlf({"1      N0CALL,        One"}));
    std::string log = site.read("ERROR.LOG");
    EXPECT_EQ(
        log,
        crlf({"*** Quelvan *** Execution error # 53", "File NOT found",
              "Last file opened DB/TECH1.IDX",
              "------------------------------------------------------------------"}));
    // What was written to the read state file before the failure stays.
    EXPECT_EQ(site.nxt(), owner_state({".001", ".105"}));
}

// With a maximum of 20, a text search of `matches` files that all match
// shows every one of them; from 20 matches on the warning follows them.
struct WarningCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    int matches;
    const char* command;
    bool warned;
};

class FindWarning : public ::testing::TestWithParam<WarningCase> {};

// Works out the reply from the number of matches, so a new case needs no expected text of its own.
// The exact comparison also fixes the order: match lines, warning if any, empty line, closing
// lines.
TEST_P(FindWarning, EveryMatchIsShownAndTheWarningFromTheMaximumOn) {
    const WarningCase& c = GetParam();
    TextSite site("20");
    site.door();
    std::vector<std::string> index;
    std::vector<std::string> entries;
    std::vector<std::string> want;
    for (int i = 1; i <= c.matches; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof tag, ".%03d", i);
        index.push_back(std::string(tag) + " X, subject");
        entries.push_back(tag);
        // Four blanks after one digit and three after two keep X in the same column. A case with
        // 100 matches would need a third form, and a second index file.
        want.push_back(std::to_string(i) + (i < 10 ? "    X, subject" : "   X, subject"));
        site.data(i, "antenna\r\n");
    }
    site.file("DB/TECH0.IDX", crlf(index));
    site.state(entries);
    ASSERT_EQ(site.run(c.command), 0);
    if (c.warned) {
        want.push_back("Kesotech found more files than the sysops maximum of  20");
        want.push_back("Searching for ANTENNA");
        want.push_back("Please re-try request using a narrower search criteria ");
    }
    want.push_back("");
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    // The maximum does not shorten the read list either: with 25 matches all 25 entries stay for
    // the next search.
    EXPECT_EQ(site.nxt(), owner_state(entries));
}

// The first two cases sit on either side of the limit, 20 - 1: 19 is not greater than 19, but 20
// is. The third goes well past it to show that match lines are not cut off at the maximum.
const WarningCase kWarningCases[] = {
    {"NineteenMatchesWithMaximumTwentyGiveNoWarning", 19, "FIND ANTENNA", false},
    {"TwentyMatchesWithMaximumTwentyGiveTheWarning", 20, "FIND ANTENNA", true},
    {"TwentyFiveMatchesAreAllShownBeforeTheWarning", 25, "TEXT ANTENNA", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, FindWarning, ::testing::ValuesIn(kWarningCases),
                         [](const ::testing::TestParamInfo<WarningCase>& info) {
                             return std::string(info.param.name);
                         });

// The warning puts the database name in lower case behind Keso, so TECHNICAL gives Kesotechnical,
// with all nine letters, where TECH gives Kesotech. Five matches set it off, as 5 is greater than
// 5 - 1.
TEST(FindInTexts, WarningUsesTheLowerCaseDatabaseTagOfALongName) {
    TextSite site("5", "NONE", "TECH DB/\r\n1000\r\n");
    site.door();
    std::vector<std::string> entries;
    std::vector<std::string> index;
    for (int i = 1; i <= 5; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof tag, ".%03d", i);
        entries.push_back(tag);
        index.push_back(std::string(tag) + " X, s");
        site.file(std::string("DB/TECHNICAL") + tag, "word\r\n");
    }
    site.file("DB/TECHNICAL0.IDX", crlf(index));
    std::vector<std::string> lines{"USER1", "TECHNICAL"};
    append(lines, entries);
    site.file("U1.NXT", crlf(lines));
    ASSERT_EQ(site.run("FIND WORD", "TECHNICAL"), 0);
    std::vector<std::string> want{
        "1    X, s",
        "2    X, s",
        "3    X, s",
        "4    X, s",
        "5    X, s",
        "Kesotechnical found more files than the sysops maximum of  5",
        "Searching for WORD",
        "Please re-try request using a narrower search criteria ",
        ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), crlf(lines));
}

// The maximum of 200 keeps the warning out, as 100 is not greater than 199. All 150 files match,
// so the hundred-entry limit alone drops .101 to .150, silently, from both the reply and the read
// list.
TEST(FindInTexts, OnlyTheFirstHundredEntriesAreSearched) {
    TextSite site("200");
    site.door();
    std::vector<std::string> index0;
    std::vector<std::string> index1;
    std::vector<std::string> entries;
    std::vector<std::string> want;
    // Tags .001 to .099 belong in DB/TECH0.IDX and .100 to .150 in DB/TECH1.IDX. Entry .100 is
    // still within the limit, so the search needs both files.
    for (int i = 1; i <= 150; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof tag, ".%03d", i);
        (i < 100 ? index0 : index1).push_back(std::string(tag) + " X,");
        entries.push_back(tag);
        site.data(i, "antenna\r\n");
    }
    site.file("DB/TECH0.IDX", crlf(index0));
    site.file("DB/TECH1.IDX", crlf(index1));
    site.state(entries);
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    for (int i = 1; i <= 100; ++i) {
        std::string number = std::to_string(i);
        number.resize(4, ' ');
        want.push_back(number + " X,");
    }
    want.push_back("");
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    std::vector<std::string> first(entries.begin(), entries.begin() + 100);
    EXPECT_EQ(site.nxt(), owner_state(first));
}

// A line without a point stands before each tag, so .100 is the 200th line after the two head
// lines. Were lines counted, the search would end with .050.
TEST(FindInTexts, HundredCountsEntriesNotLines) {
    TextSite site("200");
    site.door();
    std::vector<std::string> lines{"USER1", "TECH"};
    std::vector<std::string> index0;
    std::vector<std::string> index1;
    for (int i = 1; i <= 101; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof tag, ".%03d", i);
        lines.push_back("junk");
        lines.push_back(tag);
        (i < 100 ? index0 : index1).push_back(std::string(tag) + " X,");
        site.data(i, "antenna\r\n");
    }
    site.file("DB/TECH0.IDX", crlf(index0));
    site.file("DB/TECH1.IDX", crlf(index1));
    site.file("U1.NXT", crlf(lines));
    ASSERT_EQ(site.run("FIND ANTENNA"), 0);
    std::string state = site.nxt();
    EXPECT_NE(state.find(".100\r\n"), std::string::npos);
    EXPECT_EQ(state.find(".101"), std::string::npos);
}

// Each search works on the list the one before it left. WHAT finds all three by their index lines,
// and YAGI leaves .001 and .003. DIPOLE then gives .003 alone: .002 holds the word too but is no
// longer in the list.
TEST(FindInTexts, ChainOfSearchesNarrowsStepByStep) {
    TextSite site("50");
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna one"),
                                    line(".002", "W1AW", "Antenna two"),
                                    line(".003", "K1ABC", "Antenna three")}));
    site.data(1, "yagi\r\n");
    site.data(2, "dipole\r\n");
    site.data(3, "yagi dipole\r\n");
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".001", ".002", ".003"}));
    ASSERT_EQ(site.run("FIND YAGI"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".001", ".003"}));
    ASSERT_EQ(site.run("TEXT DIPOLE"), 0);
    std::vector<std::string> want{"3      K1ABC,        Antenna three", ""};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), crlf(want));
    EXPECT_EQ(site.nxt(), owner_state({".003"}));
    // QUAD is in none of the files, and a search without matches leaves the list as it was.
    ASSERT_EQ(site.run("FIND QUAD"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".003"}));
}

// The columns are name, site settings, door settings, files, read list entries, command, expected
// reply and expected read list. With std::nullopt for the entries, U1.NXT is either among the
// files or absent. An empty vector differs from that: it is a list with no entries, which is
// searched and gives no_files, while an absent list gives No more found.
const SearchCase kFindInTextsCases[] = {
    {"NarrowsTheReadListToMatchingFiles",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One"), line(".002", "W1AW", "Two"),
                             line(".003", "K1ABC", "Three")})},
      {data_file(1), "An antenna for forty metres\r\n"},
      {data_file(2), "Nothing here\r\n"},
      {data_file(3), "ANTENNA again\r\n"}},
     std::vector<std::string>{".001", ".002", ".003"},
     "FIND ANTENNA",
     crlf(join({{"1      N0CALL,        One", "3      K1ABC,        Three", ""},
                closing_with_hint()})),
     owner_state({".001", ".003"})},
    {"TextIsTheSameAsFind",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "One"), line(".002", "W1AW", "Two")})},
      {data_file(1), "nothing\r\n"},
      {data_file(2), "a dipole antenna\r\n"}},
     std::vector<std::string>{".001", ".002"},
     "TEXT antenna",
     crlf(join({{"2      W1AW,        Two", ""}, closing_with_hint()})),
     owner_state({".002"})},
    {"ResultsFollowTheOrderOfTheReadList",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "A", "One"), line(".002", "B", "Two"),
                             line(".003", "C", "Three")})},
      {data_file(1), "X\r\n"},
      {data_file(2), "X\r\n"},
      {data_file(3), "X\r\n"}},
     std::vector<std::string>{".003", ".001", ".002"},
     "FIND X",
     crlf(join(
         {{"3      C,        Three", "1      A,        One", "2      B,        Two", ""},
          closing_with_hint()})),
     owner_state({".003", ".001", ".002"})},
    // An odd but valid read state file: it must stay byte for byte.
    {"NothingMatchingLeavesTheReadListUnchanged",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(1), "Nothing here\r\n"},
      {"U1.NXT", "USER1\r\nTECH\r\n.001  \r\nnot an entry\r\n"}},
     std::nullopt,
     "FIND ANTENNA",
     no_files("ANTENNA"),
     "USER1\r\nTECH\r\n.001  \r\nnot an entry\r\n"},
    {"NothingMatchingKeepsTheReplyTail",
     Config{"50", "73"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(1), "Nothing here\r\n"}},
     std::vector<std::string>{".001"},
     "FIND ANTENNA",
     no_files("ANTENNA") + crlf({"TECH 73"}),
     kUnchecked},
    {"WithoutReadListGivesNoMoreFound",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(1), "ANTENNA\r\n"}},
     std::nullopt,
     "FIND ANTENNA",
     crlf({"No more found"}),
     kMissing},
    {"SavedStringIsUsedWithoutWords",
     Config{"50"},
     Door{"  DIPOLE ANTENNA"},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "One"), line(".002", "W1AW", "Two")})},
      {data_file(1), "a dipole antenna\r\n"},
      {data_file(2), "a dipole  antenna\r\n"}},
     std::vector<std::string>{".001", ".002"},
     "FIND",
     crlf(join({{"1      N0CALL,        One", ""}, closing_with_hint()})),
     owner_state({".001"})},
    {"LowerCaseSavedStringNeverMatchesTheUpperCasedText",
     Config{"50"},
     Door{"antenna"},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(1), "antenna\r\n"}},
     std::vector<std::string>{".001"},
     "FIND",
     no_files("antenna"),
     owner_state({".001"})},
    {"WordsAcrossALineEndDoNotMatchAMultiWordString",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(1), "antenna\r\nnotes\r\n"}},
     std::vector<std::string>{".001"},
     "FIND ANTENNA NOTES",
     no_files("ANTENNA NOTES"),
     kUnchecked},
    {"LinesWithoutAPointAreNotEntriesAndTrailingBlanksGo",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "One"), line(".002", "W1AW", "Two")})},
      {data_file(1), "ANTENNA\r\n"},
      {data_file(2), "ANTENNA\r\n"},
      {"U1.NXT", "USER1\r\nTECH\r\n002\r\n\r\n.001   \r\nrubbish\r\n.002\r\n"}},
     std::nullopt,
     "FIND ANTENNA",
     crlf(join({{"1      N0CALL,        One", "2      W1AW,        Two", ""},
                closing_with_hint()})),
     owner_state({".001", ".002"})},
    {"LeadingBlanksOfAnEntryStay",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(1), "ANTENNA\r\n"}},
     std::vector<std::string>{"  .001"},
     "FIND ANTENNA",
     no_files("ANTENNA"),
     owner_state({"  .001"})},
    {"DuplicateEntriesAreSearchedAndListedTwice",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(1), "ANTENNA\r\n"}},
     std::vector<std::string>{".001", ".001"},
     "FIND ANTENNA",
     crlf(join({{"1      N0CALL,        One", "1      N0CALL,        One", ""},
                closing_with_hint()})),
     owner_state({".001", ".001"})},
    {"SevenWordsSearchForTheFirstSix",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(1), "a b c d e f x\r\n"}},
     std::vector<std::string>{".001"},
     "FIND A B C D E F G",
     crlf(join({{"1      N0CALL,        One", ""}, closing_with_hint()})),
     kUnchecked},
    {"ReadListLeftByAListingFormEntryIsSearched",
     Config{"50"},
     Door{},
     {{"DB/TECH1.IDX", crlf({".1A2 X, odd tag"})}, {"DB/TECH.1A2", "ANTENNA\r\n"}},
     std::vector<std::string>{".1A2"},
     "FIND ANTENNA",
     crlf(join({{"1    X, odd tag", ""}, closing_with_hint()})),
     owner_state({".1A2"})},
    {"LowerCaseEntryNeverPassesTheExistsTest",
     Config{"50"},
     Door{},
     {{"DB/TECH.ABC", "ANTENNA\r\n"}, {"U1.NXT", "USER1\r\nTECH\r\n.abc\r\n"}},
     std::nullopt,
     "FIND ANTENNA",
     no_files("ANTENNA"),
     "USER1\r\nTECH\r\n.abc\r\n"},
    {"ReadStateFileWithOnlyTheDoorLineGivesNoMoreFound",
     Config{"50"},
     Door{},
     {{data_file(1), "ANTENNA\r\n"}, {"U1.NXT", "USER1\r\n"}},
     std::nullopt,
     "FIND ANTENNA",
     crlf({"No more found"}),
     kMissing},
    {"LowerCaseDataFileNameIsFound",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {"DB/tech.001", "ANTENNA\r\n"}},
     std::vector<std::string>{".001"},
     "FIND ANTENNA",
     kUnchecked,
     owner_state({".001"})},
    {"MatchWithoutIndexLineJoinsTheListUnshown",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(1), "ANTENNA\r\n"},
      {data_file(2), "ANTENNA\r\n"}},
     std::vector<std::string>{".002", ".001"},
     "FIND ANTENNA",
     crlf(join({{"1      N0CALL,        One", ""}, closing_with_hint()})),
     owner_state({".002", ".001"})},
    {"OnlyMatchWithoutIndexLineStillGivesTheClosingLines",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "One")})},
      {data_file(2), "ANTENNA\r\n"}},
     std::vector<std::string>{".002"},
     "FIND ANTENNA",
     crlf(join({{""}, closing_with_hint()})),
     owner_state({".002"})},
    // ".0011" has columns 1-4 ".001" too, and stands first.
    {"FirstIndexLineOfTheTagIsShown",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({line(".0011", "X", "Not this"), line(".001", "N0CALL", "First"),
             line(".001", "W1AW", "Second")})},
      {data_file(1), "ANTENNA\r\n"}},
     std::vector<std::string>{".001"},
     "FIND ANTENNA",
     crlf(join({{"1   1   X,        Not this", ""}, closing_with_hint()})),
     kUnchecked},
    {"IndexLineComesFromTheTagsHundred",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".250", "WRONG", "File")})},
      {"DB/TECH2.IDX",
       crlf({line(".249", "N0CALL", "Other"), line(".250", "N0CALL", "Right")})},
      {data_file(250), "ANTENNA\r\n"}},
     std::vector<std::string>{".250"},
     "FIND ANTENNA",
     crlf(join({{"250    N0CALL,        Right", ""}, closing_with_hint()})),
     kUnchecked},
    {"EmptyReadListFindsNothing",
     Config{"50"},
     Door{},
     {},
     std::vector<std::string>{},
     "FIND ANTENNA",
     no_files("ANTENNA"),
     owner_state({})},
};

// These tests run as Cases/FindInTexts, so they do not clash with the plain tests of the suite
// FindInTexts above; googletest does not allow two fixture classes in one suite.
class FindInTexts : public ::testing::TestWithParam<SearchCase> {};

// Many rows rest on how text is compared. The file's text is upper-cased, but the search string
// only when it comes from the command: TEXT antenna finds antenna, a saved antenna does not.
// Blanks between words count exactly, so DIPOLE ANTENNA misses a text with two blanks, and ANTENNA
// NOTES misses words parted by a line end.
TEST_P(FindInTexts, GivesItsReplyAndReadList) {
    check(GetParam());
}

// Other rows rest on the index lookup. It compares four columns, so for .001 a line .0011 standing
// first wins. For .250 it reads DB/TECH2.IDX and ignores the .250 in DB/TECH0.IDX. A match with no
// index line gets no reply line but stays in the read list.
INSTANTIATE_TEST_SUITE_P(Cases, FindInTexts, ::testing::ValuesIn(kFindInTextsCases),
                         case_name);

}  // namespace
}  // namespace quelvan::test::search_commands
