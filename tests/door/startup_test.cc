// Start-up end to end: the request line, the early deletion of the old
// reply, VORLEN.CFG missing or broken, names that are not plain, the
// command-line options.
#include <gtest/gtest.h>

#include "door_site.h"

namespace quelvan::test {
namespace {

// Checks what the vorlen program does before and around a command by running it in a temporary
// site and looking at exit status, console text and the files left behind. Requests go through
// DoorSite where a ready site is enough; tests that need a missing, odd or broken set-up fill a
// bare TempDir and call run_request or run_program themselves. Three endings are told apart:
// status 0 with a reply, status 2 for a line that is refused, and status 1 with a record in
// ERROR.LOG. Whole directory listings are compared, so a stray file fails a test too.
const std::string what = crlf({"*** What?", "DOOR ? for help"});
const std::string rule(66, '-');

// The name starts after the first "@" of the first word, further "@" are dropped and letters are
// upper-cased, so "@A@B@C" gives ABC.OUT. With no "@" in that word, or nothing after it, the reply
// goes to LO.OUT; the "@ABC" at the end of the last case comes too late to count.
TEST(StartupTest, ReplyNameComesFromTheFirstWord) {
    struct {
        const char* request;
        const char* reply;
    } cases[] = {
        {"@USER1 <USER1> *LIST", "USER1.OUT"}, {"X@ABC <USER1> *LIST", "ABC.OUT"},
        {"@A@B@C <USER1> *LIST", "ABC.OUT"},   {"   @lower <USER1> *LIST", "LOWER.OUT"},
        {"@ <USER1> *LIST", "LO.OUT"},         {"USER1 <USER1> *LIST @ABC", "LO.OUT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        DoorSite site;
        EXPECT_EQ(site.reply_to(c.request, c.reply), what);
    }
}

// Five separate arguments must act like one request line with blanks between the words. The count
// is set in four columns, hence the run of blanks after the 1.
TEST(StartupTest, ArgumentsAreJoinedIntoTheRequestLine) {
    DoorSite site;
    RunResult result = run_program(
        program_path("vorlen"), {"@USER1", "<USER1>", "*GOTO", "TECH"}, site.dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(slurp(site.dir.file("USER1.OUT")),
              crlf({"The TECH database door has been opened by USER1   ( 1    times)"}));
}

// A line without "*" or without "@" in its first word ends with status 2 and a silent console, but
// only after the old reply is gone. The exact listing also shows that no new reply and no
// ERROR.LOG appeared.
TEST(StartupTest, IncompleteLineEndsAfterDeletingTheOldReply) {
    struct {
        const char* request;
        const char* reply;
    } cases[] = {
        {"@USER1 <USER1> GOTO TECH", "USER1.OUT"},  // no "*"
        {"<USER1> *GOTO TECH", "LO.OUT"},           // no "@"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        DoorSite site;
        site.dir.write(c.reply, "old reply\r\n");
        RunResult result = site.run(c.request);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(site.dir.list(), (std::vector<std::string>{"VORLEN.CFG", "doors"}));
        EXPECT_EQ(site.dir.list("doors"), std::vector<std::string>{});
    }
}

// Path parts, separators of both kinds, wildcards and dot names are refused. The site sits one
// level below the temporary directory so that a file written through ".." would show up in the
// outer listing.
TEST(StartupTest, DoorNameThatIsNotAPlainNameIsRefused) {
    for (const char* request :
         {"@USER1 <../../etc/cron.d/x> *GOTO TECH", "@USER1 <..> *EXIT",
          "@USER1 [A/B] *EXIT", "@USER1 <A\\B> *GOTO TECH", "@USER1 <*> *EXIT",
          "@USER1 <A?> *I", "@USER1 <.> *EXIT"}) {
        SCOPED_TRACE(request);
        TempDir top;
        top.write("site/VORLEN.CFG", door_site_config);
        top.mkdir("site/doors");
        top.write("site/USER1.OUT", "old reply\r\n");
        RunResult result = run_request("vorlen", request, top.file("site"));
        EXPECT_EQ(result.status, 2);
        // Unlike an incomplete line, a refused name is reported on the console.
        EXPECT_NE(result.err, "");
        // The old reply of the plain reply name went first; nothing else
        // was written, inside the site or outside it.
        EXPECT_EQ(top.list("site"), (std::vector<std::string>{"VORLEN.CFG", "doors"}));
        EXPECT_EQ(top.list("site/doors"), std::vector<std::string>{});
        EXPECT_EQ(top.list(), std::vector<std::string>{"site"});
    }
}

// Seen from the site, "../X" leads to the X.OUT one level up. The refusal must come before the
// early deletion of the old reply, otherwise that file would be lost.
TEST(StartupTest, ReplyNameThatIsNotAPlainNameIsRefused) {
    TempDir top;
    top.write("site/VORLEN.CFG", door_site_config);
    top.write("X.OUT", "someone else's file\r\n");
    RunResult result = run_request("vorlen", "@../X <USER1> *I", top.file("site"));
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err, "");
    EXPECT_EQ(slurp(top.file("X.OUT")), "someone else's file\r\n");
    EXPECT_EQ(top.list("site"), std::vector<std::string>{"VORLEN.CFG"});
}

// A missing VORLEN.CFG is answered, not treated as an execution error: status 0, a reply for the
// user and a console message for the sysop. EXIT leaves no door file and HELP no trailer file
// here.
TEST(StartupTest, MissingConfigurationAnswersEveryCommand) {
    for (const char* request : {"@USER1 <USER1> *GOTO TECH", "@USER1 <USER1> *EXIT",
                                "@USER1 <USER1> *HELP", "@USER1 <USER1> *I"}) {
        SCOPED_TRACE(request);
        TempDir dir;
        RunResult result = run_request("vorlen", request, dir.path());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err,
                  "*** Quelvan ERROR *** Can't find setup file, have you edited "
                  "VORLEN.CFG ? \n");
        EXPECT_EQ(slurp(dir.file("USER1.OUT")),
                  crlf({"The sysop has not configured this program"}));
        EXPECT_EQ(dir.list(), std::vector<std::string>{"USER1.OUT"});
    }
}

// The second setting line is a single blank, which puts the door file straight into the working
// directory.
TEST(StartupTest, ConfigurationFoundInAnyLetterCase) {
    TempDir dir;
    dir.write("vorlen.cfg", crlf({"BBS", " ", "TECH  Technical", "QUELVAN"}));
    RunResult result = run_request("vorlen", "@USER1 <USER1> *GOTO TECH", dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(slurp(dir.file("USER1.BAT")),
              crlf({"@GOTO TECH", "TECH 1"}) + tech_section);
}

// Near misses must not be taken for a known command: EXITS is not EXIT, GO is not GOTO, and INFO
// with a further word is refused.
TEST(StartupTest, UnrecognisedCommands) {
    DoorSite site;
    for (const char* request :
         {"@USER1 <USER1> *LIST", "@USER1 <USER1> *ALL", "@USER1 <USER1> *GO TECH",
          "@USER1 <USER1> *INFO X", "@USER1 <USER1> *EXITS"}) {
        SCOPED_TRACE(request);
        EXPECT_EQ(site.reply_to(request), what);
    }
    EXPECT_FALSE(site.dir.exists("doors/USER1.BAT"));
}

// The table holds 25 databases. Names D101 to D126 are four characters long, so they stay distinct
// when names are compared by their first four; D126 is dropped with a console warning while the
// run still ends with status 0.
TEST(StartupTest, MoreThanTwentyFiveDatabases) {
    TempDir dir;
    std::vector<std::string> lines = {"BBS", " "};
    for (int i = 1; i <= 26; ++i) {
        lines.push_back("D" + std::to_string(100 + i) + "  Database " +
                        std::to_string(i));
        lines.push_back("QUELVAN");
    }
    dir.write("VORLEN.CFG", crlf(lines));
    RunResult result = run_request("vorlen", "@USER1 <USER1> *GOTO D126", dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.err.find("more than 25 databases"), std::string::npos) << result.err;
    const std::string reply = slurp(dir.file("USER1.OUT"));
    EXPECT_NE(reply.find("You have not selected a valid database !"), std::string::npos);
    // The empty line straight after D125 shows that it closes the list.
    EXPECT_NE(reply.find("D125  Database 25\r\n\r\n"), std::string::npos);
    EXPECT_EQ(reply.find("D126"), std::string::npos);

    // The 25th entry itself must still open, which pins the limit as inclusive.
    result = run_request("vorlen", "@USER1 <USER1> *GOTO D125", dir.path());
    EXPECT_EQ(slurp(dir.file("USER1.OUT")),
              crlf({"The D125 database door has been opened by USER1   ( 1    times)"}));
}

// Both options work without a configuration and leave no file behind.
TEST(StartupTest, HelpAndVersionOptions) {
    TempDir dir;
    RunResult version = run_program(program_path("vorlen"), {"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string(door::banner) + "\n");
    RunResult help = run_program(program_path("vorlen"), {"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: vorlen", 0), 0u) << help.out;
    EXPECT_EQ(dir.list(), std::vector<std::string>{});
    // Only as the one argument.
    RunResult other = run_program(program_path("vorlen"), {"--version", "x"}, dir.path());
    // With a second argument the words are read as a request line, which lacks "@" and "*" and so
    // ends with status 2.
    EXPECT_EQ(other.status, 2);
    EXPECT_EQ(other.out, "");
}

// ---------------------------------------------------------------------------
// Execution errors

struct ErrorCase {
    const char* what;
    std::vector<std::string> config;
    // Exact bytes expected at the end of ERROR.LOG, closing rule included.
    std::string record;
    // Searched for within the console output, so other text may stand around it.
    std::string console;
};

// Running out of lines gives error 62, a database line made of blanks gives error 5. The old reply
// is already deleted when the configuration is read, so no USER1.OUT remains, and the log is
// appended to, not replaced.
TEST(StartupTest, BrokenConfigurationEndsThroughTheErrorHandler) {
    const ErrorCase cases[] = {
        {"no door directory line",
         {"BBS"},
         crlf({"*** Vorlen *** Execution error # 62", "Input past end of file",
               "Last file opened VORLEN.CFG", rule}),
         "Execution Error # 62  Input past end of file"},
        {"a database line without launch command",
         {"BBS", "DOORS\\", "TECH  Technical"},
         crlf({"*** Vorlen *** Execution error # 62", "Input past end of file",
               "Last file opened VORLEN.CFG", rule}),
         "Execution Error # 62  Input past end of file"},
        {"a database line of blanks",
         {"BBS", "DOORS\\", "TECH  Technical", "QUELVAN", "    ", "QUELVAN"},
         crlf({"*** Vorlen *** Execution error # 5", "Illegal function call",
               "Last file opened VORLEN.CFG", rule}),
         "Execution Error # 5  Illegal function call"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("VORLEN.CFG", crlf(c.config));
        dir.write("USER1.OUT", "old reply\r\n");
        dir.write("ERROR.LOG", "earlier record\r\n");
        RunResult result = run_request("vorlen", "@USER1 <USER1> *GOTO TECH", dir.path());
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(c.console), std::string::npos) << result.err;
        EXPECT_EQ(slurp(dir.file("ERROR.LOG")), "earlier record\r\n" + c.record);
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"ERROR.LOG", "VORLEN.CFG"}));
    }
}

// The door file is written before the reply is opened, so a failure there leaves no reply. The log
// names the file as spelled through the configuration, backslash included.
TEST(StartupTest, MissingDoorDirectoryEndsThroughTheErrorHandler) {
    TempDir dir;
    dir.write("VORLEN.CFG", door_site_config);
    RunResult result = run_request("vorlen", "@USER1 <USER1> *GOTO TECH", dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(slurp(dir.file("ERROR.LOG")),
              crlf({"*** Vorlen *** Execution error # 76", "Path not found",
                    "Last file opened DOORS\\USER1.BAT", rule}));
    EXPECT_FALSE(dir.exists("USER1.OUT"));
}

}  // namespace
}  // namespace quelvan::test
