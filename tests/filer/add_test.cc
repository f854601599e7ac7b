// dbfile add, run in this process on a site in memory: the files it
// writes, byte for byte, in an empty database, next to existing entries,
// across index files and round the ring.
#include <gtest/gtest.h>

#include "filer/memory_site.h"

namespace quelvan::test {
namespace {

// With no LASTTECH to count on from, numbering starts at 000. The add leaves three files: the
// text, its index line and the number just given.
TEST(Add, IntoAnEmptyDatabaseWritesFile000ItsIndexLineAndTheNewestNumber) {
    MemoryFilerSite site;
    RunResult run = site.add("TECH", "N0CALL", "Antenna notes",
                             "Dipole for 40 m\nCut it to 20 m a side.\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "000\n");
    EXPECT_EQ(run.err, "");

    auto files = site.files();
    // Indexing the map makes an entry for a missing name, so the size check below could not tell a
    // missing file from a present one. These comparisons do, as a missing file reads as empty.
    EXPECT_EQ(files["tech/TECH.000"],
              crlf({"Dipole for 40 m", "Cut it to 20 m a side."}));
    // The tag and three blanks fill columns 0 to 6, the call sign starts at column 7, and blanks
    // after its comma carry the subject to column 22.
    EXPECT_EQ(files["tech/TECH0.IDX"], crlf({".000   N0CALL,        Antenna notes"}));
    EXPECT_EQ(files["LASTTECH"], crlf({"0"}));
    // Nothing else was made: no temporary files are left behind.
    EXPECT_EQ(files.size(), 5u);  // QUELVAN.CFG, the door file and the three above
}

TEST(Add, TheIndexLineLinesUpUnderTheSearchHeading) {
    MemoryFilerSite site;
    ASSERT_EQ(site.add("TECH", "G4ABC-7", "Antenna notes", "text\n").status, 0);
    std::string line = site.dir.read("tech/TECH0.IDX");
    const std::string heading = "File   From           Subject";
    // The shown line keeps columns 5 on in place, so the index line's
    // columns are the heading's.
    EXPECT_EQ(line.find("G4ABC-7,"), heading.find("From"));
    // Both are at column 22 although the call signs differ in length: seven blanks follow this
    // one's comma, eight follow that of N0CALL.
    EXPECT_EQ(line.find("Antenna notes"), heading.find("Subject"));
    EXPECT_EQ(line.find(','), 7u + 7u);
}

// CR LF, LF alone and CR alone each count as one line end. Were the two bytes of CR LF counted
// apart, the dos case would gain an empty line between one and two.
TEST(Add, LineEndsOfTheTextBecomeCrLfAndALastLineGetsOne) {
    struct Case {
        const char* name;
        std::string text;
        std::string data_file;
    };
    const Case cases[] = {
        {"unix", "one\ntwo\n", "one\r\ntwo\r\n"},
        {"dos", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        {"old mac", "one\rtwo\r", "one\r\ntwo\r\n"},
        {"no final line end", "one\ntwo", "one\r\ntwo\r\n"},
        {"empty lines kept", "one\n\n\ntwo\n", "one\r\n\r\n\r\ntwo\r\n"},
        {"tabs and form feeds kept", "a\tb\n\fpage 2\n", "a\tb\r\n\fpage 2\r\n"},
        {"dos end-of-file mark dropped", "one\r\n\x1a", "one\r\n"},
    };
    for (const auto& c : cases) {
        MemoryFilerSite site;
        RunResult run = site.add("TECH", "N0CALL", "Subject", c.text);
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(site.dir.read("tech/TECH.000"), c.data_file) << c.name;
    }
}

TEST(Add, CallSignIsUpperCasedAndSubjectTrimmed) {
    MemoryFilerSite site;
    // The database name is given in lower case too, yet the files are those of TECH. Blanks go
    // from the ends of the subject; the one between its words stays.
    ASSERT_EQ(site.add("tech", "g4abc", "  Spaced out  ", "x\n").status, 0);
    EXPECT_EQ(site.dir.read("tech/TECH0.IDX"),
              crlf({filed_line(".000", "G4ABC", "Spaced out")}));
}

TEST(Add, CommasInTheSubjectAreKept) {
    MemoryFilerSite site;
    // The comma after the call sign ends that field, so the two in the subject are plain text and
    // the line holds three.
    ASSERT_EQ(site.add("TECH", "N0CALL", "Coax, connectors, and baluns", "x\n").status,
              0);
    EXPECT_EQ(site.dir.read("tech/TECH0.IDX"),
              crlf({".000   N0CALL,        Coax, connectors, and baluns"}));
}

TEST(Add, SecondTextGoesOnTheNextLine) {
    MemoryFilerSite site;
    ASSERT_EQ(site.add("TECH", "N0CALL", "First", "one\n").status, 0);
    RunResult run = site.add("TECH", "G4ABC", "Second", "two\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "001\n");
    EXPECT_EQ(site.dir.read("tech/TECH0.IDX"),
              crlf({filed_line(".000", "N0CALL", "First"),
                    filed_line(".001", "G4ABC", "Second")}));
    EXPECT_EQ(site.dir.read("tech/TECH.001"), crlf({"two"}));
    EXPECT_EQ(site.dir.read("LASTTECH"), crlf({"1"}));
}

// The newest number decides the position; missing lines before it are
// written empty, lines after it are kept.
TEST(Add, PutsTheLineAtItsPositionAndFillsMissingLinesEmpty) {
    MemoryFilerSite site;
    site.dir.write("LASTTECH", "41\r\n");
    site.dir.write("tech/TECH0.IDX",
                   crlf({filed_line(".000", "N0OLD", "Oldest"),
                         filed_line(".001", "N0OLD", "Second oldest")}));
    site.dir.write("tech/TECH.000", "a\r\n");
    site.dir.write("tech/TECH.001", "b\r\n");
    RunResult run = site.add("TECH", "N0CALL", "Number 42", "text\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "042\n");
    // Element n stands for the line of file n. Elements 2 to 41 stay empty, which makes 40 filler
    // lines between the old entries and the new one.
    std::vector<std::string> expected(43);
    expected[0] = filed_line(".000", "N0OLD", "Oldest");
    expected[1] = filed_line(".001", "N0OLD", "Second oldest");
    expected[42] = filed_line(".042", "N0CALL", "Number 42");
    EXPECT_EQ(site.dir.read("tech/TECH0.IDX"), crlf(expected));
    EXPECT_EQ(site.dir.read("LASTTECH"), crlf({"42"}));
}

TEST(Add, KeepsLinesAfterThePositionAndFurtherLinesOfTheNewestNumberFile) {
    MemoryFilerSite site;
    site.dir.write("LASTTECH", "5\r\nnote of another tool\r\n");
    // Ten lines with just the ninth filled: the blank last line must survive as well as the entry
    // of file 008.
    std::vector<std::string> index(10);
    index[8] = filed_line(".008", "N0OLD", "Left from an earlier round");
    site.dir.write("tech/TECH0.IDX", crlf(index));
    site.dir.write("tech/TECH.008", "old\r\n");
    ASSERT_EQ(site.add("TECH", "N0CALL", "Six", "six\n").status, 0);
    index[6] = filed_line(".006", "N0CALL", "Six");
    EXPECT_EQ(site.dir.read("tech/TECH0.IDX"), crlf(index));
    EXPECT_EQ(site.dir.read("LASTTECH"), crlf({"6", "note of another tool"}));
}

TEST(Add, AcceptsTheNewestNumberWithBlanksOrLeadingZeros) {
    // All four read as decimal 43. A leading zero must not switch to octal, where 043 is 35 and
    // the answer would be 036.
    for (const char* newest : {"043", " 43 ", "43", "0043"}) {
        MemoryFilerSite site;
        site.dir.write("LASTTECH", std::string(newest) + "\r\n");
        RunResult run = site.add("TECH", "N0CALL", "After 43", "x\n");
        ASSERT_EQ(run.status, 0) << newest << ": " << run.err;
        EXPECT_EQ(run.out, "044\n") << newest;
        EXPECT_EQ(site.dir.read("LASTTECH"), crlf({"44"})) << newest;
    }
}

TEST(Add, File100StartsTheSecondIndexFile) {
    MemoryFilerSite site;
    site.dir.write("LASTTECH", "99\r\n");
    site.dir.write("tech/TECH0.IDX", "");
    RunResult run = site.add("TECH", "N0CALL", "Hundred", "x\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "100\n");
    EXPECT_EQ(site.dir.read("tech/TECH1.IDX"),
              crlf({filed_line(".100", "N0CALL", "Hundred")}));
    EXPECT_EQ(site.dir.read("tech/TECH.100"), crlf({"x"}));
    EXPECT_EQ(site.dir.read("tech/TECH0.IDX"), "");
}

// After the last number of the ring the next text is 000 and replaces the
// oldest one. The ring runs to the last file of the top block's hundred.
TEST(Add, WrapsToFile000AfterTheLastNumberOfTheRing) {
    struct Case {
        const char* capacity;
        int last;
    };
    // The last number is one less than the capacity: with 500 the files run from 000 to 499, and
    // 499 is followed by 000, not 500.
    const Case cases[] = {{"1000", 999}, {"500", 499}, {"200", 199}, {"100", 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        MemoryFilerSite site(c.capacity);
        site.dir.write("LASTTECH", std::to_string(c.last) + "\r\n");
        site.dir.write("tech/TECH0.IDX",
                       crlf({filed_line(".000", "N0OLD", "The oldest text"),
                             filed_line(".001", "N0OLD", "The next oldest")}));
        site.dir.write("tech/TECH.000", "oldest\r\n");
        site.dir.write("tech/TECH.001", "next\r\n");
        RunResult run = site.add("TECH", "N0NEW", "Replaces the oldest", "newest\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "000\n");
        EXPECT_EQ(site.dir.read("tech/TECH0.IDX"),
                  crlf({filed_line(".000", "N0NEW", "Replaces the oldest"),
                        filed_line(".001", "N0OLD", "The next oldest")}));
        EXPECT_EQ(site.dir.read("tech/TECH.000"), crlf({"newest"}));
        EXPECT_EQ(site.dir.read("tech/TECH.001"), "next\r\n");
        EXPECT_EQ(site.dir.read("LASTTECH"), crlf({"0"}));
    }
}

TEST(Add, OneBeforeTheEndOfTheRingDoesNotWrap) {
    // 998 goes to 999 and 498 to 499, the last numbers of their rings. A wrap one number too early
    // would print 000 here.
    const std::pair<const char*, int> cases[] = {{"1000", 998}, {"500", 498}};
    for (const auto& [capacity, newest] : cases) {
        MemoryFilerSite site(capacity);
        site.dir.write("LASTTECH", std::to_string(newest) + "\r\n");
        RunResult run = site.add("TECH", "N0CALL", "Last of the ring", "x\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, std::to_string(newest + 1) + "\n") << capacity;
    }
}

// A newest number past the ring (the capacity was lowered) goes on at 000.
TEST(Add, NewestNumberPastTheRingGoesOnAt000) {
    // The second argument is the capacity of WX, so its ring ends at 499. The number after 750 is
    // 000, not 751 and not 251, the remainder of 751 by 500.
    MemoryFilerSite site("1000", "500");
    site.dir.write("LASTWX", "750\r\n");
    RunResult run = site.add("WX", "N0CALL", "After a smaller capacity", "x\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "000\n");
    EXPECT_EQ(site.dir.read("wx/WX0.IDX"),
              crlf({filed_line(".000", "N0CALL", "After a smaller capacity")}));
    EXPECT_EQ(site.dir.read("LASTWX"), crlf({"0"}));
}

TEST(Add, FindsTheDatabaseDirectoryWhateverItsLetterCase) {
    MemoryFilerSite site;
    // QUELVAN.CFG names WX/, on disk it is wx/.
    ASSERT_EQ(site.add("WX", "N0CALL", "Rain", "wet\n").status, 0);
    // The text must land in the directory already there; a second one named WX/ would leave this
    // path without the file.
    EXPECT_EQ(site.dir.read("wx/WX.000"), crlf({"wet"}));
    EXPECT_EQ(site.dir.read("LASTWX"), crlf({"0"}));
}

}  // namespace
}  // namespace quelvan::test
