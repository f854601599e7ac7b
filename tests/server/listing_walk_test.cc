// The walk over the index files, run in this process: listing sizes, starting
// points from the newest-number file, the top block, rings of index files
// that must end, start lines and files beyond the 105-line tables, short
// listing state files, and door files whose batch lines look like records.
#include <gtest/gtest.h>

#include "server/listing_site.h"
#include "support/test_names.h"

namespace quelvan::test {
namespace {

// One command run against the same two index files, with 457 as the newest number. `listed` counts
// the entries expected from 457 downward. `position` and `resume` are the first two numbers of the
// saved state: a number in the block where the walk stopped, and the next line to read there,
// counted from 1. Both are text with a blank on each side, because the state file is compared
// literally.
struct SizeCase {
    const char* command;
    int listed;
    const char* position;
    const char* resume;
};

const SizeCase kSizeCases[] = {
    {"LIST", 20, " 457 ", " 38 "},     {"LIST 5", 5, " 457 ", " 53 "},
    {"LIST 0", 20, " 457 ", " 38 "},   {"LIST -3", 20, " 457 ", " 38 "},
    {"LIST ABC", 20, " 457 ", " 38 "}, {"LIST 2.5", 3, " 457 ", " 55 "},
    {"LAST", 20, " 457 ", " 38 "},     {"LAST 5", 5, " 457 ", " 53 "},
    {"LIST 60", 60, " 357 ", " 98 "},
};

class ListingSizeWord : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ListingSizeWord, FirstArgumentWordAboveZeroOrTwenty) {
    const SizeCase& c = GetParam();
    ListingSite site;
    site.write_index(3, 100);
    site.write_index(4, 58);
    site.newest("457");
    ASSERT_EQ(site.run(c.command).status, 0);
    // Both ends of the range are included, hence the + 1: a size of 5 expects 457 down to 453.
    EXPECT_EQ(site.reply(),
              reply_of(site.shown_range(457, 457 - c.listed + 1), kMoreLine));
    EXPECT_EQ(site.read_list(), read_list_of(tags(457, 457 - c.listed + 1)));
    EXPECT_EQ(site.state_file(), state_of(c.position, c.resume, " 0 "));
}

// GoogleTest accepts only letters, digits and underscores in a parameterized test name and wants
// each name unique, so a command such as "LIST -3" cannot serve unchanged.
INSTANTIATE_TEST_SUITE_P(Commands, ListingSizeWord, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             return name_of_command(info.param.command);
                         });

TEST(ListingSize, MoreTakesItsOwnSize) {
    ListingSite site;
    site.write_index(3, 100);
    site.write_index(4, 58);
    site.newest("457");
    site.run("LIST");
    site.run("MORE 50");
    EXPECT_EQ(site.reply(), reply_of(site.shown_range(437, 388), kMoreLine));
    EXPECT_EQ(site.state_file(), state_of(" 357 ", " 88 ", " 0 "));
    // The 50 is not remembered: a MORE without a size goes back to twenty entries, 387 to 368.
    site.run("MORE");
    EXPECT_EQ(site.reply(), reply_of(site.shown_range(387, 368), kMoreLine));
}

// One newest number with the index files it meets. `capacity` is handed to the site and sets where
// the ring's top block lies. `files` writes the index files, so each case can leave out files or
// lines. An empty `listed` stands for the long run that the test body works out itself.
struct StartCase {
    const char* name;
    const char* capacity;
    const char* newest;
    std::function<void(ListingSite&)> files;
    const char* command;
    std::vector<int> listed;
    const char* position;
    const char* resume;
};

const StartCase kStartCases[] = {
    {"457 starts in file 4 at line 58",
     "1000",
     "457",
     [](ListingSite& s) { s.write_index(4, 58); },
     "LIST 1",
     {457},
     " 457 ",
     " 57 "},
    {"457 starts at line 57 when line 58 is empty",
     "1000",
     "457",
     [](ListingSite& s) {
         std::vector<std::string> lines;
         for (int n = 400; n <= 456; ++n)
             lines.push_back(index_line(n, default_subject(n)));
         lines.push_back("");
         s.write_index_lines(4, lines);
     },
     "LIST 1",
     {456},
     " 457 ",
     " 56 "},
    {"300 starts in file 3 at line 1",
     "1000",
     "300",
     [](ListingSite& s) { s.write_index(3, 100); },
     "LIST 1",
     {300},
     " 300 ",
     " 0 "},
    {"100 walks down to position 0, which starts at line 100",
     "1000",
     "100",
     [](ListingSite& s) {
         s.write_index(0, 100);
         s.write_index(1, 100);
     },
     "LIST 3",
     {100, 99, 98},
     " 0 ",
     " 98 "},
    {"a 99-line file 0 then starts at line 99, whatever file 1 held there",
     "1000",
     "100",
     [](ListingSite& s) {
         s.write_index(0, 99);
         s.write_index(1, 100);
     },
     "LIST 3",
     {100, 98, 97},
     " 0 ",
     " 97 "},
    {"57 walks to -43, which goes on with the top block 900",
     "1000",
     "57",
     [](ListingSite& s) {
         // File 0 gives 58 entries, 57 to 0. Lowering 57 by 100 gives -43, so the walk wraps to
         // block 900, and the two entries still wanted are 999 and 998.
         s.write_index(0, 100);
         s.write_index(9, 100);
     },
     "LIST 60",
     {},
     " 900 ",
     " 98 "},
    {"with a capacity of 500 the top block is 400",
     "500",
     "57",
     [](ListingSite& s) {
         // File 4 is the top block here but has only 58 lines, so its highest entry is 457, not
         // 499.
         s.write_index(0, 100);
         s.write_index(4, 58);
     },
     "LIST 60",
     {},
     " 400 ",
     " 97 "},
};

class ListingStartingPoint : public ::testing::TestWithParam<StartCase> {};

TEST_P(ListingStartingPoint, NewestNumberGivesFileAndStartLine) {
    const StartCase& c = GetParam();
    ListingSite site(c.capacity);
    c.files(site);
    site.newest(c.newest);
    ASSERT_EQ(site.run(c.command).status, 0);
    std::vector<int> listed = c.listed;
    if (listed.empty()) {
        // 057 down to 000, then two entries from the top of the top block.
        for (int n = 57; n >= 0; --n)
            listed.push_back(n);
        // The first entry after the wrap depends on how full the top file is: file 9 is written
        // with 100 lines, file 4 with 58.
        int top = std::string(c.capacity) == "1000" ? 999 : 457;
        listed.push_back(top);
        listed.push_back(top - 1);
    }
    std::vector<std::string> lines;
    for (int n : listed)
        lines.push_back(site.shown(n));
    EXPECT_EQ(site.reply(), reply_of(lines, kMoreLine));
    EXPECT_EQ(site.state_file(), state_of(c.position, c.resume, " 0 "));
}

INSTANTIATE_TEST_SUITE_P(Newest, ListingStartingPoint, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             return name_of_words(info.param.name);
                         });

// Every index file of the ring exists, so only the bound of one pass over
// the ring can end these walks.
class ListingOverAFullRing : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so a test may overwrite these ten files
    // without touching the next one.
    void SetUp() override {
        for (int digit = 0; digit <= 9; ++digit)
            site.write_index(digit, 100);
        site.newest("457");
    }
    // 457 down to 000, then 999 down to 458: every entry once.
    std::vector<std::string> whole_ring(int from) const {
        return join({site.shown_range(from, 0), site.shown_range(999, from + 1)});
    }
    ListingSite site;
};

// The size exceeds the 1000 entries there are, so the walk ends by coming back to its start, not
// by reaching the count. It must end just above the start line: 458 is the last entry and 457 is
// not listed again.
TEST_F(ListingOverAFullRing, AVeryLargeSizeListsEveryEntryOnce) {
    ASSERT_EQ(site.run("LIST 5000").status, 0);
    EXPECT_EQ(site.reply(), reply_of(whole_ring(457), kNoMoreLine));
    EXPECT_EQ(site.read_list(), read_list_of(join({tags(457, 0), tags(999, 458)})));
    // With nothing left to list no state is saved, which is why the MORE below finds nothing to go
    // on from.
    EXPECT_FALSE(site.dir.exists("USER1.MOR"));
    // The mark is the newest entry, where the walk began, not 458, where it ended.
    EXPECT_EQ(site.door(), ListingSite::door_file("TECH 1    .457   N0C457,"));

    site.run("MORE");
    EXPECT_EQ(site.reply(), crlf({"No more found", std::string(kTail)}));
}

TEST_F(ListingOverAFullRing, MineThatNothingMatchesEnds) {
    // The record's second part holds the user's search word. As no entry matches XYZZY, the count
    // never rises and cannot stop the walk.
    site.set_record(marker_of(site.line(440)), "XYZZY");
    ASSERT_EQ(site.run("MINE").status, 0);
    EXPECT_EQ(site.reply(), crlf({"Nothing matching your search { XYZZY } was found",
                                  std::string(kTail)}));
    // The read list is still written, but without entries, so NEXT cannot pick up an older list.
    EXPECT_EQ(site.read_list(), read_list_of({}));
    EXPECT_FALSE(site.dir.exists("USER1.MOR"));
}

TEST_F(ListingOverAFullRing, MoreFromTheMiddleOfAFileEndsAboveItsStartLine) {
    site.set_record(marker_of(site.line(457)), "");
    site.state({"USER1", "TECH", " 457 ", " 30 ", " 2 "});
    ASSERT_EQ(site.run("MORE 5000").status, 0);
    // The banner first, since the saved state was 2; the marker line 457
    // is met again later, but the banner is written once.
    EXPECT_EQ(site.reply(),
              reply_of(join({{banner_for(457)}, whole_ring(429)}), kNoMoreLine));
    EXPECT_FALSE(site.dir.exists("USER1.MOR"));
}

TEST_F(ListingOverAFullRing, OnlyShortLinesListNothingAndEnd) {
    for (int digit = 0; digit <= 9; ++digit) {
        std::vector<std::string> lines;
        // Cut to 14 characters, each line is too short to be listed, yet it is not empty. The door
        // mark expected below still names 457, so marking does not depend on an entry having been
        // listed.
        for (int n = digit * 100; n < digit * 100 + 100; ++n)
            lines.push_back(index_line(n, "").substr(0, 14));
        site.write_index_lines(digit, lines);
    }
    ASSERT_EQ(site.run("LIST").status, 0);
    EXPECT_EQ(site.reply(), reply_of({}, kNoMoreLine));
    EXPECT_EQ(site.read_list(), read_list_of({}));
    EXPECT_EQ(site.door(), ListingSite::door_file("TECH 1    .457   N0C457,"));
}

TEST(ListingRingEnd, ATopBlockOfZeroIsARingOfOneFile) {
    ListingSite site("100");
    site.write_index(0, 100);
    site.newest("57");
    ASSERT_EQ(site.run("LIST 500").status, 0);
    EXPECT_EQ(
        site.reply(),
        reply_of(join({site.shown_range(57, 0), site.shown_range(99, 58)}), kNoMoreLine));
    EXPECT_FALSE(site.dir.exists("USER1.MOR"));
}

// A single-precision number of this size cannot show a change of 100, so the walk would read the
// same file forever. It must notice that the position stayed the same and end after one pass of
// 100 entries, short of the 500 asked for.
TEST(ListingRingEnd, APositionThatCannotBeLoweredEnds) {
    // 3E+38 less 100 is 3E+38 again; its file is TECH+.IDX.
    ListingSite site;
    std::vector<std::string> lines;
    for (int n = 0; n < 100; ++n)
        lines.push_back(index_line(n, default_subject(n)));
    site.dir.write("db/TECH+.IDX", crlf(lines));
    site.state({"USER1", "TECH", " 3E+38 ", " 100 ", " 0 "});
    ASSERT_EQ(site.run("MORE 500").status, 0);
    std::vector<std::string> shown;
    for (int n = 99; n >= 0; --n)
        shown.push_back(ListingSite::shown_of(n, lines[n]));
    EXPECT_EQ(site.reply(), reply_of(shown, kNoMoreLine));
}

TEST(ListingTablesAndDoorLines, AStartLineBeyondTheTableStartsAtItsLastLine) {
    ListingSite site;
    site.write_index(4, 120);  // 400 to 519
    site.state({"USER1", "TECH", " 457 ", " 500 ", " 0 "});
    site.run("MORE 2");
    EXPECT_EQ(
        site.reply(),
        reply_of({ListingSite::shown_of(504, index_line(504, default_subject(504))),
                  ListingSite::shown_of(503, index_line(503, default_subject(503)))},
                 kMoreLine));
    EXPECT_EQ(site.state_file(), state_of(" 457 ", " 103 ", " 0 "));
}

TEST(ListingTablesAndDoorLines, ADoorFileOfManyLinesIsWrittenBackWhole) {
    ListingSite site;
    site.write_index(4, 58);
    site.newest("457");
    std::vector<std::string> door = {"@GOTO TECH"};
    for (int i = 0; i < 140; ++i)
        door.push_back("X" + std::to_string(100 + i) + " 1");
    door.push_back("TECH 7    .300   N0C300,ANTENNA");
    // The empty line and the uneven blanks of the next record must come back unchanged: only the
    // record of the listed database is rewritten.
    door.push_back("");
    door.push_back("Y1   2");
    for (const char* line :
         {":TECH", "@ECHO OFF", "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"})
        door.push_back(line);
    site.dir.write("doors/USER1.BAT", crlf(door));

    site.run("LIST 1");
    // Index 141 is the TECH record, after the @GOTO line and the 140 X records. Its mark moves
    // from 300 to 457 while the search word ANTENNA stays.
    door[141] = "TECH 7    .457   N0C457,ANTENNA";
    EXPECT_EQ(site.door(), crlf(door));
}

// A database QUEL matches the start of the launch line, and one named EXIT
// the last line: neither is a configuration record.
class BatchLinesOfTheDoorFile : public ::testing::TestWithParam<const char*> {};

// Only the line with the database name and port 2 gains a mark. The TECH record, the label, the
// launch line and EXIT must come back as they were, or the batch file would no longer run.
TEST_P(BatchLinesOfTheDoorFile, AreNeverMarked) {
    const char* database = GetParam();
    ListingSite site;
    site.dir.write("QUELVAN.CFG", crlf({"Test BBS", "text/", "doors/", "20", "NONE",
                                        std::string(database) + " db/", "1000", "EOF"}));
    std::vector<std::string> lines;
    for (int n = 400; n <= 457; ++n)
        lines.push_back(index_line(n, default_subject(n)));
    site.dir.write("db/" + std::string(database) + "4.IDX", crlf(lines));
    site.dir.write("LAST" + std::string(database), "457\r\n");
    site.dir.write(
        "doors/USER1.BAT",
        crlf({"@GOTO " + std::string(database), "TECH 1", std::string(database) + " 2",
              ":" + std::string(database), "@ECHO OFF",
              "QUELVAN !" + std::string(database) + " @%1 %2 %3 %4 %5 %6 %7 %8 %9",
              "EXIT"}));
    // The whole command line is given here because the database is not TECH.
    site.run_line("!" + std::string(database) + " @USER1 <USER1> *LIST 1");
    EXPECT_EQ(site.dir.read("doors/USER1.BAT"),
              crlf({"@GOTO " + std::string(database), "TECH 1",
                    std::string(database) + " 2    .457   N0C457,",
                    ":" + std::string(database), "@ECHO OFF",
                    "QUELVAN !" + std::string(database) + " @%1 %2 %3 %4 %5 %6 %7 %8 %9",
                    "EXIT"}));
}

INSTANTIATE_TEST_SUITE_P(Databases, BatchLinesOfTheDoorFile,
                         ::testing::Values("QUEL", "EXIT"));

TEST(ListingShortStateFile, AMissingBannerStateCountsAsZero) {
    ListingSite site;
    site.write_index(4, 58);
    site.set_record(marker_of(site.line(450)), "");
    site.state({"USER1", "TECH", " 457 ", " 55 "});
    ASSERT_EQ(site.run("MORE 10").status, 0);
    // The banner does not count toward the size: four entries above it and six below make the ten
    // asked for. Writing it sets the saved state to 2.
    EXPECT_EQ(site.reply(), reply_of(join({site.shown_range(454, 451),
                                           {banner_for(450)},
                                           site.shown_range(450, 445)}),
                                     kMoreLine));
    EXPECT_EQ(site.state_file(), state_of(" 457 ", " 45 ", " 2 "));
}

TEST(ListingShortStateFile, ADueBannerWaitsForALastFile) {
    // The saved 2 becomes 1, but without a last file no banner is written
    // and the state is saved as 1.
    ListingSite site;
    // No record is set, so there is no last file that a banner could refer to.
    site.write_index(4, 58);
    site.state({"USER1", "TECH", " 457 ", " 58 ", " 2 "});
    site.run("MORE 2");
    EXPECT_EQ(site.reply(), reply_of(site.shown_range(457, 456), kMoreLine));
    EXPECT_EQ(site.state_file(), state_of(" 457 ", " 56 ", " 1 "));
}

}  // namespace
}  // namespace quelvan::test
