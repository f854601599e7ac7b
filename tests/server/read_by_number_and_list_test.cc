// READ by numbers, and NEXT and ALL over the read list of the read state
// file: the data files copied into the reply, the not-available blocks,
// the list left after the run and the hundred-read limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/request_site.h"

namespace quelvan::test::requests {
namespace {

// The read-list entry of text `number` (1 to 999): "." and three digits.
std::string tag_of(int number) {
    std::string digits = std::to_string(number);
    return "." + std::string(3 - digits.size(), '0') + digits;
}

// Words that are no positive numbers read nothing, TECH.000 and TECH.003
// though there: the reply holds only the tail.
class ReadOfNoPositiveNumber : public ::testing::TestWithParam<const char*> {};

TEST_P(ReadOfNoPositiveNumber, ReadsNothing) {
    Site s(Config().with_tail("tail"));
    s.write("DB/TECH.000", crlf({"zero"}));
    s.write("DB/TECH.003", crlf({"three"}));
    InProcessRun r = s.run(std::string("!TECH @USER1 <USER1> *READ ") + GetParam());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"TECH tail"}));
}

INSTANTIATE_TEST_SUITE_P(Words, ReadOfNoPositiveNumber,
                         ::testing::Values("0", "-3", "X", "0 -1 ABC"));

// Each case gives its name, configuration, files beforehand, command and files expected
// afterwards. READ first counts the positive words, then reads that many words from the left: "3 X
// 5" has two, so 3 and X are read and 5 never is. A word is padded with zeros or cut to its last
// three characters, so 5X becomes .05X, +7 becomes .0+7 and 1234 becomes .234. Copied lines always
// end in CRLF, an empty file gives just its end block, and a directory counts as a missing file.
const RequestCase kReadByNumberCases[] = {
    {"ReadLeavesTheReadListAlone",
     {},
     {{"DB/TECH.002", crlf({"two"})},
      {"USER1.NXT", crlf({"USER1", "TECH", ".001", ".002"})}},
     "!TECH @USER1 <USER1> *READ 2",
     {{"USER1.OUT", crlf({"two"}) + eof_block("TECH", ".002")},
      {"USER1.NXT", crlf({"USER1", "TECH", ".001", ".002"})}}},
    {"ReadNamesFilesByTheirLastThreeDigits",
     {},
     {{"DB/TECH.001", crlf({"one", "  indented  "})},
      {"DB/TECH.005", "five\nunix\n"},
      {"DB/TECH.012", "twelve no end"},
      {"DB/TECH.234", ""}},
     "!TECH @USER1 <USER1> *READ 1 5 12 1234",
     {{"USER1.OUT", crlf({"one", "  indented  "}) + eof_block("TECH", ".001") +
                        crlf({"five", "unix"}) + eof_block("TECH", ".005") +
                        crlf({"twelve no end"}) + eof_block("TECH", ".012") +
                        eof_block("TECH", ".234")}}},
    {"ReadCountsPositiveWordsButKeepsTheirPlaces",
     {},
     {{"DB/TECH.003", crlf({"three"})}, {"DB/TECH.005", crlf({"five"})}},
     "!TECH @USER1 <USER1> *READ 3 X 5",
     {{"USER1.OUT",
       crlf({"three"}) + eof_block("TECH", ".003") + missing_block("TECHX", "TECH")}}},
    {"ReadOfAMissingFileGivesTheNotAvailableBlock",
     {},
     {{"DB/TECH.002", crlf({"two"})}, {"DB/TECH.003", kDirectory}},
     "!TECH @USER1 <USER1> *READ 7 2 3",
     {{"USER1.OUT", missing_block("TECH.007", "TECH") + crlf({"two"}) +
                        eof_block("TECH", ".002") + missing_block("TECH.003", "TECH")}}},
    {"ReadNumberTextIsPaddedNotReformatted",
     {},
     {{"DB/TECH.05X", crlf({"odd name"})}},
     "!TECH @USER1 <USER1> *READ 5X 12345 +7",
     {{"USER1.OUT", crlf({"odd name"}) + eof_block("TECH", ".05X") +
                        missing_block("TECH.345", "TECH") +
                        missing_block("TECH.0+7", "TECH")}}},
    {"ReadFindsDataFileWhateverItsCase",
     {},
     {{"DB/tech.009", crlf({"nine"})}},
     "!TECH @USER1 <USER1> *READ 9",
     {{"USER1.OUT", crlf({"nine"}) + eof_block("TECH", ".009")}}},
};

class ReadByNumber : public ::testing::TestWithParam<RequestCase> {};

TEST_P(ReadByNumber, GivesItsReplyAndFiles) {
    check(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadByNumber, ::testing::ValuesIn(kReadByNumberCases),
                         case_name);

// An entry is used up even when its file is missing, so the first run leaves a list with no
// entries instead of deleting it. No "Enter NEXT" line follows, as nothing remains to be read.
TEST(ReadList, NextOnTheLastEntryLeavesOnlyTheOwnerLines) {
    Site s;
    s.write("USER1.NXT", crlf({"USER1", "TECH", ".008"}));
    InProcessRun r = s.run("!TECH @USER1 <USER1> *NEXT");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), missing_block("TECH.008", "TECH"));
    EXPECT_EQ(s.read("USER1.NXT"), crlf({"USER1", "TECH"}));

    // The second run finds only the owner lines. It answers "No more found" and this time deletes
    // the list.
    InProcessRun again = s.run("!TECH @USER1 <USER1> *NEXT");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(s.reply(), crlf({"No more found"}));
    EXPECT_FALSE(s.exists("USER1.NXT"));
}

// Missing files count toward the limit too: a hundred not-available blocks use it up although no
// data file exists.
TEST(ReadList, AllOfALongListStopsAtTheHundredth) {
    Site s;
    std::vector<std::string> list = {"USER1", "TECH"};
    std::string expected;
    for (int i = 1; i <= 120; ++i) {
        const std::string tag = tag_of(i);
        list.push_back(tag);
        // Entries 101 to 120 go into the list but not into the expected reply.
        if (i <= 100) {
            expected += missing_block("TECH" + tag, "TECH");
        }
    }
    expected += crlf({"Maximum number of reads has been reached, select another group"});
    s.write("USER1.NXT", crlf(list));
    InProcessRun r = s.run("!TECH @USER1 <USER1> *READ ALL");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), expected);
    // The twenty unread entries are not kept for a later run; ALL removes the list even when the
    // limit cuts it short.
    EXPECT_FALSE(s.exists("USER1.NXT"));
}

// The maximum line depends on the number of entries in the list, not on the reads done: with a
// hundred entries it appears even though NEXT reads just one.
TEST(ReadList, NextOnAHundredEntriesKeepsNinetyNine) {
    Site s;
    std::vector<std::string> list = {"USER1", "TECH"};
    std::vector<std::string> rest = {"USER1", "TECH"};
    for (int i = 1; i <= 100; ++i) {
        const std::string tag = tag_of(i);
        list.push_back(tag);
        // Entry 1 is the one NEXT reads, so the list left behind starts at .002, the same name the
        // "Enter NEXT" line offers.
        if (i > 1) {
            rest.push_back(tag);
        }
    }
    s.write("DB/TECH.001", crlf({"one"}));
    s.write("USER1.NXT", crlf(list));
    InProcessRun r = s.run("!TECH @USER1 <USER1> *NEXT");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        s.reply(),
        crlf({"one"}) + eof_block("TECH", ".001") +
            crlf({"Enter NEXT to obtain TECH.002",
                  "Maximum number of reads has been reached, select another group"}));
    EXPECT_EQ(s.read("USER1.NXT"), crlf(rest));
}

// The other side of the limit: 99 entries are all read and the reply ends with the last block,
// while a hundredth would add the maximum line.
TEST(ReadList, AllOfNinetyNineEntriesHasNoMaximumLine) {
    Site s;
    std::vector<std::string> list = {"USER1", "TECH"};
    std::string expected;
    for (int i = 1; i <= 99; ++i) {
        const std::string tag = tag_of(i);
        list.push_back(tag);
        expected += missing_block("TECH" + tag, "TECH");
    }
    s.write("USER1.NXT", crlf(list));
    InProcessRun r = s.run("!TECH @USER1 <USER1> *READ ALL");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), expected);
}

// A list line is an entry when it has a point anywhere in it, so "007", "no entry" and empty lines
// are dropped while "/../DB/TECH.001" is kept. Blanks at the end are cut, also when NEXT writes
// the rest back. NEXT ignores further words unless the word is ALL, which makes it the same as
// READ ALL. kMissing means that the file must not exist afterwards.
const RequestCase kReadListCases[] = {
    {"NextReadsTheFirstEntryAndKeepsTheRest",
     Config().with_tail("tail"),
     {{"DB/TECH.004", crlf({"four"})},
      {"USER1.NXT", crlf({"USER1", "TECH", ".004", "no point here", ".010   ", ".020"})}},
     "!TECH @USER1 <USER1> *NEXT MORE WORDS",
     {{"USER1.OUT", crlf({"four"}) + eof_block("TECH", ".004") +
                        crlf({"Enter NEXT to obtain TECH.010", "TECH tail"})},
      {"USER1.NXT", crlf({"USER1", "TECH", ".010", ".020"})}}},
    {"AllReadsEveryEntryAndDeletesTheList",
     {},
     {{"DB/TECH.001", crlf({"one"})},
      {"DB/TECH.003", crlf({"three"})},
      {"USER1.NXT", crlf({"USER1", "TECH", ".003", "", ".002", ".001  "})}},
     "!TECH @USER1 <USER1> *READ ALL",
     {{"USER1.OUT", crlf({"three"}) + eof_block("TECH", ".003") +
                        missing_block("TECH.002", "TECH") + crlf({"one"}) +
                        eof_block("TECH", ".001")},
      {"USER1.NXT", kMissing}}},
    {"NextAllIsTheSameAsReadAll",
     {},
     {{"DB/TECH.001", crlf({"one"})}, {"USER1.NXT", crlf({"USER1", "TECH", ".001"})}},
     "!TECH @USER1 <USER1> *NEXT ALL",
     {{"USER1.OUT", crlf({"one"}) + eof_block("TECH", ".001")}, {"USER1.NXT", kMissing}}},
    {"AllOnAnEmptyListWritesNothingOfItsOwn",
     Config().with_tail("tail"),
     {{"USER1.NXT", crlf({"USER1", "TECH"})}},
     "!TECH @USER1 <USER1> *READ ALL",
     {{"USER1.OUT", crlf({"TECH tail"})}, {"USER1.NXT", kMissing}}},
    {"ListEntryWithPathPartIsNotAvailable",
     {},
     {{"DB/TECH.001", crlf({"one"})},
      {"USER1.NXT", crlf({"USER1", "TECH", "/../DB/TECH.001", ".00?"})}},
     "!TECH @USER1 <USER1> *READ ALL",
     {{"USER1.OUT", missing_block("TECH/../DB/TECH.001", "TECH") +
                        missing_block("TECH.00?", "TECH")}}},
    {"NextOnAListWithoutEntriesGivesNoMoreAndDeletesIt",
     {},
     {{"USER1.NXT", crlf({"USER1", "TECH", "no entry", "", "007"})}},
     "!TECH @USER1 <USER1> *NEXT",
     {{"USER1.OUT", crlf({"No more found"})}, {"USER1.NXT", kMissing}}},
    // The file is looked up by the trimmed name; the end line names the database and the
    // read name as listed.
    {"ListEntryKeepsLeadingBlanksInTheEndOfFileLine",
     {},
     {{"DB/TECH.005", crlf({"x"})},
      {"USER1.NXT", crlf({"USER1", "TECH", "  .005", ".00 5"})}},
     "!TECH @USER1 <USER1> *READ ALL",
     {{"USER1.OUT",
       crlf({"x"}) + eof_block("TECH", "  .005") + missing_block("TECH.00 5", "TECH")}}},
};

// Its tests run under the name Cases/ReadList, so they form a suite apart from the plain ReadList
// tests above and may use a different fixture class.
class ReadList : public ::testing::TestWithParam<RequestCase> {};

// Replies and the remaining list are compared together, because a correct reply could still leave
// the wrong entries for the next NEXT.
TEST_P(ReadList, GivesItsReplyAndFiles) {
    check(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadList, ::testing::ValuesIn(kReadListCases), case_name);

}  // namespace
}  // namespace quelvan::test::requests
