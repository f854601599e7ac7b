// Running out of memory while an index file is being read: the error
// handler's record names that index file as the last file opened, not the
// door file the run read and rewrote before it (a file rewritten whole is
// done with, and the name goes back to the file opened before it).
#include <gtest/gtest.h>

#include <new>

#include "common/posix_files.h"
#include "fakes/faulty_files.h"
#include "robust_site.h"
#include "support/site_runs.h"

namespace quelvan::test {
namespace {

// The record of an out-of-memory error while the second index file was
// being read.
const std::string kIndexOutOfMemoryEntry =
    crlf({"*** Quelvan *** Execution error # 7", "Out of memory",
          "Last file opened DB/TECH1.IDX", std::string(66, '-')});

TEST(OutOfMemory, ARewrittenDoorFileIsNotTheLastFileOpened) {
    RobustSite site;
    ASSERT_EQ(site.vorlen("@N0CALL <N0CALL> *GOTO TECH").status, 0);
    {
        ScopedCurrentDir here(site.dir());
        auto real = make_posix_file_system();
        // The real file layer, except that once the door file has been
        // rewritten, writing the reply runs out of memory: LIST marks the
        // door file at the first line it examines and then runs out of
        // memory on the index lines it holds.
        fakes::FaultyFileSystem files(*real);
        files.exhaust_writing_after("N0CALL.OUT", "DOORS/N0CALL.BAT");
        InProcessRun run =
            run_in_process(Program::quelvan, "!TECH @N0CALL <N0CALL> *LIST 2", files);
        EXPECT_TRUE(files.completed("DOORS/N0CALL.BAT"));
        EXPECT_EQ(run.status, 1);
    }
    EXPECT_EQ(site.read("ERROR.LOG"), kIndexOutOfMemoryEntry);
}

// WHAT saves its search string in the door file before it reads the index
// files; LIST reads the door file and then the newest index file.
class OutOfMemoryInAnIndexFile : public ::testing::TestWithParam<const char*> {};

TEST_P(OutOfMemoryInAnIndexFile, TheRecordNamesTheIndexFileBeingRead) {
    const char* command = GetParam();
    RobustSite site;
    ASSERT_EQ(site.vorlen("@N0CALL <N0CALL> *GOTO TECH").status, 0);
    {
        ScopedCurrentDir here(site.dir());
        auto real = make_posix_file_system();
        // The real file layer, except that reading TECH1.IDX runs out of
        // memory. The open itself goes to the real layer, which records
        // the name.
        fakes::FaultyFileSystem files(*real);
        files.exhaust_reading("DB/TECH1.IDX");
        InProcessRun run = run_in_process(
            Program::quelvan, std::string("!TECH @N0CALL <N0CALL> *") + command, files);
        EXPECT_EQ(files.exhausted(), 1);
        EXPECT_EQ(run.status, 1);
    }
    EXPECT_EQ(site.read("ERROR.LOG"), kIndexOutOfMemoryEntry);
}

INSTANTIATE_TEST_SUITE_P(Commands, OutOfMemoryInAnIndexFile,
                         ::testing::Values("WHAT ZZZZ", "LIST 2", "FROM N1CALL"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find(' '));
                         });

}  // namespace
}  // namespace quelvan::test
