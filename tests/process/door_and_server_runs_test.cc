// Runs of the built door manager and server where only a real process
// shows the result: the exit status of a refused request and the files
// left on disk, ERROR.LOG and the console's error lines, one log shared by
// both programs, and a request given as several arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/door_texts.h"
#include "support/site_dir.h"

namespace quelvan::test {
namespace {

using namespace door_texts;

// Runs vorlen in the directory with the request as one line. The last test calls run_program
// instead, because it needs the words as separate arguments.
RunResult door(const TempDir& dir, const std::string& line) {
    return run_request("vorlen", line, dir.path());
}

// A missing configuration doesn't count as an execution error: the run ends with status 0, the
// user gets a reply and the console names the file to edit.
TEST(DoorCommandWord, MissingConfiguration) {
    TempDir dir;
    RunResult r = door(dir, "@U1 <U1> *HELP");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("U1.OUT"), crlf({"The sysop has not configured this program"}));
    EXPECT_NE(r.err.find("*** Quelvan ERROR *** Can't find setup file, have you edited "
                         "VORLEN.CFG ? "),
              std::string::npos)
        << r.err;
    // With a configuration, *HELP goes on to open VORLEN.TRL, so its absence shows that the run
    // stopped before that step.
    EXPECT_FALSE(dir.exists("VORLEN.TRL"));
    EXPECT_FALSE(dir.exists("U1.BAT"));
}

// The reply name is taken from "@U1" before the missing star is noticed. The old reply is
// therefore gone although the request is refused with status 2, and the caller can't mistake it
// for an answer.
TEST(DoorRequestLine, MissingStarDeletesOldReplyAndWritesNothing) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.OUT", "old reply\r\n");
    dir.write("U1.BAT", "@GOTO NONE\r\n" + kNoDoor);
    RunResult r = door(dir, "@U1 <U1> EXIT");
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(dir.exists("U1.OUT"));
    EXPECT_EQ(dir.read("U1.BAT"), "@GOTO NONE\r\n" + kNoDoor);
    // A refused request is not an execution error, so nothing is logged.
    EXPECT_FALSE(dir.exists("ERROR.LOG"));
}

// The two names are judged separately: "U1" is plain, so U1.OUT is deleted, and only then does
// ".." refuse the request.
TEST(DoorRequestLine, UnplainDoorNameStillDeletesOldReply) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.OUT", "old\r\n");
    RunResult r = door(dir, "@U1 <..> *EXIT");
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(dir.exists("U1.OUT"));
    // The full listing also rules out a door file, a trailer and an error log.
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"VORLEN.CFG"}));
}

TEST(DoorRequestLine, UnclosedDoorNameRunsToEndOfLine) {
    // The door name takes the rest of the line, "*" included, so it is not a
    // plain name and the request is refused.
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.OUT", "old\r\n");
    RunResult r = door(dir, "@U1 <U1 *EXIT");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"VORLEN.CFG"}));
}

// Builds one ERROR.LOG entry as vorlen writes it. The number brings its own leading blank, so "
// 62" gives "error # 62". An empty last_file leaves out the "Last file opened" line.
std::string record(const std::string& number, const std::string& message,
                   const std::string& last_file) {
    std::string out =
        "*** Vorlen *** Execution error #" + number + "\r\n" + message + "\r\n";
    if (!last_file.empty()) {
        out += "Last file opened " + last_file + "\r\n";
    }
    return out + kRule + "\r\n";
}

TEST(DoorErrorLog, ConfigurationEndingAfterDatabaseLine) {
    TempDir dir;
    // Each database line needs a second line after it. TECH has QUELVAN, but WX is the last line,
    // so the read for its partner runs past the end and gives error 62.
    dir.write("VORLEN.CFG", "B\r\n \r\nTECH Tech\r\nQUELVAN\r\nWX   Weather\r\n");
    dir.write("U1.OUT", "old\r\n");
    dir.write("ERROR.LOG", "earlier\r\n");
    RunResult r = door(dir, "@U1 <U1> *I");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(dir.exists("U1.OUT"));
    // The earlier text must still come first, because entries are appended to the log.
    EXPECT_EQ(dir.read("ERROR.LOG"),
              "earlier\r\n" + record(" 62", "Input past end of file", "VORLEN.CFG"));
    EXPECT_NE(r.err.find("Execution Error # 62  Input past end of file"),
              std::string::npos)
        << r.err;
}

TEST(DoorErrorLog, ConfigurationWithOneSettingLine) {
    TempDir dir;
    // Empty lines are skipped, which leaves "B" as the only setting; the read for the second one,
    // the door directory, hits the end of the file.
    dir.write("VORLEN.CFG", "\r\nB\r\n\r\n");
    RunResult r = door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(dir.exists("U1.OUT"));
    EXPECT_FALSE(dir.exists("U1.BAT"));
    EXPECT_EQ(dir.read("ERROR.LOG"),
              record(" 62", "Input past end of file", "VORLEN.CFG"));
}

TEST(DoorErrorLog, BlankDatabaseLine) {
    TempDir dir;
    // A single blank is accepted as the door directory on the second line, but a line of blanks
    // where a database name belongs is error 5. Lines remain after it, so this is not the
    // end-of-file case.
    dir.write("VORLEN.CFG", "B\r\n \r\nTECH Tech\r\nQUELVAN\r\n   \r\nQUELVAN\r\n");
    RunResult r = door(dir, "@U1 <U1> *I");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(dir.exists("U1.OUT"));
    EXPECT_EQ(dir.read("ERROR.LOG"), record(" 5", "Illegal function call", "VORLEN.CFG"));
    EXPECT_NE(r.err.find("Execution Error # 5  Illegal function call"), std::string::npos)
        << r.err;
}

TEST(DoorErrorLog, DoorFileInMissingDirectory) {
    TempDir dir;
    // The second line puts the door files in NODIR/, which is not created here. GOTO has to write
    // U1.BAT there and fails before a reply exists.
    dir.write("VORLEN.CFG", crlf({"B", "NODIR/", "TECH Tech", "QUELVAN"}));
    RunResult r = door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(dir.exists("U1.OUT"));
    EXPECT_EQ(dir.read("ERROR.LOG"), record(" 76", "Path not found", "NODIR/U1.BAT"));
}

TEST(DoorErrorLog, TrailerInMissingDirectory) {
    TempDir dir;
    // The trailer is looked for in the same directory as the door files. HELP fails later than
    // GOTO does above, after the reply has been opened, so U1.OUT exists this time.
    dir.write("VORLEN.CFG", crlf({"B", "NODIR/", "TECH Tech", "QUELVAN"}));
    RunResult r = door(dir, "@U1 <U1> *HELP");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.read("ERROR.LOG"), record(" 76", "Path not found", "NODIR/VORLEN.TRL"));
    // The reply was opened for appending before the failure and holds nothing.
    EXPECT_EQ(dir.read("U1.OUT"), "");
}

TEST(DoorErrorLog, ReplyFileThatCannotBeCreated) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    // A directory named U1.OUT blocks the reply even when the tests run as root, which a read-only
    // mode would not.
    dir.mkdir("U1.OUT");
    RunResult r = door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(r.status, 1);
    // The door file was written before the reply was opened.
    EXPECT_EQ(dir.read("U1.BAT"), "@GOTO NONE\r\n" + kNoDoor);
    const std::string log = dir.read("ERROR.LOG");
    // The entry is checked at its start and its end only; the error number and message between
    // them are left open.
    EXPECT_EQ(log.rfind("*** Vorlen *** Execution error # ", 0), 0u) << log;
    EXPECT_NE(log.find("\r\nLast file opened U1.OUT\r\n" + kRule + "\r\n"),
              std::string::npos)
        << log;
}

TEST(ServerErrorLog, ConfigurationTooShort) {
    TempDir dir;
    // The file ends before the number that the next test has on its fourth line, so the server
    // runs out of lines while reading its settings.
    dir.write("QUELVAN.CFG", "SITE\r\n\r\n \r\n \r\n");
    dir.write("ERROR.LOG", "kept\r\n");
    RunResult r = run_request("quelvan", "!TECH @U1 <U1> *HELP", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.read("ERROR.LOG"),
              "kept\r\n*** Quelvan *** Execution error # 62\r\nInput past end of file\r\n"
              "Last file opened QUELVAN.CFG\r\n" +
                  kRule + "\r\n");
    EXPECT_NE(r.err.find("Execution Error # 62  Input past end of file"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(dir.exists("U1.OUT"));
}

TEST(ServerErrorLog, KeyLineIsTheLastLine) {
    TempDir dir;
    // The database line must be followed by one more line. The next test adds "1000" there and
    // gets past the configuration.
    dir.write("QUELVAN.CFG", "SITE\r\n \r\n \r\n10\r\nNONE\r\nTECH DB/\r\n");
    RunResult r = run_request("quelvan", "!TECH @U1 <U1> *HELP", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.read("ERROR.LOG"),
              "*** Quelvan *** Execution error # 62\r\nInput past end of file\r\n"
              "Last file opened QUELVAN.CFG\r\n" +
                  kRule + "\r\n");
}

TEST(ServerErrorLog, TextDirectoryMissing) {
    TempDir dir;
    // The second line is the text directory. The configuration is complete, so the first failure
    // is opening the trailer KESOTECH.TRL in NODIR/.
    dir.write("QUELVAN.CFG", "SITE\r\nNODIR/\r\n \r\n10\r\nNONE\r\nTECH DB/\r\n1000\r\n");
    RunResult r = run_request("quelvan", "!TECH @U1 <U1> *HELP", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.read("ERROR.LOG"),
              "*** Quelvan *** Execution error # 76\r\nPath not found\r\n"
              "Last file opened NODIR/KESOTECH.TRL\r\n" +
                  kRule + "\r\n");
    EXPECT_NE(r.err.find("Execution Error # 76  Path not found"), std::string::npos)
        << r.err;
}

// Both configurations hold a single line, so both runs fail with error 62. The entries differ in
// program name and file, and must stand in the order of the runs.
TEST(ServerErrorLog, BothProgramsAppendToOneLog) {
    TempDir dir;
    dir.write("QUELVAN.CFG", "SITE\r\n");
    dir.write("VORLEN.CFG", "B\r\n");
    EXPECT_EQ(door(dir, "@U1 <U1> *I").status, 1);
    EXPECT_EQ(run_request("quelvan", "!TECH @U1 <U1> *HELP", dir.path()).status, 1);
    EXPECT_EQ(dir.read("ERROR.LOG"),
              record(" 62", "Input past end of file", "VORLEN.CFG") +
                  "*** Quelvan *** Execution error # 62\r\nInput past end of file\r\n"
                  "Last file opened QUELVAN.CFG\r\n" +
                  kRule + "\r\n");
}

TEST(DoorRequestLine, SeveralArgumentsAreJoinedBySingleBlanks) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    // The arguments become "@U1 <U1> *GOTO tech x". The database name and the extra word are
    // upper-cased, and the word is stored in the TECH record after 24 characters: six of "TECH 1"
    // and 18 blanks.
    RunResult r = run_program(program_path("vorlen"),
                              {"@U1", "<U1>", "*GOTO", "tech", "x"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("U1.BAT"),
              crlf(Lines{"@GOTO TECH", "TECH 1" + blanks(18) + "X"} + kTechSection));
}

}  // namespace
}  // namespace quelvan::test
