// bbshost as an FBB PG program: one run for each line, with FBB's
// arguments (CALL-SSID LEVEL FLAGS RECORD WORD...), the line's CR on its
// last word, the reply and the prompt on standard output, FBB's status.
// Run in this process on a site in memory, under the names FBB gives it.
#include <gtest/gtest.h>

#include "host_in_process.h"
#include "host_site.h"

namespace quelvan::test {
namespace {

using namespace host_site;
using Lines = std::vector<std::string>;

// One call of FBB: `words` after the four fixed arguments, the level as
// FBB counts it.
RunResult fbb_call(HostSite& site, const std::string& name, int level,
                   const std::vector<std::string>& words) {
    site.program_name = "./" + name;
    std::vector<std::string> args = {"N0CALL-0", std::to_string(level), "1696", "1"};
    args.insert(args.end(), words.begin(), words.end());
    RunResult run = site.run(args);
    site.program_name = "bbshost";
    return run;
}

// The reply of a command as the command mode gives it, with LF line ends.
std::string reply_of(HostSite& site, const std::vector<std::string>& words) {
    std::vector<std::string> args = {"command", "--site", site.path(), "--call",
                                     "N0CALL",  "--eol",  "lf"};
    args.insert(args.end(), words.begin(), words.end());
    RunResult run = site.run(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

std::string lf(const std::vector<std::vector<std::string>>& parts) {
    return transcript(parts, "\n");
}

const char* const unreachable =
    "*** The databases cannot be reached here; the sysop has been told.";
const char* const leave_hint = "Enter BYE to return to the BBS.";

// A whole visit, call by call, as FBB makes the calls when the user types
// QUELVAN at the BBS prompt and then one line after another.
TEST(FbbProgram, EachLineIsOneCallUntilByeLeadsBackToTheBbs) {
    HostSite site, reference;
    RunResult greeting = fbb_call(site, "quelvan", 0, {});
    EXPECT_EQ(greeting.status, 1) << greeting.err;
    EXPECT_EQ(greeting.out, lf({{welcome("N0CALL"), "NONE>"}}));

    RunResult opened = fbb_call(site, "quelvan", 1, {"DOOR", "GOTO", "TECH\r"});
    EXPECT_EQ(opened.status, 1) << opened.err;
    EXPECT_EQ(opened.out, lf({opened_reply("N0CALL", 1), {"TECH>"}}));

    reference.door_command("N0CALL", "GOTO TECH");
    RunResult search = fbb_call(site, "quelvan", 2, {"WHAT", "ANTENNA\r"});
    EXPECT_EQ(mask_clock(search.out),
              mask_clock(reply_of(reference, {"WHAT", "ANTENNA"}) + "TECH>\n"));

    // An empty line comes as one word of a lone CR: the prompt again.
    RunResult empty = fbb_call(site, "quelvan", 3, {"\r"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.out, "TECH>\n");

    RunResult next = fbb_call(site, "quelvan", 4, {"NEXT\r"});
    EXPECT_EQ(next.out, reply_of(reference, {"NEXT"}) + "TECH>\n");

    RunResult left = fbb_call(site, "quelvan", 5, {"bye\r"});
    EXPECT_EQ(left.status, 0);
    EXPECT_EQ(left.out, lf({{bye("N0CALL")}}));

    EXPECT_EQ(log_events(greeting.err + opened.err + search.err + empty.err + left.err),
              (Lines{"N0CALL bbshost: FBB program started"}));
    EXPECT_FALSE(site.exists("N0CALL.OUT"));
}

// Typed as DOOR I at the BBS prompt, FBB starts the link door with the
// words after its name: the first line is a DOOR command.
TEST(FbbProgram, UnderTheNameDoorTheFirstLineIsADoorCommand) {
    HostSite site, reference;
    RunResult info = fbb_call(site, "door", 0, {"I"});
    EXPECT_EQ(info.status, 1) << info.err;
    EXPECT_EQ(info.out,
              lf({{welcome("N0CALL")}}) + reply_of(reference, {"DOOR", "I"}) + "NONE>\n");

    RunResult plain = fbb_call(site, "DOOR", 0, {});
    EXPECT_EQ(plain.out,
              lf({{welcome("N0CALL")}}) + reply_of(reference, {"DOOR"}) + "NONE>\n");

    // From the second line on, a line is a line: GOTO is the door
    // manager's GOTO all the same.
    RunResult go = fbb_call(site, "door", 1, {"GOTO", "TECH\r"});
    EXPECT_EQ(go.out, lf({opened_reply("N0CALL", 1), {"TECH>"}}));
    RunResult help = fbb_call(site, "door", 2, {"HELP\r"});
    EXPECT_EQ(help.out, lf({help_reply(), {"TECH>"}}));

    // And bbshost pg --door is the same program.
    HostSite spelled;
    RunResult by_mode = spelled.run({"pg", "--door", "N0CALL-0", "0", "1696", "1", "I"});
    EXPECT_EQ(by_mode.out, info.out);
}

// The words as FBB hands them over, control bytes and all; a line too long
// is refused as a session refuses it.
TEST(FbbProgram, WordsLoseTheirControlBytesAndTooLongALineIsRefused) {
    HostSite site;
    site.door_command("N0CALL", "GOTO TECH");
    RunResult typed = fbb_call(site, "quelvan", 1,
                               {"RE\x01"
                                "AD",
                                "\t2\r"});
    EXPECT_EQ(typed.out, lf({{"Power text", "",
                              "============== End of file TECH.002 ==============", "",
                              "TECH 73 de N0BBS", "TECH>"}}));
    RunResult long_line =
        fbb_call(site, "quelvan", 1, {"HELP", std::string(246, 'X') + "\r"});
    EXPECT_EQ(long_line.status, 1);
    EXPECT_EQ(
        long_line.out,
        lf({{"*** Line too long: at most 250 characters. Nothing was done.", "TECH>"}}));
}

// bbshost's own failures: a *** line and the way out for the user, the
// reason on the log, status 1 (FBB calls again, and BYE still leaves);
// never 2, 3 or 4, which would disconnect the user or run a BBS command.
TEST(FbbProgram, OwnFailuresTellTheUserAndTheLogAndKeepTheWayOut) {
    const struct {
        const char* what;
        bool site;  // else the folder holds no configuration
        std::vector<std::string> args;
        const char* log;  // the start of the log line, after the callsign
    } cases[] = {
        {"bad level",
         true,
         {"N0CALL-0", "x", "1696", "1"},
         "N0CALL bbshost: FBB's level \"x\" is not a number"},
        {"bad callsign",
         true,
         {"N0/CALL", "0", "1696", "1"},
         "- bbshost: \"N0/CALL\" is not a callsign"},
        {"too few arguments",
         true,
         {"N0CALL-0", "0"},
         "- bbshost: pg needs FBB's arguments"},
        {"not a site",
         false,
         {"N0CALL-0", "0", "1696", "1"},
         "N0CALL bbshost: FBB program refused: /site (from --site) is not a site: "
         "QUELVAN.CFG and VORLEN.CFG are missing (dbfile init makes a new site)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostSite site(c.site ? site_files() : SiteBuilder{});
        Lines before = site.list();
        std::vector<std::string> args = {"pg", "--site", site.path()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult run = site.run(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, lf({{unreachable, leave_hint}}));
        auto events = log_events(run.err);
        ASSERT_EQ(events.size(), 1u) << run.err;
        EXPECT_EQ(events[0].rfind(c.log, 0), 0u) << events[0];
        EXPECT_EQ(site.list(), before);  // nothing left behind, no lock file
        // BYE leads back to the BBS whatever is wrong.
        RunResult left = site.run(
            {"pg", "--site", site.path(), "N0CALL-0", "1", "1696", "1", "BYE\r"});
        EXPECT_EQ(left.status, 0);
        EXPECT_EQ(left.out, lf({{bye("N0CALL")}}));
    }
}

// A command that bbshost cannot run gets the session's line, and a prompt.
TEST(FbbProgram, ACommandThatCannotRunGetsTheSessionsLine) {
    HostSite site;
    site.programs.remove("vorlen");
    RunResult run = fbb_call(site, "quelvan", 1, {"DOOR", "I\r"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.out,
        lf({{"*** That command cannot be run here; the sysop has been told.", "NONE>"}}));
    EXPECT_EQ(log_events(run.err),
              (Lines{"N0CALL bbshost: \"DOOR I\" failed: program vorlen not found"}));
}

// The site without options: QUELVAN_SITE from FBB's environment, else the
// working directory when it holds the configuration. FBB starts its PG
// programs in the PG folder, which is no site.
TEST(FbbProgram, TheSiteComesFromTheEnvironment) {
    HostSite site;
    site.mkdir("pg");
    site.disk.chdir(site.file("pg"));
    site.site_variable = site.path();
    // HostSite::run starts in the site; this run must find it all the same.
    RunResult found = fbb_call(site, "quelvan", 0, {});
    EXPECT_EQ(found.out, lf({{welcome("N0CALL"), "NONE>"}}));
    site.site_variable = site.file("pg");
    RunResult not_site = fbb_call(site, "quelvan", 0, {});
    EXPECT_EQ(not_site.out, lf({{unreachable, leave_hint}}));
    EXPECT_NE(not_site.err.find("/site/pg (from QUELVAN_SITE) is not a site"),
              std::string::npos)
        << not_site.err;
}

// The limits the programs were given: what is left of the run's limit when
// the door file starts its program, a moment less than the whole.
void expect_limits(const std::vector<double>& given, const std::vector<double>& wanted) {
    ASSERT_EQ(given.size(), wanted.size());
    for (std::size_t i = 0; i < given.size(); ++i) {
        EXPECT_LE(given[i], wanted[i]) << i;
        EXPECT_GT(given[i], wanted[i] - 1) << i;
    }
}

// QUELVAN.SET: the code page, the log and the time limits that every run
// shares; the options override it.
TEST(SharedSettings, CodePageLogAndTimeLimitsForEveryMode) {
    HostSite site;
    site.write("QUELVAN.SET",
               "# the site's settings\r\ncharset = cp437\r\n"
               "pg-time-limit = 3\r\ntime-limit = 30\r\n");
    site.write("db/tech/TECH.002", "Caf\x82 net\r\n");
    site.door_command("N0CALL", "GOTO TECH");
    RunResult pg = fbb_call(site, "quelvan", 1, {"READ", "2\r"});
    EXPECT_NE(pg.out.find("Caf\xc3\xa9 net\n"), std::string::npos) << pg.out;
    RunResult session_run = session(site, "READ 2\rBYE\r", {"--call", "N0CALL"});
    EXPECT_NE(session_run.out.find("Caf\xc3\xa9 net\r\n"), std::string::npos);
    // --charset LATIN1 is put over the file's CP437.
    RunResult latin =
        session(site, "READ 2\rBYE\r", {"--call", "N0CALL", "--charset", "LATIN1"});
    EXPECT_NE(latin.out.find("Caf\xc2\x82 net\r\n"), std::string::npos) << latin.out;

    site.programs.time_limits.clear();
    fbb_call(site, "quelvan", 1, {"HELP\r"});
    session(site, "HELP\rBYE\r", {"--call", "N0CALL"});
    session(site, "HELP\rBYE\r", {"--call", "N0CALL", "--time-limit", "7"});
    bbshost(site, {"command", "--site", site.path(), "--call", "N0CALL", "HELP"});
    site.run({"pg", "--time-limit", "2", "N0CALL-0", "1", "1696", "1", "HELP\r"});
    expect_limits(site.programs.time_limits, {3, 30, 7, 30, 2});

    // Without the file: 10 s for FBB, 60 s elsewhere.
    site.remove("QUELVAN.SET");
    site.programs.time_limits.clear();
    fbb_call(site, "quelvan", 1, {"HELP\r"});
    session(site, "HELP\rBYE\r", {"--call", "N0CALL"});
    expect_limits(site.programs.time_limits, {10, 60});
}

TEST(SharedSettings, TheLogFileAndLinesPassedOver) {
    HostSite site;
    site.write("QUELVAN.SET", "log = HOST.LOG\ncolour = blue\ncharset = utf8\n");
    RunResult run = session(site, "HELP\rBYE\r", {"--call", "N0CALL"});
    EXPECT_EQ(run.status, 0);
    // The problems are told before the log moves; the session is in the file.
    EXPECT_EQ(
        log_events(run.err),
        (Lines{"N0CALL bbshost: QUELVAN.SET line 2: unknown setting \"colour\"; the "
               "line is passed over",
               "N0CALL bbshost: QUELVAN.SET line 3: charset takes CP437 or LATIN1, not "
               "\"utf8\"; the line is passed over"}));
    EXPECT_EQ(log_events(site.read("HOST.LOG")), quiet_session("N0CALL"));
    // --log wins over the file.
    RunResult given = session(site, "BYE\r", {"--call", "N0CALL", "--log", "OTHER.LOG"});
    EXPECT_EQ(log_events(site.read("OTHER.LOG")).back(),
              "N0CALL bbshost: session ended: BYE");
}

// What a run adds to ERROR.LOG reaches the sysop's log, dated and with the
// callsign; what was there before does not.
TEST(ErrorLog, ARunsNewRecordsAreCopiedToTheLog) {
    HostSite site;
    site.write("ERROR.LOG", "*** Quelvan *** Execution error # 53\r\nFile not found\r\n" +
                                std::string(66, '-') + "\r\n");
    site.write("doors/N0CALL.BAT", crlf({"@GOTO W", ":W", "WORKER", "EXIT"}));
    site.programs.add("worker", [](const FakeRun& run) {
        auto log = run.files.open_output("ERROR.LOG", WriteMode::Append);
        log->write(
            "*** Quelvan *** Execution error # 62\r\nInput past end of file\r\n"
            "Last file opened QUELVAN.CFG\r\n" +
            std::string(66, '-') + "\r\n");
        log->close();
        run.write("N0CALL.OUT", "a reply\r\n");
        return exited(1);
    });
    RunResult run = session(site, "HELP\rBYE\r", {"--call", "N0CALL"});
    EXPECT_EQ(
        log_events(run.err),
        (Lines{"N0CALL bbshost: session started",
               "N0CALL bbshost: \"HELP\": ERROR.LOG: *** Quelvan *** Execution error # "
               "62 / Input past end of file / Last file opened QUELVAN.CFG",
               "N0CALL bbshost: \"HELP\" ended with status 1",
               "N0CALL bbshost: session ended: BYE"}));
}

}  // namespace
}  // namespace quelvan::test
