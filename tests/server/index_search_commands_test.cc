// The index searches WHAT, W and FROM run in this process: the search and
// file headings, the shown lines, the closing lines and warning, and the
// read list they leave.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "server/search_commands.h"

namespace quelvan::test::search_commands {
namespace {

// The index file is read but has no match, which is enough to replace the two saved entries.
// Compare DirectoryNamedLikeAnIndexFileIsNotRead, where no index file is read and the old list
// stays.
TEST(WhatSearch, NothingFoundReplacesTheReadListWithAnEmptyOne) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Weather")}));
    site.state({".001", ".002"});
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.reply(),
              crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
                    "found nothing matching your search criteria of ANTENNA", ""}));
    // Checked before NEXT runs, so that this is the list left by WHAT itself.
    EXPECT_EQ(site.nxt(), owner_state({}));
    // A following NEXT finds the empty list.
    ASSERT_EQ(site.run("NEXT"), 0);
    // The reply holds the answer to NEXT alone; the text of the search before it is gone.
    EXPECT_EQ(site.reply(), crlf({"No more found"}));
}

// The search heading and the file heading count as 2 towards the maximum, and each shown line adds
// 1. With a maximum of five, the third line brings the count to 5 and the search stops there, with
// seven matches not shown.
TEST(WhatSearch, MaximumFiveWithTenMatchesShowsThree) {
    Site site;
    site.door();
    std::vector<std::string> lines;
    // Gives the tags .010 to .019. Ten is the limit for this loop: one more would make a tag of
    // five characters, while the tag takes up columns 1 to 4.
    for (int i = 0; i < 10; ++i)
        lines.push_back(line(".01" + std::to_string(i), "N0CALL", "Antenna"));
    site.file("DB/TECH0.IDX", crlf(lines));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    // The number replaces the four tag columns and is padded with blanks to the same width, so
    // ".010" becomes "10" and two blanks. The rest of the line follows unchanged from column 5.
    std::vector<std::string> want{"", kHeadingLine, "10     N0CALL,        Antenna",
                                  "11     N0CALL,        Antenna",
                                  "12     N0CALL,        Antenna"};
    // The warning stands between the last shown line and the closing lines.
    append(want, max_warning());
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
    // The read list holds the shown matches, not those found after the maximum, so .013 to .019
    // are absent.
    EXPECT_EQ(site.nxt(), owner_state({".010", ".011", ".012"}));
}

// The two headings alone would use up a maximum of 2 and leave no room for a shown line. Raised to
// five, it gives the same three entries as the test above.
TEST(WhatSearch, MaximumBelowFiveCountsAsFive) {
    Site site("2");
    site.door();
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i)
        lines.push_back(line(".01" + std::to_string(i), "N0CALL", "Antenna"));
    site.file("DB/TECH0.IDX", crlf(lines));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".010", ".011", ".012"}));
}

// TECH0.IDX also begins with "TEC", so a plain prefix comparison would take it in. What follows
// the database name must be a single digit and ".IDX"; here it is "H0.IDX".
TEST(WhatSearch, ShorterDatabaseNameDoesNotReadLongerNamesFiles) {
    // The third argument lists the database with its directory, so that TEC is looked up in DB/ as
    // well. The maximum of 50 leaves room for a wrongly read .002 to be shown.
    Site site("50", "NONE", "TEC DB/\r\n1000\r\n");
    site.door("", "TEC");
    site.file("DB/TEC0.IDX", crlf({line(".001", "N0CALL", "Antenna")}));
    site.file("DB/TECH0.IDX", crlf({line(".002", "N0CALL", "Antenna")}));
    // The second argument is the database that the request is addressed to.
    ASSERT_EQ(site.run("WHAT ANTENNA", "TEC"), 0);
    std::vector<std::string> want{"", kHeadingLine, "1      N0CALL,        Antenna"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TEC", "ANTENNA") + crlf(want));
    // The read list is spelled out here: the user, the database name, then one tag to a line.
    EXPECT_EQ(site.nxt(), crlf({"USER1", "TEC", ".001"}));
}

// A directory whose name fits the pattern must not count as an index file. The reply is the same
// as for a search without matches, so it is the read list that tells the two apart.
TEST(WhatSearch, DirectoryNamedLikeAnIndexFileIsNotRead) {
    Site site;
    site.door();
    site.mkdir("DB/TECH0.IDX");
    // This entry has to survive the run. Had the directory counted as a file that was read, the
    // list would be replaced by an empty one.
    site.state({".009"});
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.reply(),
              crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
                    "found nothing matching your search criteria of ANTENNA", ""}));
    EXPECT_EQ(site.nxt(), owner_state({".009"}));
}

// The opposite of the shorter name test: the request names TECHNICAL, and the file of TECH must
// not be used in its place. The two files differ in their tags, so .002 in the result would mean
// the wrong one was read.
TEST(WhatSearch, LongDatabaseNameUsesItsWholeNameForFiles) {
    Site site;
    site.door();
    site.file("DB/TECHNICAL0.IDX", crlf({line(".001", "N0CALL", "Antenna")}));
    site.file("DB/TECH0.IDX", crlf({line(".002", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("WHAT ANTENNA", "TECHNICAL"), 0);
    std::vector<std::string> want{"", kHeadingLine, "1      N0CALL,        Antenna"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECHNICAL", "ANTENNA") + crlf(want));
    // The database name is saved in full too, not cut to four letters.
    EXPECT_EQ(site.nxt(), crlf({"USER1", "TECHNICAL", ".001"}));
}

// The tail has two parts, the trailer file of the database and the configured text, and both come
// after the closing lines of a successful search.
TEST(WhatSearch, ReplyTailFollowsTheClosingLines) {
    Site site("5", "73 de sysop");
    site.door();
    // The trailer file has the database name in its own name, like the help file KESOTECH.REP.
    site.file("KESOTECH.TRL", "Trailer!\r\n");
    site.file("DB/TECH0.IDX", crlf({line(".042", "N0CALL", "Antenna notes")}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    std::vector<std::string> want{"", kHeadingLine,
                                  "42     N0CALL,        Antenna notes"};
    append(want, closing_with_hint());
    // The order matters: the trailer text first, then the configured text on a line that starts
    // with the database name.
    want.push_back("Trailer!");
    want.push_back("TECH 73 de sysop");
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
}

// The other tests compare replies in which the clock is masked, so they cannot see a wrong date or
// time layout. This one takes the stamp out of the unmasked text and checks it character by
// character.
TEST(WhatSearch, DateAndTimeHaveTheirFixedForms) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Weather")}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    // Reads the file directly, because reply() gives MM-DD-YYYY and HH:MM:SS in place of the real
    // digits.
    std::string raw = site.read("U1.OUT");
    const std::string lead = "A search of the TECH data at TEST SITE on ";
    // Has to stop the test on failure: a match proves that the text is at least as long as the
    // lead, without which the substr below would throw.
    ASSERT_EQ(raw.compare(0, lead.size(), lead), 0) << raw;
    // The stamp is 22 characters long: 10 for the date, 4 for " at " with its blanks, and 8 for
    // the time.
    std::string stamp = raw.substr(lead.size(), 22);
    // MM-DD-YYYY at HH:MM:SS
    ASSERT_EQ(stamp.size(), 22u);
    // A 9 stands for any digit; the other characters must appear exactly as written. This also
    // requires leading zeros, so "1-05-2024" would not fit.
    const std::string shape = "99-99-9999 at 99:99:99";
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '9')
            EXPECT_TRUE(stamp[i] >= '0' && stamp[i] <= '9') << stamp;
        else
            EXPECT_EQ(stamp[i], shape[i]) << stamp;
    }
    // The offsets follow from the shape: month at 0, day at 3, year at 6, " at " from 10 to 13,
    // hour at 14.
    int month = std::stoi(stamp.substr(0, 2));
    int day = std::stoi(stamp.substr(3, 2));
    int hour = std::stoi(stamp.substr(14, 2));
    // The ranges catch swapped fields that the shape lets through: with the day first, the 25th of
    // a month would give a month of 25.
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
    EXPECT_GE(day, 1);
    EXPECT_LE(day, 31);
    // There is no lower bound to check, since two digits cannot give a negative hour. The limit
    // allows a 24-hour clock.
    EXPECT_LE(hour, 23);
    // The line must end right after the seconds, with nothing such as AM or PM behind them.
    EXPECT_EQ(raw.substr(lead.size() + 22, 2), "\r\n");
}

// With nothing between "@" and the user, the reply and the read list both take the name LO. The
// saved owner does not change with it and is still USER1.
TEST(WhatSearch, EmptyReplyNameUsesLoFiles) {
    Site site;
    site.door();
    site.file("DB/TECH0.IDX", crlf({line(".042", "N0CALL", "Antenna notes")}));
    // The whole request line is given here, because the empty reply name is part of it.
    ASSERT_EQ(site.run_line("!TECH @ <USER1> *WHAT ANTENNA"), 0);
    std::vector<std::string> want{"", kHeadingLine,
                                  "42     N0CALL,        Antenna notes"};
    append(want, closing_with_hint());
    // The file is read under its own name and comes back unmasked, so the clock has to be masked
    // before comparing.
    EXPECT_EQ(mask_clock(site.read("LO.OUT")),
              index_heading("TECH", "ANTENNA") + crlf(want));
    EXPECT_EQ(site.read("LO.NXT"), owner_state({".042"}));
}

TEST(WhatSearch, FractionalMaximumIsReachedAtTheNextWholeCount) {
    // Cutting the fraction off would give a maximum of 6, which is reached after four shown lines;
    // .014 would then be missing from the list.
    Site site("6.5");
    site.door();
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i)
        lines.push_back(line(".01" + std::to_string(i), "N0CALL", "Antenna"));
    site.file("DB/TECH0.IDX", crlf(lines));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    // Heading and file heading count 2; shown lines bring it to 7, which
    // is the first count not below 6.5.
    EXPECT_EQ(site.nxt(), owner_state({".010", ".011", ".012", ".013", ".014"}));
}

TEST(WhatSearch, EveryLineOfALongIndexFileIsSearched) {
    Site site("50");
    site.door();
    std::vector<std::string> lines;
    // The term 10 + i % 90 runs from 10 to 99 and then starts again, so each tag keeps four
    // characters: i = 89 gives .099 and i = 90 gives .010.
    for (int i = 0; i < 150; ++i)
        lines.push_back(line(".0" + std::to_string(10 + i % 90), "N0CALL", "Other"));
    // The tag .099 is also on one of the lines above with another subject. Tags need not be
    // unique, and it is the subject that decides the match.
    lines.push_back(line(".099", "N0CALL", "Antenna"));
    site.file("DB/TECH0.IDX", crlf(lines));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    std::vector<std::string> want{"", kHeadingLine, "99     N0CALL,        Antenna"};
    append(want, closing_with_hint());
    EXPECT_EQ(site.reply(), index_heading("TECH", "ANTENNA") + crlf(want));
}

// The database list names its directory with a backslash, and one file name is in mixed case. Both
// files must still be found.
TEST(WhatSearch, DosStyleDirectoryOfAnyCaseIsEnumerated) {
    Site site("50", "NONE", "TECH data\\\r\n1000\r\n");
    site.door();
    site.mkdir("data");
    site.file("data/Tech1.idx", crlf({line(".100", "N0CALL", "Antenna")}));
    // Written second but read first, because the files are taken by name and not in the order they
    // were created: .001 comes before .100.
    site.file("data/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")}));
    ASSERT_EQ(site.run("WHAT ANTENNA"), 0);
    EXPECT_EQ(site.nxt(), owner_state({".001", ".100"}));
}

// Each case gives name, configuration, saved door state, files, read list before the run, command,
// expected reply and expected read list. A non-empty line without a comma, or a match shorter than
// four characters, ends the whole search: neither .004 nor .100 of the next file is reached. What
// was already found is still shown and saved. In the case with the bare file heading, the headings
// and two lines count 4, and the second file's heading makes 5, so .100 is neither shown nor
// saved.
const SearchCase kWhatSearchCases[] = {
    {"OneMatchGivesHeadingsShownLineAndClosing",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".041", "G4XYZ", "Weather report"),
                             line(".042", "N0CALL", "Antenna notes"),
                             line(".043", "W1AW", "Propagation")})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "42     N0CALL,        Antenna notes"},
                    closing_with_hint()})),
     owner_state({".042"})},
    {"SingleLetterWIsTheSameSearch",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".042", "N0CALL", "Antenna notes")})}},
     std::nullopt,
     "W antenna",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "42     N0CALL,        Antenna notes"},
                    closing_with_hint()})),
     owner_state({".042"})},
    {"SubjectIsUpperCasedBeforeComparing",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({".007   K1ABC,         antenna tuner"})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "7      K1ABC,         antenna tuner"},
                    closing_with_hint()})),
     kUnchecked},
    // An index file was read, so the read list is replaced by an empty one.
    {"WordOnlyInFromPartDoesNotMatch",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "ANTENNA", "Other things")})}},
     std::nullopt,
     "WHAT ANTENNA",
     crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
           "found nothing matching your search criteria of ANTENNA", ""}),
     owner_state({})},
    {"SearchFromTheFirstCommaIncludesTheComma",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({".001   N0CALL,ANTENNA", ".002   N0CALL, ANTENNA"})}},
     std::nullopt,
     "WHAT ,ANTENNA",
     index_heading("TECH", ",ANTENNA") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,ANTENNA"}, closing_with_hint()})),
     owner_state({".001"})},
    // "L," only occurs across the comma, which starts the subject part.
    {"CallSignBeforeTheCommaIsOutsideTheSubject",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({".001   N0CALL,ANTENNA"})}},
     std::nullopt,
     "WHAT L,ANTENNA",
     crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
           "found nothing matching your search criteria of L,ANTENNA", ""}),
     kUnchecked},
    {"MultiWordStringNeedsExactlyOneBlank",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes"),
                             line(".002", "N0CALL", "Antenna  notes"),
                             line(".003", "N0CALL", "Notes antenna"),
                             line(".004", "N0CALL", "antenna NOTES")})}},
     std::nullopt,
     "WHAT ANTENNA NOTES",
     index_heading("TECH", "ANTENNA NOTES") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,        Antenna notes",
                     "4      N0CALL,        antenna NOTES"},
                    closing_with_hint()})),
     owner_state({".001", ".004"})},
    {"SeventhWordIsIgnored",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({".001   X, A B C D E F G", ".002   X, A B C D E F H"})}},
     std::nullopt,
     "WHAT A B C D E F G",
     index_heading("TECH", "A B C D E F") +
         crlf(join(
             {{"", kHeadingLine, "1      X, A B C D E F G", "2      X, A B C D E F H"},
              closing_with_hint()})),
     kUnchecked},
    {"BlanksBetweenWordsOnTheRequestLineCollapse",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes")})}},
     std::nullopt,
     "WHAT   antenna    notes",
     index_heading("TECH", "ANTENNA NOTES") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,        Antenna notes"},
                    closing_with_hint()})),
     kUnchecked},
    {"NoWordsAndNoSavedStringGivesNoSearchCriteria",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes")})}},
     std::vector<std::string>{".009"},
     "WHAT",
     crlf({"No search criteria found"}),
     owner_state({".009"})},
    {"SavedStringOfBlanksOnlyGivesNoSearchCriteria",
     Config{},
     Door{"     "},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes")})}},
     std::nullopt,
     "W",
     crlf({"No search criteria found"}),
     kMissing},
    {"SavedSearchStringIsUsedWithoutWords",
     Config{},
     Door{"ANTENNA NOTES"},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes"),
                             line(".002", "N0CALL", "Antenna")})}},
     std::nullopt,
     "WHAT",
     index_heading("TECH", "ANTENNA NOTES") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,        Antenna notes"},
                    closing_with_hint()})),
     kUnchecked},
    {"SavedSearchStringLosesLeadingBlanks",
     Config{},
     Door{"   ANTENNA"},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes")})}},
     std::nullopt,
     "WHAT",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,        Antenna notes"},
                    closing_with_hint()})),
     kUnchecked},
    {"LowerCaseSavedStringIsComparedUpperCasedButShownAsSaved",
     Config{},
     Door{"antenna"},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna notes")})}},
     std::nullopt,
     "WHAT",
     index_heading("TECH", "antenna") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,        Antenna notes"},
                    closing_with_hint()})),
     kUnchecked},
    {"WordsOverrideTheSavedString",
     Config{},
     Door{"WEATHER"},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "Weather"), line(".002", "N0CALL", "Antenna")})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join(
             {{"", kHeadingLine, "2      N0CALL,        Antenna"}, closing_with_hint()})),
     kUnchecked},
    {"NoIndexFilesLeavesTheReadListAlone",
     Config{},
     Door{},
     {},
     std::vector<std::string>{".001", ".002"},
     "WHAT ANTENNA",
     crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
           "found nothing matching your search criteria of ANTENNA", ""}),
     owner_state({".001", ".002"})},
    {"NoIndexFilesAndNoReadListCreatesNoStateFile",
     Config{},
     Door{},
     {},
     std::nullopt,
     "WHAT ANTENNA",
     kUnchecked,
     kMissing},
    {"EmptyIndexFileStillReplacesTheReadList",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", ""}},
     std::vector<std::string>{".001"},
     "WHAT ANTENNA",
     kUnchecked,
     owner_state({})},
    {"EmptyLinesNeverMatchAndAreNoBadFormat",
     Config{},
     Door{},
     {{"DB/TECH0.IDX", crlf({"", line(".001", "N0CALL", "Antenna"), "",
                             line(".002", "N0CALL", "Antenna"), ""})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,        Antenna",
                     "2      N0CALL,        Antenna"},
                    closing_with_hint()})),
     owner_state({".001", ".002"})},
    {"LineWithoutCommaAfterTwoMatchesIsBadFormat",
     Config{},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "Antenna"), line(".002", "N0CALL", "Antenna"),
             ".003   no comma here", line(".004", "N0CALL", "Antenna")})},
      {"DB/TECH1.IDX", crlf({line(".100", "N0CALL", "Antenna")})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join(
             {{"", kHeadingLine, "1      N0CALL,        Antenna",
               "2      N0CALL,        Antenna", "Sorry, Bad search format, try again"},
              closing_with_hint()})),
     owner_state({".001", ".002"})},
    {"LineWithoutCommaBeforeAnyMatchGivesOnlyTheSorryLine",
     Config{},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({".001   ANTENNA without comma", line(".002", "N0CALL", "Antenna")})}},
     std::vector<std::string>{".009"},
     "WHAT ANTENNA",
     crlf({"Sorry, Bad search format, try again", ""}),
     owner_state({})},
    {"BadFormatKeepsTheReplyTail",
     Config{"5", "73 de sysop"},
     Door{},
     {{"DB/TECH0.IDX", crlf({"no comma"})}},
     std::nullopt,
     "WHAT ANTENNA",
     crlf({"Sorry, Bad search format, try again", "", "TECH 73 de sysop"}),
     kUnchecked},
    {"MatchingLineShorterThanFourIsBadFormat",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "X"), ",X", line(".002", "N0CALL", "X")})}},
     std::nullopt,
     "WHAT X",
     index_heading("TECH", "X") + crlf(join({{"", kHeadingLine, "1      N0CALL,        X",
                                              "Sorry, Bad search format, try again"},
                                             closing_with_hint()})),
     owner_state({".001"})},
    {"ShortLineThatDoesNotMatchIsNoBadFormat",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({",Y", line(".002", "N0CALL", "X")})}},
     std::nullopt,
     "WHAT X",
     index_heading("TECH", "X") +
         crlf(join({{"", kHeadingLine, "2      N0CALL,        X"}, closing_with_hint()})),
     kUnchecked},
    {"MaximumReachedAtFirstMatchOfFurtherFileShowsBareFileHeading",
     Config{},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "Antenna"), line(".002", "N0CALL", "Antenna")})},
      {"DB/TECH1.IDX",
       crlf({line(".100", "N0CALL", "Antenna"), line(".101", "N0CALL", "Antenna")})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,        Antenna",
                     "2      N0CALL,        Antenna", "", kHeadingLine},
                    max_warning(),
                    closing_with_hint()})),
     owner_state({".001", ".002"})},
    {"FileHeadingOnlyForIndexFilesWithMatches",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")})},
      {"DB/TECH1.IDX", crlf({line(".100", "N0CALL", "Weather")})},
      {"DB/TECH2.IDX",
       crlf({line(".200", "N0CALL", "Weather"), line(".201", "N0CALL", "Antenna")})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,        Antenna", "", kHeadingLine,
                     "201    N0CALL,        Antenna"},
                    closing_with_hint()})),
     owner_state({".001", ".201"})},
    // Written in reverse order so that creation order does not help.
    {"IndexFilesAreTakenInAscendingNameOrder",
     Config{"50"},
     Door{},
     {{"DB/TECH9.IDX", crlf({line(".900", "N0CALL", "Antenna")})},
      {"DB/TECH3.IDX", crlf({line(".300", "N0CALL", "Antenna")})},
      {"DB/TECH0.IDX", crlf({line(".000", "N0CALL", "Antenna")})}},
     std::nullopt,
     "WHAT ANTENNA",
     kUnchecked,
     owner_state({".000", ".300", ".900"})},
    {"OnlyTheDatabasesOwnIndexFilesAreRead",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")})},
      {"DB/TECHX.IDX", crlf({line(".002", "N0CALL", "Antenna")})},
      {"DB/TECH10.IDX", crlf({line(".003", "N0CALL", "Antenna")})},
      {"DB/TECHNIC0.IDX", crlf({line(".004", "N0CALL", "Antenna")})},
      {"DB/TECH.IDX", crlf({line(".005", "N0CALL", "Antenna")})},
      {"DB/TECH1.TXT", crlf({line(".006", "N0CALL", "Antenna")})}},
     std::nullopt,
     "WHAT ANTENNA",
     kUnchecked,
     owner_state({".001"})},
    {"LowerCaseIndexFileNameIsFound",
     Config{},
     Door{},
     {{"DB/tech0.idx", crlf({line(".001", "N0CALL", "Antenna")})}},
     std::nullopt,
     "WHAT ANTENNA",
     kUnchecked,
     owner_state({".001"})},
    {"NoSearchCriteriaKeepsTheReplyTail",
     Config{"5", "73 de sysop"},
     Door{},
     {},
     std::nullopt,
     "WHAT",
     crlf({"No search criteria found", "TECH 73 de sysop"}),
     kUnchecked},
    {"OldReplyFileIsReplaced",
     Config{},
     Door{},
     {{"U1.OUT", "old reply\r\n"},
      {"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Weather")})}},
     std::nullopt,
     "WHAT ANTENNA",
     crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
           "found nothing matching your search criteria of ANTENNA", ""}),
     kUnchecked},
    {"LineOfBlanksOnlyIsBadFormat",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "X"), "   ", line(".002", "N0CALL", "X")})}},
     std::nullopt,
     "WHAT X",
     index_heading("TECH", "X") + crlf(join({{"", kHeadingLine, "1      N0CALL,        X",
                                              "Sorry, Bad search format, try again"},
                                             closing_with_hint()})),
     owner_state({".001"})},
    {"IndexFilesWithLinuxLineEndsAreRead",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", line(".001", "N0CALL", "Antenna") + "\n" +
                           line(".002", "W1AW", "Antenna") + "\n"}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "1      N0CALL,        Antenna",
                     "2      W1AW,        Antenna"},
                    closing_with_hint()})),
     kUnchecked},
    {"LastLineWithoutLineEndIsRead",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "Antenna")}) + line(".002", "W1AW", "Antenna")}},
     std::nullopt,
     "WHAT ANTENNA",
     kUnchecked,
     owner_state({".001", ".002"})},
    {"TwoWordHeadingShowsTheWholeString",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Weather")})}},
     std::nullopt,
     "WHAT ANTENNA NOTES",
     crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
           "found nothing matching your search criteria of ANTENNA NOTES", ""}),
     kUnchecked},
};

// The plain tests above use the same suite name. They stay apart from these cases, which are
// listed under "Cases/WhatSearch".
class WhatSearch : public ::testing::TestWithParam<SearchCase> {};

// One body serves the whole table, so a new rule for WHAT needs just a new entry there, unless it
// needs steps that an entry cannot hold, such as a second command.
TEST_P(WhatSearch, GivesItsReplyAndReadList) {
    check(GetParam());
}

// The case names become test names, so they must be unique within the table and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, WhatSearch, ::testing::ValuesIn(kWhatSearchCases),
                         case_name);

// FROM searches the text up to and including the first comma for the words with a comma added:
// "CALL" is looked for as "CALL,". So "N0CALL," matches and "N0CALL ," does not, and "N0CALL,"
// typed with its own comma would need two. The words are upper-cased but the line is not, so
// "n0call" in a file is not found; WHAT differs in this. A line without a comma is passed over
// instead of ending the search, but a match shorter than four characters, such as "A,", still ends
// it.
const SearchCase kFromSearchCases[] = {
    {"MatchingLineShorterThanFourIsBadFormat",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "A", "X"), "A,", line(".002", "A", "X")})}},
     std::nullopt,
     "FROM A",
     index_heading("TECH", "A") + crlf(join({{"", kHeadingLine, "1      A,        X",
                                              "Sorry, Bad search format, try again"},
                                             closing_with_hint()})),
     owner_state({".001"})},
    {"CallSignDirectlyBeforeTheCommaMatches",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX",
       crlf({line(".001", "N0CALL", "Antenna"), line(".002", "N0CALL ", "Antenna"),
             line(".003", "n0call", "Antenna"), line(".004", "W1AW", "Antenna")})}},
     std::nullopt,
     "FROM CALL",
     index_heading("TECH", "CALL") +
         crlf(join(
             {{"", kHeadingLine, "1      N0CALL,        Antenna"}, closing_with_hint()})),
     owner_state({".001"})},
    {"LowerCaseWordOnTheRequestLineIsUpperCased",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")})}},
     std::nullopt,
     "from n0call",
     index_heading("TECH", "N0CALL") +
         crlf(join(
             {{"", kHeadingLine, "1      N0CALL,        Antenna"}, closing_with_hint()})),
     kUnchecked},
    {"OnlyTheTextUpToTheFirstCommaCounts",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({".001   AB, N0CALL, x", ".002   N0CALL,N0CALL,"})}},
     std::nullopt,
     "FROM N0CALL",
     index_heading("TECH", "N0CALL") +
         crlf(join({{"", kHeadingLine, "2      N0CALL,N0CALL,"}, closing_with_hint()})),
     owner_state({".002"})},
    {"LinesWithoutCommaNeverMatchAndAreNoBadFormat",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({".001   N0CALL", "", line(".002", "N0CALL", "Antenna")})}},
     std::nullopt,
     "FROM N0CALL",
     index_heading("TECH", "N0CALL") +
         crlf(join(
             {{"", kHeadingLine, "2      N0CALL,        Antenna"}, closing_with_hint()})),
     kUnchecked},
    {"MultiWordFromStringEndsWithTheComma",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({".001   ANN SMITH, notes", ".002   ANN  SMITH, notes"})}},
     std::nullopt,
     "FROM ANN SMITH",
     index_heading("TECH", "ANN SMITH") +
         crlf(join({{"", kHeadingLine, "1      ANN SMITH, notes"}, closing_with_hint()})),
     kUnchecked},
    {"WordEndingInACommaCannotMatch",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({".001   N0CALL,, x"})}},
     std::nullopt,
     "FROM N0CALL,",
     crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
           "found nothing matching your search criteria of N0CALL,", ""}),
     kUnchecked},
    {"SavedStringIsNotUsedButWordsAre",
     Config{"50"},
     Door{"W1AW"},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "x"), line(".002", "W1AW", "y")})}},
     std::nullopt,
     "FROM N0CALL",
     kUnchecked,
     owner_state({".001"})},
    {"FromWithoutWordsIsNotASearch",
     Config{},
     Door{"N0CALL"},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")})}},
     std::nullopt,
     "FROM",
     crlf({"*** What?", "TECH ? for help"}),
     kMissing},
    {"NothingFoundText",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({line(".001", "N0CALL", "Antenna")})}},
     std::nullopt,
     "FROM W1AW",
     crlf({"A search of the TECH data at TEST SITE on MM-DD-YYYY at HH:MM:SS",
           "found nothing matching your search criteria of W1AW", ""}),
     owner_state({})},
};

// A suite of its own lets this table reuse a case name from the WHAT table, as
// MatchingLineShorterThanFourIsBadFormat does.
class FromSearch : public ::testing::TestWithParam<SearchCase> {};

// Reply and read list are checked together, since a line that is wrongly matched or skipped can
// affect both.
TEST_P(FromSearch, GivesItsReplyAndReadList) {
    check(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, FromSearch, ::testing::ValuesIn(kFromSearchCases),
                         case_name);

// Columns 1 to 4 are always treated as the tag, even when the comma or part of the text falls
// inside them. The number is read after column 1, past leading blanks, and is 0 without digits: ".
// 12" gives 12 and ".ABC" gives 0. The read list entry is made separately: trailing blanks are
// removed from the tag, zeros are put in front, and a point goes before the last three characters.
// So ".42 " becomes "000.42" and then "..42", though the number shown is 42.
const SearchCase kSearchShownLineCases[] = {
    {"ShownNumberIsPaddedToFourAndKeepsTrailingBlanks",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({".000   A,X   ", ".099 B,X", ".05,X"})},
      {"DB/TECH9.IDX", crlf({".999C,X"})}},
     std::nullopt,
     "WHAT X",
     index_heading("TECH", "X") +
         crlf(join({{"", kHeadingLine, "0      A,X   ", "99   B,X", "5   X", "",
                     kHeadingLine, "999 C,X"},
                    closing_with_hint()})),
     owner_state({".000", ".099", ".05,", ".999"})},
    // Columns 1-4: a point, 4, 2 and a blank.
    {"IrregularTagGivesNumberAndSearchFormEntry",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({".42 N0CALL, Antenna"})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "42  N0CALL, Antenna"}, closing_with_hint()})),
     owner_state({"..42"})},
    {"NumberReadingStopsAtTheFirstNonDigit",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({".1A2 P, Antenna", ".ABC Q, Antenna", ". 12 R, Antenna",
                             ".1 2 S, Antenna"})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "1    P, Antenna", "0    Q, Antenna",
                     "12   R, Antenna", "1    S, Antenna"},
                    closing_with_hint()})),
     owner_state({".1A2", ".ABC", ". 12", ".1 2"})},
    {"CommaInColumnOne",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({",ANTENNA X"})}},
     std::nullopt,
     "WHAT ANTENNA",
     index_heading("TECH", "ANTENNA") +
         crlf(join({{"", kHeadingLine, "0   ENNA X"}, closing_with_hint()})),
     owner_state({".ANT"})},
    // The first comma stands in column 3, so "X," in the From part matches.
    {"ShortTagWithCommaInsideColumnsOneToFour",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({"AX,Antenna"})}},
     std::nullopt,
     "FROM X",
     index_heading("TECH", "X") +
         crlf(join({{"", kHeadingLine, "0   ntenna"}, closing_with_hint()})),
     owner_state({".X,A"})},
    // "7  ," keeps its inner blanks: "." + last three of "0007  ,". ".5  " loses its
    // trailing blanks first: "." + last three of "000.5".
    {"SearchFormEntryOfTagWithTrailingBlanksRemoved",
     Config{"50"},
     Door{},
     {{"DB/TECH0.IDX", crlf({"7  ,ANTENNA", ".5  , ANTENNA"})}},
     std::nullopt,
     "WHAT ANTENNA",
     kUnchecked,
     owner_state({".  ,", ".0.5"})},
};

// Kept apart from the two search suites because its table has both WHAT and FROM cases: the layout
// of a shown line and its entry is the same for both.
class SearchShownLine : public ::testing::TestWithParam<SearchCase> {};

// The shown number and the saved entry come from the same four columns by different rules, so a
// case that checks one does not cover the other.
TEST_P(SearchShownLine, GivesItsReplyAndReadList) {
    check(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchShownLine,
                         ::testing::ValuesIn(kSearchShownLineCases), case_name);

}  // namespace
}  // namespace quelvan::test::search_commands
