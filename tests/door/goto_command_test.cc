// GOTO run in this process: the reply, and the door file it writes from
// the records it reads (use counts, search words, the free slot, stale
// records, the server's section for the database opened).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/door_rows.h"
#include "door/door_texts.h"

namespace quelvan::test {
namespace {

using namespace door_texts;
using namespace door_rows;

// A record is laid out in columns: five characters of name, four of use count, a blank, the last
// file from the eleventh character and the search words from the twenty-fifth. Here 7 is the count
// and .042 the last file. The string must stay defined above the table whose rows build on it:
// objects at namespace scope in one file are initialised in order of definition, and a row built
// earlier would read a string not yet constructed.
const std::string kTechRecord = "TECH 7    .042          ANTENNA TUNER";

// One GOTO (or a few requests ending in one) on a site: its reply and the
// door file after.
const DoorRow kGotoRows[] = {
    {"FirstGotoOfNewUserWritesRecordAndSection",
     standard_site(),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", crlf({opened("TECH", "1")})},
      {"U1.BAT", crlf(Lines{"@GOTO TECH", "TECH 1"} + kTechSection)}}},
    {"LowerCaseRequestIsUpperCased",
     standard_site(),
     {"   @u1 <u1> *goto tech"},
     {{"U1.OUT", crlf({opened("TECH", "1")})},
      {"U1.BAT", crlf(Lines{"@GOTO TECH", "TECH 1"} + kTechSection)}}},
    {"TwoLetterNameKeepsItsBlanks",
     standard_site(),
     {"@U1 <U1> *GOTO wx rain  snow"},
     {{"U1.OUT", crlf({opened("WX", "1")})},
      {"U1.BAT",
       crlf(Lines{"@GOTO WX", "WX   1" + blanks(18) + "RAIN SNOW"} + kWxSection)}}},
    {"NewRecordTakesWordsTwoToFive",
     standard_site(),
     {"@U1 <U1> *GOTO TECH a b c d e f g"},
     {{"U1.BAT",
       crlf(Lines{"@GOTO TECH", "TECH 1" + blanks(18) + "A B C D"} + kTechSection)}}},
    {"UpdatedRecordTakesWordsTwoToSeven",
     standard_site({{"U1.BAT", crlf(Lines{"@GOTO TECH", kTechRecord} + kTechSection)}}),
     {"@U1 <U1> *GOTO TECH a b c d e f g"},
     {{"U1.OUT", crlf({opened("TECH", "8")})},
      {"U1.BAT",
       crlf(Lines{"@GOTO TECH", "TECH 8    .042          A B C D E F"} + kTechSection)}}},
    {"SecondGotoWithoutWordsKeepsSearchAndLastFile",
     standard_site({{"U1.BAT", crlf(Lines{"@GOTO TECH", kTechRecord} + kTechSection)}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", crlf({opened("TECH", "8")})},
      {"U1.BAT", crlf(Lines{"@GOTO TECH", "TECH 8    .042          ANTENNA TUNER"} +
                      kTechSection)}}},
    {"ShortRecordGetsBlankLastFileWhenWordsAreGiven",
     standard_site(
         {{"U1.BAT", crlf(Lines{"@GOTO TECH", "TECH 4    .0"} + kTechSection)}}),
     {"@U1 <U1> *GOTO TECH x"},
     {{"U1.BAT",
       crlf(Lines{"@GOTO TECH", "TECH 5    .0" + blanks(12) + "X"} + kTechSection)}}},
    {"GotoAfterExitWritesOnlyTheOpenedLine",
     standard_site(),
     {"@U1 <U1> *GOTO TECH", "@U1 <U1> *EXIT", "@U1 <U1> *GOTO WX"},
     {{"U1.OUT", crlf({opened("WX", "1")})},
      {"U1.BAT", crlf(Lines{"@GOTO WX", "TECH 1", "WX   1"} + kWxSection)}}},
    {"FourDigitCountIsCutToItsFirstFourDigits",
     standard_site(
         {{"U1.BAT", crlf(Lines{"@GOTO TECH", "TECH 9999 .001"} + kTechSection)}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", crlf({opened("TECH", "1000")})},
      {"U1.BAT", crlf(Lines{"@GOTO TECH", "TECH 1000 .001"} + kTechSection)}}},
    // "12x " reads as 12; a record of only the name reads as count 0. The
    // use count reported is that of the last record updated.
    {"CountIsTheNumericValueOfItsColumns",
     standard_site(
         {{"U1.BAT", crlf(Lines{"@GOTO NONE", "TECH 12x  .001          OLD", "TECH"} +
                          kTechSection)}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", crlf({opened("TECH", "1")})},
      {"U1.BAT", crlf(Lines{"@GOTO TECH", "TECH 13   .001          OLD", "TECH 1"} +
                      kTechSection)}}},
    {"RealUseCountGoesUpByOne",
     standard_site({{"U1.BAT", "@GOTO NONE\r\nTECH 1.5  .001\r\n" + kNoDoor}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", crlf({opened("TECH", "2.5")})}}},
    {"NegativeUseCountGoesUpByOne",
     standard_site({{"U1.BAT", "@GOTO NONE\r\nTECH -3   .001\r\n" + kNoDoor}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", crlf({opened("TECH", "-2")})},
      {"U1.BAT", crlf(Lines{"@GOTO TECH", "TECH -2   .001"} + kTechSection)}}},
    {"EveryMatchingRecordIsUpdated",
     standard_site({{"U1.BAT", crlf(Lines{"@GOTO TECH", "TECH 2    .001          A",
                                          "WX   3", "TECHX5    .002          B"} +
                                    kTechSection)}}),
     {"@U1 <U1> *GOTO TECH new words"},
     {{"U1.OUT", crlf({opened("TECH", "6")})},
      {"U1.BAT", crlf(Lines{"@GOTO TECH", "TECH 3    .001          NEW WORDS", "WX   3",
                            "TECH 6    .002          NEW WORDS"} +
                      kTechSection)}}},
    {"EmptyLineAmongRecordsIsTheFreeSlot",
     standard_site({{"U1.BAT", "@GOTO NONE\r\n\r\nTECH 2\r\n" + kNoDoor}}),
     {"@U1 <U1> *GOTO WX"},
     {{"U1.BAT", crlf(Lines{"@GOTO WX", "WX   1", "TECH 2"} + kWxSection)}}},
    {"LabelLineEndsTheRecordsAndTheRestIsRegenerated",
     standard_site({{"U1.BAT", crlf({"@GOTO TECH", "TECH 2", ":JUNK", "WX   5", ":TECH",
                                     "@ECHO OFF", "SOMETHING ELSE", "EXIT"})}}),
     {"@U1 <U1> *GOTO WX"},
     {{"U1.OUT", crlf({closed("TECH"), opened("WX", "1")})},
      {"U1.BAT", crlf(Lines{"@GOTO WX", "TECH 2", "WX   1"} + kWxSection)}}},
    {"EmptyDoorFileReadsAsNoDoorWithoutRecords",
     standard_site({{"U1.BAT", ""}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", crlf({opened("TECH", "1")})},
      {"U1.BAT", crlf(Lines{"@GOTO TECH", "TECH 1"} + kTechSection)}}},
    {"GotoLineNamingRemovedDatabaseCountsAsNoDoor",
     standard_site({{"U1.BAT", crlf({"@GOTO OLDB", "OLDB 3", ":OLDB", "@ECHO OFF",
                                     "QUELVAN !OLDB" + kArgs, "EXIT"})}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", crlf({opened("TECH", "1")})},
      {"U1.BAT", crlf(Lines{"@GOTO TECH", "OLDB 3", "TECH 1"} + kTechSection)}}},
    {"TrailingBlanksOfRecordsAreRemovedOnRewrite",
     standard_site({{"U1.BAT", "@GOTO NONE\r\nWX   3    \r\n" + kNoDoor}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.BAT", crlf(Lines{"@GOTO TECH", "WX   3", "TECH 1"} + kTechSection)}}},
    // n = 2, p = 1: slots 2 to 6 are kept, slot 7 (OLD6) is dropped; the
    // current record is always kept.
    {"StaleRecordsBeforeCurrentOnes",
     standard_site({{"U1.BAT", crlf(Lines{"@GOTO NONE", "OLD1 1", "OLD2 2", "OLD3 3",
                                          "OLD4 4", "OLD5 5", "OLD6 6", "TECH 2"}) +
                                   kNoDoor}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", crlf({opened("TECH", "3")})},
      {"U1.BAT", crlf(Lines{"@GOTO TECH", "OLD1 1", "OLD2 2", "OLD3 3", "OLD4 4",
                            "OLD5 5", "TECH 3"} +
                      kTechSection)}}},
    // n = 2, p = 2: slots 2 to 7 are written; the new record lands in slot 6.
    {"NewRecordGoesToFirstFreeSlotBeyondTheScanRange",
     standard_site(
         {{"U1.BAT",
           crlf({"@GOTO NONE", "OLD1 1", "OLD2 2", "OLD3 3", "TECH 2"}) + kNoDoor}}),
     {"@U1 <U1> *GOTO WX"},
     {{"U1.BAT",
       crlf(Lines{"@GOTO WX", "OLD1 1", "OLD2 2", "OLD3 3", "TECH 2", "WX   1"} +
            kWxSection)}}},
    // n = 2, p = 1: only slots 2 to 6 of the 99 stale records are written
    // back, and the new record finds no free slot.
    {"NoFreeSlotLosesTheNewRecord",
     standard_site({{"U1.BAT", crlf(Lines{"@GOTO NONE"} + numbered("S", 100, 99, " 1")) +
                                   kNoDoor}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", crlf({opened("TECH", "1")})},
      {"U1.BAT",
       crlf(Lines{"@GOTO TECH"} + numbered("S", 100, 5, " 1") + kTechSection)}}},
    {"InvalidWordGivesHeaderAndInfoAndLeavesFileAlone",
     standard_site({{"U1.BAT", "@GOTO TECH\r\nTECH 2   \r\n:TECH\r\n@ECHO OFF\r\nX"}}),
     {"@U1 <U1> *GOTO NOPE"},
     {{"U1.OUT",
       crlf(info_head(kInvalidTitle, {"TECH Technical articles", "WX  Weather reports"}) +
            personal("U1", "The TECH database door is presently open", true,
                     {"TECH 2   "}))},
      {"U1.BAT", "@GOTO TECH\r\nTECH 2   \r\n:TECH\r\n@ECHO OFF\r\nX"}}},
    {"MissingWordForNewUserCreatesNoDoorFile",
     standard_site(),
     {"@U1 <U1> *GOTO"},
     {{"U1.OUT",
       crlf(info_head(kInvalidTitle, {"TECH Technical articles", "WX  Weather reports"}) +
            personal("U1", "", false, {}))},
      {"U1.BAT", kMissing}}},
};

// The fixture holds no state; a row brings its own starting files, requests and expected files.
// Two tables run through this suite, one for the site of two databases and one for the site of
// four, so a change to its test body affects both.
class GotoOnASite : public ::testing::TestWithParam<DoorRow> {};

// GOTO reads the count columns as a number, adds one and writes back at most four characters: 9999
// becomes 10000 and is cut to 1000, -3 becomes -2, and 1.5 becomes 2.5. Records match by the first
// four characters of their name, and each match is raised: TECH 2 and TECHX5 become TECH 3 and
// TECH 6, and the reply reports 6, the later of the two.
TEST_P(GotoOnASite, GivesItsReplyAndDoorFile) {
    // Two rules decide what the rows expect of a record's text. New search words start at their
    // fixed column: "TECH 4    .0" is twelve characters long, so twelve blanks go in before X. And
    // reading stops at the first label: in the row with :JUNK, the line WX 5 stands after it and
    // is not seen, so WX starts again at 1.
    run_row(GetParam());
}

// The slots kept for stale records run from 2 to the number of databases plus the position of the
// chosen one plus 3. With two databases that is 2 + 1 + 3 = 6 for TECH and 2 + 2 + 3 = 7 for WX;
// change the site's databases and the expected files of the stale-record rows change too. Since
// row_name supplies the test names, and googletest wants them unique within an instantiation, a
// new row needs a name of its own.
INSTANTIATE_TEST_SUITE_P(GotoCommand, GotoOnASite, ::testing::ValuesIn(kGotoRows),
                         row_name);

// The door section GOTO writes from the database's lines of VORLEN.CFG.
const DoorRow kSectionRows[] = {
    {"OneLetterNameFieldIsFilledToFive",
     {{"VORLEN.CFG", crlf({"BBS", " ", "Q   Quiz", "quelvan"})}},
     {"@U1 <U1> *GOTO Q"},
     {{"U1.OUT", crlf({opened("Q", "1")})},
      {"U1.BAT", crlf({"@GOTO Q", "Q    1", ":Q   ", "@ECHO OFF", "QUELVAN !Q   " + kArgs,
                       "EXIT"})}}},
    {"ShortDatabaseLineGivesShortLabel",
     {{"VORLEN.CFG", crlf({"BBS", " ", "ab", "quelvan"})}},
     {"@U1 <U1> *GOTO AB"},
     {{"U1.OUT", crlf({opened("AB", "1")})},
      {"U1.BAT",
       crlf({"@GOTO AB", "AB   1", ":AB", "@ECHO OFF", "QUELVAN !AB" + kArgs, "EXIT"})}}},
    {"LaunchCommandKeepsItsBlanksAndIsUpperCased",
     {{"VORLEN.CFG", crlf({"BBS", " ", "wx  Weather", "  c:\\bin\\quelvan.exe  "})}},
     {"@U1 <U1> *GOTO WX"},
     {{"U1.BAT", crlf({"@GOTO WX", "WX   1", ":WX  ", "@ECHO OFF",
                       "  C:\\BIN\\QUELVAN.EXE   !WX  " + kArgs, "EXIT"})}}},
    {"OtherProgramGetsNoDatabaseField",
     {{"VORLEN.CFG", crlf({"BBS", " ", "CHAT Chat room", "chatprog /a"})}},
     {"@U1 <U1> *GOTO CHAT"},
     {{"U1.BAT", crlf({"@GOTO CHAT", "CHAT 1", ":CHAT", "@ECHO OFF",
                       "CHATPROG /A" + kArgs, "EXIT"})}}},
    {"EmptyLaunchCommandLine",
     {{"VORLEN.CFG", crlf({"BBS", " ", "TECH Tech", "", "WX   Weather", "QUELVAN"})}},
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.BAT", crlf({"@GOTO TECH", "TECH 1", ":TECH", "@ECHO OFF", kArgs, "EXIT"})}}},
    {"FirstOfTwoEqualNamesWins",
     {{"VORLEN.CFG", crlf({"BBS", " ", "TECH One", "PROGONE", "TECH Two", "PROGTWO"})}},
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.BAT",
       crlf({"@GOTO TECH", "TECH 1", ":TECH", "@ECHO OFF", "PROGONE" + kArgs, "EXIT"})}}},
};

// These rows supply VORLEN.CFG themselves. After two leading lines it holds pairs, a database line
// and then its launch command. The first four characters of the database line become the label, so
// "Q   Quiz" gives a label of Q and three blanks, while a line of just "ab" gives :AB with none.
// The record fills the name to five characters in either case, which puts the count in the sixth.
class GotoSection : public ::testing::TestWithParam<DoorRow> {};

// The launch command is upper-cased with its outer blanks intact, and the arguments follow it.
// Where the command runs QUELVAN, bare or with a path, a blank, an exclamation mark and the
// label's name come in between; CHATPROG /A gets the arguments alone. An empty command still
// yields a line, made up of nothing but the arguments.
TEST_P(GotoSection, ComesFromTheDatabaseLines) {
    run_row(GetParam());
}

// The prefix GotoCommand can be used here as well as for GotoOnASite, because googletest needs it
// to be unique only within one parameterised suite.
INSTANTIATE_TEST_SUITE_P(GotoCommand, GotoSection, ::testing::ValuesIn(kSectionRows),
                         row_name);

// GOTO on the site of four databases whose door files are in doors\ for
// the user USER1: the slot ranges grow with the four databases.
const std::string kUnknownTitle[] = {
    "You have not selected a valid database !",
    "Help is available by entering DOOR HELP at this time",
    "or enter GOTO one of the following database names"};
// A door file in the no-door form, as EXIT leaves it (no final line end).
const std::string kClosedFile =
    crlf({"@GOTO NONE", "TECH 2", "OLDD 1"}) + no_door_section;

// Builds a row for a request that names no offered database. kClosedFile is both the starting file
// and the expected one, so a GOTO that rewrote the records or opened a door would fail the
// comparison. TEC and W belong here because a word shorter than the database name does not match
// it, while a longer one is cut to four characters, as WEATHER is to WEAT. The reply lists OLDD 1
// although no such database is offered.
DoorRow unknown_database_row(const char* name, const std::string& request) {
    return {
        name,
        four_database_site({{"doors/USER1.BAT", kClosedFile}}),
        {request},
        {{"USER1.OUT", info_reply({kUnknownTitle[0], kUnknownTitle[1], kUnknownTitle[2]},
                                  {"No database is presently open",
                                   "The following configurations are valid", "",
                                   "Name-Used- -Last file-    -Current search string-",
                                   "TECH 2", "OLDD 1"})},
         {"doors/USER1.BAT", kClosedFile}}};
}

// For TECH the kept range ends at 4 + 1 + 3 = 8. In the row with OLD1 to OLD7 the empty line fills
// slot 4, so OLD6 is in slot 8 and stays, and OLD7 in slot 9 goes. WX in slot 10 and TECH in slot
// 11 lie past the range but are offered, so they stay. In the row of 105 records, R100 to R106
// fill slots 2 to 8, which leaves 105 - 7 = 98 to be reported as dropped.
const DoorRow kFourDatabaseRows[] = {
    {"FirstGotoOfANewUser",
     four_database_site(),
     {"@USER1 <USER1> *GOTO TECH"},
     {{"USER1.OUT", crlf({opened("TECH", "1", "USER1")})},
      {"doors/USER1.BAT", crlf({"@GOTO TECH", "TECH 1"}) + tech_section}}},
    {"RequestInLowerCaseWithSearchWord",
     four_database_site(),
     {"@user1 <user1> *goto tech antenna"},
     {{"USER1.OUT", crlf({opened("TECH", "1", "USER1")})},
      {"doors/USER1.BAT",
       crlf({"@GOTO TECH", "TECH 1                  ANTENNA"}) + tech_section}}},
    {"GotoOfTheOpenDatabaseRaisesTheCount",
     four_database_site(
         {{"doors/USER1.BAT",
           crlf({"@GOTO TECH", "WX   3", "TECH 12        .042   N0CALL,ANTENNA"}) +
               tech_section}}),
     {"@USER1 <USER1> *GOTO TECH"},
     {{"USER1.OUT", crlf({opened("TECH", "13", "USER1")})},
      {"doors/USER1.BAT",
       crlf({"@GOTO TECH", "WX   3", "TECH 13        .042   N0CALL,ANTENNA"}) +
           tech_section}}},
    {"GotoAfterExitWritesOnlyTheOpenedLine",
     four_database_site(),
     {"@USER1 <USER1> *GOTO TECH", "@USER1 <USER1> *EXIT", "@USER1 <USER1> *GOTO WX"},
     {{"USER1.OUT", crlf({opened("WX", "1", "USER1")})},
      {"doors/USER1.BAT", crlf({"@GOTO WX", "TECH 1", "WX   1"}) + wx_section}}},
    {"ProgramOtherThanTheServer",
     four_database_site(),
     {"@USER1 <USER1> *GOTO NEWS"},
     {{"USER1.OUT", crlf({opened("NEWS", "1", "USER1")})},
      {"doors/USER1.BAT", crlf({"@GOTO NEWS", "NEWS 1"}) + news_section}}},
    {"UseCountPastFourDigitsIsCut",
     four_database_site(
         {{"doors/USER1.BAT", crlf({"@GOTO TECH", "TECH 9999"}) + tech_section}}),
     {"@USER1 <USER1> *GOTO TECH"},
     {{"USER1.OUT", crlf({opened("TECH", "1000", "USER1")})},
      {"doors/USER1.BAT", crlf({"@GOTO TECH", "TECH 1000"}) + tech_section}}},
    unknown_database_row("UnknownDatabaseChangesNothing", "@USER1 <USER1> *GOTO JUNK"),
    unknown_database_row("MissingDatabaseWordChangesNothing", "@USER1 <USER1> *GOTO"),
    unknown_database_row("ShortPrefixOfADatabaseChangesNothing",
                         "@USER1 <USER1> *GOTO TEC"),
    unknown_database_row("OneLetterPrefixChangesNothing", "@USER1 <USER1> *GOTO W"),
    {"UnknownDatabaseForAUserWithoutDoorFileMakesNone",
     four_database_site(),
     {"@USER1 <USER1> *GOTO JUNK"},
     {{"USER1.OUT", info_reply({kUnknownTitle[0], kUnknownTitle[1], kUnknownTitle[2]},
                               {"No database is presently open",
                                "No configurations have been entered"})},
      {"doors/USER1.BAT", kMissing}}},
    // TECH at position 1 keeps slots 2 to 8. The records of databases the
    // sysop removed stand before the user's WX record.
    {"StaleRecordsDoNotCostALiveOne",
     four_database_site({{"doors/USER1.BAT",
                          crlf({"@GOTO WX", "OLD1 1", "OLD2 1", "", "OLD3 1", "OLD4 1",
                                "OLD5 1", "OLD6 1", "OLD7 1", "WX   4", "TECH 2"}) +
                              wx_section}}),
     {"@USER1 <USER1> *GOTO TECH"},
     {{"USER1.OUT", crlf({closed("WX"), opened("TECH", "3", "USER1")})},
      {"doors/USER1.BAT", crlf({"@GOTO TECH", "OLD1 1", "OLD2 1", "OLD3 1", "OLD4 1",
                                "OLD5 1", "OLD6 1", "WX   4", "TECH 3"}) +
                              tech_section}}},
    // A door file edited by hand can hold more record lines than the 99
    // slots. The rewrite keeps the stale records of slots 2 to 8; the new
    // record takes the place of the first stale record that goes, and the
    // sysop is told how many went.
    {"DoorFileWithMoreRecordLinesThanSlots",
     four_database_site(
         {{"doors/USER1.BAT",
           crlf(Lines{"@GOTO NONE"} + numbered("R", 100, 105, " 1")) + no_door_section}}),
     {"@USER1 <USER1> *GOTO TECH"},
     {{"USER1.OUT", crlf({opened("TECH", "1", "USER1")})},
      {"doors/USER1.BAT",
       crlf(Lines{"@GOTO TECH"} + numbered("R", 100, 7, " 1") + Lines{"TECH 1"}) +
           tech_section}},
     {"*** Vorlen *** DOORS\\USER1.BAT held more than 99 configuration records; 98 were "
      "dropped"}},
    {"RecordLinesAfterTheLabelAreRegenerated",
     four_database_site({{"doors/USER1.BAT", crlf({"@GOTO TECH", "TECH 1", ":TECH",
                                                   "WX   7", "@ECHO OFF"})}}),
     {"@USER1 <USER1> *GOTO WX"},
     {{"doors/USER1.BAT", crlf({"@GOTO WX", "TECH 1", "WX   1"}) + wx_section}}},
    // After the server rewrites a closed door file, its "@EXIT" ends in CR LF.
    {"DoorFileOfTheServerWithFinalLineEnd",
     four_database_site({{"doors/USER1.BAT",
                          crlf({"@GOTO NONE", "TECH 4    .042   N0CALL  ANTENNA", ":NONE",
                                "@COPY VORLEN.TXT %1.OUT > Text.txt", "@EXIT"})}}),
     {"@USER1 <USER1> *GOTO TECH"},
     {{"USER1.OUT", crlf({opened("TECH", "5", "USER1")})},
      {"doors/USER1.BAT",
       crlf({"@GOTO TECH", "TECH 5    .042   N0CALL  ANTENNA"}) + tech_section}}},
};

// Sends the second table through the test body of GotoOnASite. The prefix has to differ from
// GotoCommand, which this suite already uses, and it keeps apart rows that bear the same name in
// both tables, such as GotoAfterExitWritesOnlyTheOpenedLine.
INSTANTIATE_TEST_SUITE_P(GotoOnFourDatabases, GotoOnASite,
                         ::testing::ValuesIn(kFourDatabaseRows), row_name);

TEST(GotoOnFourDatabases, GotoFromOneDatabaseToAnother) {
    // One site carries its files from run to run, so the order of the requests matters: each later
    // run reads the door file that the one before it wrote.
    MemoryDoorSite site(four_database_site());
    EXPECT_EQ(site.run("@USER1 <USER1> *GOTO TECH").status, 0);
    EXPECT_EQ(site.run("@USER1 <USER1> *GOTO WX").status, 0);
    // The closing line comes before the opening one. WX has no record yet and is added after TECH,
    // whose count stays at 1 because closing a door is not a use.
    site.expect_files(
        {{"USER1.OUT", crlf({closed("TECH"), opened("WX", "1", "USER1")})},
         {"doors/USER1.BAT", crlf({"@GOTO WX", "TECH 1", "WX   1"}) + wx_section}});
    EXPECT_EQ(site.run("@USER1 <USER1> *GOTO TECH").status, 0);
    // TECH already has a record, so it is raised from 1 to 2 where it stands, ahead of WX.
    // Reopening a database does not move its record.
    site.expect_files(
        {{"USER1.OUT", crlf({closed("WX"), opened("TECH", "2", "USER1")})},
         {"doors/USER1.BAT", crlf({"@GOTO TECH", "TECH 2", "WX   1"}) + tech_section}});
}

TEST(GotoOnFourDatabases, SearchWords) {
    // Words are numbered with the database name as word 1, which is why the arguments start at W2
    // and X2.
    MemoryDoorSite site(four_database_site());
    // A new record takes words 2 to 5.
    EXPECT_EQ(site.run("@USER1 <USER1> *GOTO TECH W2 W3 W4 W5 W6 W7").status, 0);
    // W6 and W7 are cut off, being past word 5. The eighteen blanks after the count cover the rest
    // of the count field and the empty last-file field, so that W2 starts in the search column.
    EXPECT_EQ(site.read("doors/USER1.BAT"),
              crlf({"@GOTO TECH", "TECH 1                  W2 W3 W4 W5"}) + tech_section);
    // Without words the saved string stays.
    EXPECT_EQ(site.run("@USER1 <USER1> *GOTO TECH").status, 0);
    EXPECT_EQ(site.read("doors/USER1.BAT"),
              crlf({"@GOTO TECH", "TECH 2                  W2 W3 W4 W5"}) + tech_section);
    // An updated record takes words 2 to 7; an eighth word is not read.
    EXPECT_EQ(site.run("@USER1 <USER1> *GOTO TECH X2  X3 X4 X5 X6 X7 X8").status, 0);
    // The new words replace the whole saved string and are not added to it. The two blanks typed
    // between X2 and X3 come out as one, since the request is split into words and joined again.
    EXPECT_EQ(
        site.read("doors/USER1.BAT"),
        crlf({"@GOTO TECH", "TECH 3                  X2 X3 X4 X5 X6 X7"}) + tech_section);
}

TEST(GotoOnFourDatabases, LongWordOpensTheDatabaseOfItsFirstFourCharacters) {
    MemoryDoorSite site(four_database_site());
    EXPECT_EQ(site.run("@USER1 <USER1> *GOTO WEATHER").status, 0);
    // The name field takes five characters of the word typed, WEATH, so the count follows with no
    // blank between. The @GOTO line and the section carry the database's own name, WEAT, and these
    // two have to agree for the batch file's jump to reach its label.
    site.expect_files(
        {{"USER1.OUT", crlf({opened("WEAT", "1", "USER1")})},
         {"doors/USER1.BAT", crlf({"@GOTO WEAT", "WEATH1"}) + weat_section}});
    // Only the first four characters identify the record.
    EXPECT_EQ(site.run("@USER1 <USER1> *GOTO WEAT").status, 0);
    // The name field is written anew from the word typed this time, so WEATH1 turns into WEAT 2. A
    // count of 2 in a single record shows that the old one was found and no second one was added.
    site.expect_files(
        {{"USER1.OUT", crlf({opened("WEAT", "2", "USER1")})},
         {"doors/USER1.BAT", crlf({"@GOTO WEAT", "WEAT 2"}) + weat_section}});
}

// 120 stale records, then the user's TECH record: the live record past
// slot 100 is kept as it stands, WX gets its record, and only stale records
// go (8 of the 120 are within WX's range, slots 2 to 9).
TEST(GotoOnFourDatabases, LiveRecordPastTheHundredthSlotIsKept) {
    // Behind the @GOTO line in slot 1 and the stale records in slots 2 to 121, this record stands
    // in slot 122. Its count, last file and words are all filled in, so a loss of any of them
    // would show in the comparisons below.
    const std::string tech = "TECH 5    .042   N0CALL ANTENNA TUNER";
    MemoryDoorSite site(four_database_site(
        {{"doors/USER1.BAT",
          crlf(Lines{"@GOTO TECH"} + numbered("S", 100, 120, " 1") + Lines{tech}) +
              tech_section}}));
    InProcessRun run = site.run("@USER1 <USER1> *GOTO WX");
    EXPECT_EQ(run.status, 0);
    // The figure is 120 - 8 = 112. It counts the stale records that went; the TECH record is kept
    // and so is not part of it, and the new WX record does not alter it. The run still ends with
    // status 0, as the message is a notice and not a failure.
    EXPECT_EQ(run.console, Lines{"*** Vorlen *** DOORS\\USER1.BAT held more than 99 "
                                 "configuration records; 112 were dropped"});
    // WX 1 comes between the stale records and TECH because it takes the slot of the first stale
    // record that goes, S108 in slot 10, and TECH closes up behind it. TECH still reads 5, since
    // this run closes its door without using it.
    site.expect_files(
        {{"USER1.OUT", crlf({closed("TECH"), opened("WX", "1", "USER1")})},
         {"doors/USER1.BAT",
          crlf(Lines{"@GOTO WX"} + numbered("S", 100, 8, " 1") + Lines{"WX   1", tech}) +
              wx_section}});

    // The TECH record goes on counting from where it was, its last file and
    // saved search string kept; the file is short now, so nothing is said.
    // TECH's range is slots 2 to 8: the eighth stale record goes.
    run = site.run("@USER1 <USER1> *GOTO TECH");
    // The file now has ten records: S100 to S107 in slots 2 to 9, WX in slot 10 and TECH in slot
    // 11. S107 is dropped in this run without a word, because the notice depends on the file
    // holding more than 99 records and not on whether a stale one goes.
    EXPECT_EQ(run.console, Lines{});
    site.expect_files({{"USER1.OUT", crlf({closed("WX"), opened("TECH", "6", "USER1")})},
                       {"doors/USER1.BAT",
                        crlf(Lines{"@GOTO TECH"} + numbered("S", 100, 7, " 1") +
                             Lines{"WX   1", "TECH 6    .042   N0CALL ANTENNA TUNER"}) +
                            tech_section}});
}

TEST(GotoCommand, SwitchingDatabasesClosesThePreviousOne) {
    // WX is opened first so that its record takes the earlier slot. The last expectation can then
    // tell a record updated in place from one that was moved or added again.
    MemoryDoorSite site;
    site.run("@U1 <U1> *GOTO WX");
    EXPECT_EQ(site.run("@U1 <U1> *GOTO TECH").status, 0);
    site.expect_files(
        {{"U1.OUT", crlf({closed("WX"), opened("TECH", "1")})},
         {"U1.BAT", crlf(Lines{"@GOTO TECH", "WX   1", "TECH 1"} + kTechSection)}});
    EXPECT_EQ(site.run("@U1 <U1> *GOTO WX").status, 0);
    // WX goes from 1 to 2 in its old place before TECH, and TECH still reads 1. The reply must
    // take its number from the record of the database being opened, not from the last record in
    // the file.
    site.expect_files(
        {{"U1.OUT", crlf({closed("TECH"), opened("WX", "2")})},
         {"U1.BAT", crlf(Lines{"@GOTO WX", "WX   2", "TECH 1"} + kWxSection)}});
}

// The record keeps the five characters typed; the next GOTO by the
// database's own name finds it by its first four.
TEST(GotoCommand, LongWordOpensByFirstFourAndKeepsFiveInNameField) {
    // WEAT is the one database on this site, so both requests can open nothing else, and any
    // difference between the two door files comes from the word typed.
    MemoryDoorSite site({{"VORLEN.CFG", crlf({"BBS", " ", "WEAT Weather", "QUELVAN"})}});
    // One section serves both expectations. Its label and its !WEAT field come from the
    // configuration line and not from the request, so WEATHER and WEAT must give the same lines
    // after the record.
    const Lines section = {":WEAT", "@ECHO OFF", "QUELVAN !WEAT" + kArgs, "EXIT"};
    EXPECT_EQ(site.run("@U1 <U1> *GOTO WEATHER").status, 0);
    // The count stands in the sixth column whether or not a blank precedes it. Code that split
    // records at blanks would take WEATH1 for a name without a count, so they have to be read by
    // column.
    site.expect_files({{"U1.OUT", crlf({opened("WEAT", "1")})},
                       {"U1.BAT", crlf(Lines{"@GOTO WEAT", "WEATH1"} + section)}});
    EXPECT_EQ(site.run("@U1 <U1> *GOTO WEAT").status, 0);
    // If all five characters were compared, WEATH would not match WEAT, and the file would gain a
    // second record with a count of 1 in place of this single one with 2.
    site.expect_files({{"U1.OUT", crlf({opened("WEAT", "2")})},
                       {"U1.BAT", crlf(Lines{"@GOTO WEAT", "WEAT 2"} + section)}});
}

}  // namespace
}  // namespace quelvan::test
