// Messages that say where: the programs started without a request line,
// a missing door folder and a missing VORLEN.TXT, each named on the
// console for the sysop while the user gets what the programs always give.
#include <gtest/gtest.h>

#include <filesystem>

#include "filer/filer_site.h"
#include "filer/sysop_site.h"

namespace quelvan::test {
namespace {

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(Messages, NoRequestLineGivesOneUsageLineAndWritesNothing) {
    struct Case {
        const char* program;
        std::vector<std::string> args;
        const char* usage;
    };
    const Case cases[] = {
        {"quelvan",
         {},
         "usage: quelvan '!DATABASE @REPLY <DOOR> *COMMAND [WORD...]' (quelvan "
         "--help)\n"},
        {"quelvan",
         {"  "},
         "usage: quelvan '!DATABASE @REPLY <DOOR> *COMMAND [WORD...]' (quelvan "
         "--help)\n"},
        {"vorlen",
         {},
         "usage: vorlen '@REPLY <DOOR> *COMMAND [WORD...]' (vorlen --help)\n"},
        {"vorlen",
         {""},
         "usage: vorlen '@REPLY <DOOR> *COMMAND [WORD...]' (vorlen --help)\n"},
        // An incomplete request line stays silent, as before.
        {"quelvan", {"!WX @N0CALL"}, ""},
        {"vorlen", {"@N0CALL <N0CALL>"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + (c.args.empty() ? "" : c.args[0]));
        SysopSite site;
        auto before = snapshot(site.site);
        RunResult run = run_program(program_path(c.program), c.args, site.site);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.usage);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(snapshot(site.site), before);
    }
}

TEST(Messages, AMissingDoorFolderIsNamedOnTheConsole) {
    SysopSite site;
    ASSERT_EQ(site.create("WX", "Weather").status, 0);
    std::filesystem::remove_all(site.site + "/doors");
    RunResult run = run_request("vorlen", "@N0CALL <N0CALL> *GOTO WX", site.site);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.err,
        "Execution Error # 76  Path not found\n"
        "*** Vorlen *** the folder DOORS/ of DOORS/N0CALL.BAT does not exist; create it, "
        "or correct the configuration file that names it\n");
    // The record of ERROR.LOG stays as it was.
    EXPECT_TRUE(holds(site.read("ERROR.LOG"),
                      "Path not found\r\nLast file opened DOORS/N0CALL.BAT\r\n"));
}

// A closed door's door file copies VORLEN.TXT as the reply. Without it the
// user gets no reply (and the copy's own message goes to Text.txt, as the
// door file says); bbshost's log names the file and where it belongs.
TEST(Messages, AMissingNoDoorTextIsNamedInTheHostLog) {
    SysopSite site;
    std::filesystem::remove(site.site + "/VORLEN.TXT");
    site.command({"DOOR", "EXIT"});
    RunResult run = site.command({"LIST"});
    EXPECT_TRUE(holds(run.out, "That command gave no reply")) << run.out;
    EXPECT_TRUE(
        holds(run.err,
              "bbshost: COPY VORLEN.TXT N0CALL.OUT: File NOT found (VORLEN.TXT); the "
              "door file copies VORLEN.TXT of the site directory as the reply: write it "
              "there"))
        << run.err;
    EXPECT_EQ(site.read("Text.txt"),
              "File NOT found - VORLEN.TXT\r\n        0 files copied\r\n");
}

}  // namespace
}  // namespace quelvan::test
