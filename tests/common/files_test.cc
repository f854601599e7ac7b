/*
 * Checks the file layer on a real disk. Each test of the fixture gets an empty temporary directory
 * as its current directory and a new file system from make_posix_file_system. Tests lay out files
 * through dir_, act through the layer, then look at the disk through dir_ again, so that the real
 * spelling and bytes are compared and not the layer's own view. The layer remembers names it has
 * found, so a test that needs a look-up without that memory makes a second file system. Failures
 * are compared as the numbers that ExecutionError carries.
 */
#include "common/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "common/execution_error.h"
#include "common/posix_files.h"
#include "fakes/faulty_files.h"
#include "support/site_dir.h"
#include "support/site_runs.h"

namespace quelvan {
namespace {

using test::TempDir;

// The file layer works in the current directory, as the programs do.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override { files_ = make_posix_file_system(); }

    // A step that throws nothing gives 0, so one EXPECT_EQ covers success and failure. Only
    // ExecutionError is caught; any other exception leaves the helper and fails the test.
    int error_of(const std::function<void()>& step) {
        try {
            step();
        } catch (const ExecutionError& e) {
            return e.number();
        }
        return 0;
    }

    // Members are built in the order declared, so the directory is there before here_ enters it.
    // SetUp makes files_ after both.
    TempDir dir_;
    test::ScopedCurrentDir here_{dir_.path()};  // back to the old one before dir_ goes
    std::unique_ptr<FileSystem> files_;
};

TEST(SplitLines, AcceptsDosLinuxAndOldMacLineEnds) {
    using V = std::vector<std::string>;
    EXPECT_EQ(FileSystem::split_lines("A\r\nB\r\n"), (V{"A", "B"}));
    EXPECT_EQ(FileSystem::split_lines("A\nB"), (V{"A", "B"}));
    EXPECT_EQ(FileSystem::split_lines("A\rB\r"), (V{"A", "B"}));
    // CR LF counts as one end, so the two pairs enclose one empty line; CR and LF taken apart
    // would give three.
    EXPECT_EQ(FileSystem::split_lines("A\r\n\r\nB"), (V{"A", "", "B"}));
    // An end closes a line and does not open another: two ends give "A" and one empty line, not
    // two.
    EXPECT_EQ(FileSystem::split_lines("A\n\n"), (V{"A", ""}));
    EXPECT_EQ(FileSystem::split_lines("A\r\nB\r\n\x1a"), (V{"A", "B"}));
    // The literal is in two parts because a hex escape takes in every hex digit after it, and B is
    // one. The text after the Ctrl-Z is dropped.
    EXPECT_EQ(FileSystem::split_lines("A\x1a"
                                      "B\r\n"),
              (V{"A"}));
    // An empty text has no lines, not one empty line.
    EXPECT_EQ(FileSystem::split_lines(""), V{});
}

TEST_F(FilesTest, ExistsTestReturnsOnlyTheExpectedUpperCaseName) {
    dir_.write("db/tech.042", "x");
    dir_.write("TECH.043", "y");
    dir_.mkdir("SUBDIR.001");
    EXPECT_TRUE(files_->exists("db/", "TECH.042"));
    EXPECT_TRUE(files_->exists("DB/", "TECH.042"));
    EXPECT_TRUE(files_->exists("", "TECH.043"));
    EXPECT_FALSE(files_->exists("", "tech.043"));    // a search returns upper case
    EXPECT_FALSE(files_->exists("", "SUBDIR.001"));  // directories are not files
    EXPECT_FALSE(files_->exists("nowhere/", "TECH.042"));
    // TECH.043 would fit this pattern, but exists() takes the name literally; find() is the call
    // for patterns.
    EXPECT_FALSE(files_->exists("", "TECH.*"));
    EXPECT_FALSE(files_->exists("", "DB/TECH.042"));  // path parts never match
    EXPECT_FALSE(files_->exists("db/", "../TECH.043"));
    EXPECT_FALSE(files_->exists("db/TE", "CH.042"));  // the prefix must be a directory
}

// The exists test and the open share one look-up: open_existing opens
// exactly what exists() finds, and nothing else.
TEST_F(FilesTest, OpenExistingOpensExactlyWhatTheExistsTestFinds) {
    dir_.write("db/tech.042", "lower");
    dir_.write("db/Tech.044", "mixed");
    dir_.write("TECH.043", "exact");
    dir_.mkdir("SUBDIR.001");
    // A blocking open of a FIFO for reading waits for a writer, so the look-up must turn it down
    // before the open or the test would hang.
    ASSERT_EQ(::mkfifo((dir_.path() + "/PIPE.001").c_str(), 0600), 0);
    struct Case {
        const char* prefix;
        const char* bare;
        const char* bytes;  // nullptr: not found
    };
    const Case cases[] = {
        {"db/", "TECH.042", "lower"},    {"DB/", "TECH.042", "lower"},
        {"db/", "TECH.044", "mixed"},    {"", "TECH.043", "exact"},
        {"", "tech.043", nullptr},       {"", "SUBDIR.001", nullptr},
        {"", "PIPE.001", nullptr},       {"nowhere/", "TECH.042", nullptr},
        {"", "TECH.*", nullptr},         {"", "DB/TECH.042", nullptr},
        {"db/", "../TECH.043", nullptr}, {"db/TE", "CH.042", nullptr},
        {"TECH.043/", "X", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + c.bare);
        auto fresh = make_posix_file_system();
        EXPECT_EQ(fresh->exists(c.prefix, c.bare), c.bytes != nullptr);
        // A second file system, so that the open cannot lean on a name that exists() has just
        // remembered.
        auto opened = make_posix_file_system();
        auto in = opened->open_existing(c.prefix, c.bare);
        // Must be an ASSERT: the lines below dereference the pointer.
        ASSERT_EQ(in != nullptr, c.bytes != nullptr);
        if (c.bytes) {
            EXPECT_EQ(lines_of(*in), std::vector<std::string>{c.bytes});
            // The name is kept as it was asked for, not as the disk spells it: DB/TECH.042 for
            // db/tech.042.
            EXPECT_EQ(opened->last_opened(), std::string(c.prefix) + c.bare);
        } else {
            // A name that is not found is not recorded, whereas a failing open_output does record
            // its path.
            EXPECT_EQ(opened->last_opened(), "");
        }
    }
}

// A name found once is remembered for the run, but a file the run removes
// is forgotten: the one made after it gets the name the program built.
TEST_F(FilesTest, ARemovedFileIsLookedUpAgain) {
    dir_.write("db/tech.042", "old");
    ASSERT_TRUE(files_->exists("db/", "TECH.042"));
    files_->remove("db/TECH.042");
    EXPECT_FALSE(files_->exists("db/", "TECH.042"));
    EXPECT_EQ(files_->open_existing("db/", "TECH.042"), nullptr);
    // Were the old spelling still remembered, this would make tech.042 again, and both checks of
    // the disk names below would fail.
    auto out = files_->open_output("db/TECH.042", WriteMode::Truncate);
    out->write("new");
    out->close();
    EXPECT_EQ(dir_.read("db/TECH.042"), "new");
    EXPECT_FALSE(dir_.exists("db/tech.042"));
    EXPECT_EQ(lines_of(*files_->open_existing("db/", "TECH.042")),
              std::vector<std::string>{"new"});
}

TEST_F(FilesTest, OpensNamesWithoutRegardToCaseButPrefersTheExactOne) {
    dir_.write("Doors/user1.bat", "lower");
    EXPECT_EQ(files_->read_bytes("DOORS/USER1.BAT"), "lower");
    dir_.write("Doors/USER1.BAT", "exact");
    // files_ has already matched this name to user1.bat, so only a new file system has to choose
    // between the two files.
    auto fresh = make_posix_file_system();
    EXPECT_EQ(fresh->read_bytes("Doors/USER1.BAT"), "exact");
    // A backslash separates path parts too. The exact match is now the lower-case file, so
    // preferring the exact name does not mean preferring upper case.
    EXPECT_EQ(fresh->read_bytes("DOORS\\user1.bat"), "lower");
}

TEST_F(FilesTest, EverySpellingOfANameIsFound) {
    const char* spellings[] = {"quelvan.cfg", "QUELVAN.CFG", "Quelvan.Cfg",
                               "qUELVAN.cfg"};
    for (const char* spelling : spellings) {
        SCOPED_TRACE(spelling);
        // One directory for each spelling, so that a look-up has a single candidate. The file
        // holds its own spelling, which shows what was read.
        TempDir dir;
        dir.write(std::string("Site/") + spelling, spelling);
        auto files = make_posix_file_system();
        std::string prefix = dir.path() + "/SITE/";
        EXPECT_TRUE(files->exists(prefix, "QUELVAN.CFG"));
        EXPECT_EQ(files->read_bytes(prefix + "QUELVAN.CFG"), spelling);
        files->remove(prefix + "QUELVAN.CFG");
        EXPECT_FALSE(dir.exists(std::string("Site/") + spelling));
    }
}

TEST_F(FilesTest, OwnFilesAreLookedUpByTheirExactName) {
    dir_.write("n0call.out", "someone else's");
    dir_.write("n0call.cfg", "a sysop's");
    // The listed names leave the match without regard to case: n0call.out no longer stands for
    // N0CALL.OUT, while N0CALL.CFG, which is not listed, still finds n0call.cfg.
    files_->own_exactly({"N0CALL.OUT", "N0CALL.NXT"});
    EXPECT_FALSE(files_->exists("", "N0CALL.OUT"));
    EXPECT_TRUE(files_->exists("", "N0CALL.CFG"));
    // Append makes a file of the exact name here; a match in any case would have added the reply
    // to the other file.
    auto out = files_->open_output("N0CALL.OUT", WriteMode::Append);
    out->line("reply");
    out->close();
    EXPECT_EQ(dir_.read("N0CALL.OUT"), "reply\r\n");
    EXPECT_EQ(dir_.read("n0call.out"), "someone else's");
    EXPECT_TRUE(files_->exists("", "N0CALL.OUT"));
}

TEST_F(FilesTest, FindMatchesCaseInsensitivelyInAscendingOrder) {
    for (const char* name :
         {"tech2.idx", "TECH0.IDX", "Tech1.Idx", "TECHX.TXT", "GEN0.IDX"}) {
        dir_.write(std::string("db/") + name, "");
    }
    // Its name fits the pattern, so only its being a directory keeps it out of the result.
    dir_.mkdir("db/TECH9.IDX");
    // Names come back in upper case whatever the disk has, Tech1.Idx as TECH1.IDX, and sorted.
    EXPECT_EQ(files_->find("DB/", "TECH*.IDX"),
              (std::vector<std::string>{"TECH0.IDX", "TECH1.IDX", "TECH2.IDX"}));
    // Each "?" takes one character: TECH0 has the five the pattern wants before the dot, GEN0 only
    // four.
    EXPECT_EQ(files_->find("DB/", "?E??0.IDX"), (std::vector<std::string>{"TECH0.IDX"}));
    EXPECT_TRUE(files_->find("missing/", "*.IDX").empty());
}

TEST_F(FilesTest, FailuresCarryTheProgramsErrorNumbers) {
    // 53 is for a missing file in a directory that exists, 76 for a missing directory, and 70 for
    // a file that may not be read.
    EXPECT_EQ(error_of([&] { files_->read_bytes("NOFILE.TXT"); }), 53);
    EXPECT_EQ(error_of([&] { files_->read_bytes("NODIR/FILE.TXT"); }), 76);
    EXPECT_EQ(error_of([&] { files_->open_output("NODIR/FILE.TXT", WriteMode::Append); }),
              76);
    EXPECT_EQ(files_->last_opened(), "NODIR/FILE.TXT");
    // Root can read a file of mode 0, so the refusal below would not come.
    if (geteuid() != 0) {
        dir_.write("LOCKED.TXT", "x");
        chmod(dir_.file("LOCKED.TXT").c_str(), 0);
        EXPECT_EQ(error_of([&] { files_->read_bytes("LOCKED.TXT"); }), 70);
    }
}

TEST_F(FilesTest, ReadOrCreateMakesAMissingFileEmpty) {
    EXPECT_EQ(files_->read_or_create("KESOTECH.TRL"), "");
    EXPECT_TRUE(dir_.exists("KESOTECH.TRL"));
    // The second call must hand back these bytes and not empty the file again.
    dir_.write("KESOTECH.TRL", "text\r\n");
    EXPECT_EQ(files_->read_or_create("KESOTECH.TRL"), "text\r\n");
}

TEST_F(FilesTest, AppendTruncateAndRemove) {
    auto out = files_->open_output("R.OUT", WriteMode::Append);
    out->line("one");
    out->close();
    out = files_->open_output("R.OUT", WriteMode::Append);
    out->line("two");
    out.reset();  // completed without close(), as when a run fails
    EXPECT_EQ(dir_.read("R.OUT"), "one\r\ntwo\r\n");
    out = files_->open_output("R.OUT", WriteMode::Truncate);
    out->line("three");
    out->close();
    EXPECT_EQ(dir_.read("R.OUT"), "three\r\n");
    files_->remove("R.OUT");
    files_->remove("R.OUT");  // a missing file is no error
    EXPECT_FALSE(dir_.exists("R.OUT"));
}

TEST_F(FilesTest, SafeRewriteKeepsPermissionsAndLeavesNoTemporaryFile) {
    dir_.write("USER1.BAT", "old\r\n");
    // A newly made file takes its mode from the umask, commonly 0644, so 0640 afterwards shows
    // that the old mode was carried over.
    chmod(dir_.file("USER1.BAT").c_str(), 0640);
    files_->replace_lines("USER1.BAT", {"new", "lines"});
    EXPECT_EQ(dir_.read("USER1.BAT"), "new\r\nlines\r\n");
    struct stat info;
    ASSERT_EQ(stat(dir_.file("USER1.BAT").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(dir_.list(), std::vector<std::string>{"USER1.BAT"});
}

TEST_F(FilesTest, FailedSafeRewriteLeavesTheOldFileWhole) {
    dir_.write("USER1.BAT", "old\r\n");
    // The rewrite fails for each n from 1 to 4, and each time the old bytes must still be there
    // with no temporary file beside them.
    for (long n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        fakes::FaultyFileSystem faulty(*files_, n, ENOSPC);
        int number = error_of([&] {
            // The throw destroys this writer before the checks run. Dropped after a failure, it
            // must not put its unfinished text in place of the old file.
            auto out = faulty.open_output("USER1.BAT", WriteMode::Replace);
            out->line("new");
            out->line("file");
            out->close();
        });
        EXPECT_EQ(number, 61);
        EXPECT_EQ(dir_.read("USER1.BAT"), "old\r\n");
        EXPECT_EQ(dir_.list(), std::vector<std::string>{"USER1.BAT"});
    }
    // With 5, this shorter rewrite completes, so the wrapper alone does not stop a replacement.
    fakes::FaultyFileSystem late(*files_, 5, ENOSPC);
    auto out = late.open_output("USER1.BAT", WriteMode::Replace);
    out->line("new");
    out->close();
    EXPECT_EQ(dir_.read("USER1.BAT"), "new\r\n");
}

TEST_F(FilesTest, SafeRewriteOfAFileOpenWhenTheRunFailsIsCompleted) {
    dir_.write("USER1.NXT", "old\r\n");
    {
        // Leaving the block destroys the writer without close(). No write has failed, so the new
        // text must replace the old, unlike in the test above.
        auto out = files_->open_output("USER1.NXT", WriteMode::Replace);
        out->line("USER1");
        out->line("TECH");
    }
    EXPECT_EQ(dir_.read("USER1.NXT"), "USER1\r\nTECH\r\n");
}

}  // namespace
}  // namespace quelvan
