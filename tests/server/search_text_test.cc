// FIND and TEXT on the fixture database of search_site.h, run in this
// process: the server searches the data files of the user's read list;
// replies and read state files are compared whole.
#include <gtest/gtest.h>

#include <cstdio>

#include "server/search_site.h"

namespace quelvan::test::search {
namespace {

// FIND and TEXT go through the entries of the user's read list in order, search the data file each
// one names and write the matching entries back as the new list. The index files only supply the
// line shown for a match. A test therefore writes a read list before each run, and often adds an
// entry that must not match: a search without any match keeps the list, so only a dropped entry
// proves that something was found.
class FindAndTextOverDataFiles : public ::testing::Test {
  protected:
    void SetUp() override { site.write_database(); }
    SearchSite site;
};

class FindAndTextSpelling : public ::testing::TestWithParam<const char*> {};

// The match is made in the data file and not in the subject: .001 is found by TUNER though its
// index line speaks of antenna notes. Unlike WHAT, the reply has no search heading or file
// headings, just the lines, an empty line and the closing lines.
TEST_P(FindAndTextSpelling, NarrowTheReadList) {
    SearchSite site;
    site.write_database();
    site.write_read_list({".001", ".002", ".003", ".004", ".007", ".101"});
    auto result = site.run(GetParam());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(site.reply(),
              reply_of(lines_of({{"1      N0CALL,        Antenna notes for 40 m",
                                  "4      n0call,        Lower case sender",
                                  "7      ANTENNA,       Club meeting",
                                  "101    VE3XYZ,        Tuner build", ""},
                                 closing_lines()})));
    EXPECT_EQ(site.read_state(), read_list({".001", ".004", ".007", ".101"}));
}

INSTANTIATE_TEST_SUITE_P(Commands, FindAndTextSpelling,
                         ::testing::Values("FIND TUNER", "TEXT TUNER", "FIND tuner"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return name_of_command(info.param);
                         });

TEST_F(FindAndTextOverDataFiles, SeveralWordsAreOneString) {
    site.write_read_list({".001", ".003"});
    site.run("FIND REPLACE THE FUSE");
    EXPECT_EQ(site.read_state(), read_list({".003"}));
    // The first FIND has narrowed the list to .003, so it is written again. REPLACE FUSE stands
    // nowhere in that form, and the search without a match leaves both entries.
    site.write_read_list({".001", ".003"});
    site.run("FIND REPLACE FUSE");
    EXPECT_EQ(site.read_state(), read_list({".001", ".003"}));
}

TEST_F(FindAndTextOverDataFiles, TheLastByteOfADataFileIsSearchedToo) {
    // TECH.101 ends in "BALUN" without a line end.
    site.write_read_list({".001", ".101"});
    // The final N is the last byte of the file. A search that stopped one byte short would see
    // only BALU, match nothing and leave .001 in the list.
    site.run("FIND BALUN");
    EXPECT_EQ(
        site.reply(),
        reply_of(lines_of({{"101    VE3XYZ,        Tuner build", ""}, closing_lines()})));
    EXPECT_EQ(site.read_state(), read_list({".101"}));
}

TEST_F(FindAndTextOverDataFiles, ALongDataFileIsSearchedToItsEnd) {
    // BALUN starts after 40002 bytes, so the search has to read on far beyond the beginning of the
    // file to drop .002 and keep .003.
    site.dir.write("db/TECH.003", std::string(40000, 'x') + "\r\nBALUN");
    site.write_read_list({".003", ".002"});
    site.run("FIND BALUN");
    EXPECT_EQ(site.read_state(), read_list({".003"}));
}

// "line2" is the last text before the Ctrl-Z and is found, its last byte
// included; what follows the Ctrl-Z is never shown by READ and so is never
// found.
struct CtrlZCase {
    const char* command;
    // For a search that must find nothing, this is the list as it was before the run.
    std::vector<std::string> read_list_after;
    const char* reply_starts = nullptr;  // when it is checked
};

class TheTextEndsAtTheFirstCtrlZ : public ::testing::TestWithParam<CtrlZCase> {};

TEST_P(TheTextEndsAtTheFirstCtrlZ, AsReadShowsIt) {
    SearchSite site;
    site.write_database();
    // The hex escape ends at 1a only because S is not a hex digit. A following text that began
    // with a digit or a letter from A to F would be taken into the escape.
    site.dir.write("db/TECH.002", std::string("line2\x1aSECRET\r\n"));
    site.write_read_list({".001", ".002"});
    site.run(GetParam().command);
    EXPECT_EQ(site.read_state(), read_list(GetParam().read_list_after));
    if (GetParam().reply_starts != nullptr) {
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix. The whole reply is printed when it fails.
        EXPECT_EQ(site.reply().rfind(GetParam().reply_starts, 0), 0u) << site.reply();
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, TheTextEndsAtTheFirstCtrlZ,
                         ::testing::Values(CtrlZCase{"FIND LINE2", {".002"}},
                                           CtrlZCase{
                                               "FIND SECRET",
                                               {".001", ".002"},
                                               "No files found that matched SECRET\r\n"}),
                         [](const ::testing::TestParamInfo<CtrlZCase>& info) {
                             return name_of_command(info.param.command);
                         });

TEST_F(FindAndTextOverDataFiles, TheSavedSearchStringStandsInForMissingWords) {
    site.set_saved_search("BALUN");
    site.write_read_list({".001", ".101"});
    site.run("TEXT");
    // Entry .001 has been dropped, so TEXT did search for the saved BALUN.
    EXPECT_EQ(site.read_state(), read_list({".101"}));
}

TEST_F(FindAndTextOverDataFiles, AnEmptyDataFileMatchesNothing) {
    site.dir.write("db/TECH.003", "");
    site.write_read_list({".003"});
    site.run("FIND E");
    EXPECT_EQ(site.read_state(), read_list({".003"}));
    // The list holds .003 whether the file matched or not, so only this first line of the reply
    // tells the two apart.
    EXPECT_EQ(site.reply().rfind("No files found that matched E\r\n", 0), 0u);
}

// Here FIND differs from WHAT, which empties the read list when its search finds nothing. The user
// can try another word on the same files.
TEST_F(FindAndTextOverDataFiles, NothingMatchedKeepsTheReadList) {
    site.write_read_list({".001", ".002"});
    site.run("FIND ZEPPELIN");
    EXPECT_EQ(
        site.reply(),
        reply_of({"No files found that matched ZEPPELIN",
                  "in the database at TEST BBS on MM-DD-YYYY at HH:MM:SS", "", ""}));
    EXPECT_EQ(site.read_state(), read_list({".001", ".002"}));
}

// The read state file there is (none: nothing) when the user has no list
// of this door and database.
struct NoListCase {
    const char* name;
    // The first line names the user, the second the database, and the entries follow. Each case
    // changes one of the first two lines and keeps .001, whose data file holds the word searched
    // for, so using the list by mistake would show up in the reply.
    const char* state;
};

class WithoutAReadListOfThisUser : public ::testing::TestWithParam<NoListCase> {};

TEST_P(WithoutAReadListOfThisUser, ThereIsNothingToNarrow) {
    SearchSite site;
    site.write_database();
    site.dir.remove("USER1.NXT");
    if (GetParam().state != nullptr)
        site.dir.write("USER1.NXT", GetParam().state);
    site.run("FIND ANTENNA");
    EXPECT_EQ(site.reply(), reply_of({"No more found"}));
    // The file is gone after the run, even when it held a list for another user or database.
    EXPECT_FALSE(site.dir.exists("USER1.NXT"));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, WithoutAReadListOfThisUser,
    ::testing::Values(NoListCase{"NoReadStateFile", nullptr},
                      NoListCase{"AnotherUsersList", "USER2\r\nTECH\r\n.001\r\n"},
                      NoListCase{"AnotherDatabasesList", "USER1\r\nGEN\r\n.001\r\n"}),
    [](const ::testing::TestParamInfo<NoListCase>& info) { return info.param.name; });

TEST_F(FindAndTextOverDataFiles, MissingFilesAndNamesThatAreNoPlainFileNamesAreSkipped) {
    // TECH/../OUTSIDE.TXT would reach db/OUTSIDE.TXT through the directory
    // db/TECH; neither it nor a wildcard is ever opened.
    site.dir.mkdir("db/TECH");
    // The text holds the word searched for, so opening this file through the read list would add
    // an entry to the new list. The directory made above is needed for the path to lead here at
    // all.
    site.dir.write("db/OUTSIDE.TXT", "POWER everywhere\r\n");
    site.dir.write("OUTSIDE.TXT", "POWER everywhere\r\n");
    // An entry is joined to the database name, so the second leads to db/OUTSIDE.TXT and the third
    // to OUTSIDE.TXT one level up. The entry .003 with trailing blanks still names TECH.003 and is
    // written back without the blanks.
    site.write_read_list({".301", "/../OUTSIDE.TXT", "/../../OUTSIDE.TXT", ".*",
                          "not an entry", ".003   ", ".00?"});
    site.run("FIND POWER");
    EXPECT_EQ(site.reply(),
              reply_of(lines_of(
                  {{"3      K1ABC,         Power supply repair", ""}, closing_lines()})));
    EXPECT_EQ(site.read_state(), read_list({".003"}));
}

// The new list and the reply are filled separately: .008 matches and keeps its place before .003,
// but without an index line there is nothing to show for it.
TEST_F(FindAndTextOverDataFiles, AMatchingFileWithoutAnIndexLineIsListedButNotShown) {
    site.dir.write("db/TECH.008", "Spare fuse box\r\n");
    site.write_read_list({".008", ".003"});
    site.run("FIND FUSE");
    EXPECT_EQ(site.reply(),
              reply_of(lines_of(
                  {{"3      K1ABC,         Power supply repair", ""}, closing_lines()})));
    EXPECT_EQ(site.read_state(), read_list({".008", ".003"}));
}

// Entry .205 belongs to index file 2, which does not exist. This ends the run, unlike an index
// file that merely lacks the line. The entry is already in the new list when the index file is
// looked for, while .300 is never reached.
TEST_F(FindAndTextOverDataFiles, AMissingIndexFileEndsTheRunThroughTheErrorHandler) {
    site.dir.write("db/TECH.205", "Antenna at the 205 site\r\n");
    site.write_read_list({".001", ".205", ".300"});
    auto result = site.run("FIND ANTENNA");
    EXPECT_EQ(result.status, 1);
    // The reply breaks off after the first shown line, without the empty line and closing lines of
    // a finished run.
    EXPECT_EQ(site.reply(), crlf({"1      N0CALL,        Antenna notes for 40 m"}));
    EXPECT_NE(site.dir.read("ERROR.LOG").find("53"), std::string::npos);
    // What was written of the new list stays written.
    EXPECT_EQ(site.read_state(), read_list({".001", ".205"}));
}

// A database of `files` data files .000 up, each with an index line; the
// first `matching` hold the word MATCH. The read list names them all.
class FindOverManyFiles : public ::testing::Test {
  protected:
    // The hundreds digit picks the index file, so .149 goes into index 1. At most 1000 files fit:
    // beyond that the ten index lists and the three-digit tags would not be enough. The database
    // consists of what is written here, as write_database is not called.
    void write(int files, int matching) {
        std::vector<std::vector<std::string>> index(10);
        std::vector<std::string> entries;
        for (int n = 0; n < files; ++n) {
            char tag[16];
            std::snprintf(tag, sizeof tag, ".%03d", n);
            index[n / 100].push_back(std::string(tag) + "   N0CALL,        Item " +
                                     std::to_string(n));
            site.dir.write(std::string("db/TECH") + tag,
                           n < matching ? "A MATCH here\r\n" : "Nothing here\r\n");
            entries.push_back(tag);
        }
        for (int digit = 0; digit < 10; ++digit) {
            if (!index[digit].empty())
                site.write_index(digit, index[digit]);
        }
        site.write_read_list(entries);
    }
    // Four columns for the number and three blanks give the seven columns of the tag in an index
    // line.
    static std::string shown(int n) {
        char line[64];
        std::snprintf(line, sizeof line, "%-4d   N0CALL,        Item %d", n, n);
        return line;
    }
    static std::vector<std::string> shown_up_to(int count) {
        std::vector<std::string> lines;
        for (int n = 0; n < count; ++n)
            lines.push_back(shown(n));
        return lines;
    }
    // The count itself is not included: 2 gives .000 and .001.
    static std::vector<std::string> tags_up_to(int count) {
        std::vector<std::string> tags;
        for (int n = 0; n < count; ++n) {
            char tag[16];
            std::snprintf(tag, sizeof tag, ".%03d", n);
            tags.push_back(tag);
        }
        return tags;
    }

    SearchSite site;
};

// FIND over 30 files of which 19, 20 or 25 match, against a maximum of 20.
class FindWarningOverManyFiles : public FindOverManyFiles,
                                 public ::testing::WithParamInterface<int> {};

// The warning is missing at 19 matches and present at 20 and 25. It cuts nothing off, unlike the
// maximum in WHAT: all 25 lines are shown and listed. The maximum of 20 is the one SearchSite has
// when none is passed.
TEST_P(FindWarningOverManyFiles, ComesFromTheMaximumOnwardsAndEveryMatchIsShown) {
    const std::vector<std::string> warning = {
        "Kesotech found more files than the sysops maximum of  20", "Searching for MATCH",
        "Please re-try request using a narrower search criteria "};
    const int matching = GetParam();
    write(30, matching);
    site.run("FIND MATCH");
    // The warning stands between the last shown line and the empty line, so it is left out without
    // moving anything else.
    EXPECT_EQ(site.reply(),
              reply_of(lines_of({shown_up_to(matching),
                                 matching >= 20 ? warning : std::vector<std::string>{},
                                 {""},
                                 closing_lines()})));
    EXPECT_EQ(site.read_state(), read_list(tags_up_to(matching)));
}

INSTANTIATE_TEST_SUITE_P(Matches, FindWarningOverManyFiles,
                         ::testing::Values(19, 20, 25));

// All 150 files match, so the limit alone decides the result: .000 to .099 are shown and listed,
// and .100 to .149 drop out of the read list although they would match.
TEST_F(FindOverManyFiles, OnlyTheFirstHundredEntriesAreSearched) {
    write(150, 150);
    site.run("TEXT MATCH");
    EXPECT_EQ(site.reply(),
              reply_of(lines_of(
                  {shown_up_to(100),
                   {"Kesotech found more files than the sysops maximum of  20",
                    "Searching for MATCH",
                    "Please re-try request using a narrower search criteria ", ""},
                   closing_lines()})));
    EXPECT_EQ(site.read_state(), read_list(tags_up_to(100)));
}

}  // namespace
}  // namespace quelvan::test::search
