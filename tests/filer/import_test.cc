// dbfile import: every file of a directory in name order, the subject
// from each text's first line or from --subject, and a refusal of the
// whole directory when one text is bad, run in this process on a site in
// memory; and the progress line the built program shows on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "filer/filer_site.h"
#include "filer/memory_site.h"
#include "filer/terminal.h"

namespace quelvan::test {
namespace {

// A template because the tests call it with both the in-memory site and the on-disk one; it needs
// only the site's dir.write. The three texts differ on purpose: b-second is written before
// a-first, so name order is not creation order, and between them they have leading blank lines,
// blanks around the first line, a comma in it, and both LF and CR LF ends.
template <typename Site>
void write_texts(const Site& site) {
    site.dir.write("in/b-second.txt", "  Yagi for 2 m  \nThree elements.\n");
    site.dir.write("in/a-first.txt", "\n\n\tQuad loops\t\nFull wave.\n");
    site.dir.write("in/c-third",
                   "Baluns, ugly and otherwise\r\nWind it on a ferrite.\r\n");
}

// The site starts without LASTTECH, so numbering begins at 000 and the three texts end at 002. The
// call sign is given in lower case to show that it is filed in capitals.
TEST(Import, FilesEveryTextInNameOrderWithItsFirstLineAsSubject) {
    MemoryFilerSite site;
    write_texts(site);
    RunResult run = site.dbfile({"import", "TECH", "in", "--from", "g4abc"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "000 a-first.txt\n001 b-second.txt\n002 c-third\n");
    EXPECT_EQ(run.err, "");
    // The index lines are spelled out here instead of being built with filed_line, which pins the
    // columns themselves: 4 for the tag, 3 blanks, "G4ABC," in 6 and 9 blanks make 22, so the
    // subject starts at column 23. The subject is the first line that is not blank, trimmed at
    // both ends, and a comma in it is kept.
    EXPECT_EQ(
        site.dir.read("tech/TECH0.IDX"),
        crlf({".000   G4ABC,         Quad loops", ".001   G4ABC,         Yagi for 2 m",
              ".002   G4ABC,         Baluns, ugly and otherwise"}));
    // The text is filed whole, its first line included.
    EXPECT_EQ(site.dir.read("tech/TECH.000"),
              crlf({"", "", "\tQuad loops\t", "Full wave."}));
    // Only the index gets the trimmed subject; the data file keeps the blanks around the same
    // line. Line ends do become CR LF, whichever kind the source had.
    EXPECT_EQ(site.dir.read("tech/TECH.001"),
              crlf({"  Yagi for 2 m  ", "Three elements."}));
    EXPECT_EQ(site.dir.read("tech/TECH.002"),
              crlf({"Baluns, ugly and otherwise", "Wind it on a ferrite."}));
    EXPECT_EQ(site.dir.read("LASTTECH"), crlf({"2"}));
}

// One flag gives all three entries the same subject. They are still three entries, because
// duplicates are judged by the text and not by the subject.
TEST(Import, SubjectFromTheFlagForEveryText) {
    MemoryFilerSite site;
    write_texts(site);
    RunResult run =
        site.dbfile({"import", "TECH", "in", "--from", "G4ABC", "--subject", "Antennas"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(site.dir.read("tech/TECH0.IDX"),
              crlf({filed_line(".000", "G4ABC", "Antennas"),
                    filed_line(".001", "G4ABC", "Antennas"),
                    filed_line(".002", "G4ABC", "Antennas")}));
}

// WX keeps 500 texts, numbered 000 to 499. With 497 as the newest, five texts take 498 and 499,
// then wrap to 000, 001 and 002, so one run writes to two index files.
TEST(Import, GoesOnAfterTheNewestAcrossIndexFilesAndRoundTheRing) {
    MemoryFilerSite site("1000", "500");
    site.dir.write("LASTWX", "497\r\n");
    for (int i = 0; i < 5; ++i)
        site.dir.write("in/report" + std::to_string(i),
                       "Report " + std::to_string(i) + "\n");
    RunResult run = site.dbfile({"import", "WX", "in", "--from", "N0WX"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "498 report0\n499 report1\n000 report2\n001 report3\n002 report4\n");
    // An index file covers 100 numbers and a text's line stands at its number modulo 100, so 498
    // and 499 are the entries 98 and 99 of WX4.IDX. That file did not exist before, so the 98
    // places ahead of them must be written as blank lines to keep these two in position.
    std::vector<std::string> file4(100);
    file4[98] = filed_line(".498", "N0WX", "Report 0");
    file4[99] = filed_line(".499", "N0WX", "Report 1");
    EXPECT_EQ(site.dir.read("wx/WX4.IDX"), crlf(file4));
    EXPECT_EQ(site.dir.read("wx/WX0.IDX"),
              crlf({filed_line(".000", "N0WX", "Report 2"),
                    filed_line(".001", "N0WX", "Report 3"),
                    filed_line(".002", "N0WX", "Report 4")}));
    EXPECT_EQ(site.dir.read("wx/WX.499"), crlf({"Report 1"}));
    // The newest number is that of the last text filed, 2, and not the highest number in use, 499.
    EXPECT_EQ(site.dir.read("LASTWX"), crlf({"2"}));
}

// Writing in/sub/inner makes in/sub a directory. The import neither files it nor goes down into
// it, and the entries left out use up no number.
TEST(Import, LeavesOutHiddenFilesAndDirectories) {
    MemoryFilerSite site;
    site.dir.write("in/text", "Kept\n");
    site.dir.write("in/.hidden", "Left out\n");
    site.dir.write("in/sub/inner", "Left out\n");
    RunResult run = site.dbfile({"import", "TECH", "in", "--from", "N0CALL"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "000 text\n");
    EXPECT_EQ(site.dir.read("tech/TECH0.IDX"),
              crlf({filed_line(".000", "N0CALL", "Kept")}));
}

TEST(Import, OneBadTextRefusesTheWholeDirectory) {
    struct Case {
        const char* name;
        std::string file;
        std::string message;
    };
    // The binary text is given its length, 7, because a string built from the bare literal would
    // end at the first NUL and hold just "PK". The long first line has 58 characters, one more
    // than the 57 a subject may have.
    const Case cases[] = {
        {"binary", std::string("PK\0\0zip", 7),
         "in/b-bad: it holds NUL bytes, so it is not text"},
        {"empty", "", "in/b-bad: it is empty"},
        {"first line too long", std::string(58, 'x') + "\nbody\n",
         "in/b-bad: from its first line, the subject is 58 characters long"},
        {"control character in the first line", "Title\x07 with a bell\nbody\n",
         "in/b-bad: from its first line, the subject holds a control character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFilerSite site;
        // Good texts stand on both sides of the bad one in name order, so a run that filed texts
        // as it met them would already have changed the site through a-good before reaching b-bad.
        site.dir.write("in/a-good", "Good\n");
        site.dir.write("in/b-bad", c.file);
        site.dir.write("in/c-good", "Good too\n");
        auto before = site.files();
        RunResult run = site.dbfile({"import", "TECH", "in", "--from", "N0CALL"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing was changed"), std::string::npos);
        EXPECT_EQ(site.files(), before);
    }
}

TEST(Import, EveryBadTextIsNamed) {
    MemoryFilerSite site;
    site.dir.write("in/one", "");
    // The explicit length makes this a text of one NUL byte; without it the string would be empty
    // and would test the same fault as in/one. The exact match on the messages below shows that
    // checking goes on past the first bad text.
    site.dir.write("in/two", std::string("\0", 1));
    RunResult run = site.dbfile({"import", "TECH", "in", "--from", "N0CALL"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "dbfile: in/one: it is empty\n"
              "dbfile: in/two: it holds NUL bytes, so it is not text\n"
              "dbfile: nothing was changed\n");
}

// Every kind of file a real note folder holds: with --keep-going the bad
// ones are skipped with a line saying why, the good ones filed, two equal
// files filed once, and the status says that some were skipped; without
// it the run stays all or nothing.
TEST(Import, KeepGoingFilesTheGoodTextsOfARealFolder) {
    // Each block below fills a site of its own, so that no run sees what another filed. Of the
    // seven files, b, c and d are each unfit for a different reason, and e and f are equal, so
    // name order decides that e is the one filed.
    auto fill = [](MemoryFilerSite& site) {
        site.dir.write("in/a-good", "Good\n");
        site.dir.write("in/b-empty", "");
        site.dir.write("in/c-binary", std::string("PK\0\0zip", 7));
        site.dir.write("in/d-long", std::string(58, 'x') + "\nbody\n");
        site.dir.write("in/e-same", "Same text\nwritten twice\n");
        site.dir.write("in/f-same", "Same text\nwritten twice\n");
        site.dir.write("in/g-good", "Good too\n");
    };
    {
        SCOPED_TRACE("--keep-going");
        MemoryFilerSite site;
        fill(site);
        RunResult run =
            site.dbfile({"import", "TECH", "in", "--from", "N0CALL", "--keep-going"});
        // The status is 1 although three texts were filed, so a caller must not read it as
        // "nothing was changed".
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "000 a-good\n001 e-same\n002 g-good\n");
        // Four files are named as skipped, but the closing line counts three. f-same is left out
        // of the count because its text is in the database all the same, through e-same. The limit
        // of 57 comes from the 22 columns before the subject: 22 + 57 = 79.
        EXPECT_EQ(run.err,
                  "dbfile: in/b-empty: skipped, it is empty\n"
                  "dbfile: in/c-binary: skipped, it holds NUL bytes, so it is not text\n"
                  "dbfile: in/d-long: skipped, from its first line, the subject is 58 "
                  "characters long; at most 57 keep the index line within 79 columns\n"
                  "dbfile: in/f-same: skipped, the same text as in/e-same, filed in this "
                  "run\n"
                  "dbfile: 3 files were skipped (named above); the others are filed\n");
        EXPECT_EQ(site.dir.read("tech/TECH0.IDX"),
                  crlf({filed_line(".000", "N0CALL", "Good"),
                        filed_line(".001", "N0CALL", "Same text"),
                        filed_line(".002", "N0CALL", "Good too")}));
    }
    {
        // Cutting the subject makes d-long fit to file, so it takes 001 and moves the later texts
        // up by one. The empty and the binary file are still skipped, which keeps the status at 1.
        SCOPED_TRACE("--keep-going --cut-subjects");
        MemoryFilerSite site;
        fill(site);
        RunResult run = site.dbfile({"import", "TECH", "in", "--from", "N0CALL",
                                     "--keep-going", "--cut-subjects"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "000 a-good\n001 d-long\n002 e-same\n003 g-good\n");
        // Entry 1 belongs to d-long: its 58 characters are cut to 57.
        EXPECT_EQ(FileSystem::split_lines(site.dir.read("tech/TECH0.IDX"))[1],
                  filed_line(".001", "N0CALL", std::string(57, 'x')));
        // The text keeps its first line whole.
        EXPECT_EQ(site.dir.read("tech/TECH.001"), crlf({std::string(58, 'x'), "body"}));
    }
    {
        SCOPED_TRACE("without --keep-going");
        MemoryFilerSite site;
        fill(site);
        auto before = site.files();
        RunResult run = site.dbfile({"import", "TECH", "in", "--from", "N0CALL"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("in/b-empty: it is empty"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing was changed"), std::string::npos);
        EXPECT_EQ(site.files(), before);
    }
    {
        // When skipping leaves no text at all, the run ends as a refusal: "nothing was changed"
        // stands where the count of skipped files would be.
        SCOPED_TRACE("nothing left to file");
        MemoryFilerSite site;
        site.dir.write("in/empty", "");
        RunResult run =
            site.dbfile({"import", "TECH", "in", "--from", "N0CALL", "--keep-going"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err,
                  "dbfile: in/empty: skipped, it is empty\n"
                  "dbfile: no file of in can be filed\n"
                  "dbfile: nothing was changed\n");
    }
}

// The 101st text would go over the first one of the same run, so the folder is refused before
// anything is filed.
TEST(Import, MoreTextsThanTheRingKeepsAreRefused) {
    MemoryFilerSite site("100");
    // Counting from 1000 gives all names four digits, so that name order is also numeric order;
    // t10 would sort before t2.
    for (int i = 0; i < 101; ++i)
        site.dir.write("in/t" + std::to_string(1000 + i),
                       "Text " + std::to_string(i) + "\n");
    auto before = site.files();
    RunResult run = site.dbfile({"import", "TECH", "in", "--from", "N0CALL"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("in holds 101 texts, but TECH keeps only 100"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(site.files(), before);
}

// The boundary beside the test above: exactly 100 texts fill 000 to 099, which is the whole of
// TECH0.IDX, and the newest number ends at 99 without wrapping.
TEST(Import, AsManyTextsAsTheRingKeepsFillIt) {
    MemoryFilerSite site("100");
    for (int i = 0; i < 100; ++i)
        site.dir.write("in/t" + std::to_string(1000 + i),
                       "Text " + std::to_string(i) + "\n");
    RunResult run = site.dbfile({"import", "TECH", "in", "--from", "N0CALL"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> index;
    for (int i = 0; i < 100; ++i) {
        char tag[8];
        std::snprintf(tag, sizeof tag, ".%03d", i);
        index.push_back(filed_line(tag, "N0CALL", "Text " + std::to_string(i)));
    }
    EXPECT_EQ(site.dir.read("tech/TECH0.IDX"), crlf(index));
    EXPECT_EQ(site.dir.read("LASTTECH"), crlf({"99"}));
}

TEST(Import, AnEmptyOrMissingDirectoryIsRefused) {
    MemoryFilerSite site;
    site.dir.mkdir("empty");
    struct Case {
        const char* dir;
        const char* message;
    };
    // Both runs share one site, which is sound because each is refused; the check after the loop
    // confirms that neither left a newest-number file.
    for (const Case& c :
         {Case{"empty", "empty holds no files to import"},
          Case{"nowhere", "cannot read the folder nowhere: No such file"}}) {
        RunResult run = site.dbfile({"import", "TECH", c.dir, "--from", "N0CALL"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_FALSE(site.dir.exists("LASTTECH"));
}

// The texts in the folder are all fit to file, so a refusal can come only from the flags. A comma
// closes the call sign in an index line, so the call sign itself may not hold one.
TEST(Import, ABadCallSignOrSubjectFlagIsRefused) {
    MemoryFilerSite site;
    write_texts(site);
    auto before = site.files();
    RunResult bad_call = site.dbfile({"import", "TECH", "in", "--from", "A,B"});
    EXPECT_EQ(bad_call.status, 1);
    EXPECT_NE(bad_call.err.find("the call sign holds a comma"), std::string::npos);
    // An empty --subject counts as given: the run is refused and does not fall back on the first
    // lines of the texts.
    RunResult bad_subject =
        site.dbfile({"import", "TECH", "in", "--from", "AB", "--subject", ""});
    EXPECT_EQ(bad_subject.status, 1);
    EXPECT_NE(bad_subject.err.find("the subject is empty"), std::string::npos);
    EXPECT_EQ(site.files(), before);
}

// Runs dbfile with its standard error on a pseudo-terminal and returns
// what the terminal showed; standard output goes to /dev/null.
std::string terminal_output(const FilerSite& site, const std::vector<std::string>& args) {
    // The caller gets the master side of the terminal and must close it. If the start fails, the
    // empty string returned makes the caller's comparison fail.
    TerminalRun run = start_on_terminal(site.dir.path(), args, OnTerminal::Errors);
    if (run.pid < 0)
        return "";
    int master = run.master;
    pid_t pid = run.pid;
    int status = 0;
    // Waiting before reading relies on the output being short enough for the terminal to hold; a
    // child that wrote more would block, and this wait would not end.
    waitpid(pid, &status, 0);
    // EXPECT and not ASSERT, since gtest's ASSERT macros can be used only in functions that return
    // void.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child has ended, so everything it wrote waits in the terminal.
    fcntl(master, F_SETFL, O_NONBLOCK);
    std::string shown;
    char buffer[4096];
    // With the master non-blocking, a read that finds nothing more returns 0 or an error instead
    // of waiting, and either one ends the loop.
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, static_cast<std::size_t>(n));
    close(master);
    return shown;
}

// This uses the site on disk and the built program, because a real terminal has to be attached to
// a separate process.
TEST(Import, ShowsAProgressLineOnATerminal) {
    FilerSite site;
    write_texts(site);
    std::string shown =
        terminal_output(site, {"import", "TECH", "in", "--from", "N0CALL"});
    // The terminal turns each line end into CR LF.
    EXPECT_EQ(shown,
              "\rdbfile: 1 of 3 texts filed\rdbfile: 2 of 3 texts filed"
              "\rdbfile: 3 of 3 texts filed\r\n");
    EXPECT_EQ(site.dir.read("LASTTECH"), crlf({"2"}));
}

// The line is rewritten after each text, on a terminal only.
TEST(Import, CountsTheTextsFiledOnATerminalOnly) {
    for (bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal" : "no terminal");
        MemoryFilerSite site;
        write_texts(site);
        RunResult run = run_filer_in_process({"import", "TECH", "in", "--from", "N0CALL"},
                                             site.disk(), [&] {
                                                 // The lambda is called on the spot to make a console
                                                 // with just this one setting changed, the others
                                                 // keeping their defaults.
                                                 FilerConsole how;
                                                 how.console_is_terminal = terminal;
                                                 return how;
                                             }());
        ASSERT_EQ(run.status, 0) << run.err;
        // The last line ends in a bare LF here, not CR LF as in the test above, because no real
        // terminal stands between the program and the captured text. The numbers on standard
        // output are the same either way.
        EXPECT_EQ(run.err, terminal
                               ? "\rdbfile: 1 of 3 texts filed\rdbfile: 2 of 3 texts "
                                 "filed\rdbfile: 3 of 3 texts filed\n"
                               : "");
        EXPECT_EQ(run.out, "000 a-first.txt\n001 b-second.txt\n002 c-third\n");
    }
}

}  // namespace
}  // namespace quelvan::test
