// READ, NEXT and ALL on the fixture database of search_site.h, run in this
// process: the server copies data files into the reply and keeps the read
// list in the read state file; both are compared whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>

#include "server/search_site.h"

namespace quelvan::test::search {
namespace {

// The lines the fixture's TECH.001 holds, without their line ends. Whole replies are compared
// against this text and the two below, so they have to agree with what write_database() puts in
// the files.
const std::vector<std::string> kText001 = {
    "Antenna notes", "A dipole for 40 m, fed with coax.", "The tuner is not needed."};
const std::vector<std::string> kText002 = {"Beam notes",
                                           "Three elements on a short boom."};
const std::vector<std::string> kText003 = {"Power supply", "Replace the fuse."};

// googletest makes a new fixture object for each TEST_F, so each test has its own SearchSite with
// the database written; a read list is there only if the test writes one.
class ReadNextAndAll : public ::testing::Test {
  protected:
    void SetUp() override { site.write_database(); }
    SearchSite site;
};

TEST_F(ReadNextAndAll, ReadCopiesTheNamedFiles) {
    // READ pads 12 to three digits, so the file it looks for is TECH.012.
    site.dir.write("db/TECH.012", "Twelve\r\n");
    // The list names a file the command does not, so a READ that used up or replaced the list
    // would show in the last comparison.
    site.write_read_list({".002"});
    auto result = site.run("READ 1 5 12");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(site.reply(), reply_of(lines_of({kText001,
                                               end_of_file("TECH.001"),
                                               {"Blank before the comma"},
                                               end_of_file("TECH.005"),
                                               {"Twelve"},
                                               end_of_file("TECH.012")})));
    // READ leaves the read list alone.
    EXPECT_EQ(site.read_state(), read_list({".002"}));
}

// A READ and the files it copies: the words it counts as numbers, in
// their places.
struct ReadWords {
    // The test name is made from this text as well, so two commands in one table must not give the
    // same name.
    const char* command;
    std::vector<std::string> lines;
};

// Positive numbers are counted first, then that many words are taken from the front. "3 X 5"
// counts two: 3 gives TECH.003, X gives TECHX, and 5 is not reached. "X Y" counts none and copies
// nothing. 1234 keeps its last three digits and reads TECH.234.
const ReadWords kReadWords[] = {
    {"READ 1234", lines_of({{"Two three four"}, end_of_file("TECH.234")})},
    {"READ 0", {}},
    {"READ -3", {}},
    {"READ", {}},
    {"READ X Y", {}},
    // Two positive numbers: the first two words are read, X among them.
    {"READ 3 X 5", lines_of({kText003, end_of_file("TECH.003"), not_available("TECHX")})},
    // The sixth word is never looked at (TECH.006 exists).
    {"READ 1 1 1 1 1 6",
     lines_of({kText001, end_of_file("TECH.001"), kText001, end_of_file("TECH.001"),
               kText001, end_of_file("TECH.001"), kText001, end_of_file("TECH.001"),
               kText001, end_of_file("TECH.001")})},
    {"READ 301", not_available("TECH.301")},
    // Bare LF line ends come out as CR LF.
    {"READ 100",
     lines_of({{"Wire antenna", "LF line ends only"}, end_of_file("TECH.100")})},
};

class ReadTakesTheWordsItCountsAsNumbers : public ::testing::TestWithParam<ReadWords> {};

TEST_P(ReadTakesTheWordsItCountsAsNumbers, AndCopiesThoseFiles) {
    SearchSite site;
    site.write_database();
    site.dir.write("db/TECH.234", "Two three four\r\n");
    auto result = site.run(GetParam().command);
    // Status 0 is expected for the missing TECH.301 and for commands that read nothing, too:
    // neither makes the request fail.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(site.reply(), reply_of(GetParam().lines));
}

INSTANTIATE_TEST_SUITE_P(Words, ReadTakesTheWordsItCountsAsNumbers,
                         ::testing::ValuesIn(kReadWords),
                         [](const ::testing::TestParamInfo<ReadWords>& info) {
                             // googletest takes only letters, digits and underscores in a test
                             // name, so the command with its blanks and signs cannot be used as it
                             // stands.
                             return name_of_command(info.param.command);
                         });

// TECH/../OUTSIDE.TXT and TECH../1 would lead out of the database
// directory; TECH* is a wildcard.
void write_names_out_of_the_database(SearchSite& site) {
    // On POSIX systems a path through TECH/.. resolves only if TECH is a directory. Without it the
    // open would fail by itself, and the case would pass even if the name were let through.
    site.dir.mkdir("db/TECH");
    site.dir.mkdir("db/TECH..");
    site.dir.write("db/OUTSIDE.TXT", "Secret\r\n");
    // This file has to exist so that the not-available lines come from the form of the name and
    // not from a missing file.
    site.dir.write("db/TECH../1", "Secret\r\n");
}

// The 5 is there to be counted, not read: one positive number takes one word, which is the odd
// name in front. "READ ../1" alone would count none and give an empty reply without trying the
// name.
const ReadWords kWordsThatAreNoPlainFileNames[] = {
    {"READ ../1 5", not_available("TECH../1")},
    {"READ * 5", not_available("TECH*")},
    {"READ /../OUTSIDE.TXT 5", not_available("TECH/../OUTSIDE.TXT")},
    {"READ .00? 5", not_available("TECH.00?")},
};

class WordsThatAreNoPlainFileNames : public ::testing::TestWithParam<ReadWords> {};

TEST_P(WordsThatAreNoPlainFileNames, AreNotAvailable) {
    SearchSite site;
    site.write_database();
    write_names_out_of_the_database(site);
    site.run(GetParam().command);
    EXPECT_EQ(site.reply(), reply_of(GetParam().lines));
}

INSTANTIATE_TEST_SUITE_P(Words, WordsThatAreNoPlainFileNames,
                         ::testing::ValuesIn(kWordsThatAreNoPlainFileNames),
                         [](const ::testing::TestParamInfo<ReadWords>& info) {
                             return name_of_command(info.param.command);
                         });

TEST_F(ReadNextAndAll, ListEntriesThatAreNoPlainFileNamesAreNotAvailable) {
    write_names_out_of_the_database(site);
    // Both lines contain a point, so they count as entries, and each is put behind TECH to form
    // the file name. List entries do not come from argument words, so the name check has to hold
    // on this path as well.
    site.write_read_list({"/../OUTSIDE.TXT", ".*"});
    site.run("READ ALL");
    EXPECT_EQ(site.reply(), reply_of(lines_of({not_available("TECH/../OUTSIDE.TXT"),
                                               not_available("TECH.*")})));
}

// A read list, what NEXT copies from it and the list it leaves.
struct NextCase {
    const char* name;
    std::vector<std::string> list;
    std::vector<std::string> lines;
    // Empty after the last entry means a list file without entries, not a missing file; the NEXT
    // after that one removes it.
    std::vector<std::string> left;
};

const NextCase kNextCases[] = {
    {"FirstOfThree",
     {".001", ".002", ".003"},
     lines_of({kText001, end_of_file("TECH.001"), {"Enter NEXT to obtain TECH.002"}}),
     {".002", ".003"}},
    {"FirstOfTwo",
     {".002", ".003"},
     lines_of({kText002, end_of_file("TECH.002"), {"Enter NEXT to obtain TECH.003"}}),
     {".003"}},
    {"TheLastEntry", {".003"}, lines_of({kText003, end_of_file("TECH.003")}), {}},
    {"AMissingFile",
     {".301", ".001"},
     lines_of({not_available("TECH.301"), {"Enter NEXT to obtain TECH.001"}}),
     {".001"}},
    // Lines without a point are no entries; trailing blanks go.
    {"LinesWithoutAPointAndTrailingBlanks",
     {"junk", ".001  ", "", ".002 "},
     lines_of({kText001, end_of_file("TECH.001"), {"Enter NEXT to obtain TECH.002"}}),
     {".002"}},
};

class NextReadsTheFirstEntry
    : public ::testing::TestWithParam<std::tuple<NextCase, const char*>> {};

TEST_P(NextReadsTheFirstEntry, AndKeepsTheRest) {
    const auto& [c, command] = GetParam();
    SearchSite site;
    site.write_database();
    site.write_read_list(c.list);
    site.run(command);
    EXPECT_EQ(site.reply(), reply_of(c.lines));
    EXPECT_EQ(site.read_state(), read_list(c.left));
}

// Five lists with two commands give ten tests. The second command shows that further words after
// NEXT do not change what is read or kept.
INSTANTIATE_TEST_SUITE_P(
    Lists, NextReadsTheFirstEntry,
    ::testing::Combine(::testing::ValuesIn(kNextCases),
                       ::testing::Values("NEXT", "NEXT MORE WORDS")),
    [](const ::testing::TestParamInfo<std::tuple<NextCase, const char*>>& info) {
        // Each list runs under both commands, so the name needs both parts to be unique.
        return std::string(std::get<0>(info.param).name) + "_" +
               name_of_command(std::get<1>(info.param));
    });

TEST_F(ReadNextAndAll, NextOnAnEmptyListDeletesIt) {
    site.write_read_list({});
    site.run("NEXT");
    EXPECT_EQ(site.reply(), reply_of({"No more found"}));
    EXPECT_FALSE(site.dir.exists("USER1.NXT"));
}

class WithoutAReadList : public ::testing::TestWithParam<const char*> {};

TEST_P(WithoutAReadList, NextAndAllFindNoMore) {
    SearchSite site;
    site.write_database();
    site.run(GetParam());
    // The same answer as NEXT gives on a list without entries, and the failed lookup must not
    // leave a new state file behind.
    EXPECT_EQ(site.reply(), reply_of({"No more found"}));
    EXPECT_FALSE(site.dir.exists("USER1.NXT"));
}

INSTANTIATE_TEST_SUITE_P(Commands, WithoutAReadList,
                         ::testing::Values("NEXT", "READ ALL", "NEXT ALL"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return name_of_command(info.param);
                         });

class AllReadsTheWholeList : public ::testing::TestWithParam<const char*> {};

TEST_P(AllReadsTheWholeList, AndConsumesIt) {
    SearchSite site;
    site.write_database();
    // The missing .301 stands in the middle to show that ALL reports it in its place and goes on
    // to .003.
    site.write_read_list({".001", ".301", ".003"});
    site.run(GetParam());
    EXPECT_EQ(site.reply(), reply_of(lines_of({kText001, end_of_file("TECH.001"),
                                               not_available("TECH.301"), kText003,
                                               end_of_file("TECH.003")})));
    EXPECT_FALSE(site.dir.exists("USER1.NXT"));
}

INSTANTIATE_TEST_SUITE_P(Commands, AllReadsTheWholeList,
                         ::testing::Values("READ ALL", "NEXT ALL"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return name_of_command(info.param);
                         });

TEST_F(ReadNextAndAll, AllOnAnEmptyList) {
    site.write_read_list({});
    site.run("READ ALL");
    // Unlike a missing list, an existing one without entries gives READ ALL nothing to say: no "No
    // more found", though the file is still removed.
    EXPECT_EQ(site.reply(), reply_of({}));
    EXPECT_FALSE(site.dir.exists("USER1.NXT"));
}

// A read list of `count` entries .000 up, every one with a data file.
class ReadOfALongList : public ::testing::Test {
  protected:
    // Writes the data files as well as the list, since this fixture does not call
    // write_database(). Each text carries its number, so a skipped or repeated entry shows in the
    // reply.
    void write(int count) {
        std::vector<std::string> entries;
        for (int n = 0; n < count; ++n) {
            std::string tag = tag_of(n);
            site.dir.write("db/TECH" + tag, "File " + std::to_string(n) + "\r\n");
            entries.push_back(tag);
        }
        site.write_read_list(entries);
    }
    // Gives 7 as ".007", the three-digit form of the data file names. Sixteen characters hold the
    // point, any 32-bit int and the closing null.
    static std::string tag_of(int n) {
        char tag[16];
        std::snprintf(tag, sizeof tag, ".%03d", n);
        return tag;
    }
    // The lines expected for entries from up to but not including to: copied(0, 1) is "File 0" and
    // the end of TECH.000.
    static std::vector<std::string> copied(int from, int to) {
        std::vector<std::string> lines;
        for (int n = from; n < to; ++n)
            lines = lines_of(
                {lines, {"File " + std::to_string(n)}, end_of_file("TECH" + tag_of(n))});
        return lines;
    }

    SearchSite site;
};

// READ ALL of a list of 99, 100 and 120 entries.
class AllOfALongList : public ReadOfALongList,
                       public ::testing::WithParamInterface<int> {};

TEST_P(AllOfALongList, StopsAtTheHundredthEntry) {
    const std::string maximum =
        "Maximum number of reads has been reached, select another group";
    const int count = GetParam();
    write(count);
    site.run("READ ALL");
    // The maximum line comes as soon as the hundredth entry is read, even if it was the last: 99
    // entries end without it, 100 end with it. Of 120, .100 to .119 are not copied, and they are
    // lost with the deleted list.
    EXPECT_EQ(
        site.reply(),
        reply_of(count < 100 ? copied(0, count) : lines_of({copied(0, 100), {maximum}})));
    EXPECT_FALSE(site.dir.exists("USER1.NXT"));
}

INSTANTIATE_TEST_SUITE_P(Entries, AllOfALongList, ::testing::Values(99, 100, 120));

TEST_F(ReadOfALongList, NextKeepsEntriesTwoToTheHundredth) {
    write(120);
    site.run("NEXT");
    // One file is copied, yet the maximum line appears, because the limit applies to the entries
    // taken from the list. It follows the hint for the next file.
    EXPECT_EQ(site.reply(),
              reply_of(lines_of({copied(0, 1),
                                 {"Enter NEXT to obtain TECH.001",
                                  "Maximum number of reads has been reached, select "
                                  "another group"}})));
    std::vector<std::string> left;
    // .000 has been read and .100 to .119 lie beyond the limit, so the 99 tags .001 to .099
    // remain.
    for (int n = 1; n < 100; ++n)
        left.push_back(tag_of(n));
    EXPECT_EQ(site.read_state(), read_list(left));
}

}  // namespace
}  // namespace quelvan::test::search
