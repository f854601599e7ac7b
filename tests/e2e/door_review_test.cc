// End-to-end review of the door manager: the built vorlen program is run on
// real temporary site directories and its reply files, door files and error
// log are compared byte for byte with texts traced by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/site_dir.h"

namespace quelvan::test {
namespace {

// Puts expected files together from small building blocks and checks them against what one or more
// requests leave in a site. A test writes VORLEN.CFG and often an earlier door file, sends a line
// through door(), then reads back the reply U1.OUT and the door file U1.BAT. Replies are built
// with info_head and personal, door files from a GOTO line, records and a section or kNoDoor, log
// entries with record. Requests within one test share the directory, so their order matters: the
// door file left by one is the input of the next.
const std::string kBanner =
    "Vorlen V2.13G, Real time server, the door manager for packet-radio BBS text "
    "databases";
const std::string kRule(66, '-');
// Tail of a door file while no database is open. It has no line end after @EXIT, so it is appended
// to finished text and not passed through text(), which would add one.
const std::string kNoDoor = ":NONE\r\n@COPY VORLEN.TXT %1.OUT > Text.txt\r\n@EXIT";
// The leading blank separates the arguments from whatever stands before them. "@" in front of %1
// turns the first batch argument into the reply word of a request, the form "@U1" has in the
// quelvan requests below.
const std::string kArgs = " @%1 %2 %3 %4 %5 %6 %7 %8 %9";

using Lines = std::vector<std::string>;

// Takes the left side by value so that chains of temporaries work. A bare brace list cannot be an
// operand, which is why callers spell out Lines{...} at least once in a sum.
Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Puts CR LF after each line, the last one included.
std::string text(const Lines& lines) {
    return crlf(lines);
}

// Used mostly for the gap in a record between count and search string. The name takes columns 1 to
// 5, the count 6 to 9, the last file starts at 11 and the search string at 25, so "TECH 1" needs
// 18 blanks.
std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}

// Two databases: TECH (position 1) and WX (position 2).
std::string standard_cfg() {
    // The line of blanks is the door directory and stands for the working directory; an empty line
    // there would be skipped. The lower-case "wx" and "quelvan" make each use of this table check
    // upper-casing as well.
    return crlf({"My Bbs", "   ", "TECH Technical articles", "QUELVAN",
                 "wx  Weather reports", "quelvan", "EOF"});
}

const Lines kTechSection = {":TECH", "@ECHO OFF", "QUELVAN !TECH" + kArgs, "EXIT"};
// The label and the "!" field carry the first four characters of the database line, so WX keeps
// two blanks in both places.
const Lines kWxSection = {":WX  ", "@ECHO OFF", "QUELVAN !WX  " + kArgs, "EXIT"};

// The part of an INFO reply from the title to the end of the database list.
Lines info_head(const Lines& title, const Lines& databases) {
    Lines out = title;
    // The title is one line for INFO and three for a refused GOTO; what follows is the same in
    // both replies.
    out = out + Lines{"", "Databases available through Vorlen are:", "",
                      "Name                             Description"};
    out = out + databases;
    // This empty line separates the list from the personal part that callers append.
    out.push_back("");
    return out;
}

// The database name is upper-cased while its description keeps its case: "wx  Weather reports" is
// listed as "WX  Weather reports".
Lines standard_head() {
    return info_head({"Vorlen configuration for the MY BBS BBS:"},
                     {"TECH Technical articles", "WX  Weather reports"});
}

// Takes the place of the configuration title when GOTO names no known database.
const Lines kInvalidTitle = {"You have not selected a valid database !",
                             "Help is available by entering DOOR HELP at this time",
                             "or enter GOTO one of the following database names"};

Lines personal(const std::string& door, const std::string& open_line, bool has_file,
               const Lines& records) {
    Lines out = {"Personal configuration for " + door + ":", ""};
    // An empty open_line means that no door is open. The empty line after the status is written
    // only when a door is open, so the two forms differ in length as well as in wording.
    if (open_line.empty()) {
        out.push_back("No database is presently open");
    } else {
        out.push_back(open_line);
        out.push_back("");
    }
    // has_file is about the door file having content, not about records: a file with nothing but a
    // GOTO line gets these headings and no records, while a file of zero bytes counts as none.
    if (has_file) {
        out = out + Lines{"The following configurations are valid", "",
                          "Name-Used- -Last file-    -Current search string-"};
    } else {
        out.push_back("No configurations have been entered");
    }
    out = out + records;
    out.push_back("");
    out.push_back(kBanner);
    return out;
}

// Runs one request with the site as working directory. Many callers drop the result because the
// files left behind are what they check.
RunResult door(const TempDir& dir, const std::string& line) {
    return run_request("vorlen", line, dir.path());
}

// ---------------------------------------------------------------- GOTO

TEST(DoorReviewGoto, FirstGotoOfNewUserWritesRecordAndSection) {
    // With no earlier door file the record starts at count 1 and has no last file or search
    // string, so the line ends right after the count.
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    RunResult r = door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 1    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"), text(Lines{"@GOTO TECH", "TECH 1"} + kTechSection));
}

// Upper-casing covers reply name, door name, command and database alike, and blanks before the
// first word are skipped.
TEST(DoorReviewGoto, LowerCaseRequestIsUpperCased) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    RunResult r = door(dir, "   @u1 <u1> *goto tech");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 1    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"), text(Lines{"@GOTO TECH", "TECH 1"} + kTechSection));
}

// The name is padded differently in each place: "WX" on the GOTO line, five columns in the record,
// four characters in the label and the reply. The double blank between the search words shrinks to
// one.
TEST(DoorReviewGoto, TwoLetterNameKeepsItsBlanks) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *GOTO wx rain  snow");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The WX   database door has been opened by U1   ( 1    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO WX", "WX   1" + blanks(18) + "RAIN SNOW"} + kWxSection));
}

// TECH is word 1, so a new record stores a to d as its search string and drops e, f and g.
TEST(DoorReviewGoto, NewRecordTakesWordsTwoToFive) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *GOTO TECH a b c d e f g");
    EXPECT_EQ(
        dir.read("U1.BAT"),
        text(Lines{"@GOTO TECH", "TECH 1" + blanks(18) + "A B C D"} + kTechSection));
}

// An existing record takes two words more than a new one: a to f are stored and g is dropped. The
// count goes from 7 to 8 and the last file .042 stays.
TEST(DoorReviewGoto, UpdatedRecordTakesWordsTwoToSeven) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT",
              text(Lines{"@GOTO TECH", "TECH 7    .042          ANTENNA TUNER"} +
                   kTechSection));
    door(dir, "@U1 <U1> *GOTO TECH a b c d e f g");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 8    times)"}));
    EXPECT_EQ(
        dir.read("U1.BAT"),
        text(Lines{"@GOTO TECH", "TECH 8    .042          A B C D E F"} + kTechSection));
}

// Without search words only the count changes, so a user can reopen a database and go on from the
// same search and file.
TEST(DoorReviewGoto, SecondGotoWithoutWordsKeepsSearchAndLastFile) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT",
              text(Lines{"@GOTO TECH", "TECH 7    .042          ANTENNA TUNER"} +
                   kTechSection));
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 8    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO TECH", "TECH 8    .042          ANTENNA TUNER"} +
                   kTechSection));
}

// The record ends inside its last-file field. It has 12 characters, so 12 blanks are filled in
// before the X to bring the search string to column 25.
TEST(DoorReviewGoto, ShortRecordGetsBlankLastFileWhenWordsAreGiven) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", text(Lines{"@GOTO TECH", "TECH 4    .0"} + kTechSection));
    door(dir, "@U1 <U1> *GOTO TECH x");
    EXPECT_EQ(
        dir.read("U1.BAT"),
        text(Lines{"@GOTO TECH", "TECH 5    .0" + blanks(12) + "X"} + kTechSection));
}

// Changing doors replaces the GOTO line and the section at the end, while records keep their
// places and counts. That is why the second visit to WX reports 2 and its record still stands
// ahead of TECH.
TEST(DoorReviewGoto, SwitchingDatabasesClosesThePreviousOne) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *GOTO WX");
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The WX   database door has been closed",
                    "The TECH database door has been opened by U1   ( 1    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO TECH", "WX   1", "TECH 1"} + kTechSection));
    door(dir, "@U1 <U1> *GOTO WX");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been closed",
                    "The WX   database door has been opened by U1   ( 2    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO WX", "WX   2", "TECH 1"} + kWxSection));
}

// EXIT has set the GOTO line to NONE, so there is no door left to report as closed. The TECH
// record survives the exit and keeps the first place.
TEST(DoorReviewGoto, GotoAfterExitWritesOnlyTheOpenedLine) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *GOTO TECH");
    door(dir, "@U1 <U1> *EXIT");
    door(dir, "@U1 <U1> *GOTO WX");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The WX   database door has been opened by U1   ( 1    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO WX", "TECH 1", "WX   1"} + kWxSection));
}

// Databases are matched by four characters but the record stores five, so WEATHER leaves "WEATH1"
// with no blank before the count.
TEST(DoorReviewGoto, LongWordOpensByFirstFourAndKeepsFiveInNameField) {
    TempDir dir;
    dir.write("VORLEN.CFG", crlf({"BBS", " ", "WEAT Weather", "QUELVAN"}));
    door(dir, "@U1 <U1> *GOTO WEATHER");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The WEAT database door has been opened by U1   ( 1    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"), text({"@GOTO WEAT", "WEATH1", ":WEAT", "@ECHO OFF",
                                        "QUELVAN !WEAT" + kArgs, "EXIT"}));
    // The record is found again by its first four characters, its count is read from column 6, and
    // the name field is rewritten as "WEAT ".
    door(dir, "@U1 <U1> *GOTO WEAT");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The WEAT database door has been opened by U1   ( 2    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"), text({"@GOTO WEAT", "WEAT 2", ":WEAT", "@ECHO OFF",
                                        "QUELVAN !WEAT" + kArgs, "EXIT"}));
}

// One letter shows the padding most clearly: four blanks before the count in the record, three in
// the label and in the "!" field.
TEST(DoorReviewGoto, OneLetterNameFieldIsFilledToFive) {
    TempDir dir;
    dir.write("VORLEN.CFG", crlf({"BBS", " ", "Q   Quiz", "quelvan"}));
    door(dir, "@U1 <U1> *GOTO Q");
    EXPECT_EQ(dir.read("U1.BAT"), text({"@GOTO Q", "Q    1", ":Q   ", "@ECHO OFF",
                                        "QUELVAN !Q   " + kArgs, "EXIT"}));
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The Q    database door has been opened by U1   ( 1    times)"}));
}

// The label is cut from the database line and not padded, so a line of two characters gives ":AB".
// The record and the reply still pad the name.
TEST(DoorReviewGoto, ShortDatabaseLineGivesShortLabel) {
    TempDir dir;
    dir.write("VORLEN.CFG", crlf({"BBS", " ", "ab", "quelvan"}));
    door(dir, "@U1 <U1> *GOTO AB");
    EXPECT_EQ(dir.read("U1.BAT"), text({"@GOTO AB", "AB   1", ":AB", "@ECHO OFF",
                                        "QUELVAN !AB" + kArgs, "EXIT"}));
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The AB   database door has been opened by U1   ( 1    times)"}));
}

// 9999 plus 1 is 10000, which does not fit the four count columns and is cut to 1000. Both the
// reply and the record show the cut value.
TEST(DoorReviewGoto, FourDigitCountIsCutToItsFirstFourDigits) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", text(Lines{"@GOTO TECH", "TECH 9999 .001"} + kTechSection));
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 1000 times)"}));
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO TECH", "TECH 1000 .001"} + kTechSection));
}

TEST(DoorReviewGoto, CountIsTheNumericValueOfItsColumns) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    // "12x " reads as 12; a record of only the name reads as count 0.
    dir.write("U1.BAT", text(Lines{"@GOTO NONE", "TECH 12x  .001          OLD", "TECH"} +
                             kTechSection));
    door(dir, "@U1 <U1> *GOTO TECH");
    // The whole count field is rewritten, so the stray "x" disappears, and the record that was a
    // bare name gains its count.
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO TECH", "TECH 13   .001          OLD", "TECH 1"} +
                   kTechSection));
    // The use count reported is that of the last record updated.
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 1    times)"}));
}

// TECHX5 matches too because four characters are compared, and its name field is rewritten without
// the X. Both matches get the new search words, while the reply shows 6, the count of the later
// one.
TEST(DoorReviewGoto, EveryMatchingRecordIsUpdated) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", text(Lines{"@GOTO TECH", "TECH 2    .001          A", "WX   3",
                                   "TECHX5    .002          B"} +
                             kTechSection));
    door(dir, "@U1 <U1> *GOTO TECH new words");
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO TECH", "TECH 3    .001          NEW WORDS", "WX   3",
                         "TECH 6    .002          NEW WORDS"} +
                   kTechSection));
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 6    times)"}));
}

// The empty line holds slot 2, so the new WX record goes there, ahead of TECH, and not behind the
// last record.
TEST(DoorReviewGoto, EmptyLineAmongRecordsIsTheFreeSlot) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", "@GOTO NONE\r\n\r\nTECH 2\r\n" + kNoDoor);
    door(dir, "@U1 <U1> *GOTO WX");
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO WX", "WX   1", "TECH 2"} + kWxSection));
}

// Reading stops at the first line that starts with a colon. The "WX   5" below it is therefore not
// a record and WX starts again at 1; the old section text is not carried over.
TEST(DoorReviewGoto, LabelLineEndsTheRecordsAndTheRestIsRegenerated) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", text({"@GOTO TECH", "TECH 2", ":JUNK", "WX   5", ":TECH",
                              "@ECHO OFF", "SOMETHING ELSE", "EXIT"}));
    door(dir, "@U1 <U1> *GOTO WX");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been closed",
                    "The WX   database door has been opened by U1   ( 1    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO WX", "TECH 2", "WX   1"} + kWxSection));
}

// A file of zero bytes has no GOTO line to read, yet this is not an error: the result equals that
// of a new user.
TEST(DoorReviewGoto, EmptyDoorFileReadsAsNoDoorWithoutRecords) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", "");
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 1    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"), text(Lines{"@GOTO TECH", "TECH 1"} + kTechSection));
}

// OLDB is no longer in the table, so no "closed" line is written for it. Its record is kept all
// the same, as slot 2 lies within the range that GOTO writes back.
TEST(DoorReviewGoto, GotoLineNamingRemovedDatabaseCountsAsNoDoor) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", text({"@GOTO OLDB", "OLDB 3", ":OLDB", "@ECHO OFF",
                              "QUELVAN !OLDB" + kArgs, "EXIT"}));
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 1    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO TECH", "OLDB 3", "TECH 1"} + kTechSection));
}

// GOTO trims the records it writes back, even those of databases it did not touch. EXIT differs:
// it keeps these blanks.
TEST(DoorReviewGoto, TrailingBlanksOfRecordsAreRemovedOnRewrite) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", "@GOTO NONE\r\nWX   3    \r\n" + kNoDoor);
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO TECH", "WX   3", "TECH 1"} + kTechSection));
}

// Two blanks stay in front of the command and two behind it; with the separating blank that makes
// three before "!WX". A path and an extension around QUELVAN do not stop the database field from
// being added.
TEST(DoorReviewGoto, LaunchCommandKeepsItsBlanksAndIsUpperCased) {
    TempDir dir;
    dir.write("VORLEN.CFG",
              crlf({"BBS", " ", "wx  Weather", "  c:\\bin\\quelvan.exe  "}));
    door(dir, "@U1 <U1> *GOTO WX");
    EXPECT_EQ(dir.read("U1.BAT"),
              text({"@GOTO WX", "WX   1", ":WX  ", "@ECHO OFF",
                    "  C:\\BIN\\QUELVAN.EXE   !WX  " + kArgs, "EXIT"}));
}

// The "!" field is meant for QUELVAN; another program gets its own command line followed by the
// plain arguments.
TEST(DoorReviewGoto, OtherProgramGetsNoDatabaseField) {
    TempDir dir;
    dir.write("VORLEN.CFG", crlf({"BBS", " ", "CHAT Chat room", "chatprog /a"}));
    door(dir, "@U1 <U1> *GOTO CHAT");
    EXPECT_EQ(dir.read("U1.BAT"), text({"@GOTO CHAT", "CHAT 1", ":CHAT", "@ECHO OFF",
                                        "CHATPROG /A" + kArgs, "EXIT"}));
}

// An empty launch line is accepted as an empty command. The section line then consists of the
// arguments alone, with their leading blank.
TEST(DoorReviewGoto, EmptyLaunchCommandLine) {
    TempDir dir;
    dir.write("VORLEN.CFG",
              crlf({"BBS", " ", "TECH Tech", "", "WX   Weather", "QUELVAN"}));
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.BAT"),
              text({"@GOTO TECH", "TECH 1", ":TECH", "@ECHO OFF", kArgs, "EXIT"}));
}

// The table is searched from the top, so the launch command of the second TECH is not reached.
TEST(DoorReviewGoto, FirstOfTwoEqualNamesWins) {
    TempDir dir;
    dir.write("VORLEN.CFG",
              crlf({"BBS", " ", "TECH One", "PROGONE", "TECH Two", "PROGTWO"}));
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.BAT"), text({"@GOTO TECH", "TECH 1", ":TECH", "@ECHO OFF",
                                        "PROGONE" + kArgs, "EXIT"}));
}

// A failed GOTO must not rewrite the door file. The sample has trailing blanks and no final line
// end, both of which a rewrite would change, so the byte comparison would catch it.
TEST(DoorReviewGoto, InvalidWordGivesHeaderAndInfoAndLeavesFileAlone) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    const std::string before = "@GOTO TECH\r\nTECH 2   \r\n:TECH\r\n@ECHO OFF\r\nX";
    dir.write("U1.BAT", before);
    RunResult r = door(dir, "@U1 <U1> *GOTO NOPE");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("U1.OUT"),
              text(info_head(kInvalidTitle,
                             {"TECH Technical articles", "WX  Weather reports"}) +
                   personal("U1", "The TECH database door is presently open", true,
                            {"TECH 2   "})));
    EXPECT_EQ(dir.read("U1.BAT"), before);
}

// GOTO without a name is handled like an unknown name, and a user without a door file does not get
// one from it.
TEST(DoorReviewGoto, MissingWordForNewUserCreatesNoDoorFile) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *GOTO");
    EXPECT_EQ(dir.read("U1.OUT"),
              text(info_head(kInvalidTitle,
                             {"TECH Technical articles", "WX  Weather reports"}) +
                   personal("U1", "", false, {})));
    EXPECT_FALSE(dir.exists("U1.BAT"));
}

// Stale records (of databases no longer in the table) before the records of
// current databases: the current ones are always kept, stale ones only within
// the slot ranges.
TEST(DoorReviewGoto, StaleRecordsBeforeCurrentOnes) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    const Lines stale = {"OLD1 1", "OLD2 2", "OLD3 3", "OLD4 4", "OLD5 5", "OLD6 6"};
    // TECH stands in slot 8, beyond the range, and still survives because its database is in the
    // table.
    dir.write("U1.BAT", text(Lines{"@GOTO NONE"} + stale + Lines{"TECH 2"}) + kNoDoor);
    // n = 2, p = 1: slots 2 to 6 are kept, slot 7 (OLD6) is dropped.
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 3    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"), text(Lines{"@GOTO TECH", "OLD1 1", "OLD2 2", "OLD3 3",
                                             "OLD4 4", "OLD5 5", "TECH 3"} +
                                       kTechSection));
}

TEST(DoorReviewGoto, NewRecordGoesToFirstFreeSlotBeyondTheScanRange) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT",
              text({"@GOTO NONE", "OLD1 1", "OLD2 2", "OLD3 3", "TECH 2"}) + kNoDoor);
    // n = 2, p = 2: slots 2 to 7 are written; the new record lands in slot 6.
    door(dir, "@U1 <U1> *GOTO WX");
    // The range grows with the position of the chosen database: WX is second and reaches slot 7,
    // where TECH as first stops at slot 6. TECH fills slot 5, so slot 6 is the first free one.
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO WX", "OLD1 1", "OLD2 2", "OLD3 3", "TECH 2", "WX   1"} +
                   kWxSection));
}

// ---------------------------------------------------------------- EXIT

TEST(DoorReviewExit, ExitWithoutDoorFileCreatesNoDoorFile) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    RunResult r = door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"No database was open, Enter DOOR I for those available"}));
    // EXIT writes a door file even when the user had none: a GOTO NONE line and the tail that
    // answers while no database is open.
    EXPECT_EQ(dir.read("U1.BAT"), "@GOTO NONE\r\n" + kNoDoor);
}

// EXIT copies records without trimming them and leaves out the empty slot. The word after EXIT is
// ignored.
TEST(DoorReviewExit, ExitClosesOpenDoorAndKeepsRecordsAsRead) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT",
              text(Lines{"@GOTO WX", "TECH 3   ", "", "WX   2    .009   "} + kWxSection));
    door(dir, "@U1 <U1> *EXIT anything");
    EXPECT_EQ(dir.read("U1.OUT"), text({"The WX   database door has been closed"}));
    EXPECT_EQ(dir.read("U1.BAT"),
              text({"@GOTO NONE", "TECH 3   ", "WX   2    .009   "}) + kNoDoor);
}

// A second EXIT changes the message but not the file, so repeating the command does no harm to the
// record or its search string.
TEST(DoorReviewExit, ExitTwiceGivesNoDoorMessageAndSameFile) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *GOTO TECH one");
    door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(dir.read("U1.OUT"), text({"The TECH database door has been closed"}));
    const std::string after = dir.read("U1.BAT");
    EXPECT_EQ(after, "@GOTO NONE\r\nTECH 1" + blanks(18) + "ONE\r\n" + kNoDoor);
    door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"No database was open, Enter DOOR I for those available"}));
    EXPECT_EQ(dir.read("U1.BAT"), after);
}

// The tail is read the same with or without a final line end, and the rewrite drops that end
// again.
TEST(DoorReviewExit, ExitReadsFileWhoseLastLineEndsInCrLf) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", "@GOTO NONE\r\nTECH 1\r\n" + kNoDoor + "\r\n");
    door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(dir.read("U1.BAT"), "@GOTO NONE\r\nTECH 1\r\n" + kNoDoor);
}

TEST(DoorReviewExit, ExitKeepsStaleRecordsOnlyInItsRange) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", text(Lines{"@GOTO TECH", "OLD1 1", "OLD2 2", "OLD3 3", "TECH 2"} +
                             kTechSection));
    // n = 2: slots 2 and 3 are kept; OLD3 in slot 4 is dropped, TECH stays.
    door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(dir.read("U1.OUT"), text({"The TECH database door has been closed"}));
    // The range of EXIT is narrower than that of GOTO, which would have kept OLD3 in slot 4 with
    // the same table. TECH in slot 5 is kept because its database still exists.
    EXPECT_EQ(dir.read("U1.BAT"),
              text({"@GOTO NONE", "OLD1 1", "OLD2 2", "TECH 2"}) + kNoDoor);
}

// A GOTO line naming a database that has left the table counts as no open door, so the message
// speaks of none. The stale record sits in slot 2 and is kept.
TEST(DoorReviewExit, ExitWithGotoLineOfRemovedDatabase) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", text({"@GOTO OLDB", "OLDB 1", ":OLDB", "EXIT"}));
    door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"No database was open, Enter DOOR I for those available"}));
    EXPECT_EQ(dir.read("U1.BAT"), "@GOTO NONE\r\nOLDB 1\r\n" + kNoDoor);
}

// ---------------------------------------------------------------- INFO

TEST(DoorReviewInfo, InfoForUserWithoutDoorFile) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    RunResult r = door(dir, "@U1 <U1> *I");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("U1.OUT"), text(standard_head() + personal("U1", "", false, {})));
    // INFO reads but does not create: asking for it leaves a new user without a door file.
    EXPECT_FALSE(dir.exists("U1.BAT"));
}

// Records appear with their trailing blanks, as they stand in the file, and the empty slot between
// them is passed over.
TEST(DoorReviewInfo, InfoWithOpenDoorShowsRecordsAsRead) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", text(Lines{"@GOTO WX", "TECH 7    .042          ANTENNA TUNER",
                                   "", "WX   2   "} +
                             kWxSection));
    door(dir, "@U1 <U1> *INFO");
    EXPECT_EQ(dir.read("U1.OUT"),
              text(standard_head() +
                   personal("U1", "The WX   database door is presently open", true,
                            {"TECH 7    .042          ANTENNA TUNER", "WX   2   "})));
}

TEST(DoorReviewInfo, InfoAfterExit) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *GOTO TECH");
    door(dir, "@U1 <U1> *EXIT");
    door(dir, "@U1 <U1> *I extra");
    EXPECT_EQ(dir.read("U1.OUT"),
              text(standard_head() + personal("U1", "", true, {"TECH 1"})));
}

// A door file of zero bytes is reported as no configurations at all, and INFO leaves it empty.
TEST(DoorReviewInfo, InfoWithEmptyDoorFile) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", "");
    door(dir, "@U1 <U1> *INFO");
    EXPECT_EQ(dir.read("U1.OUT"), text(standard_head() + personal("U1", "", false, {})));
    EXPECT_EQ(dir.read("U1.BAT"), "");
}

// Twenty-two records are stored but the listing covers slots 2 to 20, so R101 to R119 are shown
// and the last three are left out without a notice.
TEST(DoorReviewInfo, InfoShowsAtMostNineteenRecords) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    Lines records;
    for (int i = 1; i <= 22; ++i) {
        records.push_back("R" + std::to_string(100 + i) + " 1");
    }
    dir.write("U1.BAT", text(Lines{"@GOTO NONE"} + records) + kNoDoor);
    door(dir, "@U1 <U1> *INFO");
    Lines shown(records.begin(), records.begin() + 19);
    EXPECT_EQ(dir.read("U1.OUT"),
              text(standard_head() + personal("U1", "", true, shown)));
}

// INFO has to stand alone; with a word behind it the command is not recognised and no listing is
// produced.
TEST(DoorReviewInfo, InfoWithArgumentIsUnrecognised) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *INFO TECH");
    EXPECT_EQ(dir.read("U1.OUT"), text({"*** What?", "DOOR ? for help"}));
}

// Empty lines are skipped where a setting or a database line is expected, while the line of two
// blanks counts as the door directory. Leading blanks of a database line are cut, its first four
// characters upper-cased and its trailing blanks kept. " EOF" with a blank in front is no end
// marker and becomes a database.
TEST(DoorReviewInfo, DatabaseLinesShownAsStored) {
    TempDir dir;
    dir.write("VORLEN.CFG", crlf({"", "  my bbs  ", "", "  ", "", "  tEcH mixed Case  ",
                                  "p1", "", "ab", "p2", " EOF", "p3", "x", "p4"}));
    door(dir, "@U1 <U1> *I");
    EXPECT_EQ(dir.read("U1.OUT"),
              text(info_head({"Vorlen configuration for the MY BBS BBS:"},
                             {"TECH mixed Case  ", "AB", "EOF", "X"}) +
                   personal("U1", "", false, {})));
}

// The marker may be in upper, lower or mixed case and may have text after it. WX stands behind it
// and must be missing from the list.
TEST(DoorReviewInfo, EndMarkersInAnyCaseEndTheTable) {
    for (const std::string marker : {"EOF", "eof", "Eof and more", "EOF   "}) {
        TempDir dir;
        dir.write("VORLEN.CFG", crlf({"B", "", " ", "TECH Tech", "QUELVAN", marker,
                                      "WX   Weather", "QUELVAN"}));
        door(dir, "@U1 <U1> *I");
        EXPECT_EQ(dir.read("U1.OUT"),
                  text(info_head({"Vorlen configuration for the B BBS:"}, {"TECH Tech"}) +
                       personal("U1", "", false, {})))
            << marker;
    }
}

// Empty lines are skipped ahead of a database line but not after one. Skipping this one would make
// the WX line the launch command of TECH and shift the pairs that follow.
TEST(DoorReviewInfo, EmptyLineAfterDatabaseLineIsItsLaunchCommand) {
    TempDir dir;
    dir.write("VORLEN.CFG", crlf({"B", " ", "TECH Tech", "", "WX   Weather", "QUELVAN"}));
    door(dir, "@U1 <U1> *I");
    EXPECT_EQ(dir.read("U1.OUT"), text(info_head({"Vorlen configuration for the B BBS:"},
                                                 {"TECH Tech", "WX   Weather"}) +
                                       personal("U1", "", false, {})));
}

// ---------------------------------------------------------------- other commands

TEST(DoorReviewCommands, UnrecognisedCommand) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    RunResult r = door(dir, "@U1 <U1> *LIST");
    EXPECT_EQ(r.status, 0);
    // An unknown command still gets a reply and status 0; status 2 is kept for lines that cannot
    // be read as a request.
    EXPECT_EQ(dir.read("U1.OUT"), text({"*** What?", "DOOR ? for help"}));
}

TEST(DoorReviewCommands, MissingConfiguration) {
    TempDir dir;
    RunResult r = door(dir, "@U1 <U1> *HELP");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("U1.OUT"), text({"The sysop has not configured this program"}));
    EXPECT_NE(r.err.find("*** Quelvan ERROR *** Can't find setup file, have you edited "
                         "VORLEN.CFG ? "),
              std::string::npos)
        << r.err;
    // Without a configuration HELP stops before it touches the help files, so the trailer it would
    // otherwise create is absent.
    EXPECT_FALSE(dir.exists("VORLEN.TRL"));
    EXPECT_FALSE(dir.exists("U1.BAT"));
}

// GOTO gets the same answer as HELP here and leaves no door file.
TEST(DoorReviewCommands, MissingConfigurationForGoto) {
    TempDir dir;
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.OUT"), text({"The sysop has not configured this program"}));
    EXPECT_FALSE(dir.exists("U1.BAT"));
}

// ---------------------------------------------------------------- help

TEST(DoorReviewHelp, NeitherFilePresent) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    RunResult r = door(dir, "@U1 <U1> *?");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        dir.read("U1.OUT"),
        text({"The information file has not been provided by the sysop at this time", "",
              kBanner}));
    // Asking for help creates an empty trailer file as a side effect when there is none.
    EXPECT_TRUE(dir.exists("VORLEN.TRL"));
    EXPECT_EQ(dir.read("VORLEN.TRL"), "");
}

// The trailer belongs to the information file: without VORLEN.REP the fixed message is written and
// the trailer is left out of the reply, though its content stays as it was.
TEST(DoorReviewHelp, TrailerNotCopiedWithoutInformationFile) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("VORLEN.TRL", "Trailer\r\n");
    door(dir, "@U1 <U1> *H");
    EXPECT_EQ(
        dir.read("U1.OUT"),
        text({"The information file has not been provided by the sysop at this time", "",
              kBanner}));
    EXPECT_EQ(dir.read("VORLEN.TRL"), "Trailer\r\n");
}

// LF, CR LF and a last line without an end all come out as CR LF. Empty lines and indentation pass
// through unchanged.
TEST(DoorReviewHelp, InformationAndTrailerWithMixedLineEnds) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("VORLEN.REP", "Line one\nLine two\r\n\r\n  indented  \r\nlast");
    dir.write("VORLEN.TRL", "Trailer one\nTrailer two");
    door(dir, "@U1 <U1> *HELP");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"Line one", "Line two", "", "  indented  ", "last", "Trailer one",
                    "Trailer two", "", kBanner}));
}

// An information file of zero bytes counts as provided, so the "not provided" message is absent
// and the trailer follows.
TEST(DoorReviewHelp, EmptyInformationFileAndTrailer) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("VORLEN.REP", "");
    dir.write("VORLEN.TRL", "73 de sysop\r\n");
    door(dir, "@U1 <U1> *HELP");
    EXPECT_EQ(dir.read("U1.OUT"), text({"73 de sysop", "", kBanner}));
}

// The empty trailer file is created in this case too, and it adds no line to the reply.
TEST(DoorReviewHelp, InformationFileWithoutTrailerCreatesIt) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("VORLEN.REP", "Info\r\n");
    door(dir, "@U1 <U1> *HELP");
    EXPECT_EQ(dir.read("U1.OUT"), text({"Info", "", kBanner}));
    EXPECT_EQ(dir.read("VORLEN.TRL"), "");
}

// A "*" with nothing directly behind it means help, so in "* GOTO TECH" the words after the blank
// are not run. In the third line the "*" stands before the door name; the line counts as complete,
// but GOTO TECH is not taken as the command.
TEST(DoorReviewHelp, EmptyCommandWordGivesHelp) {
    for (const std::string line :
         {"@U1 <U1> *", "@U1 <U1> * GOTO TECH", "@U1 *GOTO TECH <U1>", "@U1 <U1>*"}) {
        TempDir dir;
        dir.write("VORLEN.CFG", standard_cfg());
        dir.write("VORLEN.REP", "Info\r\n");
        dir.write("VORLEN.TRL", "Trl\r\n");
        RunResult r = door(dir, line);
        EXPECT_EQ(r.status, 0) << line;
        EXPECT_EQ(dir.read("U1.OUT"), text({"Info", "Trl", "", kBanner})) << line;
        EXPECT_FALSE(dir.exists("U1.BAT")) << line;
    }
}

// The VORLEN.REP in the working directory is a decoy: both help files belong to the configured
// directory, and so does the trailer that gets created. "doors\" in the configuration leads to
// DOORS on disk.
TEST(DoorReviewHelp, HelpFilesComeFromTheDoorDirectory) {
    TempDir dir;
    dir.write("VORLEN.CFG", crlf({"B", "doors\\", "TECH Tech", "QUELVAN"}));
    dir.mkdir("DOORS");
    dir.write("VORLEN.REP", "Wrong place\r\n");
    dir.write("DOORS/VORLEN.REP", "Right place\r\n");
    door(dir, "@U1 <U1> *HELP");
    EXPECT_EQ(dir.read("U1.OUT"), text({"Right place", "", kBanner}));
    EXPECT_TRUE(dir.exists("DOORS/VORLEN.TRL"));
    EXPECT_FALSE(dir.exists("VORLEN.TRL"));
}

// A forward slash at the end of the directory works like a backslash. The reply stays in the
// working directory while the door file moves.
TEST(DoorReviewHelp, DoorFileLivesInTheDoorDirectory) {
    TempDir dir;
    dir.write("VORLEN.CFG", crlf({"B", "DOORS/", "TECH Tech", "QUELVAN"}));
    dir.mkdir("DOORS");
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 1    times)"}));
    EXPECT_EQ(dir.read("DOORS/U1.BAT"),
              text(Lines{"@GOTO TECH", "TECH 1"} + kTechSection));
    EXPECT_FALSE(dir.exists("U1.BAT"));
}

// ---------------------------------------------------------------- request line

TEST(DoorReviewRequest, ReplyNameAfterFirstAtOfFirstWord) {
    // The X before the first "@" is ignored and the second "@" is dropped from the name.
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "X@A@BC <U1> *LIST");
    EXPECT_EQ(dir.read("ABC.OUT"), text({"*** What?", "DOOR ? for help"}));
}

// The "@ABC" in the second word is not used as a reply name. With its "*" and door name present
// the line is still carried out.
TEST(DoorReviewRequest, NoAtInFirstWordGivesLoOut) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    RunResult r = door(dir, "U1 @ABC <U1> *LIST");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("LO.OUT"), text({"*** What?", "DOOR ? for help"}));
    EXPECT_FALSE(dir.exists("ABC.OUT"));
}

// Square and angle brackets may be mixed: either kind opens the door name and either kind closes
// it.
TEST(DoorReviewRequest, DoorNameBrackets) {
    for (const std::string line :
         {"@U1 [U1] *EXIT", "@U1 <U1] *EXIT", "@U1 [U1> *EXIT"}) {
        TempDir dir;
        dir.write("VORLEN.CFG", standard_cfg());
        door(dir, line);
        EXPECT_EQ(dir.read("U1.BAT"), "@GOTO NONE\r\n" + kNoDoor) << line;
    }
}

// A second "*" vanishes from the command word, and a tab inside the database name is dropped, so
// "te\tch" is read as TECH.
TEST(DoorReviewRequest, StarInsideCommandWordIsDropped) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *GO*TO  te\tch  rain");
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO TECH", "TECH 1" + blanks(18) + "RAIN"} + kTechSection));
}

// The deletion comes before the check for completeness. The door file is left as it was, and since
// this is no execution error, no log is written.
TEST(DoorReviewRequest, MissingStarDeletesOldReplyAndWritesNothing) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.OUT", "old reply\r\n");
    dir.write("U1.BAT", "@GOTO NONE\r\n" + kNoDoor);
    RunResult r = door(dir, "@U1 <U1> EXIT");
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(dir.exists("U1.OUT"));
    EXPECT_EQ(dir.read("U1.BAT"), "@GOTO NONE\r\n" + kNoDoor);
    EXPECT_FALSE(dir.exists("ERROR.LOG"));
}

// The reply name falls back to LO, so LO.OUT is the file removed; U1.OUT has to stay, as the line
// did not name it with "@".
TEST(DoorReviewRequest, MissingAtDeletesLoOut) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("LO.OUT", "old reply\r\n");
    dir.write("U1.OUT", "other\r\n");
    RunResult r = door(dir, "U1 <U1> *EXIT");
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(dir.exists("LO.OUT"));
    EXPECT_EQ(dir.read("U1.OUT"), "other\r\n");
    EXPECT_FALSE(dir.exists("U1.BAT"));
}

// The old text is longer than the new one, so leftover bytes would show if the file were
// overwritten in place.
TEST(DoorReviewRequest, OldReplyIsReplaced) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.OUT", "a much longer old reply that must not survive\r\n");
    door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"No database was open, Enter DOOR I for those available"}));
}

// The reply name is plain, so its old file goes first; the door name is refused after that, before
// a door file is written.
TEST(DoorReviewRequest, UnplainDoorNameStillDeletesOldReply) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.OUT", "old\r\n");
    RunResult r = door(dir, "@U1 <..> *EXIT");
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(dir.exists("U1.OUT"));
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"VORLEN.CFG"}));
}

TEST(DoorReviewRequest, UnclosedDoorNameRunsToEndOfLine) {
    // The door name takes the rest of the line, "*" included, so it is not a
    // plain name and the request is refused.
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.OUT", "old\r\n");
    RunResult r = door(dir, "@U1 <U1 *EXIT");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"VORLEN.CFG"}));
}

// ---------------------------------------------------------------- error handler

std::string record(const std::string& number, const std::string& message,
                   const std::string& last_file) {
    // The number is passed with its leading blank, as in " 62", because the text before it ends in
    // "#". The last-file line is left out when no name is given.
    std::string out =
        "*** Vorlen *** Execution error #" + number + "\r\n" + message + "\r\n";
    if (!last_file.empty()) {
        out += "Last file opened " + last_file + "\r\n";
    }
    return out + kRule + "\r\n";
}

// TECH is a complete pair, but WX has no launch line, so reading runs past the end. The old reply
// was deleted before the configuration was opened and is not replaced; the earlier log text stays
// in front.
TEST(DoorReviewErrors, ConfigurationEndingAfterDatabaseLine) {
    TempDir dir;
    dir.write("VORLEN.CFG", "B\r\n \r\nTECH Tech\r\nQUELVAN\r\nWX   Weather\r\n");
    dir.write("U1.OUT", "old\r\n");
    dir.write("ERROR.LOG", "earlier\r\n");
    RunResult r = door(dir, "@U1 <U1> *I");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(dir.exists("U1.OUT"));
    EXPECT_EQ(dir.read("ERROR.LOG"),
              "earlier\r\n" + record(" 62", "Input past end of file", "VORLEN.CFG"));
    EXPECT_NE(r.err.find("Execution Error # 62  Input past end of file"),
              std::string::npos)
        << r.err;
}

// Empty lines do not count as settings. B is the first setting, nothing is left for the door
// directory, and the run ends before a door file is written.
TEST(DoorReviewErrors, ConfigurationWithOneSettingLine) {
    TempDir dir;
    dir.write("VORLEN.CFG", "\r\nB\r\n\r\n");
    RunResult r = door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(dir.exists("U1.OUT"));
    EXPECT_FALSE(dir.exists("U1.BAT"));
    EXPECT_EQ(dir.read("ERROR.LOG"),
              record(" 62", "Input past end of file", "VORLEN.CFG"));
}

// A line of blanks is not the same as an empty line: an empty one would be skipped here, this one
// is taken as a database line without a name and ends in error 5.
TEST(DoorReviewErrors, BlankDatabaseLine) {
    TempDir dir;
    dir.write("VORLEN.CFG", "B\r\n \r\nTECH Tech\r\nQUELVAN\r\n   \r\nQUELVAN\r\n");
    RunResult r = door(dir, "@U1 <U1> *I");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(dir.exists("U1.OUT"));
    EXPECT_EQ(dir.read("ERROR.LOG"), record(" 5", "Illegal function call", "VORLEN.CFG"));
    EXPECT_NE(r.err.find("Execution Error # 5  Illegal function call"), std::string::npos)
        << r.err;
}

// GOTO writes the door file before it opens the reply, so the failure leaves no U1.OUT. The log
// shows the path in the form built from the configuration.
TEST(DoorReviewErrors, DoorFileInMissingDirectory) {
    TempDir dir;
    dir.write("VORLEN.CFG", crlf({"B", "NODIR/", "TECH Tech", "QUELVAN"}));
    RunResult r = door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(dir.exists("U1.OUT"));
    EXPECT_EQ(dir.read("ERROR.LOG"), record(" 76", "Path not found", "NODIR/U1.BAT"));
}

TEST(DoorReviewErrors, TrailerInMissingDirectory) {
    TempDir dir;
    dir.write("VORLEN.CFG", crlf({"B", "NODIR/", "TECH Tech", "QUELVAN"}));
    RunResult r = door(dir, "@U1 <U1> *HELP");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.read("ERROR.LOG"), record(" 76", "Path not found", "NODIR/VORLEN.TRL"));
    // The reply was opened for appending before the failure and holds nothing.
    EXPECT_EQ(dir.read("U1.OUT"), "");
}

// A directory with the name of the reply makes opening it fail. Number and message are not pinned,
// the test checks just the start of the record and the name of the last file opened.
TEST(DoorReviewErrors, ReplyFileThatCannotBeCreated) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.mkdir("U1.OUT");
    RunResult r = door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(r.status, 1);
    // The door file was written before the reply was opened.
    EXPECT_EQ(dir.read("U1.BAT"), "@GOTO NONE\r\n" + kNoDoor);
    const std::string log = dir.read("ERROR.LOG");
    EXPECT_EQ(log.rfind("*** Vorlen *** Execution error # ", 0), 0u) << log;
    EXPECT_NE(log.find("\r\nLast file opened U1.OUT\r\n" + kRule + "\r\n"),
              std::string::npos)
        << log;
}

// The other program shares the error format but puts its own name in the record and reads
// QUELVAN.CFG. Its request starts with a "!" word naming the database. The run stops before a
// reply is created.
TEST(ServerReviewErrors, ConfigurationTooShort) {
    TempDir dir;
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

// The line TECH DB/ needs one more line after it. With that line present, as in the next test, the
// program gets past the configuration and fails later.
TEST(ServerReviewErrors, KeyLineIsTheLastLine) {
    TempDir dir;
    dir.write("QUELVAN.CFG", "SITE\r\n \r\n \r\n10\r\nNONE\r\nTECH DB/\r\n");
    RunResult r = run_request("quelvan", "!TECH @U1 <U1> *HELP", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.read("ERROR.LOG"),
              "*** Quelvan *** Execution error # 62\r\nInput past end of file\r\n"
              "Last file opened QUELVAN.CFG\r\n" +
                  kRule + "\r\n");
}

// The directory on the second setting line is placed in front of the trailer name, and opening
// that file is what fails.
TEST(ServerReviewErrors, TextDirectoryMissing) {
    TempDir dir;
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

// Both programs run in the same directory and add to the same ERROR.LOG, so records must follow
// each other in the order of the runs and neither may truncate the file.
TEST(ServerReviewErrors, BothProgramsAppendToOneLog) {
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

// ---------------------------------------------------------------- more scans

TEST(DoorReviewRequest, OpeningBracketInsideDoorNameIsDropped) {
    // Once the name has begun, further opening brackets are skipped: "<<U<1>" is read as U1.
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <<U<1> *EXIT");
    EXPECT_EQ(dir.read("U1.BAT"), "@GOTO NONE\r\n" + kNoDoor);
}

// A tab does not end the command word, and unlike in the database name it is not dropped. "EXIT"
// followed by a tab is therefore a different, unknown word.
TEST(DoorReviewRequest, TabInsideCommandWordIsKept) {
    for (const std::string line : {"@U1 <U1> *EX\tIT", "@U1 <U1> *EXIT\t x"}) {
        TempDir dir;
        dir.write("VORLEN.CFG", standard_cfg());
        door(dir, line);
        EXPECT_EQ(dir.read("U1.OUT"), text({"*** What?", "DOOR ? for help"})) << line;
        EXPECT_FALSE(dir.exists("U1.BAT")) << line;
    }
}

// Byte E9 is kept and not upper-cased, 7F is kept as well, and the control byte 01 is dropped.
// When editing the literal, note that a hex escape takes in the hex digits that follow it; here a
// blank or another non-hex character ends it.
TEST(DoorReviewRequest, BytesAbove127BelongToWords) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *GOTO TECH caf\xe9 \x7f\x01z");
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO TECH", "TECH 1" + blanks(18) + "CAF\xe9 \x7fZ"} +
                   kTechSection));
}

// Arguments after the database name become search words as they do in a single request string.
TEST(DoorReviewRequest, SeveralArgumentsAreJoinedBySingleBlanks) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    RunResult r = run_program(program_path("vorlen"),
                              {"@U1", "<U1>", "*GOTO", "tech", "x"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO TECH", "TECH 1" + blanks(18) + "X"} + kTechSection));
}

// A bare "@" satisfies the check for "@", so the command runs, and the reply falls back to LO.OUT.
TEST(DoorReviewRequest, EmptyReplyNameAfterAt) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("LO.OUT", "old\r\n");
    door(dir, "@ <U1> *EXIT");
    EXPECT_EQ(dir.read("LO.OUT"),
              text({"No database was open, Enter DOOR I for those available"}));
}

// The first line is read as the GOTO line even when it is empty. It names no database, but the
// records from line two on are listed.
TEST(DoorReviewInfo, EmptyFirstLineStillListsRecords) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", "\r\nTECH 1\r\n:X\r\n");
    door(dir, "@U1 <U1> *I");
    EXPECT_EQ(dir.read("U1.OUT"),
              text(standard_head() + personal("U1", "", false, {"TECH 1"})));
}

// One line without a line end is enough for the door file to count as present: the open door is
// reported, and the record headings are followed by nothing.
TEST(DoorReviewInfo, OnlyGotoLineWithoutLineEnd) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", "@GOTO TECH");
    door(dir, "@U1 <U1> *I");
    EXPECT_EQ(dir.read("U1.OUT"),
              text(standard_head() +
                   personal("U1", "The TECH database door is presently open", true, {})));
}

// The count is handled as a number, not as a whole count: 1.5 becomes 2.5 and -3 becomes -2. Both
// fill the same four columns, so the reply keeps its width.
TEST(DoorReviewGoto, UseCountOfRealsAndSigns) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", "@GOTO NONE\r\nTECH 1.5  .001\r\n" + kNoDoor);
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 2.5  times)"}));
    dir.write("U1.BAT", "@GOTO NONE\r\nTECH -3   .001\r\n" + kNoDoor);
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( -2   times)"}));
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO TECH", "TECH -2   .001"} + kTechSection));
}

// Ninety-nine stale records fill slots 2 to 100, leaving no room for TECH. The reply still reports
// the door as opened with count 1, and the door opens, but no TECH record is stored.
TEST(DoorReviewGoto, NoFreeSlotLosesTheNewRecord) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    Lines stale;
    for (int i = 100; i <= 198; ++i) {
        stale.push_back("S" + std::to_string(i) + " 1");
    }
    dir.write("U1.BAT", text(Lines{"@GOTO NONE"} + stale) + kNoDoor);
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 1    times)"}));
    // n = 2, p = 1: only slots 2 to 6 of the stale records are written back.
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO TECH", "S100 1", "S101 1", "S102 1", "S103 1", "S104 1"} +
                   kTechSection));
}

// The line after a database line is taken as its launch command without a check for the marker.
// The table therefore goes on to WX, and GOTO TECH writes EOF as the command.
TEST(DoorReviewInfo, EndMarkerInPlaceOfLaunchCommandIsALaunchCommand) {
    TempDir dir;
    dir.write("VORLEN.CFG",
              crlf({"B", " ", "TECH Tech", "eof", "WX   Weather", "QUELVAN", "EOF"}));
    door(dir, "@U1 <U1> *I");
    EXPECT_EQ(dir.read("U1.OUT"), text(info_head({"Vorlen configuration for the B BBS:"},
                                                 {"TECH Tech", "WX   Weather"}) +
                                       personal("U1", "", false, {})));
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.BAT"), text({"@GOTO TECH", "TECH 1", ":TECH", "@ECHO OFF",
                                        "EOF" + kArgs, "EXIT"}));
}

// Blanks around the setting are cut and both kinds of separator may be mixed. Reading and writing
// have to end up in the same existing directory, so EXIT is sent too.
TEST(DoorReviewHelp, DoorDirectoryFoundWhateverItsLetterCase) {
    TempDir dir;
    dir.write("VORLEN.CFG", crlf({"B", "  site/doors\\  ", "TECH Tech", "QUELVAN"}));
    dir.mkdir("site/doors");
    dir.write("site/doors/vorlen.rep", "Found\n");
    door(dir, "@U1 <U1> *HELP");
    EXPECT_EQ(dir.read("U1.OUT"), text({"Found", "", kBanner}));
    door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(dir.read("site/doors/U1.BAT"), "@GOTO NONE\r\n" + kNoDoor);
}

TEST(DoorReviewInfo, EmptySlotsCountTowardsTheNineteenShown) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    Lines records;
    for (int i = 1; i <= 20; ++i) {
        records.push_back("R" + std::to_string(100 + i) + " 1");
    }
    // The empty line takes slot 3 and moves the remaining 19 records down by one, so R119 falls in
    // slot 21 and is not shown.
    Lines file =
        Lines{"@GOTO NONE", records[0], ""} + Lines(records.begin() + 1, records.end());
    dir.write("U1.BAT", text(file) + kNoDoor);
    door(dir, "@U1 <U1> *INFO");
    // Slots 2 to 20 hold R101, the empty line and R102 to R118.
    Lines shown(records.begin(), records.begin() + 18);
    EXPECT_EQ(dir.read("U1.OUT"),
              text(standard_head() + personal("U1", "", true, shown)));
}

// Requests are upper-cased but the stored GOTO line is not, so "@goto tech" counts as no open
// door. The record is kept and the line is replaced by the NONE form.
TEST(DoorReviewExit, GotoLineIsComparedExactly) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", "@goto tech\r\nTECH 1\r\n");
    door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"No database was open, Enter DOOR I for those available"}));
    EXPECT_EQ(dir.read("U1.BAT"), "@GOTO NONE\r\nTECH 1\r\n" + kNoDoor);
}

// A reply name with a separator is refused outright and does not fall back to LO. The file it
// would lead to exists here, so a deletion made too early would be noticed.
TEST(DoorReviewRequest, ReplyNameWithPathIsRefusedBeforeAnyDeletion) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1/X.OUT", "not to be deleted\r\n");
    RunResult r = door(dir, "@U1/X <U1> *EXIT");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(dir.read("U1/X.OUT"), "not to be deleted\r\n");
    EXPECT_FALSE(dir.exists("U1.BAT"));
    EXPECT_FALSE(dir.exists("LO.OUT"));
}

// The two line ends in the prefix are the end of the message and an empty line, so the check also
// pins the gap before the banner.
TEST(DoorReviewBanner, BannerBeginsWithTheFixedText) {
    TempDir dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *?");
    const std::string reply = dir.read("U1.OUT");
    const std::string prefix = "\r\n\r\nVorlen V2.13G, Real time server";
    EXPECT_NE(reply.find(prefix), std::string::npos) << reply;
}

}  // namespace
}  // namespace quelvan::test
