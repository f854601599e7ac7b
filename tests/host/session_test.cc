// bbshost session end to end: scripts on the connection, whole
// transcripts compared, with vorlen and quelvan. The sessions run in this
// process on a site in memory; two sessions at once run as real bbshost
// processes on a site on disk, since their user's lock is a lock between
// processes.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "host_in_process.h"
#include "host_site.h"

namespace quelvan::test {
namespace {

using namespace host_site;
using Lines = std::vector<std::string>;

// A prompt is a line of its own in a transcript, so the expected lists below alternate between a
// reply and the prompt after it. The prompt shows the state the command left: NONE> with no
// database open, TECH> with that one open.
const Lines none = {"NONE>"};
const Lines tech = {"TECH>"};
const Lines closed = {"The TECH database door has been closed"};

TEST(Session, DoorAndHelpCommandsWithTheCallsignFromTheFirstLine) {
    HostSite site;
    // The callsign is typed in lower case with an SSID, yet the welcome and the files use N0CALL.
    // HELP is sent in three states and gets three replies: never_opened before there is a door
    // file, help_reply with TECH open, and no_door_text once the door has been closed.
    RunResult run =
        session(site, "n0call-7\rHELP\rDOOR GOTO TECH\rHELP\r\ndoor exit\rHELP\rBYE\r");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, transcript({{welcome("N0CALL")},
                                   none,
                                   never_opened,
                                   none,
                                   opened_reply("N0CALL", 1),
                                   tech,
                                   help_reply(),
                                   tech,
                                   closed,
                                   none,
                                   no_door_text(),
                                   none,
                                   {bye("N0CALL")}}));
    // The callsign named the door file; the reply file is gone once sent.
    EXPECT_EQ(site.list("doors"), Lines{"N0CALL.BAT"});
    EXPECT_FALSE(site.exists("N0CALL.OUT"));
    // The lock file outlives the session, unlike the reply file.
    EXPECT_TRUE(site.exists("N0CALL.LCK"));
}

TEST(Session, UserWhoNeverOpenedADoor) {
    HostSite site;
    // With no door file there is nothing to run, so each of the three commands gets the same
    // reply, whatever it asks for.
    RunResult first =
        session(site, "HELP\rWHAT ANTENNA\rLIST\rQUIT\r", {"--call", "K1ABC"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, transcript({{welcome("K1ABC")},
                                     none,
                                     never_opened,
                                     none,
                                     never_opened,
                                     none,
                                     never_opened,
                                     none,
                                     {bye("K1ABC")}}));
    // Nothing was written for the user but the lock file.
    EXPECT_EQ(site.list("doors"), Lines{});
    EXPECT_FALSE(site.exists("K1ABC.OUT"));

    // DOOR EXIT has nothing to close, but from then on HELP gets the no-door text instead of
    // never_opened: the user now has a door file in its closed form. B ends the session as QUIT
    // and BYE do.
    RunResult second = session(site, "DOOR EXIT\rHELP\rB\r", {"--call", "K1ABC"});
    EXPECT_EQ(second.out,
              transcript({{welcome("K1ABC")},
                          none,
                          {"No database was open, Enter DOOR I for those available"},
                          none,
                          no_door_text(),
                          none,
                          {bye("K1ABC")}}));
}

// WHAT, NEXT and READ; the read list is the user's across sessions.
TEST(Session, SearchAndReadCommandsAcrossSessions) {
    HostSite site;
    // The search leaves 1 and 3 on the read list, and NEXT takes 1. READ 2 asks for a file that is
    // not on the list and must not move the place in it: the next session's first NEXT still gives
    // 3.
    RunResult first = session(site, "DOOR GOTO TECH\rWHAT ANTENNA\rNEXT\rREAD 2\rBYE\r",
                              {"--call", "N0CALL"});
    EXPECT_EQ(first.status, 0) << first.err;
    // The date and time are the letters mask_clock puts in place of the real clock, so this
    // compares only with masked output.
    Lines search = {
        "A search of the selected TECH data at N0BBS on MM-DD-YYYY at HH:MM:SS",
        "for { ANTENNA } found the following ",
        "",
        "File   From           Subject",
        "1      N0ABC,         Antenna tuner notes",
        "3      N0ABC,         Dipole antenna for 40m",
        "",
        "To read all the above files enter ALL at this time",
        "To read the Next ( or first ) file enter NEXT at this time",
        "To read individual files enter READ  Num Num Num Num Num ",
        "Num is the left most number seen above, enter from 1 up to 5 at a time",
        "",
        "TECH 73 de N0BBS"};
    // NEXT gives the first file of the search and names the one that follows on the list, TECH.003
    // and not TECH.002.
    Lines next = {"Tuner text",
                  "second line",
                  "",
                  "============== End of file TECH.001 ==============",
                  "",
                  "Enter NEXT to obtain TECH.003",
                  "TECH 73 de N0BBS"};
    Lines read = {"Power text", "",
                  "============== End of file TECH.002 ==============", "",
                  "TECH 73 de N0BBS"};
    EXPECT_EQ(mask_clock(first.out), transcript({{welcome("N0CALL")},
                                                 none,
                                                 opened_reply("N0CALL", 1),
                                                 tech,
                                                 search,
                                                 tech,
                                                 next,
                                                 tech,
                                                 read,
                                                 tech,
                                                 {bye("N0CALL")}}));

    // Another SSID is still the same user, so the list goes on where the first session left it.
    // TECH.003 is the last on it, so no line offers a further NEXT, and the second NEXT finds
    // nothing.
    RunResult second = session(site, "NEXT\rNEXT\rBYE\r", {"--call", "N0CALL-9"});
    Lines last = {"Dipole text", "",
                  "============== End of file TECH.003 ==============", "",
                  "TECH 73 de N0BBS"};
    Lines no_more = {"No more found", "TECH 73 de N0BBS"};
    EXPECT_EQ(
        second.out,
        transcript(
            {{welcome("N0CALL")}, tech, last, tech, no_more, tech, {bye("N0CALL")}}));
}

// Heads a listing when the user has listed before. The 3 is the newest record of the test
// database, so the text holds only while entry3 is the newest entry.
Lines banner(const std::string& call) {
    return {" ***** " + call + " Has previously listed data up to record  3 *****"};
}
const Lines entry3 = {"3      N0ABC,         Dipole antenna for 40m"};
const Lines entry2 = {"2      N0DEF,         Power supply repair"};
const Lines entry1 = {"1      N0ABC,         Antenna tuner notes"};
const Lines entry0 = {"0      SYSOP,         About this database"};
const Lines more_follows = {"To obtain older listings enter MORE at this time",
                            "TECH 73 de N0BBS"};
const Lines no_more_listings = {"No more listings are available", "TECH 73 de N0BBS"};

// LIST and MORE; the marker of the previous listing lives in the door file.
TEST(Session, ListingCommands) {
    HostSite site;
    // The first LIST has no earlier listing to report, so it has no banner; LIST 2 has one. MORE
    // goes on with that listing, banner included: LIST 2 showed 3 and 2, so MORE shows 1 and 0 and
    // says that the end is reached. A further MORE finds nothing at all.
    RunResult run = session(site, "DOOR GOTO TECH\rLIST\rLIST 2\rMORE\rMORE\rBYE\r",
                            {"--call", "N0CALL"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, transcript({{welcome("N0CALL")},
                                   none,
                                   opened_reply("N0CALL", 1),
                                   tech,  //
                                   entry3,
                                   entry2,
                                   entry1,
                                   entry0,
                                   no_more_listings,
                                   tech,  //
                                   banner("N0CALL"),
                                   entry3,
                                   entry2,
                                   more_follows,
                                   tech,  //
                                   banner("N0CALL"),
                                   entry1,
                                   entry0,
                                   no_more_listings,
                                   tech,  //
                                   {"No more found", "TECH 73 de N0BBS"},
                                   tech,
                                   {bye("N0CALL")}}));
}

// Each user's door file and listing state are their own, also while both
// are connected at once.
TEST(Session, TwoUsersAtOnceNeverSeeEachOthersState) {
    TempDir site;
    build(site);
    std::string script_a = "DOOR GOTO TECH\r";
    std::string script_b = "DOOR GOTO TECH\r";
    Lines expected_a = {welcome("N0AAA")}, expected_b = {welcome("N0BBB")};
    // Joins the parts into one flat list of lines, so that the expected transcript can grow along
    // with the script.
    auto add = [](Lines& to, std::initializer_list<Lines> parts) {
        for (const auto& part : parts)
            to.insert(to.end(), part.begin(), part.end());
    };
    add(expected_a, {none, opened_reply("N0AAA", 1), tech});
    add(expected_b, {none, opened_reply("N0BBB", 1), tech});
    // Eight rounds take B through every stage: entries 3 to 0 in rounds 0 to 3, the end of the
    // listing in round 4, and "No more found" in rounds 5 to 7.
    for (int round = 0; round < 8; ++round) {
        // A lists again and again, so each LIST shows the marker of the one
        // before; B lists once per round and then goes on with MORE.
        script_a += "LIST 1\r";
        // A starts a new listing each round, so it always sees entry3, and from round 1 on also
        // the banner left by its own previous LIST. If B's place in the list leaked into A's,
        // another entry would show up here.
        add(expected_a,
            {round == 0 ? Lines{} : banner("N0AAA"), entry3, more_follows, tech});
        script_b += round == 0 ? "LIST 1\r" : "MORE 1\r";
        const Lines* older[] = {&entry3, &entry2, &entry1, &entry0};
        // Only four entries exist, so older may be indexed only below 4. Entry 0 in round 3 is
        // still followed by the offer of MORE, since the count of 1 was used up before the end was
        // met. B never sees a banner: its one LIST was its first, and MORE carries on from that.
        if (round < 4) {
            add(expected_b, {*older[round], more_follows, tech});
        } else if (round == 4) {
            add(expected_b, {no_more_listings, tech});
        } else {
            add(expected_b, {{"No more found", "TECH 73 de N0BBS"}, tech});
        }
    }
    // Opening the door again takes A's count to 2; B's stays at 1, so the counts are kept for each
    // user.
    script_a += "DOOR GOTO TECH\rBYE\r";
    script_b += "BYE\r";
    add(expected_a, {opened_reply("N0AAA", 2), tech, {bye("N0AAA")}});
    add(expected_b, {{bye("N0BBB")}});

    // Each thread writes only its own result, and both are joined before either is read, so no
    // lock is needed here.
    RunResult a, b;
    std::thread first([&] { a = session(site, script_a, {"--call", "N0AAA"}); });
    std::thread second([&] { b = session(site, script_b, {"--call", "N0BBB"}); });
    first.join();
    second.join();
    EXPECT_EQ(a.out, transcript({expected_a}));
    EXPECT_EQ(b.out, transcript({expected_b}));
}

// Two connections of one callsign share the reply file name; bbshost runs
// their commands one at a time, so each reply comes back whole to the
// connection that asked for it.
TEST(Session, TwoConnectionsOfOneUserKeepTheirRepliesWholeAndApart) {
    TempDir site;
    build(site);
    door_command(site, "N0CALL", "GOTO TECH");
    // Runs the command once alone to learn the exact bytes of its reply, which every round of the
    // second connection must then repeat.
    RunResult info = bbshost(
        site, {"command", "--site", site.path(), "--call", "N0CALL", "DOOR", "INFO"});
    ASSERT_EQ(info.status, 0) << info.err;
    // An empty or very short reply would prove little, since a piece missing from it or mixed into
    // another could go unnoticed.
    ASSERT_GT(info.out.size(), 200u) << info.out;

    const int rounds = 30;
    std::string script_a, script_b;
    std::string expected_a = transcript({{welcome("N0CALL")}, tech});
    std::string expected_b = expected_a;
    for (int i = 0; i < rounds; ++i) {
        script_a += "HELP\r";
        expected_a += transcript({help_reply(), tech});
        script_b += "DOOR INFO\r";
        // info.out already has its line ends and holds no prompt, so it is added as it is, and
        // only the prompt goes through transcript.
        expected_b += info.out + transcript({tech});
    }
    script_a += "BYE\r";
    script_b += "BYE\r";
    expected_a += transcript({{bye("N0CALL")}});
    expected_b += transcript({{bye("N0CALL")}});

    RunResult a, b;
    std::thread first([&] { a = session(site, script_a, {"--call", "N0CALL"}); });
    // The SSID does not make another user: both connections use the reply file of N0CALL, which is
    // what makes them compete. One sends HELP and the other DOOR INFO so that a reply sent to the
    // wrong side shows up as a difference.
    std::thread second([&] { b = session(site, script_b, {"--call", "N0CALL-1"}); });
    first.join();
    second.join();
    EXPECT_EQ(a.out, expected_a);
    EXPECT_EQ(b.out, expected_b);
    // Both logs must be quiet as well: waiting for the other connection's command is not a failure
    // to report.
    EXPECT_EQ(log_events(a.err), quiet_session("N0CALL"));
    EXPECT_EQ(log_events(b.err), quiet_session("N0CALL"));
}

TEST(Session, IdleUserIsDropped) {
    HostSite site;
    // The input stays open after HELP. With the usual input its end would finish the session
    // before the idle limit could.
    RunResult run = run_with_open_input(
        site, {"session", "--site", site.path(), "--call", "N0CALL", "--idle", "1"},
        "HELP\r");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, transcript({{welcome("N0CALL")},
                                   none,
                                   never_opened,
                                   none,
                                   {"*** No input for too long, goodbye."}}));
    EXPECT_EQ(log_events(run.err),
              (Lines{"N0CALL bbshost: session started",
                     "N0CALL bbshost: session ended: idle: no input for too long"}));
}

TEST(Session, IdleBeforeTheCallsignIsDroppedToo) {
    HostSite site;
    // The empty line is no callsign and draws no answer. The limit already runs while the session
    // waits for one, so the goodbye is all the output, with no welcome before it.
    RunResult run = run_with_open_input(
        site, {"session", "--site", site.path(), "--idle", "0.5"}, "\r\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "*** No input for too long, goodbye.\r\n");
}

TEST(Session, LineEndsControlCharactersAndTheLineLimit) {
    HostSite site;
    door_command(site, "N0CALL", "GOTO TECH");
    // 4 letters and 246 spaces make 250 characters, the most a line may have. The spaces after
    // HELP do not change the command.
    std::string at_limit = "HELP" + std::string(246, ' ');
    ASSERT_EQ(at_limit.size(), 250u);
    // The length has to be given, because the string holds a zero byte and would otherwise end
    // after the H. Its 8 characters are H, zero, E, 1, L, tab, P and CR; with the control
    // characters dropped, HELP is left.
    std::string input = std::string("H\0E\x01L\tP\r", 8)  // control characters dropped
                        + at_limit + "\r"                 // just within the limit
                        + at_limit + "X\r"                // one over
                        + "HELP\n"                        // LF alone
                        + "HELP\r\n"                      // CR LF: one line end
                        + "   \r"  // an empty line: the prompt only
                        + "BYE\r";
    RunResult run = session(site, input, {"--call", "N0CALL"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Four of the lines run HELP; the one of 251 characters is refused whole, not cut to 250 and
    // run. The two prompts in a row near the end come from the line of blanks. If CR LF counted as
    // two line ends, there would be one more.
    EXPECT_EQ(
        run.out,
        transcript({{welcome("N0CALL")},
                    tech,
                    help_reply(),
                    tech,
                    help_reply(),
                    tech,
                    {"*** Line too long: at most 250 characters. Nothing was done."},
                    tech,
                    help_reply(),
                    tech,
                    help_reply(),
                    tech,
                    tech,
                    {bye("N0CALL")}}));
}

TEST(Session, CrLineEndsForRadioLinks) {
    HostSite site;
    door_command(site, "N0CALL", "GOTO TECH");
    // The expected transcript is built with CR as well, so a single LF anywhere in the output, in
    // a reply copied from a file too, would fail the comparison.
    RunResult run = session(site, "HELP\rBYE\r", {"--call", "N0CALL", "--eol", "cr"});
    EXPECT_EQ(run.out,
              transcript({{welcome("N0CALL")}, tech, help_reply(), tech, {bye("N0CALL")}},
                         "\r"));
}

TEST(Session, EndOfInputEndsTheSession) {
    HostSite site;
    door_command(site, "N0CALL", "GOTO TECH");
    // The last line has no line end: it is still a command.
    RunResult run = session(site, "N0CALL\rHELP", {});
    EXPECT_EQ(run.status, 0) << run.err;
    // The session ends after the last prompt without a goodbye line, because the user did not ask
    // to leave, and the status is still 0.
    EXPECT_EQ(run.out, transcript({{welcome("N0CALL")}, tech, help_reply(), tech}));
}

TEST(Session, ProgramPastTheTimeLimitIsStoppedAndItsPartialReplyDropped) {
    HostSite site;
    // A program that writes half a reply and is still running at its time
    // limit.
    site.programs.add("sleeper", [](const FakeRun& run) {
        // The fake does not wait: it writes its half reply and reports at once that the time ran
        // out, so the test takes no real second.
        run.write("N0CALL.OUT", "half a reply\r\n");
        return timed_out();
    });
    // The prompt comes from the label in the door file, so this file written by hand makes it
    // SLOW>.
    site.write("doors/N0CALL.BAT",
               crlf({"@GOTO SLOW", ":SLOW", "@ECHO OFF", "SLEEPER", "EXIT"}));
    // The command after the stopped one must work as usual: the session goes on, and nothing of
    // the half reply may turn up in a later answer.
    RunResult run = session(site, "HELP\rDOOR GOTO TECH\rBYE\r",
                            {"--call", "N0CALL", "--time-limit", "1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, transcript({{welcome("N0CALL")},
                                   {"SLOW>"},
                                   {"*** That command took too long and was stopped."},
                                   {"SLOW>"},
                                   opened_reply("N0CALL", 1),
                                   tech,
                                   {bye("N0CALL")}}));
    EXPECT_FALSE(site.exists("N0CALL.OUT"));
    EXPECT_NE(run.err.find("time limit"), std::string::npos) << run.err;
}

TEST(Session, DoorFileWithARefusedLineIsNotRun) {
    HostSite site;
    site.write("doors/N0CALL.BAT", crlf({"@GOTO TECH", ":TECH", "DEL *.*", "EXIT"}));
    RunResult run = session(site, "HELP\rBYE\r", {"--call", "N0CALL"});
    EXPECT_EQ(
        run.out,
        transcript({{welcome("N0CALL")},
                    tech,
                    {"*** That command cannot be run here; the sysop has been told."},
                    tech,
                    {bye("N0CALL")}}));
    // The user gets one general sentence; the command, the door file, the line number and the
    // reason go to the log only.
    EXPECT_NE(run.err.find("N0CALL bbshost: \"HELP\" failed: door file DOORS/N0CALL.BAT, "
                           "line 3: the batch command DEL"),
              std::string::npos)
        << run.err;
    // Had DEL *.* been carried out, the configuration file would be gone.
    EXPECT_TRUE(site.exists("QUELVAN.CFG"));
}

// Under inetd or ax25d standard error is the user's connection: the
// sysop's log, the programs' console included, goes to --log instead. A
// real process: --log sends its standard error, and so its programs', to
// the file. (The console line here is quelvan's about a database folder
// that is gone.)
TEST(Session, SysopLogGoesToTheLogFile) {
    TempDir site;
    build(site);
    door_command(site, "N0CALL", "GOTO TECH");
    // The folder goes only after the door has been opened. HELP still gets its normal reply, so
    // the complaint about the folder must be looked for in the log.
    std::filesystem::remove_all(site.file("db/tech"));
    site.write("doors/K1ABC.BAT", crlf({"@GOTO TECH", ":TECH", "DEL *.*", "EXIT"}));
    RunResult run =
        session(site, "HELP\rBYE\r", {"--call", "N0CALL", "--log", "HOST.LOG"});
    EXPECT_EQ(
        run.out,
        transcript({{welcome("N0CALL")}, tech, help_reply(), tech, {bye("N0CALL")}}));
    // The second session uses the same log file. The checks below want lines from both sessions,
    // so opening the log must add to it and not empty it.
    RunResult other =
        session(site, "HELP\rBYE\r", {"--call", "K1ABC", "--log", "HOST.LOG"});
    EXPECT_EQ(run.err + other.err, "");
    std::string log = site.read("HOST.LOG");
    EXPECT_NE(log.find("*** Quelvan *** The folder DB/TECH/ of database TECH is missing "
                       "(QUELVAN.CFG)"),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find(" K1ABC bbshost: \"HELP\" failed: door file DOORS/K1ABC.BAT, line 3"),
        std::string::npos)
        << log;
}

TEST(Session, BadCallsignIsRefused) {
    HostSite site;
    Lines before = site.list();
    // Callsigns become part of file names such as doors/N0CALL.BAT and N0CALL.OUT, so one with a
    // slash could lead out of the site. It has to be refused before any file is made, lock file
    // included; comparing the listings shows that.
    RunResult run = session(site, "../N0CALL\rHELP\r");
    EXPECT_EQ(run.status, 125);
    EXPECT_EQ(
        run.out,
        "*** \"../N0CALL\" is not a callsign: letters and digits, then an SSID such as "
        "-7\r\n");
    EXPECT_EQ(site.list(), before);

    // A bad callsign from --call was not typed by the user, so the connection gets nothing and the
    // reason goes to standard error.
    RunResult flag = session(site, "HELP\r", {"--call", "N0CALL/X"});
    EXPECT_EQ(flag.status, 125);
    EXPECT_EQ(flag.out, "");
    EXPECT_NE(flag.err.find("is not a callsign"), std::string::npos);
    EXPECT_EQ(site.list(), before);
}

}  // namespace
}  // namespace quelvan::test
