// dbfile check, run in this process: a fixture database with one fault of each kind, the
// newest-number file in its several faulty forms, and a clean database
// after add and import.
#include <gtest/gtest.h>

#include <functional>

#include "filer/memory_site.h"

namespace quelvan::test {
namespace {

// The report goes in a fixed order: index files line by line, then data files without a line, then
// the newest number. The position of a line decides which file it stands for.
TEST(Check, NamesEveryFaultOfTheFixtureAndExitsNonZero) {
    SiteBuilder fixture;
    for (const auto& [path, bytes] :
         snapshot_of(std::string(QUELVAN_FIXTURES_DIR) + "/filer/faulty-site"))
        fixture.file(path, bytes);
    InProcessSite site(fixture);
    auto before = site.files();
    RunResult run = run_filer_in_process({"check", "TECH"}, site.file_system());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "tech/TECH0.IDX line 2: has no comma, so WHAT answers \"Sorry, Bad search "
              "format, try again\"\n"
              "tech/TECH0.IDX line 3: describes file 005, whose line is line 6 of "
              "TECH0.IDX; the listings take it for file 002\n"
              "tech/TECH0.IDX line 4: starts with \".1X3\", which is not a file tag such "
              "as .042\n"
              "tech/TECH0.IDX line 5: describes TECH.004, which does not exist\n"
              "tech/TECH1.IDX line 1: describes file 042, whose line is line 43 of "
              "TECH0.IDX; the listings take it for file 100\n"
              "tech/TECH1.IDX line 1: describes TECH.042, which does not exist\n"
              "tech/TECH2.IDX line 101: stands past the 100 lines of an index file\n"
              "tech/TECH.005: no index line describes it (its line is line 6 of "
              "TECH0.IDX)\n"
              "tech/TECH.077: no index line describes it (its line is line 78 of "
              "TECH0.IDX)\n"
              "tech/TECH.299: no index line describes it (its line is line 100 of "
              "TECH2.IDX)\n"
              "LASTTECH starts with \"2\", which names file 002; that is no entry of the "
              "database\n"
              "TECH: 11 faults found\n");
    // Checking changes nothing.
    EXPECT_EQ(site.files(), before);
}

TEST(Check, IsCleanAfterAddAndImport) {
    MemoryFilerSite site("200");
    // Counting on from 197 in a ring of 200, the five imported texts take 198, 199 and 000 to 002,
    // and the added one 003. The six entries lie at the end of TECH1.IDX and the start of
    // TECH0.IDX, so the empty lines before that of 198 must pass as no fault.
    site.dir.write("LASTTECH", "197\r\n");
    for (int i = 0; i < 5; ++i)
        site.dir.write("in/t" + std::to_string(i), "Text " + std::to_string(i) + "\n");
    ASSERT_EQ(site.dbfile({"import", "TECH", "in", "--from", "N0CALL"}).status, 0);
    ASSERT_EQ(site.add("TECH", "G4ABC", "One more", "x\n").status, 0);
    RunResult run = site.dbfile({"check", "TECH"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "TECH: no faults found, 6 entries\n");
}

TEST(Check, AnEmptyDatabaseIsClean) {
    MemoryFilerSite site;
    // No LASTTECH exists yet. That is a fault once there is an entry to list, as a case further
    // down shows, but not here.
    RunResult run = site.dbfile({"check", "TECH"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "TECH: no faults found, 0 entries\n");
}

TEST(Check, AnUnknownDatabaseIsAnError) {
    MemoryFilerSite site;
    RunResult run = site.dbfile({"check", "NEWS"});
    EXPECT_EQ(run.status, 1);
    // Status 1 is shared with a check that found faults. What tells them apart is that faults go
    // to standard output and this message to standard error.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(
        run.err,
        "dbfile: unknown database NEWS: QUELVAN.CFG has no section for it before its end "
        "marker\n");
}

// The newest-number file read the way the listings read it: its numeric
// value is the file, its last two characters the line to start at.
TEST(Check, ANewestNumberThatPointsAtNoEntry) {
    struct Case {
        const char* name;
        std::function<void(const MemoryFilerSite&)> setup;
        std::string fault;  // "" when the database is clean
    };
    auto newest = [](std::string content) {
        // The content is captured by value, because the parameter is gone by the time the returned
        // function runs.
        return [content](const MemoryFilerSite& s) { s.dir.write("LASTTECH", content); };
    };
    const Case cases[] = {
        {"plain digits", newest("43\r\n"), ""},
        {"leading zeros", newest("043\r\n"), ""},
        {"leading blank", newest(" 43\r\n"), ""},
        {"missing", [](const MemoryFilerSite& s) { s.dir.remove("LASTTECH"); },
         "LASTTECH is missing, so LIST answers \"No more found\""},
        {"empty", newest(""), "LASTTECH is empty, so LIST answers \"No more found\""},
        {"trailing blank", newest("43 \r\n"),
         "LASTTECH starts with \"43 \", so the listings start at line 4 of TECH0.IDX "
         "instead "
         "of line 44"},
        {"not a number", newest("abc\r\n"),
         "LASTTECH starts with \"abc\", which names file 000; that is no entry of the "
         "database"},
        {"past the last file number", newest("1043\r\n"),
         "LASTTECH starts with \"1043\", which names no file from 000 to 999"},
        {"a fraction", newest("43.5\r\n"),
         "LASTTECH starts with \"43.5\", which names no file from 000 to 999"},
        {"a file without a line", newest("44\r\n"),
         "LASTTECH starts with \"44\", which names file 044; that is no entry of the "
         "database"},
        {"a line without its data file",
         [](const MemoryFilerSite& s) {
             s.dir.write("LASTTECH", "43\r\n");
             // Without its data file the index line is at fault too, so this case alone reports
             // two faults.
             s.dir.remove("tech/TECH.043");
         },
         "LASTTECH starts with \"43\", which names file 043; that is no entry of the "
         "database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFilerSite site;
        site.dir.write("LASTTECH", "42\r\n");
        ASSERT_EQ(site.add("TECH", "N0CALL", "Number 43", "x\n").status, 0);
        c.setup(site);
        RunResult run = site.dbfile({"check", "TECH"});
        if (c.fault.empty()) {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out, "TECH: no faults found, 1 entry\n");
            continue;
        }
        EXPECT_EQ(run.status, 1);
        // A missing data file is also a fault of its index line.
        std::string line_fault =
            site.dir.exists("tech/TECH.043")
                ? ""
                : "tech/TECH0.IDX line 44: describes TECH.043, which does not exist\n";
        EXPECT_EQ(run.out, line_fault + c.fault + "\nTECH: " +
                               (line_fault.empty() ? "1 fault" : "2 faults") +
                               " found\n");
    }
}

}  // namespace
}  // namespace quelvan::test
