// Finding the program a door file names, on a disk in memory, and once on
// the real disk, whose permission bits decide what may run.
#include "host/program_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/posix_disk.h"
#include "common/text.h"
#include "fakes/memory_disk.h"
#include "support/site_dir.h"

namespace quelvan::host {
namespace {

// A disk with directories of programs at /first, /second and /tree.
class FindProgram : public ::testing::Test {
  protected:
    void program(const std::string& path, bool executable = true) {
        disk_.files[path] = "#!/bin/sh\n";
        disk_.modes[path] = executable ? 0755 : 0644;
    }
    std::optional<std::string> find(std::string_view name,
                                    const std::vector<std::string>& dirs) {
        return find_program(disk_, name, dirs);
    }

    fakes::MemoryDisk disk_;
};

TEST_F(FindProgram, NameMatchedWithoutRegardToCase) {
    program("/first/quelvan");
    EXPECT_EQ(find("QUELVAN", {"/first"}), "/first/quelvan");
    EXPECT_EQ(find("Quelvan", {"/first"}), "/first/quelvan");
    EXPECT_EQ(find("VORLEN", {"/first"}), std::nullopt);
}

TEST_F(FindProgram, ExactNameWinsThenByteOrder) {
    program("/first/Tool");
    program("/first/TOOL");
    program("/first/tool");
    EXPECT_EQ(find("tool", {"/first"}), "/first/tool");
    EXPECT_EQ(find("Tool", {"/first"}), "/first/Tool");
    EXPECT_EQ(find("tOOL", {"/first"}), "/first/TOOL");
}

TEST_F(FindProgram, DirectoriesInOrderSkippingWhatCannotRun) {
    program("/first/plain", false);   // not executable
    disk_.dirs.insert("/first/Sub");  // a directory is no program
    program("/second/PLAIN");
    program("/second/sub");
    EXPECT_EQ(find("PLAIN", {"/first", "/second"}), "/second/PLAIN");
    EXPECT_EQ(find("SUB", {"/first", "/second"}), "/second/sub");
    program("/first/Both");
    program("/second/both");
    EXPECT_EQ(find("BOTH", {"/first", "/second"}), "/first/Both");
}

TEST_F(FindProgram, PathWithComponentsInAnyCaseAndBackslashes) {
    program("/tree/Bin/Tools/prog");
    EXPECT_EQ(find("/TREE/BIN\\TOOLS\\PROG", {}), "/tree/Bin/Tools/prog");
    EXPECT_EQ(find("C:/TREE/BIN\\TOOLS\\PROG", {}), "/tree/Bin/Tools/prog");
    EXPECT_EQ(find("/tree/Bin/prog", {}), std::nullopt);
    // A path is never looked for along the directories.
    EXPECT_EQ(find("Tools/prog", {"/tree/Bin"}), std::nullopt);
}

TEST_F(FindProgram, NamesThatAreNoFileName) {
    disk_.dirs.insert("/first");
    for (const char* name : {"", ".", ".."}) {
        EXPECT_EQ(find(name, {"/first"}), std::nullopt) << name;
    }
}

// The real disk: the permission bits and the names are those of files.
TEST(FindProgramOnDisk, ExecutableFilesInAnyCase) {
    test::TempDir dir;
    dir.write("quelvan", "#!/bin/sh\n");
    ::chmod(dir.file("quelvan").c_str(), 0755);
    dir.write("plain", "#!/bin/sh\n");
    ::chmod(dir.file("plain").c_str(), 0644);
    dir.mkdir("Bin/Tools");
    dir.write("Bin/Tools/prog", "#!/bin/sh\n");
    ::chmod(dir.file("Bin/Tools/prog").c_str(), 0755);
    EXPECT_EQ(find_program(posix_disk(), "QUELVAN", {dir.path()}), dir.file("quelvan"));
    EXPECT_EQ(find_program(posix_disk(), "PLAIN", {dir.path()}), std::nullopt);
    EXPECT_EQ(find_program(posix_disk(), upper(dir.path() + "/BIN\\TOOLS\\PROG"), {}),
              dir.file("Bin/Tools/prog"));
}

TEST(ProgramDirectories, OwnDirectoryFirstThenPath) {
    EXPECT_EQ(program_directories("/opt/q/bin", "/usr/bin::/bin:"),
              (std::vector<std::string>{"/opt/q/bin", "/usr/bin", "/bin"}));
    EXPECT_EQ(program_directories("", nullptr), std::vector<std::string>{});
}

}  // namespace
}  // namespace quelvan::host
