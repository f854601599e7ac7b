// bbshost run-door on the door files that vorlen writes, and on lines it
// must refuse. Run in this process on a site in memory, except what only
// the real program shows: where it finds quelvan, that no shell ever reads
// a program's arguments, its time limit on a real program, and its usage.
#include <gtest/gtest.h>

#include "host_in_process.h"
#include "host_site.h"

namespace quelvan::test {
namespace {

using namespace host_site;

// Works for both kinds of site used here: HostSite, which runs in this process, and TempDir, which
// runs the real program. Everything in args goes after the file name and so becomes %1, %2 and so
// on. A test that needs an option before the file, such as --time-limit, has to call bbshost
// itself.
template <typename Site>
RunResult run_door(Site& site, const std::string& file,
                   const std::vector<std::string>& args) {
    std::vector<std::string> all = {"run-door", file};
    all.insert(all.end(), args.begin(), args.end());
    return bbshost(site, all);
}

const std::vector<std::string> help_args = {"N0CALL", "<N0CALL>", "*HELP"};

// Takes off one CR LF at most; a lone LF or CR at the end stays. The size check comes first
// because size() - 2 would wrap round for a text shorter than two bytes, and compare would then
// throw.
std::string strip_final_crlf(std::string text) {
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    return text;
}

// Open is the file left by GOTO TECH, whose run starts QUELVAN; NoDoor is the one left by EXIT,
// whose run copies VORLEN.TXT to the reply.
enum class Form { Open, NoDoor };

struct DoorCase {
    Form form;
    // How the file ends when it is run, whatever vorlen wrote.
    bool final_crlf;
};

class RunDoorOnVorlensFiles : public ::testing::TestWithParam<DoorCase> {};

TEST_P(RunDoorOnVorlensFiles, RunsTheDoorSection) {
    HostSite site;
    door_command(site, "N0CALL", GetParam().form == Form::Open ? "GOTO TECH" : "EXIT");
    std::string door = site.read("doors/N0CALL.BAT");
    // vorlen ends the no-door form without a line end and the open form with
    // one; the other of each is what a rewrite by the server leaves.
    bool has_crlf = door.size() >= 2 && door.compare(door.size() - 2, 2, "\r\n") == 0;
    // Given this, the rows {Open, true} and {NoDoor, false} run the very bytes vorlen wrote, and
    // the other two run a changed file.
    ASSERT_EQ(has_crlf, GetParam().form == Form::Open);
    // Stripping before adding gives exactly one CR LF, also for a file that already ended with
    // one.
    site.write("doors/N0CALL.BAT", GetParam().final_crlf ? strip_final_crlf(door) + "\r\n"
                                                         : strip_final_crlf(door));

    RunResult run = run_door(site, "doors/N0CALL.BAT", help_args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // Text.txt receives what COPY prints, so its absence shows that no COPY ran for the open form,
    // and its one line shows that the copy was made for the other.
    if (GetParam().form == Form::Open) {
        EXPECT_EQ(site.programs.started, std::vector<std::string>{"QUELVAN"});
        EXPECT_EQ(site.read("N0CALL.OUT"), transcript({help_reply()}));
        EXPECT_FALSE(site.exists("Text.txt"));
    } else {
        EXPECT_EQ(site.read("N0CALL.OUT"), site.read("VORLEN.TXT"));
        EXPECT_EQ(site.read("Text.txt"), "        1 file copied\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, RunDoorOnVorlensFiles,
                         ::testing::Values(DoorCase{Form::Open, true},
                                           DoorCase{Form::Open, false},
                                           DoorCase{Form::NoDoor, false},
                                           DoorCase{Form::NoDoor, true}));

// The real bbshost finds QUELVAN in its own directory, not along PATH.
TEST(RunDoorOnDisk, QuelvanIsFoundInBbshostsOwnDirectory) {
    // There is no PathPrefix here, unlike in the other tests on disk that start a program, so the
    // reply can only come from a QUELVAN found without its help.
    TempDir site;
    build(site);
    door_command(site, "N0CALL", "GOTO TECH");
    RunResult run = run_door(site, "doors/N0CALL.BAT", help_args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(site.read("N0CALL.OUT"), transcript({help_reply()}));
    EXPECT_FALSE(site.exists("Text.txt"));
}

TEST(RunDoor, NoDoorTextFoundWithoutRegardToCaseAndCopiedByteForByte) {
    HostSite site;
    // The upper-case file has to go first, so that vorlen.txt is the only file that can answer to
    // the name in the door file.
    site.remove("VORLEN.TXT");
    std::string text = "Line one\r\nline two\nno end";  // copied as it is
    site.write("vorlen.txt", text);
    door_command(site, "N0CALL", "EXIT");
    // 51 bytes against the 25 of the new text: a copy that wrote over the old reply without
    // cutting it would leave its tail behind.
    site.write("N0CALL.OUT", "an old reply that is much longer than the new one\r\n");
    RunResult run = run_door(site, "DOORS/n0call.bat", {"N0CALL"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(site.read("N0CALL.OUT"), text);
}

TEST(RunDoor, MissingNoDoorTextIsReportedAndFails) {
    HostSite site;
    site.remove("VORLEN.TXT");
    door_command(site, "N0CALL", "EXIT");
    RunResult run = run_door(site, "doors/N0CALL.BAT", {"N0CALL"});
    // The status is that of the failed COPY, 1, and not the 125 of a refused door file: the line
    // itself is valid. No empty N0CALL.OUT may be left, or it could pass for a reply.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("VORLEN.TXT"), std::string::npos) << run.err;
    EXPECT_FALSE(site.exists("N0CALL.OUT"));
    EXPECT_EQ(site.read("Text.txt"),
              "File NOT found - VORLEN.TXT\r\n        0 files copied\r\n");
}

// A program that records its arguments in ARGS.TXT and ends with status 7.
void add_probe(HostSite& site) {
    // The brackets make spaces at either end of an argument visible, and the count tells one
    // argument with spaces from several. No test here expects 7 from bbshost itself, so seeing it
    // proves that the program's own status came through.
    site.programs.add("probe", [](const FakeRun& run) {
        std::string text = std::to_string(run.args.size()) + "\n";
        for (const auto& arg : run.args)
            text += "[" + arg + "]\n";
        run.write("ARGS.TXT", text);
        return exited(7);
    });
}

// The same as a script that bbshost starts directly.
void write_probe(const TempDir& dir) {
    // Writes the same format as add_probe, so both kinds of test compare the same text. The first
    // printf uses > to start ARGS.TXT afresh, and the loop appends to it.
    write_script(dir, "probe",
                 "printf '%s\\n' \"$#\" > ARGS.TXT\n"
                 "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> ARGS.TXT; done\n"
                 "exit 7\n");
}

TEST(RunDoor, ProgramGetsTheRequestLineAsOneArgumentExactly) {
    HostSite site(SiteBuilder{});
    add_probe(site);
    // Everything after the program's name is kept, with the first space, the double space and the
    // tab. %4 is "1 2" and stays inside the one argument; %9 was not given and becomes nothing,
    // which leaves the space before the closing bracket. The angle brackets that come in through
    // %2 are not taken for redirection.
    site.write("DOOR.BAT", crlf({"@GOTO X", ":X", "@ECHO OFF",
                                 "PROBE !X  @%1 %2\t%3 %4 %9", "EXIT"}));
    RunResult run = run_door(site, "DOOR.BAT", {"N0CALL", "<N0CALL>", "*READ", "1 2"});
    EXPECT_EQ(run.status, 7) << run.err;  // the program's status
    EXPECT_EQ(site.read("ARGS.TXT"), "1\n[ !X  @N0CALL <N0CALL>\t*READ 1 2 ]\n");
}

// A real program: no shell is ever asked to run it.
TEST(RunDoorOnDisk, ArgumentsThatLookLikeShellSyntaxAreJustText) {
    TempDir site, bin;
    write_probe(bin);
    PathPrefix path(bin.path());
    site.write("DOOR.BAT", "PROBE %1 %2\r\n");
    // A shell would run touch and make PWNED, and would make Y for the redirection; the two checks
    // for these files at the end would then fail.
    RunResult run = run_door(site, "DOOR.BAT", {"$(touch PWNED);", "`x` > Y | Z"});
    EXPECT_EQ(run.status, 7) << run.err;
    EXPECT_EQ(site.read("ARGS.TXT"), "1\n[ $(touch PWNED); `x` > Y | Z]\n");
    EXPECT_FALSE(site.exists("PWNED"));
    EXPECT_FALSE(site.exists("Y"));
}

TEST(RunDoor, RefusedLineStopsTheRunBeforeAnythingStarts) {
    HostSite site(SiteBuilder{});
    add_probe(site);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"DEL *.OUT", "line 3: the batch command DEL is not supported"},
        {"PROBE > LOG", "line 3: redirection and pipes are not supported"},
        {"ECHO ON", "line 3: only ECHO OFF is supported"},
        {"@COPY VORLEN.TXT %1.OUT >> Text.txt", "line 3: COPY output can only be sent"},
        {"@GOTO ELSEWHERE", "line 3: label \"ELSEWHERE\" not found"}};
    for (const auto& [line, message] : cases) {
        // The bad line is the third and PROBE stands before it, so a run that checked lines only
        // as it came to them would already have started the probe. The whole file must be checked
        // first, the labels that GOTO names included.
        site.write("DOOR.BAT", crlf({"@ECHO OFF", "PROBE first", line, "EXIT"}));
        RunResult run = run_door(site, "DOOR.BAT", {"N0CALL"});
        EXPECT_EQ(run.status, 125) << line;
        EXPECT_NE(run.err.find("door file DOOR.BAT, " + message), std::string::npos)
            << run.err;
        EXPECT_FALSE(site.exists("ARGS.TXT")) << line;
        EXPECT_EQ(site.programs.started, std::vector<std::string>{}) << line;
    }
}

TEST(RunDoor, ProgramNotFound) {
    HostSite site(SiteBuilder{});
    site.write("DOOR.BAT", "NOSUCHPROGRAM @%1\r\n");
    RunResult run = run_door(site, "DOOR.BAT", {"N0CALL"});
    // A program that is not there gives 127, which keeps it apart from a refused line or a usage
    // error, both 125.
    EXPECT_EQ(run.status, 127);
    EXPECT_NE(run.err.find("line 1: program NOSUCHPROGRAM not found"), std::string::npos)
        << run.err;
}

TEST(RunDoorOnDisk, ProgramPastItsTimeLimitIsEnded) {
    TempDir site, bin;
    // With exec the sleep takes the place of the script's shell, so the process that the limit
    // ends is the sleep itself and no child is left running.
    write_script(bin, "sleeper", "exec sleep 60\n");
    PathPrefix path(bin.path());
    // No PROBE exists here: a run that went on to the second line after the time limit would end
    // with a program not found instead of 124.
    site.write("DOOR.BAT", crlf({"SLEEPER", "PROBE"}));
    RunResult run = bbshost(site, {"run-door", "--time-limit", "0.5", "DOOR.BAT"});
    EXPECT_EQ(run.status, 124);
    EXPECT_NE(run.err.find("time limit"), std::string::npos) << run.err;
}

TEST(RunDoor, UsageErrors) {
    HostSite site(SiteBuilder{});
    site.write("DOOR.BAT", "EXIT\r\n");
    // The row with ten arguments is one past %9, the last parameter a door file can name; the
    // check after the loop shows that nine are accepted.
    const std::vector<std::vector<std::string>> cases = {
        {"run-door"},
        {"run-door", "MISSING.BAT"},
        {"run-door", "DOOR.BAT", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
        {"run-door", "--time-limit", "0", "DOOR.BAT"},
        {"run-door", "--nonsense", "1", "DOOR.BAT"},
        {"session", "--site", ""},
        {"session", "--site", site.path(), "extra"},
        {"command", "--site", site.path(), "HELP"},
        {"command", "--site", site.path(), "--call", "N0CALL"},
        {"command", "--site", site.path(), "--call", "N0/CALL", "HELP"},
        {"frobnicate"},
        {}};
    for (const auto& args : cases) {
        RunResult run = bbshost(site, args);
        // The last row is empty, and back() on an empty vector is undefined, hence the test before
        // it.
        EXPECT_EQ(run.status, 125) << (args.empty() ? "" : args.back());
        EXPECT_EQ(run.out, "");
        auto events = log_events(run.err);
        ASSERT_EQ(events.size(), 1u) << run.err;
        // The event must begin with this text. The dash stands where a callsign would be, also in
        // the rows that pass --call.
        EXPECT_EQ(events[0].rfind("- bbshost: ", 0), 0u) << run.err;
    }
    EXPECT_EQ(bbshost(site, {"run-door", "DOOR.BAT", "1", "2", "3", "4", "5", "6", "7",
                             "8", "9"})
                  .status,
              0);
}

TEST(RunDoorOnDisk, HelpPrintsUsage) {
    TempDir site;
    RunResult run = bbshost(site, {"--help"});
    EXPECT_EQ(run.status, 0);
    // Asked for, the usage goes to standard output with status 0; the usage errors above leave
    // standard output empty.
    EXPECT_EQ(run.out.rfind("Usage:\n", 0), 0u);
    EXPECT_NE(run.out.find("bbshost run-door"), std::string::npos);
    EXPECT_NE(run.out.find("bbshost session"), std::string::npos);
    EXPECT_NE(run.out.find("bbshost command"), std::string::npos);
}

}  // namespace
}  // namespace quelvan::test
