// bbshost against what real use brings: hints typed as the replies
// suggest, users who stop reading, a bbshost that is killed, door files
// that meet FIFOs and symlinks, leftovers of killed programs, code pages.
// Run in this process on a site in memory, except what only real
// processes and a real disk show: the process group of a run (no
// orphans), FIFOs and symlinks on disk, the time limit on real programs.
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "formats/lock_files.h"
#include "host_in_process.h"
#include "host_site.h"
#include "live_bbshost.h"

namespace quelvan::test {
namespace {

using namespace host_site;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The output of a session, dates and times masked.
std::string masked(const RunResult& run) {
    return mask_clock(run.out);
}

TEST(Hints, AllAndTheDatabaseNameRunWhatTheyStandFor) {
    HostSite hinted_site, spelled_site;
    for (HostSite* site : {&hinted_site, &spelled_site})
        door_command(*site, "N0CALL", "GOTO TECH");
    RunResult hinted =
        session(hinted_site, "WHAT ANTENNA\rALL\rTECH ?\rTECH WHAT DIPOLE\rtech\rBYE\r",
                {"--call", "N0CALL"});
    RunResult spelled =
        session(spelled_site, "WHAT ANTENNA\rREAD ALL\r?\rWHAT DIPOLE\r?\rBYE\r",
                {"--call", "N0CALL"});
    EXPECT_EQ(masked(hinted), masked(spelled));
    EXPECT_EQ(hinted.out.find("What?"), std::string::npos) << hinted.out;
    EXPECT_NE(hinted.out.find("Tuner text"), std::string::npos) << hinted.out;
    EXPECT_NE(hinted.out.find("Dipole antenna for 40m"), std::string::npos);
    EXPECT_EQ(hinted_site.read("N0CALL.NXT"), spelled_site.read("N0CALL.NXT"));
}

TEST(Hints, AllWithoutAReadListAndInCommandMode) {
    HostSite site;
    door_command(site, "N0CALL", "GOTO TECH");
    RunResult all =
        bbshost(site, {"command", "--site", site.path(), "--call", "N0CALL", "ALL"});
    RunResult read_all = bbshost(
        site, {"command", "--site", site.path(), "--call", "N0CALL", "READ", "ALL"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(mask_clock(all.out), mask_clock(read_all.out));
    EXPECT_FALSE(all.out.empty());
    EXPECT_EQ(all.out.find("What?"), std::string::npos) << all.out;
    RunResult help = bbshost(
        site, {"command", "--site", site.path(), "--call", "N0CALL", "TECH", "?"});
    EXPECT_EQ(help.out, transcript({help_reply()}));
    // With no database open, TECH ? is not a hint and goes on as typed.
    RunResult closed =
        bbshost(site, {"command", "--site", site.path(), "--call", "K1ABC", "TECH", "?"});
    EXPECT_EQ(closed.out, transcript({never_opened}));
}

// A user who sends READ of a large text and then takes nothing: the
// session gives up after --idle seconds of no progress and lets the
// user's lock go.
TEST(StuckClient, SessionEndsWithinTheIdleLimitAndFreesTheLock) {
    HostSite site;
    std::string big;
    for (int i = 0; big.size() < 4'000'000; ++i)
        big += "Line " + std::to_string(i) + " of a very long text about antennas\r\n";
    site.write("db/tech/TECH.001", big);
    door_command(site, "N0CALL", "GOTO TECH");

    // The user sends READ 1 and then reads nothing, keeping the connection
    // open.
    auto start = SteadyClock::now();
    Connect stuck;
    stuck.keep_open = true;
    stuck.stop_reading = true;
    RunResult run = site.run({"session", "--site", site.path(), "--call", "N0CALL",
                              "--idle", "1", "--time-limit", "30"},
                             "READ 1\r", stuck);
    EXPECT_EQ(run.status, 0);
    EXPECT_LT(seconds_since(start), 12);
    // What the user took before it stopped reading: the start of the reply.
    EXPECT_EQ(
        run.out.rfind(transcript({{welcome("N0CALL")}, {"TECH>"}}) + "Line 0 of", 0), 0u)
        << run.out.substr(0, 200);
    auto events = log_events(run.err);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(
        events.back(),
        "N0CALL bbshost: session ended: stuck output: the user took nothing for too "
        "long");

    RunResult second = session(site, "HELP\rBYE\r", {"--call", "N0CALL-2"});
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(
        second.out,
        transcript(
            {{welcome("N0CALL")}, {"TECH>"}, help_reply(), {"TECH>"}, {bye("N0CALL")}}));
}

// A program that starts a helper of its own and then runs on: the door
// file's program and its helper are the whole run.
void write_long_runner(const TempDir& bin, const TempDir& site) {
    write_script(bin, "lingerer",
                 "sleep 120 &\necho $! > " + site.file("helper.pid") + ".tmp\nmv " +
                     site.file("helper.pid") + ".tmp " + site.file("helper.pid") +
                     "\necho $$ > " + site.file("program.pid") + ".tmp\nmv " +
                     site.file("program.pid") + ".tmp " + site.file("program.pid") +
                     "\nexec sleep 120\n");
    site.write("doors/N0CALL.BAT",
               crlf({"@GOTO SLOW", ":SLOW", "@ECHO OFF", "LINGERER", "EXIT"}));
}

TEST(NoOrphans, BbshostKilledWhileItsProgramRunsLeavesNothing) {
    TempDir site, bin;
    build(site);
    write_long_runner(bin, site);
    PathPrefix path(bin.path());
    LiveBbshost host({"session", "--site", site.path(), "--call", "N0CALL"}, site.path());
    ASSERT_TRUE(host.read_until("SLOW>", 10));
    host.send("HELP\r");
    pid_t program = pid_in_file(site.file("program.pid"), 10);
    pid_t helper = pid_in_file(site.file("helper.pid"), 10);
    ASSERT_GT(program, 0);
    ASSERT_GT(helper, 0);
    ASSERT_FALSE(process_gone(program));
    ::kill(host.pid(), SIGKILL);
    ASSERT_TRUE(host.wait(10));
    EXPECT_TRUE(all_gone({program, helper}, 10))
        << "left running: program " << program << ", helper " << helper;
}

// Between commands a session keeps the keeper of its runs. A program it
// starts has /dev/null as its input and nothing of the user's connection
// open; bbshost killed between commands takes the keeper along, and the
// connection closes at once.
TEST(NoOrphans, TheKeeperOfASessionsRunsHoldsNothingOfTheConnectionAndEndsWithIt) {
    TempDir site, bin;
    build(site);
    PathPrefix path(bin.path());
    write_script(bin, "worker",
                 "{ for fd in /proc/$$/fd/*; do readlink \"$fd\"; done; echo END; } "
                 "> N0CALL.OUT\n");
    site.write("doors/N0CALL.BAT", crlf({"@GOTO X", ":X", "WORKER", "EXIT"}));
    LiveBbshost host({"session", "--site", site.path(), "--call", "N0CALL"}, site.path());
    ASSERT_TRUE(host.read_until("X>", 10));
    // The user's connection, as bbshost holds it: its input and output.
    std::vector<std::string> connection;
    for (int fd : {0, 1}) {
        std::error_code error;
        connection.push_back(fs::read_symlink("/proc/" + std::to_string(host.pid()) +
                                                  "/fd/" + std::to_string(fd),
                                              error)
                                 .string());
        ASSERT_FALSE(error) << error.message();
    }
    host.send("HELP\r");
    ASSERT_TRUE(host.read_until("END", 10)) << host.out();
    const std::string reply = host.out().substr(host.out().find("X>") + 2);
    // Descriptor 0 comes first in the listing.
    EXPECT_EQ(reply.substr(0, 11), "\r\n/dev/null") << reply;
    for (const auto& end : connection)
        EXPECT_EQ(reply.find(end), std::string::npos)
            << "a program holds the connection's " << end << ":\n"
            << reply;
    std::vector<pid_t> below = children_of(host.pid());
    ASSERT_EQ(below.size(), 1u) << "the keeper of the session's runs";
    ::kill(host.pid(), SIGKILL);
    auto start = SteadyClock::now();
    EXPECT_FALSE(host.read_until("\x01never\x01", 10));
    EXPECT_LT(seconds_since(start), 5) << "the connection stayed open";
    ASSERT_TRUE(host.wait(10));
    EXPECT_TRUE(all_gone(below, 10)) << "the keeper " << below[0] << " is left";
}

// The keeper killed while its program runs: the program goes with it, the
// user is told, and the next command gets a new keeper.
TEST(NoOrphans, AKilledKeeperTakesItsProgramAndTheNextCommandRuns) {
    TempDir site, bin;
    build(site);
    PathPrefix path(bin.path());
    write_script(bin, "worker",
                 "if [ -f slow ]; then rm slow; echo $$ > program.pid.tmp; "
                 "mv program.pid.tmp program.pid; exec sleep 120; fi\n"
                 "printf 'done\\r\\n' > N0CALL.OUT\n");
    site.write("doors/N0CALL.BAT", crlf({"@GOTO X", ":X", "WORKER", "EXIT"}));
    site.write("slow", "");
    LiveBbshost host({"session", "--site", site.path(), "--call", "N0CALL"}, site.path());
    ASSERT_TRUE(host.read_until("X>", 10));
    host.send("HELP\r");
    pid_t program = pid_in_file(site.file("program.pid"), 10);
    ASSERT_GT(program, 0);
    std::vector<pid_t> below = children_of(host.pid());
    ASSERT_EQ(below.size(), 1u) << "the keeper of the session's runs";
    ::kill(below[0], SIGKILL);
    EXPECT_TRUE(all_gone({program}, 10)) << "the program " << program << " is left";
    ASSERT_TRUE(host.read_until("***", 10)) << host.out();
    host.send("HELP\r");
    EXPECT_TRUE(host.read_until("done\r\nX>", 10)) << host.out();
}

TEST(NoOrphans, EndOfARunAndAStopSignalTakeEverythingTheProgramStarted) {
    TempDir site, bin;
    build(site);
    PathPrefix path(bin.path());
    // A program that leaves a helper behind and ends at once.
    write_script(bin, "leaver",
                 "sleep 120 &\necho $! > helper.pid.tmp\nmv helper.pid.tmp helper.pid\n"
                 "printf 'done\\r\\n' > N0CALL.OUT\n");
    site.write("doors/N0CALL.BAT", crlf({"@GOTO X", ":X", "LEAVER", "EXIT"}));
    RunResult run = session(site, "HELP\rBYE\r", {"--call", "N0CALL"});
    EXPECT_EQ(
        run.out,
        transcript({{welcome("N0CALL")}, {"X>"}, {"done"}, {"X>"}, {bye("N0CALL")}}));
    pid_t helper = pid_in_file(site.file("helper.pid"), 5);
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(all_gone({helper}, 10));

    // SIGTERM to bbshost during a run: the run is stopped, the session
    // ends in order and says why.
    site.remove("helper.pid");
    write_long_runner(bin, site);
    LiveBbshost host({"session", "--site", site.path(), "--call", "N0CALL"}, site.path());
    ASSERT_TRUE(host.read_until("SLOW>", 10));
    host.send("HELP\r");
    pid_t program = pid_in_file(site.file("program.pid"), 10);
    pid_t lingering = pid_in_file(site.file("helper.pid"), 10);
    ASSERT_GT(program, 0);
    ::kill(host.pid(), SIGTERM);
    std::optional<int> status = host.wait(10);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(all_gone({program, lingering}, 10));
    auto events = log_events(host.log());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "N0CALL bbshost: session ended: signal 15 (Terminated)");
}

TEST(Copy, FifoSourceEndsWithinTheTimeLimit) {
    TempDir site;
    ASSERT_EQ(::mkfifo(site.file("VORLEN.TXT").c_str(), 0644), 0);
    site.write("DOOR.BAT", crlf({"@COPY VORLEN.TXT N0CALL.OUT > Text.txt", "@EXIT"}));
    auto start = SteadyClock::now();
    RunResult run = bbshost(site, {"run-door", "--time-limit", "2", "DOOR.BAT"});
    EXPECT_LT(seconds_since(start), 10);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(site.read("Text.txt"),
              "File NOT found - VORLEN.TXT\r\n        0 files copied\r\n");
    EXPECT_FALSE(site.exists("N0CALL.OUT"));
}

TEST(Copy, SymlinksAtTheTargetsAreReplacedNeverWrittenThrough) {
    TempDir site, elsewhere;
    site.write("VORLEN.TXT", "No door is open.\r\n");
    elsewhere.write("console", "sysop's file\n");
    elsewhere.write("reply", "another file\n");
    ASSERT_EQ(::symlink(elsewhere.file("console").c_str(), site.file("Text.txt").c_str()),
              0);
    ASSERT_EQ(::symlink(elsewhere.file("reply").c_str(), site.file("N0CALL.OUT").c_str()),
              0);
    site.write("DOOR.BAT", crlf({"@COPY VORLEN.TXT N0CALL.OUT > Text.txt", "@EXIT"}));
    RunResult run = bbshost(site, {"run-door", "DOOR.BAT"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(elsewhere.read("console"), "sysop's file\n");
    EXPECT_EQ(elsewhere.read("reply"), "another file\n");
    struct stat info;
    ASSERT_EQ(::lstat(site.file("Text.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(site.read("Text.txt"), "        1 file copied\r\n");
    EXPECT_EQ(site.read("N0CALL.OUT"), "No door is open.\r\n");
}

TEST(Copy, TheWholeDoorFileRunIsUnderTheTimeLimit) {
    TempDir site, bin;
    PathPrefix path(bin.path());
    write_script(bin, "nap", "sleep 1.5\necho $1 >> naps\n");
    site.write("DOOR.BAT", crlf({"NAP 1", "NAP 2", "NAP 3", "@EXIT"}));
    auto start = SteadyClock::now();
    RunResult run = bbshost(site, {"run-door", "--time-limit", "2", "DOOR.BAT"});
    double took = seconds_since(start);
    EXPECT_EQ(run.status, 124) << run.err;
    // Each program alone is within the limit; the second is stopped, the
    // third never starts.
    EXPECT_EQ(site.read("naps"), "1\n");
    EXPECT_LT(took, 6);
}

// A bbshost killed during a run leaves the run mark in the user's lock
// file: the next command of the user removes the user's leftovers from the
// site and door directories before it runs, and only the user's.
TEST(Leftovers, TheUsersAreRemovedBeforeTheNextCommandOthersStay) {
    HostSite site;
    door_command(site, "N0CALL", "GOTO TECH");
    site.write("N0CALL.LCK", formats::kUserRunMark);
    const Lines mine_site = {".N0CALL.NXT.quelvan-tmp.aB3xYz",
                             ".N0CALL.MOR.quelvan-tmp.Q1w2E3"};
    const Lines others_site = {
        ".K1ABC.NXT.quelvan-tmp.aB3xYz", ".N0CALLX.NXT.quelvan-tmp.abcdef",
        ".N0CALL.NXT.quelvan-tmp.short", "N0CALL.NXT.quelvan-tmp.aB3xYz"};
    for (const auto& name : mine_site)
        site.write(name, "half written\r\n");
    for (const auto& name : others_site)
        site.write(name, "not ours\r\n");
    site.write("doors/.N0CALL.BAT.quelvan-tmp.zZ9yY8", "@GOTO HALF\r\n");
    site.write("doors/.K1ABC.BAT.quelvan-tmp.zZ9yY8", "@GOTO HALF\r\n");
    RunResult run = session(site, "HELP\rBYE\r", {"--call", "N0CALL"});
    EXPECT_EQ(
        run.out,
        transcript(
            {{welcome("N0CALL")}, {"TECH>"}, help_reply(), {"TECH>"}, {bye("N0CALL")}}));
    for (const auto& name : mine_site)
        EXPECT_FALSE(site.exists(name)) << name;
    EXPECT_FALSE(site.exists("doors/.N0CALL.BAT.quelvan-tmp.zZ9yY8"));
    for (const auto& name : others_site)
        EXPECT_EQ(site.read(name), "not ours\r\n") << name;
    EXPECT_EQ(site.read("doors/.K1ABC.BAT.quelvan-tmp.zZ9yY8"), "@GOTO HALF\r\n");
    auto events = log_events(run.err);
    EXPECT_NE(std::find(events.begin(), events.end(),
                        "N0CALL bbshost: removed the leftover temporary file "
                        ".N0CALL.NXT.QUELVAN-TMP.AB3XYZ"),
              events.end())
        << run.err;
    EXPECT_EQ(site.read("N0CALL.LCK"), "");
}

// A program that leaves a temporary file of a safe rewrite and half its
// reply, and then ends as each case says. A run cut short or ended by a
// signal may have been killed between writing such a file and renaming it:
// its leftovers go at once, while the lock still guards them. After a run
// that ended by itself no directory is read for them (a sysop's dbfile
// doctor removes what a program left in spite of that). Either way the
// lock file is empty again when the command is over: the mark of a run
// under way is gone.
TEST(Leftovers, RemovedAfterARunKilledMidReplyNeverLookedForAfterACleanOne) {
    const struct {
        const char* what;
        host::ChildResult end;
        bool removed;
        Lines reply;
    } cases[] = {
        {"killed mid-reply", killed(SIGKILL), true, {"half a rep"}},
        {"past its time limit",
         timed_out(),
         true,
         {"*** That command took too long and was stopped."}},
        {"ended by itself", exited(0), false, {"half a rep"}},
        {"ended by itself with a status", exited(3), false, {"half a rep"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostSite site;
        const std::string leftover = ".N0CALL.NXT.quelvan-tmp.aB3xYz";
        site.programs.add("halfway", [&](const FakeRun& run) {
            run.write(leftover, "half written\r\n");
            run.write("N0CALL.OUT", "half a rep");
            return c.end;
        });
        site.write("doors/N0CALL.BAT", crlf({"@GOTO X", ":X", "HALFWAY", "EXIT"}));
        RunResult run = session(site, "HELP\rBYE\r", {"--call", "N0CALL"});
        EXPECT_EQ(
            run.out,
            transcript({{welcome("N0CALL")}, {"X>"}, c.reply, {"X>"}, {bye("N0CALL")}}));
        EXPECT_EQ(site.exists(leftover), !c.removed);
        auto events = log_events(run.err);
        EXPECT_EQ(std::count(events.begin(), events.end(),
                             "N0CALL bbshost: removed the leftover temporary file "
                             ".N0CALL.NXT.QUELVAN-TMP.AB3XYZ"),
                  c.removed ? 1 : 0)
            << run.err;
        EXPECT_EQ(site.read("N0CALL.LCK"), "");
        EXPECT_FALSE(site.exists("N0CALL.OUT"));
    }
}

TEST(SysopLog, FailedAndSilentCommandsAreLoggedEscaped) {
    HostSite site;
    // A program that writes no reply and ends with status 3.
    site.programs.add("silent", [](const FakeRun&) { return exited(3); });
    site.write("doors/N0CALL.BAT", crlf({"@GOTO X", ":X", "SILENT %4", "EXIT"}));
    RunResult run = session(site, "HELP \xff\rBYE\r", {"--call", "N0CALL", "--raw"});
    EXPECT_EQ(log_events(run.err),
              (Lines{"N0CALL bbshost: session started",
                     "N0CALL bbshost: \"HELP \\xFF\" left no reply file N0CALL.OUT",
                     "N0CALL bbshost: \"HELP \\xFF\" ended with status 3",
                     "N0CALL bbshost: session ended: BYE"}));
    RunResult gone = session(site, "HELP\r", {"--call", "N0CALL"});
    EXPECT_EQ(log_events(gone.err).back(), "N0CALL bbshost: session ended: disconnect");
}

TEST(CodePage, Cp437RepliesArriveAsUtf8AndInputGoesBackToCp437) {
    HostSite site;
    // A program that draws a box in CP437 and keeps the word it was given.
    site.programs.add("boxer", [](const FakeRun& run) {
        run.write("N0CALL.OUT", "\xda\xc4\xbf\r\n\xc0\xc4\xd9\r\n");
        run.write("word", run.args.empty() ? "" : run.args[0]);
        return exited(0);
    });
    site.write("doors/N0CALL.BAT", crlf({"@GOTO BOX", ":BOX", "BOXER %4", "EXIT"}));
    RunResult run = session(site, "WHAT \xc3\x89t\xc3\xa9\rBYE\r",
                            {"--call", "N0CALL", "--charset", "CP437"});
    EXPECT_EQ(run.out, transcript({{welcome("N0CALL")},
                                   {"BOX>"},
                                   {"\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90",
                                    "\xe2\x94\x94\xe2\x94\x80\xe2\x94\x98"},
                                   {"BOX>"},
                                   {bye("N0CALL")}}));
    EXPECT_EQ(site.read("word"), " \x90t\x82");  // the tail keeps its blank
    // Without --charset the bytes go as stored, both ways.
    RunResult stored = session(site, "WHAT \xc3\x89\rBYE\r", {"--call", "N0CALL"});
    EXPECT_NE(stored.out.find("\xda\xc4\xbf\r\n"), std::string::npos);
    EXPECT_EQ(site.read("word"), " \xc3\x89");
    RunResult wrong = session(site, "BYE\r", {"--call", "N0CALL", "--charset", "UTF-8"});
    EXPECT_EQ(wrong.status, 125);
}

}  // namespace
}  // namespace quelvan::test
