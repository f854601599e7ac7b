// Finding the program a door file names.
#include "host/program_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/text.h"
#include "support/site_dir.h"

namespace quelvan::host {
namespace {

using test::TempDir;

void program(const TempDir& dir, const std::string& name, bool executable = true) {
    dir.write(name, "#!/bin/sh\n");
    ::chmod(dir.file(name).c_str(), executable ? 0755 : 0644);
}

TEST(FindProgram, NameMatchedWithoutRegardToCase) {
    TempDir dir;
    program(dir, "quelvan");
    EXPECT_EQ(find_program("QUELVAN", {dir.path()}), dir.file("quelvan"));
    EXPECT_EQ(find_program("Quelvan", {dir.path()}), dir.file("quelvan"));
    EXPECT_EQ(find_program("VORLEN", {dir.path()}), std::nullopt);
}

TEST(FindProgram, ExactNameWinsThenByteOrder) {
    TempDir dir;
    program(dir, "Tool");
    program(dir, "TOOL");
    program(dir, "tool");
    EXPECT_EQ(find_program("tool", {dir.path()}), dir.file("tool"));
    EXPECT_EQ(find_program("Tool", {dir.path()}), dir.file("Tool"));
    EXPECT_EQ(find_program("tOOL", {dir.path()}), dir.file("TOOL"));
}

TEST(FindProgram, DirectoriesInOrderSkippingWhatCannotRun) {
    TempDir first, second;
    program(first, "plain", false);  // not executable
    first.mkdir("Sub");              // a directory is no program
    program(second, "PLAIN");
    program(second, "sub");
    EXPECT_EQ(find_program("PLAIN", {first.path(), second.path()}), second.file("PLAIN"));
    EXPECT_EQ(find_program("SUB", {first.path(), second.path()}), second.file("sub"));
    program(first, "Both");
    program(second, "both");
    EXPECT_EQ(find_program("BOTH", {first.path(), second.path()}), first.file("Both"));
}

TEST(FindProgram, PathWithComponentsInAnyCaseAndBackslashes) {
    TempDir dir;
    dir.mkdir("Bin/Tools");
    program(dir, "Bin/Tools/prog");
    std::string dos_style = upper(dir.path() + "/BIN\\TOOLS\\PROG");
    EXPECT_EQ(find_program(dos_style, {}), dir.file("Bin/Tools/prog"));
    EXPECT_EQ(find_program("C:" + dos_style, {}), dir.file("Bin/Tools/prog"));
    EXPECT_EQ(find_program(dir.path() + "/Bin/prog", {}), std::nullopt);
    // A path is never looked for along the directories.
    EXPECT_EQ(find_program("Tools/prog", {dir.file("Bin")}), std::nullopt);
}

TEST(FindProgram, NamesThatAreNoFileName) {
    TempDir dir;
    for (const char* name : {"", ".", ".."}) {
        EXPECT_EQ(find_program(name, {dir.path()}), std::nullopt) << name;
    }
}

TEST(ProgramDirectories, OwnDirectoryFirstThenPath) {
    EXPECT_EQ(program_directories("/opt/q/bin", "/usr/bin::/bin:"),
              (std::vector<std::string>{"/opt/q/bin", "/usr/bin", "/bin"}));
    EXPECT_EQ(program_directories("", nullptr), std::vector<std::string>{});
}

}  // namespace
}  // namespace quelvan::host
