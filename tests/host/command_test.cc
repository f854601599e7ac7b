// bbshost command: one command per run, the reply on standard output.
// Run in this process on a site in memory.
#include <gtest/gtest.h>

#include "host_in_process.h"

namespace quelvan::test {
namespace {

using namespace host_site;

RunResult command(HostSite& site, const std::string& call,
                  const std::vector<std::string>& words,
                  std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"command", "--site", site.path(), "--call", call};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), words.begin(), words.end());
    return bbshost(site, args);
}

TEST(Command, RunsOneCommandAsTheSessionWould) {
    HostSite site;
    RunResult never = command(site, "N0CALL", {"HELP"});
    EXPECT_EQ(never.status, 0) << never.err;
    EXPECT_EQ(never.out, transcript({never_opened}));

    RunResult opened = command(site, "n0call-7", {"door", "goto", "tech"});
    EXPECT_EQ(opened.status, 0) << opened.err;
    EXPECT_EQ(opened.out, transcript({opened_reply("N0CALL", 1)}));

    RunResult help = command(site, "N0CALL", {"HELP"}, {"--eol", "lf"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out, transcript({help_reply()}, "\n"));
    EXPECT_FALSE(site.exists("N0CALL.OUT"));
}

// Every command marks the user's lock file with its time, the mark by
// which dbfile doctor tells a user who only reads from one long gone; the
// mark goes on the lock file alone.
TEST(Command, EveryCommandMarksTheUsersLockFileWithItsTime) {
    HostSite site;
    door_command(site, "N0CALL", "GOTO TECH");
    const std::string door_file = site.file("doors/N0CALL.BAT");
    const auto door_time = site.disk.times[door_file];
    for (std::int64_t now : {std::int64_t{1000000}, std::int64_t{2000000}}) {
        site.disk.now = now;
        RunResult run = command(site, "N0CALL", {"HELP"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(site.disk.times[site.file("N0CALL.LCK")], now);
        EXPECT_EQ(site.disk.times[door_file], door_time);  // HELP leaves it alone
    }
}

TEST(Command, WordsAreJoinedIntoOneCommandLine) {
    HostSite site;
    door_command(site, "N0CALL", "GOTO TECH");
    // One argument holding the whole line works as well as one per word.
    RunResult run = command(site, "N0CALL", {"DOOR EXIT"});
    EXPECT_EQ(run.out, transcript({{"The TECH database door has been closed"}}));
}

// The door file gets %1 = CALL, %2 = <CALL>, %3 = "*" and the command word,
// %4 to %9 the argument words as typed; the status of its program is the
// command's.
TEST(Command, DoorFileArgumentsAndStatus) {
    HostSite site;
    // A program that writes each of its arguments in brackets as the reply.
    site.programs.add("probe", [](const FakeRun& run) {
        std::string reply;
        for (const auto& arg : run.args)
            reply += "[" + arg + "]\r\n";
        run.write("N0CALL.OUT", reply);
        return exited(3);
    });
    site.write("doors/N0CALL.BAT", crlf({"@GOTO P", ":P", "@ECHO OFF",
                                         "PROBE %1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
    RunResult run = command(site, "N0CALL-2", {"read", "1", "2  3", "4", "5", "6", "7"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.out, "[ N0CALL <N0CALL> *read 1 2 3 4 5 6]\r\n");
    EXPECT_FALSE(site.exists("N0CALL.OUT"));
}

TEST(Command, LeaveWordsDoNothing) {
    HostSite site;
    RunResult run = command(site, "N0CALL", {"BYE"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
}

TEST(Command, OverLongCommandLineIsRefused) {
    HostSite site;
    RunResult run = command(site, "N0CALL", {"HELP", std::string(246, 'X')});
    EXPECT_EQ(run.status, 125);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("longer than 250"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace quelvan::test
