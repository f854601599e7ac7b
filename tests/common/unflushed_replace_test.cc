// A navigation state file is replaced without a flush. Whatever stands
// under its name (nothing, a regular file, a second name of one, a link, a
// directory), the outcome is that of a rename: the new contents under the
// name, nothing else touched, and no temporary file left.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/execution_error.h"
#include "common/files.h"
#include "common/posix_files.h"
#include "support/site_dir.h"
#include "support/site_runs.h"

namespace quelvan {
namespace {

using test::TempDir;

class UnflushedReplace : public ::testing::Test {
  protected:
    void SetUp() override { files_ = make_posix_file_system(); }

    void replace(const std::string& name, const std::vector<std::string>& lines) {
        auto out = files_->open_output(name, WriteMode::ReplaceNoSync);
        for (const auto& line : lines)
            out->line(line);
        out->close();
    }

    TempDir dir_;
    test::ScopedCurrentDir here_{dir_.path()};
    std::unique_ptr<FileSystem> files_;
};

TEST_F(UnflushedReplace, NewAndExistingFilesGetTheNewContentsAndKeepTheirMode) {
    replace("USER1.NXT", {"USER1", "TECH"});
    EXPECT_EQ(dir_.read("USER1.NXT"), "USER1\r\nTECH\r\n");
    chmod(dir_.file("USER1.NXT").c_str(), 0640);
    // Again and again over the file the last replacement left.
    for (const char* entry : {".001", ".002", ".003"}) {
        SCOPED_TRACE(entry);
        replace("USER1.NXT", {"USER1", "TECH", entry});
        EXPECT_EQ(dir_.read("USER1.NXT"),
                  std::string("USER1\r\nTECH\r\n") + entry + "\r\n");
        struct stat info;
        ASSERT_EQ(stat(dir_.file("USER1.NXT").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u);
        EXPECT_EQ(dir_.list(), std::vector<std::string>{"USER1.NXT"});
    }
}

TEST_F(UnflushedReplace, ASecondNameOfTheOldFileKeepsTheOldContents) {
    dir_.write("USER1.NXT", "old\r\n");
    ASSERT_EQ(link(dir_.file("USER1.NXT").c_str(), dir_.file("KEPT.NXT").c_str()), 0);
    replace("USER1.NXT", {"new"});
    EXPECT_EQ(dir_.read("USER1.NXT"), "new\r\n");
    EXPECT_EQ(dir_.read("KEPT.NXT"), "old\r\n");
    EXPECT_EQ(dir_.list(), (std::vector<std::string>{"KEPT.NXT", "USER1.NXT"}));
}

TEST_F(UnflushedReplace, ALinkUnderTheNameIsReplacedAndItsTargetLeftAlone) {
    dir_.write("ELSEWHERE", "theirs\r\n");
    ASSERT_EQ(symlink("ELSEWHERE", dir_.file("USER1.MOR").c_str()), 0);
    replace("USER1.MOR", {"USER1", "TECH"});
    EXPECT_EQ(dir_.read("ELSEWHERE"), "theirs\r\n");
    struct stat info;
    ASSERT_EQ(lstat(dir_.file("USER1.MOR").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(dir_.read("USER1.MOR"), "USER1\r\nTECH\r\n");
    EXPECT_EQ(dir_.list(), (std::vector<std::string>{"ELSEWHERE", "USER1.MOR"}));
}

TEST_F(UnflushedReplace, ADirectoryUnderTheNameStaysAndTheReplacementFails) {
    dir_.mkdir("USER1.NXT");
    dir_.write("USER1.NXT/INSIDE", "x");
    bool failed = false;
    try {
        replace("USER1.NXT", {"USER1", "TECH"});
    } catch (const ExecutionError&) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(dir_.read("USER1.NXT/INSIDE"), "x");
    EXPECT_EQ(dir_.list(), std::vector<std::string>{"USER1.NXT"});
}

}  // namespace
}  // namespace quelvan
