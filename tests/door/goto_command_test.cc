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

const std::string kTechRecord = "TECH 7    .042          ANTENNA TUNER";

// One GOTO (or a few requests ending in one) on a site: its reply and the
// door file after.
const DoorRow kGotoRows[] = {
    {"FirstGotoOfNewUserWritesRecordAndSection",
     standard_site(),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", text({opened("TECH", "1")})},
      {"U1.BAT", text(Lines{"@GOTO TECH", "TECH 1"} + kTechSection)}}},
    {"LowerCaseRequestIsUpperCased",
     standard_site(),
     {"   @u1 <u1> *goto tech"},
     {{"U1.OUT", text({opened("TECH", "1")})},
      {"U1.BAT", text(Lines{"@GOTO TECH", "TECH 1"} + kTechSection)}}},
    {"TwoLetterNameKeepsItsBlanks",
     standard_site(),
     {"@U1 <U1> *GOTO wx rain  snow"},
     {{"U1.OUT", text({opened("WX", "1")})},
      {"U1.BAT",
       text(Lines{"@GOTO WX", "WX   1" + blanks(18) + "RAIN SNOW"} + kWxSection)}}},
    {"NewRecordTakesWordsTwoToFive",
     standard_site(),
     {"@U1 <U1> *GOTO TECH a b c d e f g"},
     {{"U1.BAT",
       text(Lines{"@GOTO TECH", "TECH 1" + blanks(18) + "A B C D"} + kTechSection)}}},
    {"UpdatedRecordTakesWordsTwoToSeven",
     standard_site({{"U1.BAT", text(Lines{"@GOTO TECH", kTechRecord} + kTechSection)}}),
     {"@U1 <U1> *GOTO TECH a b c d e f g"},
     {{"U1.OUT", text({opened("TECH", "8")})},
      {"U1.BAT",
       text(Lines{"@GOTO TECH", "TECH 8    .042          A B C D E F"} + kTechSection)}}},
    {"SecondGotoWithoutWordsKeepsSearchAndLastFile",
     standard_site({{"U1.BAT", text(Lines{"@GOTO TECH", kTechRecord} + kTechSection)}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", text({opened("TECH", "8")})},
      {"U1.BAT", text(Lines{"@GOTO TECH", "TECH 8    .042          ANTENNA TUNER"} +
                      kTechSection)}}},
    {"ShortRecordGetsBlankLastFileWhenWordsAreGiven",
     standard_site(
         {{"U1.BAT", text(Lines{"@GOTO TECH", "TECH 4    .0"} + kTechSection)}}),
     {"@U1 <U1> *GOTO TECH x"},
     {{"U1.BAT",
       text(Lines{"@GOTO TECH", "TECH 5    .0" + blanks(12) + "X"} + kTechSection)}}},
    {"GotoAfterExitWritesOnlyTheOpenedLine",
     standard_site(),
     {"@U1 <U1> *GOTO TECH", "@U1 <U1> *EXIT", "@U1 <U1> *GOTO WX"},
     {{"U1.OUT", text({opened("WX", "1")})},
      {"U1.BAT", text(Lines{"@GOTO WX", "TECH 1", "WX   1"} + kWxSection)}}},
    {"FourDigitCountIsCutToItsFirstFourDigits",
     standard_site(
         {{"U1.BAT", text(Lines{"@GOTO TECH", "TECH 9999 .001"} + kTechSection)}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", text({opened("TECH", "1000")})},
      {"U1.BAT", text(Lines{"@GOTO TECH", "TECH 1000 .001"} + kTechSection)}}},
    // "12x " reads as 12; a record of only the name reads as count 0. The
    // use count reported is that of the last record updated.
    {"CountIsTheNumericValueOfItsColumns",
     standard_site(
         {{"U1.BAT", text(Lines{"@GOTO NONE", "TECH 12x  .001          OLD", "TECH"} +
                          kTechSection)}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", text({opened("TECH", "1")})},
      {"U1.BAT", text(Lines{"@GOTO TECH", "TECH 13   .001          OLD", "TECH 1"} +
                      kTechSection)}}},
    {"RealUseCountGoesUpByOne",
     standard_site({{"U1.BAT", "@GOTO NONE\r\nTECH 1.5  .001\r\n" + kNoDoor}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", text({opened("TECH", "2.5")})}}},
    {"NegativeUseCountGoesUpByOne",
     standard_site({{"U1.BAT", "@GOTO NONE\r\nTECH -3   .001\r\n" + kNoDoor}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", text({opened("TECH", "-2")})},
      {"U1.BAT", text(Lines{"@GOTO TECH", "TECH -2   .001"} + kTechSection)}}},
    {"EveryMatchingRecordIsUpdated",
     standard_site({{"U1.BAT", text(Lines{"@GOTO TECH", "TECH 2    .001          A",
                                          "WX   3", "TECHX5    .002          B"} +
                                    kTechSection)}}),
     {"@U1 <U1> *GOTO TECH new words"},
     {{"U1.OUT", text({opened("TECH", "6")})},
      {"U1.BAT", text(Lines{"@GOTO TECH", "TECH 3    .001          NEW WORDS", "WX   3",
                            "TECH 6    .002          NEW WORDS"} +
                      kTechSection)}}},
    {"EmptyLineAmongRecordsIsTheFreeSlot",
     standard_site({{"U1.BAT", "@GOTO NONE\r\n\r\nTECH 2\r\n" + kNoDoor}}),
     {"@U1 <U1> *GOTO WX"},
     {{"U1.BAT", text(Lines{"@GOTO WX", "WX   1", "TECH 2"} + kWxSection)}}},
    {"LabelLineEndsTheRecordsAndTheRestIsRegenerated",
     standard_site({{"U1.BAT", text({"@GOTO TECH", "TECH 2", ":JUNK", "WX   5", ":TECH",
                                     "@ECHO OFF", "SOMETHING ELSE", "EXIT"})}}),
     {"@U1 <U1> *GOTO WX"},
     {{"U1.OUT", text({closed("TECH"), opened("WX", "1")})},
      {"U1.BAT", text(Lines{"@GOTO WX", "TECH 2", "WX   1"} + kWxSection)}}},
    {"EmptyDoorFileReadsAsNoDoorWithoutRecords",
     standard_site({{"U1.BAT", ""}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", text({opened("TECH", "1")})},
      {"U1.BAT", text(Lines{"@GOTO TECH", "TECH 1"} + kTechSection)}}},
    {"GotoLineNamingRemovedDatabaseCountsAsNoDoor",
     standard_site({{"U1.BAT", text({"@GOTO OLDB", "OLDB 3", ":OLDB", "@ECHO OFF",
                                     "QUELVAN !OLDB" + kArgs, "EXIT"})}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", text({opened("TECH", "1")})},
      {"U1.BAT", text(Lines{"@GOTO TECH", "OLDB 3", "TECH 1"} + kTechSection)}}},
    {"TrailingBlanksOfRecordsAreRemovedOnRewrite",
     standard_site({{"U1.BAT", "@GOTO NONE\r\nWX   3    \r\n" + kNoDoor}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.BAT", text(Lines{"@GOTO TECH", "WX   3", "TECH 1"} + kTechSection)}}},
    // n = 2, p = 1: slots 2 to 6 are kept, slot 7 (OLD6) is dropped; the
    // current record is always kept.
    {"StaleRecordsBeforeCurrentOnes",
     standard_site({{"U1.BAT", text(Lines{"@GOTO NONE", "OLD1 1", "OLD2 2", "OLD3 3",
                                          "OLD4 4", "OLD5 5", "OLD6 6", "TECH 2"}) +
                                   kNoDoor}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", text({opened("TECH", "3")})},
      {"U1.BAT", text(Lines{"@GOTO TECH", "OLD1 1", "OLD2 2", "OLD3 3", "OLD4 4",
                            "OLD5 5", "TECH 3"} +
                      kTechSection)}}},
    // n = 2, p = 2: slots 2 to 7 are written; the new record lands in slot 6.
    {"NewRecordGoesToFirstFreeSlotBeyondTheScanRange",
     standard_site(
         {{"U1.BAT",
           text({"@GOTO NONE", "OLD1 1", "OLD2 2", "OLD3 3", "TECH 2"}) + kNoDoor}}),
     {"@U1 <U1> *GOTO WX"},
     {{"U1.BAT",
       text(Lines{"@GOTO WX", "OLD1 1", "OLD2 2", "OLD3 3", "TECH 2", "WX   1"} +
            kWxSection)}}},
    // n = 2, p = 1: only slots 2 to 6 of the 99 stale records are written
    // back, and the new record finds no free slot.
    {"NoFreeSlotLosesTheNewRecord",
     standard_site({{"U1.BAT", text(Lines{"@GOTO NONE"} + numbered("S", 100, 99, " 1")) +
                                   kNoDoor}}),
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.OUT", text({opened("TECH", "1")})},
      {"U1.BAT",
       text(Lines{"@GOTO TECH"} + numbered("S", 100, 5, " 1") + kTechSection)}}},
    {"InvalidWordGivesHeaderAndInfoAndLeavesFileAlone",
     standard_site({{"U1.BAT", "@GOTO TECH\r\nTECH 2   \r\n:TECH\r\n@ECHO OFF\r\nX"}}),
     {"@U1 <U1> *GOTO NOPE"},
     {{"U1.OUT",
       text(info_head(kInvalidTitle, {"TECH Technical articles", "WX  Weather reports"}) +
            personal("U1", "The TECH database door is presently open", true,
                     {"TECH 2   "}))},
      {"U1.BAT", "@GOTO TECH\r\nTECH 2   \r\n:TECH\r\n@ECHO OFF\r\nX"}}},
    {"MissingWordForNewUserCreatesNoDoorFile",
     standard_site(),
     {"@U1 <U1> *GOTO"},
     {{"U1.OUT",
       text(info_head(kInvalidTitle, {"TECH Technical articles", "WX  Weather reports"}) +
            personal("U1", "", false, {}))},
      {"U1.BAT", kMissing}}},
};

class GotoOnASite : public ::testing::TestWithParam<DoorRow> {};

TEST_P(GotoOnASite, GivesItsReplyAndDoorFile) {
    run_row(GetParam());
}

INSTANTIATE_TEST_SUITE_P(GotoCommand, GotoOnASite, ::testing::ValuesIn(kGotoRows),
                         row_name);

// The door section GOTO writes from the database's lines of VORLEN.CFG.
const DoorRow kSectionRows[] = {
    {"OneLetterNameFieldIsFilledToFive",
     {{"VORLEN.CFG", crlf({"BBS", " ", "Q   Quiz", "quelvan"})}},
     {"@U1 <U1> *GOTO Q"},
     {{"U1.OUT", text({opened("Q", "1")})},
      {"U1.BAT", text({"@GOTO Q", "Q    1", ":Q   ", "@ECHO OFF", "QUELVAN !Q   " + kArgs,
                       "EXIT"})}}},
    {"ShortDatabaseLineGivesShortLabel",
     {{"VORLEN.CFG", crlf({"BBS", " ", "ab", "quelvan"})}},
     {"@U1 <U1> *GOTO AB"},
     {{"U1.OUT", text({opened("AB", "1")})},
      {"U1.BAT",
       text({"@GOTO AB", "AB   1", ":AB", "@ECHO OFF", "QUELVAN !AB" + kArgs, "EXIT"})}}},
    {"LaunchCommandKeepsItsBlanksAndIsUpperCased",
     {{"VORLEN.CFG", crlf({"BBS", " ", "wx  Weather", "  c:\\bin\\quelvan.exe  "})}},
     {"@U1 <U1> *GOTO WX"},
     {{"U1.BAT", text({"@GOTO WX", "WX   1", ":WX  ", "@ECHO OFF",
                       "  C:\\BIN\\QUELVAN.EXE   !WX  " + kArgs, "EXIT"})}}},
    {"OtherProgramGetsNoDatabaseField",
     {{"VORLEN.CFG", crlf({"BBS", " ", "CHAT Chat room", "chatprog /a"})}},
     {"@U1 <U1> *GOTO CHAT"},
     {{"U1.BAT", text({"@GOTO CHAT", "CHAT 1", ":CHAT", "@ECHO OFF",
                       "CHATPROG /A" + kArgs, "EXIT"})}}},
    {"EmptyLaunchCommandLine",
     {{"VORLEN.CFG", crlf({"BBS", " ", "TECH Tech", "", "WX   Weather", "QUELVAN"})}},
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.BAT", text({"@GOTO TECH", "TECH 1", ":TECH", "@ECHO OFF", kArgs, "EXIT"})}}},
    {"FirstOfTwoEqualNamesWins",
     {{"VORLEN.CFG", crlf({"BBS", " ", "TECH One", "PROGONE", "TECH Two", "PROGTWO"})}},
     {"@U1 <U1> *GOTO TECH"},
     {{"U1.BAT",
       text({"@GOTO TECH", "TECH 1", ":TECH", "@ECHO OFF", "PROGONE" + kArgs, "EXIT"})}}},
};

class GotoSection : public ::testing::TestWithParam<DoorRow> {};

TEST_P(GotoSection, ComesFromTheDatabaseLines) {
    run_row(GetParam());
}

INSTANTIATE_TEST_SUITE_P(GotoCommand, GotoSection, ::testing::ValuesIn(kSectionRows),
                         row_name);

TEST(GotoCommand, SwitchingDatabasesClosesThePreviousOne) {
    MemoryDoorSite site;
    site.run("@U1 <U1> *GOTO WX");
    EXPECT_EQ(site.run("@U1 <U1> *GOTO TECH").status, 0);
    site.expect_files(
        {{"U1.OUT", text({closed("WX"), opened("TECH", "1")})},
         {"U1.BAT", text(Lines{"@GOTO TECH", "WX   1", "TECH 1"} + kTechSection)}});
    EXPECT_EQ(site.run("@U1 <U1> *GOTO WX").status, 0);
    site.expect_files(
        {{"U1.OUT", text({closed("TECH"), opened("WX", "2")})},
         {"U1.BAT", text(Lines{"@GOTO WX", "WX   2", "TECH 1"} + kWxSection)}});
}

// The record keeps the five characters typed; the next GOTO by the
// database's own name finds it by its first four.
TEST(GotoCommand, LongWordOpensByFirstFourAndKeepsFiveInNameField) {
    MemoryDoorSite site({{"VORLEN.CFG", crlf({"BBS", " ", "WEAT Weather", "QUELVAN"})}});
    const Lines section = {":WEAT", "@ECHO OFF", "QUELVAN !WEAT" + kArgs, "EXIT"};
    EXPECT_EQ(site.run("@U1 <U1> *GOTO WEATHER").status, 0);
    site.expect_files({{"U1.OUT", text({opened("WEAT", "1")})},
                       {"U1.BAT", text(Lines{"@GOTO WEAT", "WEATH1"} + section)}});
    EXPECT_EQ(site.run("@U1 <U1> *GOTO WEAT").status, 0);
    site.expect_files({{"U1.OUT", text({opened("WEAT", "2")})},
                       {"U1.BAT", text(Lines{"@GOTO WEAT", "WEAT 2"} + section)}});
}

}  // namespace
}  // namespace quelvan::test
