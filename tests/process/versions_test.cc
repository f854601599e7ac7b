// What each program prints for --version, byte for byte: every one of them
// takes its version from the build, and these are the bytes it must give.
#include <gtest/gtest.h>

#include <string>

#include "support/site_dir.h"

namespace quelvan::test {
namespace {

TEST(Versions, EachProgramPrintsItsVersionLine) {
    struct Case {
        const char* program;
        std::string out;
    };
    const Case cases[] = {
        {"quelvan", "Quelvan V2.13G, Real time server for packet radio text databases\n"},
        {"vorlen",
         "Vorlen V2.13G, Real time server, the door manager for packet-radio BBS text "
         "databases\n"},
        {"dbfile", "dbfile 2.13, the database filer of quelvan\n"},
        {"bbshost",
         "bbshost 2.13, the host side of the quelvan and vorlen text-database service\n"},
        {"quelvan-web",
         "quelvan-web 2.13, the read-only web view of quelvan's text databases\n"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        RunResult run = run_program(program_path(c.program), {"--version"}, dir.path());
        EXPECT_EQ(run.status, 0) << c.program;
        EXPECT_EQ(run.out, c.out) << c.program;
        EXPECT_EQ(run.err, "") << c.program;
    }
}

}  // namespace
}  // namespace quelvan::test
