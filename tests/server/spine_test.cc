// The server run in this process on a site held in memory: help and
// information texts, the status replies, the reply tail, MINE's door-file
// rewrite, stale state files, incomplete requests and ERROR.LOG.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/site_runs.h"

namespace quelvan {
namespace {

using test::crlf;
using test::InProcessRun;

// Whether a line of the console holds `text`.
bool console_holds(const InProcessRun& run, const std::string& text) {
    // Each line is searched by itself, so a text that the console splits over two lines is not
    // found.
    for (const auto& line : run.console) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

const char* kBanner = "Quelvan V2.13G, Real time server for packet radio text databases";

// Each test gets a fresh site with a configuration, the text and db directories and an open door
// for USER1. There is no help file and no trailer, so tests that need one write it themselves.
class ServerSite : public ::testing::Test {
  protected:
    void SetUp() override {
        write_config("Enjoy the data");
        dir_.mkdir("text");
        dir_.mkdir("db");
        // In the TECH record the search string starts in column 25, after the comma that follows
        // the call sign. The lines from :TECH on are the batch part that starts the server again.
        write_door({"@GOTO TECH", "TECH 3    .042   N0CALL,ANTENNA", ":TECH", "@ECHO OFF",
                    "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"});
    }

    // Writes the five head lines (site name, text directory, door directory, search maximum,
    // tail), then the one database section with its key line and capacity, then the end marker.
    void write_config(const std::string& tail) {
        dir_.write("QUELVAN.CFG", crlf({"Test BBS", "text/", "doors/", "20", tail,
                                        "TECH db/", "1000", "EOF"}));
    }
    void write_door(const std::vector<std::string>& lines) {
        dir_.write("doors/USER1.BAT", crlf(lines));
    }
    // Adds the blank and the star that mark the command, so an empty command sends a bare star.
    // Tests of a malformed request use run_line instead.
    InProcessRun run(const std::string& command,
                     const std::string& head = "!TECH @USER1 <USER1>") {
        return run_line(head + " *" + command);
    }
    InProcessRun run_line(const std::string& line) { return memory_.quelvan(line); }
    std::string reply() { return dir_.read("USER1.OUT"); }

    // Must stay declared before dir_, which is built from it; members are initialised in the order
    // of their declaration.
    test::InProcessSite memory_{test::SiteBuilder()};
    test::MemoryDir dir_{memory_};
};

TEST_F(ServerSite, HelpCopiesTheHelpFileThenTheTail) {
    // The three lines end in CR LF, in LF alone and in nothing. The reply ends all of them in CR
    // LF and puts an empty line before the tail.
    dir_.write("text/KESOTECH.REP", "First line\r\nSecond line\nThird line");
    // H and ? accept further words, but the full word HELP does not: HELP TOPIC is among the
    // unrecognised commands below.
    for (const char* command : {"HELP", "?", "H", "H TOPIC", "? TOPIC"}) {
        SCOPED_TRACE(command);
        auto result = run(command);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(reply(), crlf({"First line", "Second line", "Third line", "",
                                 "TECH Enjoy the data"}));
    }
}

TEST_F(ServerSite, HelpWithoutAHelpFileSaysSo) {
    run("HELP");
    EXPECT_EQ(
        reply(),
        crlf({"The information file has not been provided by the sysop at this time", "",
              kBanner, "TECH Enjoy the data"}));
}

TEST_F(ServerSite, InformationText) {
    for (const char* command : {"INFO", "I", "I MORE"}) {
        run(command);
        std::string text = reply();
        // Searching backwards from position 0 can match at the start alone, so a result of 0 means
        // that the text begins with these lines.
        EXPECT_EQ(
            text.rfind(
                "Your sysop  has provided this Real Time TECH data server for your\r\n"
                "enjoyment and use, please direct any suggestions to him or her\r\n"
                "Or contact:\r\n",
                0),
            0u)
            << text;
        EXPECT_NE(text.find("\r\n\r\n" + std::string(kBanner) + "\r\n\r\n\r\n"),
                  std::string::npos);
        const std::string end =
            "Enter DOOR HELP at this time for instructions\r\n\r\nTECH Enjoy the "
            "data\r\n";
        EXPECT_EQ(text.substr(text.size() - end.size()), end);
        // The lines that are not compared word for word are held to a total of fifteen, so one
        // added or lost is noticed.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 15);
    }
}

TEST_F(ServerSite, UnrecognisedCommandsGetWhatAndTheHint) {
    for (const char* command : {"FOO", "HELP TOPIC", "INFO X", "FROM", "ALL", ""}) {
        SCOPED_TRACE(command);
        run(command);
        EXPECT_EQ(reply(), crlf({"*** What?", "TECH ? for help", "TECH Enjoy the data"}));
    }
    // Without the !TECH part the database name is empty, and the hint and the tail begin with the
    // blank that would have followed it.
    run_line("@USER1 <USER1> *FOO");
    EXPECT_EQ(reply(), crlf({"*** What?", " ? for help", " Enjoy the data"}));
}

TEST_F(ServerSite, NoDoorFileMeansNoDoorIsOpen) {
    auto result = run("HELP", "!TECH @USER1 <NOBODY>");
    EXPECT_EQ(result.status, 0);
    // This reply ends the run early: not even the tail follows it.
    EXPECT_EQ(reply(), crlf({"No door is open"}));
}

TEST_F(ServerSite, MissingConfigurationIsReportedToUserAndSysop) {
    dir_.remove("QUELVAN.CFG");
    auto result = run("HELP");
    // A missing configuration is an orderly end with status 0, whereas one that is too short ends
    // in the error handler with status 1.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(reply(), crlf({"This program has not been configured by the sysop"}));
    EXPECT_TRUE(console_holds(
        result,
        "*** Quelvan ERROR *** Can't find setup file, have you edited QUELVAN.CFG ? "));
}

TEST_F(ServerSite, EndMarkerBeforeTheDatabasesSection) {
    run("HELP", "!NEWS @USER1 <USER1>");
    EXPECT_EQ(reply(), crlf({"*** What?", "NEWS ? for help", "NEWS Enjoy the data"}));
    // The tail line comes from the configuration and is still sent, but the trailer file is not
    // opened, or it would have been created.
    EXPECT_FALSE(dir_.exists("text/KESONEWS.TRL"));
}

TEST_F(ServerSite, ReplyTailFromTrailerAndTailLine) {
    // An empty trailer or one of three bytes adds nothing to the reply, and a last line without an
    // end gets one. A tail of none, in either case, is not sent: after a trailer an empty line
    // takes its place, and without one nothing follows.
    const struct {
        const char* trailer;
        const char* tail_line;
        std::string expected;
    } cases[] = {
        {"", "Enjoy", "TECH Enjoy\r\n"},
        {"AB\r", "Enjoy", "TECH Enjoy\r\n"},
        {"ABCDEFGH\r\n", "Enjoy", "ABCDEFGH\r\nTECH Enjoy\r\n"},
        {"Line one\nLine two\n", "Enjoy", "Line one\r\nLine two\r\nTECH Enjoy\r\n"},
        {"No final end", "Enjoy", "No final end\r\nTECH Enjoy\r\n"},
        {"Trailer\r\n", "none", "Trailer\r\n\r\n"},
        {"", "NONE", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trailer);
        write_config(c.tail_line);
        dir_.write("text/KESOTECH.TRL", c.trailer);
        // An unrecognised command gives two fixed lines, so whatever comes after them is the tail
        // under test.
        run("FOO");
        EXPECT_EQ(reply(), crlf({"*** What?", "TECH ? for help"}) + c.expected);
    }
}

TEST_F(ServerSite, MissingTrailerIsCreatedEmpty) {
    run("HELP");
    EXPECT_TRUE(dir_.exists("text/KESOTECH.TRL"));
    EXPECT_EQ(dir_.read("text/KESOTECH.TRL"), "");
}

TEST_F(ServerSite, MineWithWordsStoresTheSearchStringInTheRecord) {
    // The empty lines, the GEN record and the short line TE check how other lines fare in the
    // rewrite: empty ones are dropped, the rest are copied unchanged.
    write_door({"@GOTO TECH", "", "GEN  2    .010   X,Y",
                "TECH 3    .042   N0CALL,ANT  OLD WORDS", "TE", ":TECH", "", "@ECHO OFF",
                "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"});
    // Seven words are sent and six are kept. The batch line has the same room: %1 to %3 carry the
    // reply name, the user and the command, which leaves %4 to %9 for words.
    run("MINE A B C D E F G");
    EXPECT_EQ(dir_.read("doors/USER1.BAT"),
              crlf({"@GOTO TECH", "GEN  2    .010   X,Y",
                    "TECH 3    .042   N0CALL,A B C D E F", "TE", ":TECH", "@ECHO OFF",
                    "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
    // NONE clears the search string and is not stored as a word. The record keeps its first 24
    // columns, up to the comma.
    run("MINE NONE");
    EXPECT_EQ(dir_.read("doors/USER1.BAT"),
              crlf({"@GOTO TECH", "GEN  2    .010   X,Y", "TECH 3    .042   N0CALL,",
                    "TE", ":TECH", "@ECHO OFF",
                    "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
}

TEST_F(ServerSite, MineNeverRewritesTheBatchLines) {
    // A database whose name is the start of a batch line.
    dir_.write("QUELVAN.CFG", crlf({"Test BBS", "text/", "doors/", "20", "NONE",
                                    "QUEL db/", "1000", "EOF"}));
    const std::vector<std::string> door = {"@GOTO QUEL",
                                           "QUEL 1",
                                           ":QUEL",
                                           "@ECHO OFF",
                                           "QUELVAN !QUEL @%1 %2 %3 %4 %5 %6 %7 %8 %9",
                                           "EXIT"};
    write_door(door);
    run("MINE ANTENNA", "!QUEL @USER1 <USER1>");
    auto expected = door;
    // The record is shorter than 24 columns, so it is filled with blanks to put the search string
    // in column 25. The QUELVAN line also starts with QUEL but must stay as it was.
    expected[1] = "QUEL 1                  ANTENNA";
    EXPECT_EQ(dir_.read("doors/USER1.BAT"), crlf(expected));
}

TEST_F(ServerSite, MineWithoutWordsLeavesTheDoorFileAlone) {
    std::string before = dir_.read("doors/USER1.BAT");
    run("MINE");
    EXPECT_EQ(dir_.read("doors/USER1.BAT"), before);
}

TEST_F(ServerSite, StateFilesOfAnotherDoorOrDatabaseAreDeleted) {
    const struct {
        const char* content;
        bool stays;
    } cases[] = {
        {"USER1\r\nTECH\r\n.001\r\n", true},
        {"USER2\r\nTECH\r\n.001\r\n", false},
        {"USER1\r\nGEN\r\n.001\r\n", false},
        {"USER1\r\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        // Both files are written again in every round, because the round before may have deleted
        // them.
        dir_.write("USER1.NXT", c.content);
        dir_.write("USER1.MOR", c.content);
        // An unrecognised command has no use for the state files, so a deletion comes from the
        // check at the start of the run.
        run("FOO");
        EXPECT_EQ(dir_.exists("USER1.NXT"), c.stays);
        EXPECT_EQ(dir_.exists("USER1.MOR"), c.stays);
    }
}

TEST_F(ServerSite, EmptyReplyNameAnswersInLoOut) {
    run("FOO", "!TECH @ <USER1>");
    EXPECT_EQ(dir_.read("LO.OUT"),
              crlf({"*** What?", "TECH ? for help", "TECH Enjoy the data"}));
}

TEST_F(ServerSite, IncompleteRequestLeavesEverythingUntouched) {
    dir_.write("USER1.OUT", "old reply");
    // These owner lines belong to another door and database, so a complete request would delete
    // the file. Its survival shows that the run ended before that check.
    dir_.write("USER1.NXT", "USER2\r\nGEN\r\n");
    // The first line lacks the star before the command, the second the @ before the reply name.
    for (const char* line : {"!TECH @USER1 <USER1> HELP", "!TECH USER1 <USER1> *HELP"}) {
        auto result = run_line(line);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(dir_.read("USER1.OUT"), "old reply");
        EXPECT_EQ(dir_.read("USER1.NXT"), "USER2\r\nGEN\r\n");
    }
}

TEST_F(ServerSite, ShortConfigurationEndsInErrorLog) {
    dir_.write("QUELVAN.CFG", crlf({"Test BBS", "text/", "doors/"}));
    dir_.write("USER1.OUT", "old reply");
    auto result = run("HELP");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(dir_.exists("USER1.OUT"));
    EXPECT_EQ(dir_.read("ERROR.LOG"),
              crlf({"*** Quelvan *** Execution error # 62", "Input past end of file",
                    "Last file opened QUELVAN.CFG", std::string(66, '-')}));
    EXPECT_TRUE(console_holds(result, "Execution Error # 62  Input past end of file"));
    run("HELP");
    // Twice the size of one entry means that the second run added its own and kept the first.
    EXPECT_EQ(dir_.read("ERROR.LOG").size(),
              2 * crlf({"*** Quelvan *** Execution error # 62", "Input past end of file",
                        "Last file opened QUELVAN.CFG", std::string(66, '-')})
                      .size());
}

TEST_F(ServerSite, MissingTextDirectoryEndsInErrorLog) {
    // A missing trailer is normally created, but that cannot be done in a directory that does not
    // exist, hence error 76. The log gives the path in upper case.
    dir_.write("QUELVAN.CFG",
               crlf({"Test BBS", "nodir/", "doors/", "20", "NONE", "TECH db/", "1000"}));
    auto result = run("HELP");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(dir_.read("ERROR.LOG"),
              crlf({"*** Quelvan *** Execution error # 76", "Path not found",
                    "Last file opened NODIR/KESOTECH.TRL", std::string(66, '-')}));
}

}  // namespace
}  // namespace quelvan
