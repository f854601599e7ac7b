// End-to-end review of the server's spine and read commands: the request
// line, QUELVAN.CFG, the trailer, the door file, the state-file check, the
// dispatcher's replies, the help and information texts and READ, NEXT and
// ALL. Every test runs the built quelvan in a fresh site directory and
// compares whole files byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/site_dir.h"

namespace quelvan::test {
namespace {

// Twenty asterisks, used above and below the text of the not-available block that missing_block
// builds.
const std::string kStars = "********************";
// The 66 dashes that close an entry in ERROR.LOG; the error tests below expect them as its last
// line.
const std::string kRule(66, '-');

// Pads on the right with blanks and never cuts. A text already as long as the width comes back
// unchanged, so an overlong field would push the later columns of a record to the right.
std::string pad(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

// One configuration record of a door file: name field, use count, one
// blank, the last-file field and the saved search string.
std::string record(const std::string& name, const std::string& used,
                   const std::string& last_file, const std::string& search) {
    // The widths add up to 5 + 4 + 1 + 14 = 24, so the search string starts in column 25. The MINE
    // tests rely on this: "TECH 1" has 6 characters and needs 18 blanks before the new string, and
    // a bare "TECH" needs 20.
    return pad(name, 5) + pad(used, 4) + " " + pad(last_file, 14) + search;
}

// The records sit between the @GOTO and its label, so a batch run jumps over them and they serve
// as data only. The last but one line starts with QUELVAN, which looks like a record to a database
// named QUEL; two tests below build on that.
std::string door_file(const std::string& db, const std::vector<std::string>& records) {
    std::vector<std::string> lines;
    lines.push_back("@GOTO " + db);
    for (const auto& r : records) {
        lines.push_back(r);
    }
    lines.push_back(":" + db);
    lines.push_back("@ECHO OFF");
    lines.push_back("QUELVAN !" + db + " @%1 %2 %3 %4 %5 %6 %7 %8 %9");
    lines.push_back("EXIT");
    return crlf(lines);
}

// The fields are the lines of QUELVAN.CFG in file order. A test changes a field and calls
// Site::write_config again to bring the change to disk.
struct Config {
    std::string site = "Review Site";
    // One blank stands for the current directory. An empty string would not do: empty lines are
    // skipped while the first five lines are read, so every later line would move up by one place.
    std::string text_dir = " ";
    std::string door_dir = " ";
    std::string maximum = "10";
    // The word none in any case switches the closing line off, so replies in the default site end
    // with the command's own text unless a trailer text is present.
    std::string tail = "none";
    // A section is a key line, with the database key in columns 1 to 4 and the directory from
    // column 5, followed by a capacity line. Tests replace the whole list, so one that leaves out
    // EOF also tests a file without the end marker.
    std::vector<std::string> sections = {"NEWS NEWSDB/", "500", "TECH DB/", "1000",
                                         "EOF"};
};

std::string config_text(const Config& c) {
    std::vector<std::string> lines = {c.site, c.text_dir, c.door_dir, c.maximum, c.tail};
    for (const auto& s : c.sections) {
        lines.push_back(s);
    }
    return crlf(lines);
}

// Asks the built program for its own banner, so the expected texts follow the program instead of
// repeating the wording. The run uses a directory of its own and so leaves the site under test
// alone.
std::string banner() {
    TempDir scratch;
    RunResult r = run_program(program_path("quelvan"), {"--version"}, scratch.path());
    std::string line = r.out;
    // Strips the line end in whichever form it was printed, because the callers compare against
    // lines that carry no CR or LF.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

// The block that closes each file that was read. The tag is the read name with its point: "TECH"
// and ".007" give "End of file TECH.007" between two empty lines.
std::string eof_block(const std::string& db, const std::string& tag) {
    return crlf({"", "============== End of file " + db + tag + " ==============", ""});
}

// The block that takes the place of a file that cannot be read. The name is the full one, such as
// TECH.007, while the hint line names only the database.
std::string missing_block(const std::string& name, const std::string& db) {
    return crlf({kStars, name + " is not available",
                 "Did you request it properly ? Enter " + db + " ? for help", kStars,
                 ""});
}

// The reply to a command that is not recognised, without trailer or tail; tests that configure
// those append them.
std::string what_reply(const std::string& db) {
    return crlf({"*** What?", db + " ? for help"});
}

// A site with the default configuration and an open TECH door for USER1.
struct Site {
    TempDir dir;
    Config cfg;

    // Puts the least on disk that lets a request reach its command: a configuration, a door file
    // with one TECH record whose search string is empty, and the directory that the TECH section
    // names.
    Site() {
        write_config();
        dir.write("USER1.BAT", door_file("TECH", {record("TECH", "1", "", "")}));
        dir.mkdir("DB");
    }
    // Writes the file anew from cfg. Changing cfg alone has no effect on a run, so the tests call
    // this after each change.
    void write_config() const { dir.write("QUELVAN.CFG", config_text(cfg)); }
    RunResult run(const std::string& line) const {
        return run_request("quelvan", line, dir.path());
    }
    // The default fits requests that carry @USER1. The reply is named after the @ field and not
    // after the door, so requests with another @ field must pass their own file name.
    std::string reply(const std::string& name = "USER1.OUT") const {
        return dir.read(name);
    }
};

// ---------------------------------------------------------------------------
// Request line

TEST(ServerCoreReview, LowerCaseRequestIsUpperCasedAndFieldsAreFound) {
    Site s;
    s.dir.write("DB/TECH.007", crlf({"seven"}));
    // The number 7 becomes the read name .007, and the leading blank of the line is ignored.
    RunResult r = s.run(" !tech @user1 <user1> *read 7");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"seven"}) + eof_block("TECH", ".007"));
    // Shows that the reply name itself was folded to upper case. A file under the typed name would
    // pass unnoticed if only USER1.OUT were read.
    EXPECT_FALSE(s.dir.exists("user1.OUT"));
}

TEST(ServerCoreReview, BracketFormsOfTheDoorNameAreEquivalent) {
    // Either opening character goes with either closing character; they need not form a pair.
    for (const std::string door : {"[USER1]", "<USER1]", "[USER1>", "<USER1>"}) {
        Site s;
        s.cfg.tail = "tail";
        s.write_config();
        // Reply name and door name differ on purpose. The reply goes to R1.OUT while the door is
        // USER1.BAT, so a wrongly cut door name would give "No door is open" instead of the hint.
        RunResult r = s.run("!TECH @R1 " + door + " *FROB");
        EXPECT_EQ(r.status, 0) << door;
        EXPECT_EQ(s.reply("R1.OUT"), what_reply("TECH") + crlf({"TECH tail"})) << door;
    }
}

TEST(ServerCoreReview, DoorNameWithoutClosingCharacterSwallowsTheCommand) {
    Site s;
    s.dir.write("KESOTECH.REP", crlf({"help text"}));
    // The star stands before the door name, where the command scan does not look. Taking it would
    // answer with the help text prepared above.
    RunResult r = s.run("!TECH @R1 *HELP <USER1");
    EXPECT_EQ(r.status, 0);
    // The door name runs to the end of the line, so the command word is empty.
    EXPECT_EQ(s.reply("R1.OUT"), what_reply("TECH"));
}

TEST(ServerCoreReview, AtSignStopsTheDatabaseNameAndIsKept) {
    Site s;
    s.cfg.tail = "tail";
    s.write_config();
    // Without a blank in between, the @ ends the database name but stays part of it. The section
    // is still found, as only the first four characters are compared with the key, and both the
    // hint and the tail show TECH@.
    RunResult r = s.run("!TECH@USER1 <USER1> *FROB");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), what_reply("TECH@") + crlf({"TECH@ tail"}));
}

TEST(ServerCoreReview, BangInsideTheDatabaseNameIsDropped) {
    Site s;
    // The second ! is left out and the letters around it close up, so TE!CH is looked up and
    // reported as TECH.
    RunResult r = s.run("!TE!CH @USER1 <USER1> *FROB");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), what_reply("TECH"));
}

TEST(ServerCoreReview, BlankAfterAtGivesTheEmptyReplyName) {
    Site s;
    // An empty reply name falls back to LO. The old text put here must be gone afterwards, which
    // shows that LO.OUT is handled like any other reply file.
    s.dir.write("LO.OUT", "old");
    RunResult r = s.run("!TECH @ <USER1> *FROB");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply("LO.OUT"), what_reply("TECH"));
}

TEST(ServerCoreReview, EmptyReplyNameUsesLoStateFiles) {
    Site s;
    s.dir.write("DB/TECH.001", crlf({"one"}));
    // The state files follow the reply name, so the list is LO.NXT, while its first line still
    // holds the door name USER1. Both owner lines match and the list survives the check before
    // NEXT uses it.
    s.dir.write("LO.NXT", crlf({"USER1", "TECH", ".001", ".002"}));
    RunResult r = s.run("!TECH @ <USER1> *NEXT");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply("LO.OUT"), crlf({"one"}) + eof_block("TECH", ".001") +
                                     crlf({"Enter NEXT to obtain TECH.002"}));
    EXPECT_EQ(s.dir.read("LO.NXT"), crlf({"USER1", "TECH", ".002"}));
}

TEST(ServerCoreReview, SecondAtInsideTheReplyNameIsDropped) {
    Site s;
    // The second @ is dropped from the reply name, so US@ER becomes USER and the reply is
    // USER.OUT.
    RunResult r = s.run("!TECH @US@ER <USER1> *FROB");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply("USER.OUT"), what_reply("TECH"));
}

TEST(ServerCoreReview, BlankAfterStarGivesAnEmptyCommandWord) {
    Site s;
    s.dir.write("KESOTECH.REP", crlf({"help text"}));
    // The blank right after the star ends the command word at once. HELP is then no command, and
    // the prepared help text must not appear.
    RunResult r = s.run("!TECH @USER1 <USER1> * HELP");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), what_reply("TECH"));
}

TEST(ServerCoreReview, StarBeforeTheDoorNameIsPassedOver) {
    Site s;
    // A door named A must exist here. Otherwise the request would end with "No door is open" and
    // would not show where the command scan starts.
    s.dir.write("A.BAT", door_file("TECH", {record("TECH", "1", "", "")}));
    s.dir.write("KESOTECH.REP", crlf({"help text"}));
    RunResult r = s.run("!TECH @USER1 *HELP <A>");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), what_reply("TECH"));
}

TEST(ServerCoreReview, SecondStarInsideTheCommandWordIsDropped) {
    Site s;
    s.dir.write("KESOTECH.REP", crlf({"help text"}));
    // Dropping the inner star gives HELP, so the help text is sent, followed by its one empty
    // line.
    RunResult r = s.run("!TECH @USER1 <USER1> *HE*LP");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"help text", ""}));
}

TEST(ServerCoreReview, ArgumentWordsAreSplitOnBlanksAndTabsAreDropped) {
    Site s;
    // A run of blanks separates words without making empty ones. The tab is removed and does not
    // separate, so its two halves join to ANTENNA. MINE then stores the words with one blank
    // between them.
    RunResult r = s.run("!TECH @USER1 <USER1> *MINE   ANT\tENNA    TUNER  ");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.dir.read("USER1.BAT"),
              door_file("TECH", {record("TECH", "1", "", "ANTENNA TUNER")}));
}

TEST(ServerCoreReview, MineStoresSixWordsAndIgnoresTheSeventh) {
    Site s;
    // Eight words are given and six are stored: G and H are both lost without a message.
    RunResult r = s.run("!TECH @USER1 <USER1> *MINE a b c d e f g h");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.dir.read("USER1.BAT"),
              door_file("TECH", {record("TECH", "1", "", "A B C D E F")}));
}

TEST(ServerCoreReview, ReadTakesOnlyFiveArgumentWords) {
    Site s;
    // Seven files exist and eight numbers are asked for, so a higher limit would show up as extra
    // text and not merely as a block for a missing file.
    for (int i = 1; i <= 7; ++i) {
        s.dir.write("DB/TECH.00" + std::to_string(i),
                    crlf({"text " + std::to_string(i)}));
    }
    RunResult r = s.run("!TECH @USER1 <USER1> *READ 1 2 3 4 5 6 7 8");
    EXPECT_EQ(r.status, 0);
    std::string expected;
    for (int i = 1; i <= 5; ++i) {
        expected += crlf({"text " + std::to_string(i)}) +
                    eof_block("TECH", ".00" + std::to_string(i));
    }
    EXPECT_EQ(s.reply(), expected);
}

TEST(ServerCoreReview, LineWithoutStarEndsSilentlyAndTouchesNothing) {
    Site s;
    s.dir.write("USER1.OUT", "earlier reply");
    // This list belongs to another door and the state check would delete it. That it survives
    // shows the run ended before the check.
    s.dir.write("USER1.NXT", crlf({"OTHER", "TECH"}));
    RunResult r = s.run("!TECH @USER1 <USER1> HELP");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(s.dir.read("USER1.OUT"), "earlier reply");
    EXPECT_EQ(s.dir.read("USER1.NXT"), crlf({"OTHER", "TECH"}));
    // A normal run creates a missing trailer file, so its absence shows that the run ended before
    // that step.
    EXPECT_FALSE(s.dir.exists("KESOTECH.TRL"));
}

TEST(ServerCoreReview, LineWithoutAtEndsSilentlyAndTouchesNothing) {
    Site s;
    // LO.OUT is the file an empty reply name would use. It must stay as it is, because a line
    // without @ is not the same as an @ followed by a blank.
    s.dir.write("LO.OUT", "earlier reply");
    RunResult r = s.run("!TECH USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(s.dir.read("LO.OUT"), "earlier reply");
    EXPECT_FALSE(s.dir.exists("KESOTECH.TRL"));
    EXPECT_FALSE(s.dir.exists("ERROR.LOG"));
}

TEST(ServerCoreReview, ReplyNameWithPathPartIsRefused) {
    Site s;
    // The directory exists, so the refusal comes from the path part in the name and not from a
    // failed open.
    s.dir.mkdir("SUB");
    RunResult r = s.run("!TECH @SUB/X <USER1> *HELP");
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(r.err.empty());
    EXPECT_TRUE(s.dir.list("SUB").empty());
    EXPECT_FALSE(s.dir.exists("KESOTECH.TRL"));
}

TEST(ServerCoreReview, DoorNameWithWildcardIsRefused) {
    Site s;
    // The old reply must outlive the run: the names are checked before the earlier reply file is
    // deleted.
    s.dir.write("USER1.OUT", "earlier reply");
    RunResult r = s.run("!TECH @USER1 <US*> *HELP");
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(s.dir.read("USER1.OUT"), "earlier reply");
}

// ---------------------------------------------------------------------------
// Dispatch and status replies

TEST(ServerCoreReview, OldReplyIsDeletedBeforeTheCommandRuns) {
    Site s;
    s.dir.write("USER1.OUT", "earlier reply\r\n");
    RunResult r = s.run("!TECH @USER1 <USER1> *READ 0");
    EXPECT_EQ(r.status, 0);
    // READ with nothing to read still opens the reply once for its closing.
    EXPECT_EQ(s.reply(), "");
}

TEST(ServerCoreReview, ReadWithNoNumbersWritesOnlyTheTail) {
    Site s;
    // The outer blanks are trimmed and one blank is put behind the database name, giving "TECH
    // Tail Text". The trailer text comes before this line.
    s.cfg.tail = "  Tail Text  ";
    s.write_config();
    s.dir.write("KESOTECH.TRL", "TRAILER\r\n");
    RunResult r = s.run("!TECH @USER1 <USER1> *READ");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"TRAILER", "TECH Tail Text"}));
}

TEST(ServerCoreReview, UnrecognisedCommandGivesWhatHintAndTail) {
    Site s;
    s.cfg.tail = "Join us on 145.500";
    s.write_config();
    s.dir.write("KESOTECH.TRL", "73 de sysop\r\n");
    // ALL has a meaning only as the word after READ or NEXT; alone it is an unknown command. The
    // reply fixes the closing order: the command's own text, the trailer file, then the tail.
    RunResult r = s.run("!TECH @USER1 <USER1> *ALL");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"*** What?", "TECH ? for help", "73 de sysop",
                               "TECH Join us on 145.500"}));
}

TEST(ServerCoreReview, EmptyCommandWordGivesWhat) {
    Site s;
    RunResult r = s.run("!TECH @USER1 <USER1> *");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), what_reply("TECH"));
}

TEST(ServerCoreReview, EmptyDatabaseNameGivesBareHint) {
    Site s;
    s.dir.write("USER1.BAT", door_file("TECH", {record("TECH", "1", "", "")}));
    // No ! means an empty database name. The request still goes on, as no section matches and that
    // is no error, and the hint line then begins with its blank.
    RunResult r = s.run("@USER1 <USER1> *FROB");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"*** What?", " ? for help"}));
}

TEST(ServerCoreReview, HelpOrInfoWithAWordIsUnrecognised) {
    // The full words HELP and INFO count only when nothing follows them, unlike the short forms in
    // the next test. FROM is unrecognised even without a word.
    for (const std::string command : {"HELP TOPIC", "INFO TOPIC", "FROM"}) {
        Site s;
        s.dir.write("KESOTECH.REP", crlf({"help text"}));
        RunResult r = s.run("!TECH @USER1 <USER1> *" + command);
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_EQ(s.reply(), what_reply("TECH")) << command;
    }
}

TEST(ServerCoreReview, ShortHelpWordsTakeAnyArgument) {
    // H and ? ignore whatever follows. HELP appears here only without a word, since with one it is
    // unknown.
    for (const std::string command : {"H TOPIC", "? TOPIC", "HELP", "H", "?"}) {
        Site s;
        s.dir.write("KESOTECH.REP", crlf({"help text"}));
        RunResult r = s.run("!TECH @USER1 <USER1> *" + command);
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_EQ(s.reply(), crlf({"help text", ""})) << command;
    }
}

TEST(ServerCoreReview, SearchWithoutAnyStringGivesNoCriteria) {
    // With no words given, these commands fall back on the search string saved in the door record.
    // The default record has none, so no search takes place.
    for (const std::string command : {"WHAT", "W", "FIND", "TEXT"}) {
        Site s;
        s.cfg.tail = "tail";
        s.write_config();
        RunResult r = s.run("!TECH @USER1 <USER1> *" + command);
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_EQ(s.reply(), crlf({"No search criteria found", "TECH tail"})) << command;
    }
}

TEST(ServerCoreReview, ReadAllAndNextAllWithoutListGiveNoMore) {
    // No .NXT or .MOR file exists here. Words after NEXT other than ALL change nothing, so "NEXT X
    // Y" behaves like NEXT.
    for (const std::string command :
         {"READ ALL", "NEXT ALL", "NEXT", "NEXT X Y", "MORE", "LIST", "LAST"}) {
        Site s;
        s.cfg.tail = "tail";
        s.write_config();
        RunResult r = s.run("!TECH @USER1 <USER1> *" + command);
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_EQ(s.reply(), crlf({"No more found", "TECH tail"})) << command;
    }
}

TEST(ServerCoreReview, MissingDoorFileGivesOnlyNoDoorLine) {
    Site s;
    s.cfg.tail = "tail";
    s.write_config();
    // Trailer and tail are both set up so that their absence from the reply means something: the
    // no-door reply is one line and skips the usual closing.
    s.dir.write("KESOTECH.TRL", "TRAILER\r\n");
    s.dir.remove("USER1.BAT");
    s.dir.write("USER1.NXT", crlf({"OTHER", "TECH"}));
    s.dir.write("USER1.OUT", "old");
    RunResult r = s.run("!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"No door is open"}));
    // The state files are checked only after the door file was read.
    EXPECT_EQ(s.dir.read("USER1.NXT"), crlf({"OTHER", "TECH"}));
}

TEST(ServerCoreReview, MissingConfigurationGivesNotConfigured) {
    // A bare directory is used instead of Site, whose constructor would write the configuration.
    TempDir dir;
    dir.write("USER1.BAT", door_file("TECH", {record("TECH", "1", "", "")}));
    dir.write("USER1.OUT", "old");
    RunResult r = run_request("quelvan", "!TECH @USER1 <USER1> *HELP", dir.path());
    // A missing configuration is answered and ends with status 0. A configuration that exists but
    // is too short goes through the error handler and ends with 1.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("USER1.OUT"),
              crlf({"This program has not been configured by the sysop"}));
    EXPECT_NE(r.err.find("*** Quelvan ERROR *** Can't find setup file, have you edited "
                         "QUELVAN.CFG ? "),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(ServerCoreReview, LowerCaseConfigurationFileIsFound) {
    Site s;
    // The original must go first, or the upper-case file would answer the lookup and the
    // lower-case name would not be tested.
    s.dir.remove("QUELVAN.CFG");
    s.dir.write("quelvan.cfg", config_text(s.cfg));
    RunResult r = s.run("!TECH @USER1 <USER1> *FROB");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), what_reply("TECH"));
}

// ---------------------------------------------------------------------------
// Configuration

TEST(ServerCoreReview, EmptyLinesBeforeTheFirstFiveAreSkippedBlankLinesCount) {
    Site s;
    // The five values read are SITE, one blank, three blanks, 10 and "  My Tail  ". A line of
    // blanks is a value, while a line with no characters is passed over, so it cannot be used to
    // leave a directory unset.
    s.dir.write("QUELVAN.CFG", crlf({"", "SITE", "", " ", "", "   ", "10", "", "",
                                     "  My Tail  ", "TECH DB/", "1000", "EOF"}));
    s.dir.write("DB/TECH.001", crlf({"one"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *READ 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(),
              crlf({"one"}) + eof_block("TECH", ".001") + crlf({"TECH My Tail"}));
}

TEST(ServerCoreReview, TailNoneInAnyCaseMeansNoTail) {
    // The line is trimmed and compared without regard to case. It must be the word alone: a later
    // test has a tail that merely ends in None.
    for (const std::string tail : {"none", "NONE", "None", "  nOnE  "}) {
        Site s;
        s.cfg.tail = tail;
        s.write_config();
        RunResult r = s.run("!TECH @USER1 <USER1> *FROB");
        EXPECT_EQ(r.status, 0) << tail;
        EXPECT_EQ(s.reply(), what_reply("TECH")) << tail;
    }
}

TEST(ServerCoreReview, BlankLineFiveGivesATailOfNameAndBlank) {
    Site s;
    // A blank line five is not the word none, so the tail is on. Its text trims to nothing and
    // leaves the database name with the one joining blank.
    s.cfg.tail = "    ";
    s.write_config();
    s.dir.write("KESOTECH.TRL", "73\r\n");
    RunResult r = s.run("!TECH @USER1 <USER1> *FROB");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), what_reply("TECH") + crlf({"73", "TECH "}));
}

TEST(ServerCoreReview, TailTextKeepsItsCase) {
    Site s;
    s.cfg.tail = "  Mixed Case None ";
    s.write_config();
    RunResult r = s.run("!TECH @USER1 <USER1> *FROB");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), what_reply("TECH") + crlf({"TECH Mixed Case None"}));
}

TEST(ServerCoreReview, TrailerWithoutTailLineEndsWithAnEmptyLine) {
    Site s;
    // When a trailer text is sent and there is no tail, an empty line takes the tail's place. With
    // neither of them nothing is added, as the plain hint replies show.
    s.dir.write("KESOTECH.TRL", "ABCDEFGH\r\n");
    RunResult r = s.run("!TECH @USER1 <USER1> *FROB");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), what_reply("TECH") + crlf({"ABCDEFGH", ""}));
}

// Pairs the exact bytes of a trailer file with the lines expected behind the two hint lines.
struct TrailerCase {
    std::string bytes;
    std::vector<std::string> tail_lines;
};

TEST(ServerCoreReview, TrailerTextRules) {
    // A trailer of three bytes or fewer is ignored, and the line end counts: "A\r\n" and "ABC"
    // have three and vanish, "AB\r\n" and "ABCD" have four and are sent. CR, LF, CRLF or nothing
    // may end the last line, and a bare LF also splits lines.
    const std::vector<TrailerCase> cases = {
        {"", {"TECH tail"}},
        {"AB\r", {"TECH tail"}},
        {"A\r\n", {"TECH tail"}},
        {"ABC", {"TECH tail"}},
        {"AB\r\n", {"AB", "TECH tail"}},
        {"ABCD", {"ABCD", "TECH tail"}},
        {"ABCDEFGH\r\n", {"ABCDEFGH", "TECH tail"}},
        {"ABCDEFGHIJ", {"ABCDEFGHIJ", "TECH tail"}},
        {"ABCDEFGH\n", {"ABCDEFGH", "TECH tail"}},
        {"ABCDEFGH\r", {"ABCDEFGH", "TECH tail"}},
        {"AB\nCD\r\nEF\n", {"AB", "CD", "EF", "TECH tail"}},
    };
    for (const auto& c : cases) {
        Site s;
        s.cfg.tail = "tail";
        s.write_config();
        s.dir.write("KESOTECH.TRL", c.bytes);
        RunResult r = s.run("!TECH @USER1 <USER1> *FROB");
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> lines = {"*** What?", "TECH ? for help"};
        lines.insert(lines.end(), c.tail_lines.begin(), c.tail_lines.end());
        EXPECT_EQ(s.reply(), crlf(lines)) << testing::PrintToString(c.bytes);
        // Reading must not change the trailer, not even to complete an unfinished last line.
        EXPECT_EQ(s.dir.read("KESOTECH.TRL"), c.bytes);
    }
}

TEST(ServerCoreReview, MissingTrailerIsCreatedEmptyInTheTextDirectory) {
    Site s;
    s.cfg.text_dir = "texts/";
    s.write_config();
    s.dir.mkdir("texts");
    RunResult r = s.run("!TECH @USER1 <USER1> *FROB");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), what_reply("TECH"));
    // The whole listing is compared, so the test also fails when a second file is left in the text
    // directory.
    ASSERT_EQ(s.dir.list("texts"), std::vector<std::string>{"KESOTECH.TRL"});
    EXPECT_EQ(s.dir.read("texts/KESOTECH.TRL"), "");
}

TEST(ServerCoreReview, MissingTextDirectoryEndsThroughTheErrorHandler) {
    Site s;
    // The trailer is opened in the text directory and created when missing. Without the directory
    // that fails, and the run ends with status 1 and an ERROR.LOG entry but no reply.
    s.cfg.text_dir = "NOSUCH/";
    s.write_config();
    RunResult r = s.run("!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(s.dir.exists("USER1.OUT"));
    EXPECT_EQ(s.dir.read("ERROR.LOG"),
              crlf({"*** Quelvan *** Execution error # 76", "Path not found",
                    "Last file opened NOSUCH/KESOTECH.TRL", kRule}));
}

TEST(ServerCoreReview, TooFewConfigurationLinesIsInputPastEnd) {
    Site s;
    // Without the empty lines only four values remain: SITE, two blanks and 10. The read of the
    // fifth meets the end of the file.
    s.dir.write("QUELVAN.CFG", crlf({"SITE", "", " ", " ", "", "10"}));
    s.dir.write("USER1.OUT", "old");
    RunResult r = s.run("!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 1);
    // The old reply is already gone although the configuration failed, so it is deleted before the
    // configuration is read. The caller finds no stale answer, but no new one either.
    EXPECT_FALSE(s.dir.exists("USER1.OUT"));
    EXPECT_EQ(s.dir.read("ERROR.LOG"),
              crlf({"*** Quelvan *** Execution error # 62", "Input past end of file",
                    "Last file opened QUELVAN.CFG", kRule}));
    EXPECT_NE(r.err.find("Execution Error # 62  Input past end of file"),
              std::string::npos)
        << r.err;
}

TEST(ServerCoreReview, KeyLineAsLastLineIsInputPastEnd) {
    Site s;
    // The matching key line has no capacity line behind it. That line is still read, so the run
    // fails even though the directory is already known.
    s.cfg.sections = {"NEWS NEWSDB/", "500", "TECH DB/"};
    s.write_config();
    // The earlier text must stay in front of the new entry: the log is appended to and not
    // replaced.
    s.dir.write("ERROR.LOG", "earlier\r\n");
    RunResult r = s.run("!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(s.dir.read("ERROR.LOG"),
              "earlier\r\n" +
                  crlf({"*** Quelvan *** Execution error # 62", "Input past end of file",
                        "Last file opened QUELVAN.CFG", kRule}));
}

TEST(ServerCoreReview, EndMarkerBeforeTheSectionGivesWhat) {
    // Leading blanks are ignored and only the first three characters count, so EOFX ends the
    // search for a section as well. The TECH section behind the marker is not reached.
    for (const std::string marker : {"EOF", "EOFX", "   EOF here"}) {
        Site s;
        s.cfg.tail = "tail";
        s.cfg.sections = {"NEWS NEWSDB/", "500", marker, "TECH DB/", "1000"};
        s.write_config();
        s.dir.write("KESOTECH.REP", crlf({"help text"}));
        // Without a door file a run that got that far would answer "No door is open". Getting the
        // hint instead shows that the marker ended the run earlier.
        s.dir.remove("USER1.BAT");
        RunResult r = s.run("!TECH @USER1 <USER1> *HELP");
        EXPECT_EQ(r.status, 0) << marker;
        // Whether the line-5 tail follows here is left open (see the review
        // report); the hint lines come first either way.
        const std::string what = what_reply("TECH");
        EXPECT_EQ(s.reply().substr(0, what.size()), what) << marker;
        // The run ended before the trailer was opened or the door file read.
        EXPECT_FALSE(s.dir.exists("KESOTECH.TRL")) << marker;
    }
}

TEST(ServerCoreReview, LowerCaseEofIsNoEndMarker) {
    Site s;
    // The line eof is taken as a key that does not match, and the next line is examined as a key
    // line in turn. If a line were skipped after each key, TECH DB/ would be missed here.
    s.cfg.sections = {"eof", "TECH DB/", "1000"};
    s.write_config();
    s.dir.write("DB/TECH.002", crlf({"two"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *READ 2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"two"}) + eof_block("TECH", ".002"));
}

TEST(ServerCoreReview, LongDatabaseNameMatchesFourCharacterKey) {
    Site s;
    s.dir.write("USER1.BAT", door_file("TECH", {record("TECHN", "1", "", "")}));
    // Only the section lookup shortens the name to four characters. Data file and trailer carry
    // the whole name, here TECHNICAL.003 and KESOTECHNICAL.TRL.
    s.dir.write("DB/TECHNICAL.003", crlf({"three"}));
    s.dir.write("KESOTECHNICAL.TRL", "TRL\r\n");
    RunResult r = s.run("!TECHNICAL @USER1 <USER1> *READ 3");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(),
              crlf({"three"}) + eof_block("TECHNICAL", ".003") + crlf({"TRL", ""}));
}

TEST(ServerCoreReview, LowerCaseKeyNeverMatchesAndFirstMatchWins) {
    Site s;
    // Each section has its own file with its own text, so the reply tells which one was chosen.
    // Keys are not folded to upper case although the request is.
    s.cfg.sections = {"tech LOWER/", "1000", "TECH DB/", "1000", "TECH OTHER/", "1000"};
    s.write_config();
    s.dir.write("LOWER/TECH.001", crlf({"lower"}));
    s.dir.write("OTHER/TECH.001", crlf({"other"}));
    s.dir.write("DB/TECH.001", crlf({"right"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *READ 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"right"}) + eof_block("TECH", ".001"));
}

TEST(ServerCoreReview, IndentedKeyLineTakesItsDirectoryFromColumnFive) {
    Site s;
    // The key is compared after trimming, but the directory is cut from the untrimmed line. In "
    // TECH/" columns 5 to 7 hold "CH/", so files come from CH and not from the current directory.
    s.cfg.sections = {"  TECH/", "1000"};
    s.write_config();
    s.dir.write("CH/TECH.001", crlf({"from ch"}));
    s.dir.write("DB/TECH.001", crlf({"from db"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *READ 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"from ch"}) + eof_block("TECH", ".001"));
}

TEST(ServerCoreReview, DirectoryIsFoundWhateverItsCaseAndBackslashWorks) {
    Site s;
    // The blanks in front of the directory are trimmed and both backslashes act as separators. The
    // file on disk is in lower case, yet the end line shows the name in upper case.
    s.cfg.sections = {"TECH   data\\tech\\", "1000"};
    s.write_config();
    s.dir.write("data/tech/tech.004", crlf({"four"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *READ 4");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"four"}) + eof_block("TECH", ".004"));
}

TEST(ServerCoreReview, ShortDatabaseNameNeedsKeyPaddedToFourColumns) {
    Site s;
    // WX is compared as "WX" with two blanks. The first line has "WX W" in columns 1 to 4 and
    // fails; the second fits, and its directory WXTWO/ starts in column 5.
    s.cfg.sections = {"WX WXONE/", "1000", "WX  WXTWO/", "1000"};
    s.write_config();
    s.dir.write("USER1.BAT", door_file("WX", {record("WX", "1", "", "")}));
    s.dir.write("WXONE/WX.001", crlf({"one"}));
    s.dir.write("WXTWO/WX.001", crlf({"two"}));
    RunResult r = s.run("!WX @USER1 <USER1> *READ 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"two"}) + eof_block("WX", ".001"));
}

TEST(ServerCoreReview, CapacityLineOfAnotherSectionIsExaminedAsKeyLine) {
    Site s;
    // The capacity 900 of the NEWS section is itself tested as a key line and matches the database
    // 900. Nothing stands from column 5 on, so the directory is the current one and the real
    // section with NINE/ is not used.
    s.cfg.sections = {"NEWS NEWSDB/", "900", "900  NINE/", "500"};
    s.write_config();
    s.dir.write("USER1.BAT", door_file("900", {record("900", "1", "", "")}));
    s.dir.write("900.001", crlf({"current directory"}));
    s.dir.write("NINE/900.001", crlf({"nine"}));
    RunResult r = s.run("!900 @USER1 <USER1> *READ 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"current directory"}) + eof_block("900", ".001"));
}

TEST(ServerCoreReview, NoMatchingSectionGoesOnWithTheCurrentDirectory) {
    Site s;
    // The list ends without a match and without EOF. Running out of sections leaves the directory
    // empty and the request goes on, whereas the EOF marker ends it with the hint.
    s.cfg.sections = {"NEWS NEWSDB/", "500"};
    s.write_config();
    s.dir.write("TECH.001", crlf({"here"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *READ 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"here"}) + eof_block("TECH", ".001"));
}

// The search maximum seen through an index search over ten matching lines:
// the search heading and the file heading count as lines too.
std::string search_state_for_maximum(const std::string& maximum) {
    Site s;
    s.cfg.maximum = maximum;
    s.write_config();
    std::vector<std::string> index;
    for (int i = 1; i <= 10; ++i) {
        // Builds the three-digit form that read names have: 1 gives 001 and 10 gives 010.
        std::string n = (i < 10 ? "00" : "0") + std::to_string(i);
        index.push_back("." + n + "   N0CALL,        Antenna notes " + std::to_string(i));
    }
    s.dir.write("DB/TECH0.IDX", crlf(index));
    RunResult r = s.run("!TECH @USER1 <USER1> *WHAT antenna");
    EXPECT_EQ(r.status, 0);
    // Returns the list that the search leaves for NEXT: the two owner lines and one entry for each
    // line reported. Its length is how the maximum becomes visible.
    return s.dir.read("USER1.NXT");
}

// Builds the list expected when the first count index lines were reported. The prefixes fit
// one-digit and two-digit numbers, which is enough for the ten lines of the index.
std::string state_with(int count) {
    std::vector<std::string> lines = {"USER1", "TECH"};
    for (int i = 1; i <= count; ++i) {
        lines.push_back((i < 10 ? ".00" : ".0") + std::to_string(i));
    }
    return crlf(lines);
}

TEST(ServerCoreReview, SearchMaximumBelowFiveBecomesFive) {
    // The value 2 is raised to 5, and two heading lines use up part of it, so 5 - 2 = 3 entries
    // remain. Text without leading digits, a negative number and a blank line end at the same
    // minimum.
    EXPECT_EQ(search_state_for_maximum("2"), state_with(3));
    EXPECT_EQ(search_state_for_maximum("ABC"), state_with(3));
    EXPECT_EQ(search_state_for_maximum("-9"), state_with(3));
    EXPECT_EQ(search_state_for_maximum(" "), state_with(3));
    // The leading digits count, so 7X means 7 and leaves 7 - 2 = 5 entries.
    EXPECT_EQ(search_state_for_maximum("7X"), state_with(5));
    // With 50 the limit is out of reach and all ten matching lines are listed.
    EXPECT_EQ(search_state_for_maximum("  50  "), state_with(10));
}

TEST(ServerCoreReview, SiteNameIsUpperCasedAndTrimmed) {
    Site s;
    s.cfg.site = "   Hilltop Node   ";
    s.write_config();
    s.dir.write("DB/TECH0.IDX", crlf({".001   N0CALL,        Antenna notes"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *WHAT antenna");
    EXPECT_EQ(r.status, 0);
    // Date and time differ from run to run, so they are masked before the heading is compared.
    std::string reply = mask_clock(s.reply());
    EXPECT_EQ(
        reply.substr(0, reply.find("\r\n")),
        "A search of the selected TECH data at HILLTOP NODE on MM-DD-YYYY at HH:MM:SS");
}

// ---------------------------------------------------------------------------
// Door file

TEST(ServerCoreReview, SavedSearchStringIsUsedWithoutArguments) {
    Site s;
    // The blanks behind ANTENNA must be trimmed, or they would show between the braces of the
    // heading. The NEWS record has another string, which must not be used for TECH.
    s.dir.write("USER1.BAT",
                door_file("TECH", {record("TECH", "3", ".001   N0CALL,", "ANTENNA   "),
                                   record("NEWS", "1", "", "WEATHER")}));
    s.dir.write("DB/TECH0.IDX", crlf({".001   N0CALL,        Antenna notes"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *WHAT");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(s.reply().find("\r\nfor { ANTENNA } found the following \r\n"),
              std::string::npos)
        << s.reply();
}

TEST(ServerCoreReview, LastRecordOfTheDatabaseDecides) {
    Site s;
    // Both records begin with TECH and therefore both count; the later one replaces the earlier.
    // The index line contains both words, so a match alone proves nothing and the heading is
    // checked instead.
    s.dir.write("USER1.BAT", door_file("TECH", {record("TECH", "1", "", "FIRST"),
                                                record("TECHN", "2", "", "SECOND")}));
    s.dir.write("DB/TECH0.IDX", crlf({".001   N0CALL,        first second"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *WHAT");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(s.reply().find("for { SECOND } found"), std::string::npos) << s.reply();
}

TEST(ServerCoreReview, DoorFileIsFoundInTheDoorDirectoryWhateverItsCase) {
    Site s;
    // The configured name, the directory on disk and the file name all differ in case, so each
    // part of the path has to be found without regard to it.
    s.cfg.door_dir = "doors/";
    s.write_config();
    s.dir.remove("USER1.BAT");
    s.dir.write("Doors/user1.bat", door_file("TECH", {record("TECH", "1", "", "OLD")}));
    RunResult r = s.run("!TECH @USER1 <USER1> *MINE NEW WORDS");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"No more found"}));
    // The rewrite must go to the file that was found. Writing to the upper-case name would leave
    // two door files on a system that tells case apart.
    EXPECT_EQ(s.dir.list("Doors"), std::vector<std::string>{"user1.bat"});
    EXPECT_EQ(s.dir.read("Doors/user1.bat"),
              door_file("TECH", {record("TECH", "1", "", "NEW WORDS")}));
}

TEST(ServerCoreReview, MineNoneClearsTheSavedString) {
    // The first word decides, so words behind NONE are not stored.
    for (const std::string words : {"NONE", "none more words"}) {
        Site s;
        s.dir.write(
            "USER1.BAT",
            door_file("TECH", {record("TECH", "12", ".005   N0CALL,", "OLD STRING")}));
        RunResult r = s.run("!TECH @USER1 <USER1> *MINE " + words);
        EXPECT_EQ(r.status, 0);
        // Name, use count and last-file field stay; only the text from column 25 on goes. The
        // last-file field fills its 14 characters here, so no blanks are left at the end.
        EXPECT_EQ(s.dir.read("USER1.BAT"),
                  door_file("TECH", {"TECH 12   .005   N0CALL,"}))
            << words;
    }
}

TEST(ServerCoreReview, MineUpdatePadsShortRecordsAndKeepsOtherLines) {
    Site s;
    // One rewrite shows the rules together. Empty lines are dropped, and both lines that start
    // with TECH are filled to 24 columns and get the new string. TE is too short to match and
    // stays, and the unfinished EXIT gains a line end.
    s.dir.write("USER1.BAT",
                "@GOTO TECH\r\nNEWS 4\r\n\r\nTECH 1\r\nTECHNO 2   .123 x\r\nTE\r\n"
                ":TECH\r\n@ECHO OFF\r\nQUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9\r\n"
                "\r\nEXIT");
    RunResult r = s.run("!TECH @USER1 <USER1> *MINE qrp");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.dir.read("USER1.BAT"),
              crlf({"@GOTO TECH", "NEWS 4", "TECH 1" + std::string(18, ' ') + "QRP",
                    pad("TECHNO 2   .123 x", 24) + "QRP", "TE", ":TECH", "@ECHO OFF",
                    "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
}

TEST(ServerCoreReview, MineRewritesTheDoorFileEvenWithoutARecord) {
    Site s;
    // No line matches TECH, and no record is added. The file is still rewritten, which shows in
    // the dropped empty line and the line end behind EXIT.
    s.dir.write(
        "USER1.BAT",
        "@GOTO TECH\r\nNEWS 4\r\n\r\n:TECH\r\n@ECHO OFF\r\nQUELVAN !TECH @%1\r\nEXIT");
    RunResult r = s.run("!TECH @USER1 <USER1> *MINE qrp");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.dir.read("USER1.BAT"), crlf({"@GOTO TECH", "NEWS 4", ":TECH", "@ECHO OFF",
                                             "QUELVAN !TECH @%1", "EXIT"}));
}

TEST(ServerCoreReview, MineWithoutWordsLeavesTheDoorFileAlone) {
    Site s;
    // The empty line and the missing line end after EXIT are bait: a rewrite would remove the one
    // and add the other, so equal bytes mean the file was not rewritten.
    const std::string door =
        "@GOTO TECH\r\nTECH 1    .001          OLD\r\n\r\n:TECH\r\nEXIT";
    s.dir.write("USER1.BAT", door);
    RunResult r = s.run("!TECH @USER1 <USER1> *MINE");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.dir.read("USER1.BAT"), door);
}

TEST(ServerCoreReview, MineNeverRewritesBatchLines) {
    Site s;
    // With the key QUEL the batch line "QUELVAN !QUEL" starts with the same four characters as the
    // record. Taking it as a record would write the search string into the command that the door
    // runs.
    s.cfg.sections = {"QUEL QDB/", "1000"};
    s.write_config();
    s.dir.write("USER1.BAT", door_file("QUEL", {record("QUEL", "2", "", "OLD")}));
    RunResult r = s.run("!QUEL @USER1 <USER1> *MINE NEW");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.dir.read("USER1.BAT"),
              door_file("QUEL", {record("QUEL", "2", "", "NEW")}));
}

// ---------------------------------------------------------------------------
// State-file check

TEST(ServerCoreReview, StaleStateFilesAreDeletedOwnOnesStay) {
    // The content of a state file and whether it must still exist after the run.
    struct Case {
        std::string content;
        bool stays;
    };
    // A state file is kept when its first line equals the door name and its second the database
    // name, exactly, including case and trailing blanks. A missing second line or an empty file
    // counts as stale. Lines after the second play no part.
    const std::vector<Case> cases = {
        {crlf({"USER1", "TECH"}), true},
        {crlf({"USER1", "TECH", ".001", "more"}), true},
        {crlf({"USER2", "TECH", ".001"}), false},
        {crlf({"USER1", "NEWS", ".001"}), false},
        {crlf({"USER1"}), false},
        {"", false},
        {crlf({"USER1 ", "TECH"}), false},
        {crlf({"USER1", "TECH "}), false},
        {crlf({"user1", "TECH"}), false},
    };
    for (const auto& c : cases) {
        for (const std::string ext : {".NXT", ".MOR"}) {
            Site s;
            s.dir.write("KESOTECH.REP", crlf({"help"}));
            s.dir.write("R1" + ext, c.content);
            // HELP does not use either state file, so the deletion comes from the check made
            // before each command. The door name in the file is compared with USER1, not with the
            // reply name R1.
            RunResult r = s.run("!TECH @R1 <USER1> *HELP");
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(s.reply("R1.OUT"), crlf({"help", ""}));
            EXPECT_EQ(s.dir.exists("R1" + ext), c.stays)
                << ext << " " << testing::PrintToString(c.content);
            if (c.stays) {
                EXPECT_EQ(s.dir.read("R1" + ext), c.content);
            }
        }
    }
}

TEST(ServerCoreReview, StateFilesOfALongDatabaseNameCompareTheWholeName) {
    Site s;
    s.dir.write("KESOTECHNICAL.REP", crlf({"help"}));
    // TECH and TECHNICAL share one section, but a list of one must not serve the other: its
    // entries would be read under the wrong file name.
    s.dir.write("R1.NXT", crlf({"USER1", "TECH"}));
    s.dir.write("R1.MOR", crlf({"USER1", "TECHNICAL"}));
    RunResult r = s.run("!TECHNICAL @R1 <USER1> *HELP");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(s.dir.exists("R1.NXT"));
    EXPECT_EQ(s.dir.read("R1.MOR"), crlf({"USER1", "TECHNICAL"}));
}

TEST(ServerCoreReview, StaleListIsGoneBeforeNext) {
    Site s;
    // The file named in the stale list exists, so its text would appear in the reply if the list
    // were still used.
    s.dir.write("DB/TECH.001", crlf({"one"}));
    s.dir.write("USER1.NXT", crlf({"USER1", "NEWS", ".001"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *NEXT");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"No more found"}));
    EXPECT_FALSE(s.dir.exists("USER1.NXT"));
}

// ---------------------------------------------------------------------------
// Help and information

TEST(ServerCoreReview, HelpCopiesTheHelpFileThenEmptyLineThenTail) {
    Site s;
    s.cfg.text_dir = "TXT/";
    s.cfg.tail = "tail";
    s.write_config();
    // The last line has no line end and must get one, while blanks at either end of a line are
    // kept.
    s.dir.write("txt/kesotech.rep", "Line one\r\n  line two  \r\n\r\nline four");
    // A decoy in the current directory: the help file must come from the configured text
    // directory.
    s.dir.write("KESOTECH.REP", crlf({"wrong directory"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(),
              crlf({"Line one", "  line two  ", "", "line four", "", "TECH tail"}));
}

TEST(ServerCoreReview, HelpFileWithUnixLineEndsIsWrittenWithCrLf) {
    Site s;
    // Each bare LF becomes CRLF, the empty line in the middle is kept, and the LF at the end does
    // not add a further line before the closing empty one.
    s.dir.write("KESOTECH.REP", "a\nb\n\nc\n");
    RunResult r = s.run("!TECH @USER1 <USER1> *?");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"a", "b", "", "c", ""}));
}

TEST(ServerCoreReview, EmptyHelpFileGivesOnlyTheEmptyLine) {
    Site s;
    // An empty help file counts as present: the reply is the closing empty line and not the notice
    // for a missing file.
    s.dir.write("KESOTECH.REP", "");
    RunResult r = s.run("!TECH @USER1 <USER1> *H");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({""}));
}

TEST(ServerCoreReview, HelpFileIsNamedByTheWholeDatabaseName) {
    Site s;
    // Both help files exist, so the reply shows that the name was not shortened to the four
    // characters of the section key.
    s.dir.write("KESOTECH.REP", crlf({"short"}));
    s.dir.write("KESOTECHNICAL.REP", crlf({"long"}));
    RunResult r = s.run("!TECHNICAL @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"long", ""}));
}

TEST(ServerCoreReview, MissingHelpFileGivesNoticeAndBanner) {
    Site s;
    s.cfg.tail = "tail";
    s.write_config();
    RunResult r = s.run("!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 0);
    const std::string b = banner();
    // Searching backwards from position 0 tests for a prefix. It guards the comparison below,
    // which would prove little if the banner came back empty.
    EXPECT_EQ(b.rfind("Quelvan V2.13G, Real time server", 0), 0u) << b;
    EXPECT_EQ(
        s.reply(),
        crlf({"The information file has not been provided by the sysop at this time", "",
              b, "TECH tail"}));
}

// Splits a reply into lines without their CRLF. A line end at the very end adds no empty element,
// and an empty text gives no lines at all.
std::vector<std::string> split_crlf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            // Marks a last line that lacks its CRLF, so that it compares unequal instead of
            // passing as complete.
            lines.push_back(text.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(ServerCoreReview, InfoTextLayout) {
    for (const std::string command : {"INFO", "I", "I X", "i"}) {
        Site s;
        s.cfg.tail = "tail";
        s.write_config();
        s.dir.write("USER1.OUT", "old");
        RunResult r = s.run("!TECH @USER1 <USER1> *" + command);
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> lines = split_crlf(s.reply());
        // The count must be asserted before the indexing below, which would otherwise run past the
        // end of a short reply.
        ASSERT_EQ(lines.size(), 15u) << command << "\n" << s.reply();
        EXPECT_EQ(lines[0],
                  "Your sysop  has provided this Real Time TECH data server for your");
        EXPECT_EQ(lines[1],
                  "enjoyment and use, please direct any suggestions to him or her");
        EXPECT_EQ(lines[2], "Or contact:");
        EXPECT_FALSE(lines[3].empty());
        EXPECT_FALSE(lines[4].empty());
        EXPECT_EQ(lines[5], "");
        EXPECT_EQ(lines[6], banner());
        EXPECT_EQ(lines[7], "");
        EXPECT_EQ(lines[8], "");
        EXPECT_FALSE(lines[9].empty());
        EXPECT_FALSE(lines[10].empty());
        EXPECT_FALSE(lines[11].empty());
        EXPECT_EQ(lines[12], "Enter DOOR HELP at this time for instructions");
        EXPECT_EQ(lines[13], "");
        EXPECT_EQ(lines[14], "TECH tail");
    }
}

// ---------------------------------------------------------------------------
// READ

TEST(ServerCoreReview, ReadNamesFilesByTheirLastThreeDigits) {
    Site s;
    // The files differ in how they end: CRLF, bare LF, no line end and no content. Each must give
    // whole lines, and the empty one only its end block. The number 1234 is cut to its last three
    // digits and reads .234.
    s.dir.write("DB/TECH.001", crlf({"one", "  indented  "}));
    s.dir.write("DB/TECH.005", "five\nunix\n");
    s.dir.write("DB/TECH.012", "twelve no end");
    s.dir.write("DB/TECH.234", "");
    RunResult r = s.run("!TECH @USER1 <USER1> *READ 1 5 12 1234");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"one", "  indented  "}) + eof_block("TECH", ".001") +
                             crlf({"five", "unix"}) + eof_block("TECH", ".005") +
                             crlf({"twelve no end"}) + eof_block("TECH", ".012") +
                             eof_block("TECH", ".234"));
}

TEST(ServerCoreReview, ReadOfNonPositiveNumbersReadsNothing) {
    for (const std::string words : {"0", "-3", "X", "0 -1 ABC"}) {
        Site s;
        // TECH.000 and TECH.003 exist, so reading 0 or taking -3 as 3 would show their text. X and
        // ABC have no number value and count as 0.
        s.dir.write("DB/TECH.000", crlf({"zero"}));
        s.dir.write("DB/TECH.003", crlf({"three"}));
        s.cfg.tail = "tail";
        s.write_config();
        RunResult r = s.run("!TECH @USER1 <USER1> *READ " + words);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(s.reply(), crlf({"TECH tail"})) << words;
    }
}

TEST(ServerCoreReview, ReadCountsPositiveWordsButKeepsTheirPlaces) {
    Site s;
    s.dir.write("DB/TECH.003", crlf({"three"}));
    s.dir.write("DB/TECH.005", crlf({"five"}));
    // Two of the three words are positive, so two words are read, but from the front: 3 and then
    // X. The 5 is not reached. The single character X is not padded and gives the name TECHX.
    RunResult r = s.run("!TECH @USER1 <USER1> *READ 3 X 5");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"three"}) + eof_block("TECH", ".003") +
                             missing_block("TECHX", "TECH"));
}

TEST(ServerCoreReview, ReadOfAMissingFileGivesTheNotAvailableBlock) {
    Site s;
    s.dir.write("DB/TECH.002", crlf({"two"}));
    // A directory with the right name is no data file and must give the block like a missing one.
    s.dir.mkdir("DB/TECH.003");
    // The missing file comes first to show that the remaining numbers are still handled, in the
    // order given.
    RunResult r = s.run("!TECH @USER1 <USER1> *READ 7 2 3");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), missing_block("TECH.007", "TECH") + crlf({"two"}) +
                             eof_block("TECH", ".002") +
                             missing_block("TECH.003", "TECH"));
}

TEST(ServerCoreReview, ReadNumberTextIsPaddedNotReformatted) {
    Site s;
    s.dir.write("DB/TECH.05X", crlf({"odd name"}));
    // The words count as 5, 12345 and 7, but the file names come from their text: 5X is padded to
    // 05X, 12345 is cut to 345, and +7 keeps its sign as 0+7.
    RunResult r = s.run("!TECH @USER1 <USER1> *READ 5X 12345 +7");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"odd name"}) + eof_block("TECH", ".05X") +
                             missing_block("TECH.345", "TECH") +
                             missing_block("TECH.0+7", "TECH"));
}

TEST(ServerCoreReview, ReadFindsDataFileWhateverItsCase) {
    Site s;
    s.dir.write("DB/tech.009", crlf({"nine"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *READ 9");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"nine"}) + eof_block("TECH", ".009"));
}

TEST(ServerCoreReview, ReadLeavesTheReadListAlone) {
    Site s;
    s.dir.write("DB/TECH.002", crlf({"two"}));
    // The list contains the file that is read, and even so it must not be taken out: only NEXT and
    // ALL use up the list.
    const std::string list = crlf({"USER1", "TECH", ".001", ".002"});
    s.dir.write("USER1.NXT", list);
    RunResult r = s.run("!TECH @USER1 <USER1> *READ 2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"two"}) + eof_block("TECH", ".002"));
    EXPECT_EQ(s.dir.read("USER1.NXT"), list);
}

// ---------------------------------------------------------------------------
// NEXT and ALL

TEST(ServerCoreReview, NextReadsTheFirstEntryAndKeepsTheRest) {
    Site s;
    s.cfg.tail = "tail";
    s.write_config();
    s.dir.write("DB/TECH.004", crlf({"four"}));
    // A line without a point is no entry and disappears when the list is written back, and
    // trailing blanks are trimmed. After .004 the next entry is therefore .010, which the hint
    // line names.
    s.dir.write("USER1.NXT",
                crlf({"USER1", "TECH", ".004", "no point here", ".010   ", ".020"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *NEXT MORE WORDS");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"four"}) + eof_block("TECH", ".004") +
                             crlf({"Enter NEXT to obtain TECH.010", "TECH tail"}));
    EXPECT_EQ(s.dir.read("USER1.NXT"), crlf({"USER1", "TECH", ".010", ".020"}));
}

TEST(ServerCoreReview, NextOnTheLastEntryLeavesOnlyTheOwnerLines) {
    Site s;
    // No data file exists for .008. The entry is still used up, so a missing file does not hold
    // NEXT at the same place.
    s.dir.write("USER1.NXT", crlf({"USER1", "TECH", ".008"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *NEXT");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), missing_block("TECH.008", "TECH"));
    // The list stays as two owner lines and no hint line is sent. The second NEXT finds no entry
    // in it, says so and deletes the file.
    EXPECT_EQ(s.dir.read("USER1.NXT"), crlf({"USER1", "TECH"}));

    RunResult again = s.run("!TECH @USER1 <USER1> *NEXT");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(s.reply(), crlf({"No more found"}));
    EXPECT_FALSE(s.dir.exists("USER1.NXT"));
}

TEST(ServerCoreReview, AllReadsEveryEntryAndDeletesTheList) {
    Site s;
    s.dir.write("DB/TECH.001", crlf({"one"}));
    s.dir.write("DB/TECH.003", crlf({"three"}));
    // Entries are read in list order and not sorted, the empty line is passed over, and the
    // missing .002 does not stop the run.
    s.dir.write("USER1.NXT", crlf({"USER1", "TECH", ".003", "", ".002", ".001  "}));
    RunResult r = s.run("!TECH @USER1 <USER1> *READ ALL");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"three"}) + eof_block("TECH", ".003") +
                             missing_block("TECH.002", "TECH") + crlf({"one"}) +
                             eof_block("TECH", ".001"));
    EXPECT_FALSE(s.dir.exists("USER1.NXT"));
}

TEST(ServerCoreReview, NextAllIsTheSameAsReadAll) {
    Site s;
    s.dir.write("DB/TECH.001", crlf({"one"}));
    s.dir.write("USER1.NXT", crlf({"USER1", "TECH", ".001"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *NEXT ALL");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"one"}) + eof_block("TECH", ".001"));
    EXPECT_FALSE(s.dir.exists("USER1.NXT"));
}

TEST(ServerCoreReview, AllOnAnEmptyListWritesNothingOfItsOwn) {
    Site s;
    s.cfg.tail = "tail";
    s.write_config();
    // A list with only its owner lines differs from no list at all: READ ALL then adds nothing to
    // the reply, while without the file it answers "No more found".
    s.dir.write("USER1.NXT", crlf({"USER1", "TECH"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *READ ALL");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"TECH tail"}));
    EXPECT_FALSE(s.dir.exists("USER1.NXT"));
}

TEST(ServerCoreReview, AllOfALongListStopsAtTheHundredth) {
    Site s;
    std::vector<std::string> list = {"USER1", "TECH"};
    std::string expected;
    // No data file exists, so each entry read gives one not-available block and the blocks can be
    // counted. The first hundred are expected, then the line about the maximum.
    for (int i = 1; i <= 120; ++i) {
        std::string tag = "." +
                          std::string(i < 10    ? "00"
                                      : i < 100 ? "0"
                                                : "") +
                          std::to_string(i);
        list.push_back(tag);
        if (i <= 100) {
            expected += missing_block("TECH" + tag, "TECH");
        }
    }
    expected += crlf({"Maximum number of reads has been reached, select another group"});
    s.dir.write("USER1.NXT", crlf(list));
    RunResult r = s.run("!TECH @USER1 <USER1> *READ ALL");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), expected);
    // The twenty entries beyond the limit are lost with the file; they are not kept for a later
    // request.
    EXPECT_FALSE(s.dir.exists("USER1.NXT"));
}

TEST(ServerCoreReview, NextOnAHundredEntriesKeepsNinetyNine) {
    Site s;
    std::vector<std::string> list = {"USER1", "TECH"};
    // Starts with the owner lines and then takes every entry but the first, which is what NEXT
    // must leave behind.
    std::vector<std::string> rest = {"USER1", "TECH"};
    for (int i = 1; i <= 100; ++i) {
        std::string tag = "." +
                          std::string(i < 10    ? "00"
                                      : i < 100 ? "0"
                                                : "") +
                          std::to_string(i);
        list.push_back(tag);
        if (i > 1) {
            rest.push_back(tag);
        }
    }
    s.dir.write("DB/TECH.001", crlf({"one"}));
    s.dir.write("USER1.NXT", crlf(list));
    RunResult r = s.run("!TECH @USER1 <USER1> *NEXT");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        s.reply(),
        crlf({"one"}) + eof_block("TECH", ".001") +
            crlf({"Enter NEXT to obtain TECH.002",
                  "Maximum number of reads has been reached, select another group"}));
    EXPECT_EQ(s.dir.read("USER1.NXT"), crlf(rest));
}

TEST(ServerCoreReview, ListEntryWithPathPartIsNotAvailable) {
    Site s;
    s.dir.write("DB/TECH.001", crlf({"one"}));
    // Both entries contain a point and so count as entries. One holds a path and the other a
    // wildcard that could fit the existing TECH.001, and both must be answered as not available.
    s.dir.write("USER1.NXT", crlf({"USER1", "TECH", "/../DB/TECH.001", ".00?"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *READ ALL");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), missing_block("TECH/../DB/TECH.001", "TECH") +
                             missing_block("TECH.00?", "TECH"));
}

// ---------------------------------------------------------------------------
// Further corners

TEST(ServerCoreReview, TabInsideTheCommandWordIsKept) {
    Site s;
    s.dir.write("KESOTECH.REP", crlf({"help text"}));
    // A tab is dropped from argument words but not from the command word, so this word does not
    // equal HELP.
    RunResult r = s.run("!TECH @USER1 <USER1> *HE\tLP");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), what_reply("TECH"));
}

TEST(ServerCoreReview, TrailingBlanksOfTheRequestLineDoNotMakeAnArgument) {
    Site s;
    s.dir.write("KESOTECH.REP", crlf({"help text"}));
    // A blank argument after HELP would make the command unknown, so the help text shows that
    // trailing blanks were not counted as a word.
    RunResult r = s.run("   !TECH   @USER1   <USER1>   *HELP      ");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"help text", ""}));
}

TEST(ServerCoreReview, ReplyNameWithControlCharacterIsRefused) {
    Site s;
    RunResult r = s.run("!TECH @US\tER <USER1> *HELP");
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(r.err.empty());
    // These are the three names the Site constructor creates. Nothing was added: no reply, no
    // trailer and no error log.
    EXPECT_EQ(s.dir.list(), (std::vector<std::string>{"DB", "QUELVAN.CFG", "USER1.BAT"}));
}

TEST(ServerCoreReview, ReplyNameRunsOverADoorMarkerUpToTheBlank) {
    Site s;
    s.cfg.tail = "tail";
    s.write_config();
    // The blank before the opening character is missing, so only a blank could have ended the
    // reply name and the marker becomes part of it.
    RunResult r = s.run("!TECH @USER1<USER1> *HELP");
    EXPECT_EQ(r.status, 0);
    // The door scan starts behind the reply name and finds no opening
    // character, so the door name is empty and its file ".BAT" is missing.
    EXPECT_EQ(s.reply("USER1<USER1>.OUT"), crlf({"No door is open"}));
    EXPECT_FALSE(s.dir.exists("USER1.OUT"));
}

TEST(ServerCoreReview, NextOnAListWithoutEntriesGivesNoMoreAndDeletesIt) {
    Site s;
    // None of the three lines below the owner lines has a point, not even 007, so the list counts
    // as empty.
    s.dir.write("USER1.NXT", crlf({"USER1", "TECH", "no entry", "", "007"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *NEXT");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"No more found"}));
    EXPECT_FALSE(s.dir.exists("USER1.NXT"));
}

TEST(ServerCoreReview, KeyLineOfOnlyTheNameGivesTheCurrentDirectory) {
    Site s;
    // The key line ends at column 4 and leaves nothing for the directory. TECH.001 exists in two
    // places to show which one is taken.
    s.cfg.sections = {"TECH", "1000"};
    s.write_config();
    s.dir.write("TECH.001", crlf({"here"}));
    s.dir.write("DB/TECH.001", crlf({"db"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *READ 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"here"}) + eof_block("TECH", ".001"));
}

TEST(ServerCoreReview, DirectoryStartsInColumnFiveEvenWithoutABlank) {
    Site s;
    // The name and the directory need no blank between them: columns 1 to 4 give TECH and the rest
    // gives X/.
    s.cfg.sections = {"TECHX/", "1000"};
    s.write_config();
    s.dir.write("X/TECH.001", crlf({"x"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *READ 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"x"}) + eof_block("TECH", ".001"));
}

TEST(ServerCoreReview, BatchLineIsNeverTakenAsTheRecord) {
    Site s;
    s.cfg.sections = {"QUEL QDB/", "1000"};
    s.write_config();
    // The batch line that starts with QUELVAN comes after the record. As the last match decides,
    // counting it would replace REAL with the text from column 25 of that line.
    s.dir.write("USER1.BAT", door_file("QUEL", {record("QUEL", "2", "", "REAL")}));
    // The index line does not contain REAL, so the search finds nothing and the reply quotes the
    // search string that was used.
    s.dir.write("QDB/QUEL0.IDX", crlf({".001   N0CALL,        nothing here"}));
    RunResult r = s.run("!QUEL @USER1 <USER1> *WHAT");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(s.reply().find("found nothing matching your search criteria of REAL\r\n"),
              std::string::npos)
        << s.reply();
}

TEST(ServerCoreReview, ConfigurationThatIsADirectoryCountsAsMissing) {
    Site s;
    s.dir.remove("QUELVAN.CFG");
    // The name is found but is no file. The run must give the reply for a missing configuration
    // and not an error while reading it.
    s.dir.mkdir("QUELVAN.CFG");
    RunResult r = s.run("!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"This program has not been configured by the sysop"}));
}

TEST(ServerCoreReview, DoorFileThatIsADirectoryCountsAsMissing) {
    Site s;
    s.dir.remove("USER1.BAT");
    // A directory named like the door file must lead to the normal no-door reply with status 0.
    s.dir.mkdir("USER1.BAT");
    RunResult r = s.run("!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"No door is open"}));
}

TEST(ServerCoreReview, EmptyConfigurationIsInputPastEnd) {
    Site s;
    // The file exists, so this is not the case of a missing configuration: the first read already
    // meets the end and the error handler takes over.
    s.dir.write("QUELVAN.CFG", "");
    RunResult r = s.run("!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(s.dir.read("ERROR.LOG"),
              crlf({"*** Quelvan *** Execution error # 62", "Input past end of file",
                    "Last file opened QUELVAN.CFG", kRule}));
}

TEST(ServerCoreReview, MineOnARecordOfExactlyFourCharacters) {
    Site s;
    // Four characters are the least that can match. The record has no use count and is still
    // filled with 20 blanks, so the new string starts in column 25.
    s.dir.write("USER1.BAT", door_file("TECH", {"TECH"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *MINE dx");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.dir.read("USER1.BAT"),
              door_file("TECH", {"TECH" + std::string(20, ' ') + "DX"}));
}

TEST(ServerCoreReview, BytesAboveAsciiArePartOfAWordAndKeepTheirCase) {
    Site s;
    // Only ASCII letters are folded. In the second word the t between the two-byte characters
    // becomes T, while the bytes around it stay as they are.
    RunResult r = s.run("!TECH @USER1 <USER1> *MINE caf\xe9 \xc3\xa9t\xc3\xa9");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.dir.read("USER1.BAT"),
              door_file("TECH", {record("TECH", "1", "", "CAF\xe9 \xc3\xa9T\xc3\xa9")}));
}

TEST(ServerCoreReview, ListEntryKeepsLeadingBlanksInTheEndOfFileLine) {
    Site s;
    s.dir.write("DB/TECH.005", crlf({"x"}));
    // Blanks around the name are trimmed for the lookup, but one inside it is kept, so .00 5 does
    // not find TECH.005.
    s.dir.write("USER1.NXT", crlf({"USER1", "TECH", "  .005", ".00 5"}));
    RunResult r = s.run("!TECH @USER1 <USER1> *READ ALL");
    EXPECT_EQ(r.status, 0);
    // The file is looked up by the trimmed name; the end line names the
    // database and the read name as listed.
    EXPECT_EQ(s.reply(), crlf({"x"}) + eof_block("TECH", "  .005") +
                             missing_block("TECH.00 5", "TECH"));
}

TEST(ServerCoreReview, AllOfNinetyNineEntriesHasNoMaximumLine) {
    Site s;
    std::vector<std::string> list = {"USER1", "TECH"};
    std::string expected;
    // One entry below the limit of a hundred: all 99 blocks are expected and the line about the
    // maximum must not appear.
    for (int i = 1; i <= 99; ++i) {
        std::string tag = "." + std::string(i < 10 ? "00" : "0") + std::to_string(i);
        list.push_back(tag);
        expected += missing_block("TECH" + tag, "TECH");
    }
    s.dir.write("USER1.NXT", crlf(list));
    RunResult r = s.run("!TECH @USER1 <USER1> *READ ALL");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), expected);
}

}  // namespace
}  // namespace quelvan::test
