// GOTO run in this process: the reply, and the door file it writes from
// the records it reads (use counts, search words, the free slot, stale
// records, the server's section for the database opened).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "door/door_texts.h"
#include "support/site_builder.h"
#include "support/site_runs.h"

namespace quelvan::test {
namespace {

using namespace door_texts;

// A site held in memory for the door manager, run in this process: the
// same calls as a temporary directory, so that a test reads as one.
class MemorySite {
  public:
    void write(const std::string& name, const std::string& bytes) {
        site_.write(name, bytes);
    }
    // A file's bytes; fails the test when it is missing.
    std::string read(const std::string& name) const {
        std::optional<std::string> bytes = site_.read(name);
        EXPECT_TRUE(bytes.has_value()) << name << " is missing";
        return bytes.value_or("");
    }
    bool exists(const std::string& name) const { return site_.exists(name); }
    void mkdir(const std::string& name) { site_.file_system().dirs.insert(name); }
    InProcessRun run(const std::string& line) { return site_.vorlen(line); }

  private:
    InProcessSite site_{SiteBuilder()};
};

InProcessRun door(MemorySite& dir, const std::string& line) {
    return dir.run(line);
}

TEST(GotoCommand, FirstGotoOfNewUserWritesRecordAndSection) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    InProcessRun r = door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 1    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"), text(Lines{"@GOTO TECH", "TECH 1"} + kTechSection));
}

TEST(GotoCommand, LowerCaseRequestIsUpperCased) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    InProcessRun r = door(dir, "   @u1 <u1> *goto tech");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 1    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"), text(Lines{"@GOTO TECH", "TECH 1"} + kTechSection));
}

TEST(GotoCommand, TwoLetterNameKeepsItsBlanks) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *GOTO wx rain  snow");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The WX   database door has been opened by U1   ( 1    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO WX", "WX   1" + blanks(18) + "RAIN SNOW"} + kWxSection));
}

TEST(GotoCommand, NewRecordTakesWordsTwoToFive) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *GOTO TECH a b c d e f g");
    EXPECT_EQ(
        dir.read("U1.BAT"),
        text(Lines{"@GOTO TECH", "TECH 1" + blanks(18) + "A B C D"} + kTechSection));
}

TEST(GotoCommand, UpdatedRecordTakesWordsTwoToSeven) {
    MemorySite dir;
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

TEST(GotoCommand, SecondGotoWithoutWordsKeepsSearchAndLastFile) {
    MemorySite dir;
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

TEST(GotoCommand, ShortRecordGetsBlankLastFileWhenWordsAreGiven) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", text(Lines{"@GOTO TECH", "TECH 4    .0"} + kTechSection));
    door(dir, "@U1 <U1> *GOTO TECH x");
    EXPECT_EQ(
        dir.read("U1.BAT"),
        text(Lines{"@GOTO TECH", "TECH 5    .0" + blanks(12) + "X"} + kTechSection));
}

TEST(GotoCommand, SwitchingDatabasesClosesThePreviousOne) {
    MemorySite dir;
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

TEST(GotoCommand, GotoAfterExitWritesOnlyTheOpenedLine) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *GOTO TECH");
    door(dir, "@U1 <U1> *EXIT");
    door(dir, "@U1 <U1> *GOTO WX");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The WX   database door has been opened by U1   ( 1    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO WX", "TECH 1", "WX   1"} + kWxSection));
}

TEST(GotoCommand, LongWordOpensByFirstFourAndKeepsFiveInNameField) {
    MemorySite dir;
    dir.write("VORLEN.CFG", crlf({"BBS", " ", "WEAT Weather", "QUELVAN"}));
    door(dir, "@U1 <U1> *GOTO WEATHER");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The WEAT database door has been opened by U1   ( 1    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"), text({"@GOTO WEAT", "WEATH1", ":WEAT", "@ECHO OFF",
                                        "QUELVAN !WEAT" + kArgs, "EXIT"}));
    door(dir, "@U1 <U1> *GOTO WEAT");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The WEAT database door has been opened by U1   ( 2    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"), text({"@GOTO WEAT", "WEAT 2", ":WEAT", "@ECHO OFF",
                                        "QUELVAN !WEAT" + kArgs, "EXIT"}));
}

TEST(GotoCommand, OneLetterNameFieldIsFilledToFive) {
    MemorySite dir;
    dir.write("VORLEN.CFG", crlf({"BBS", " ", "Q   Quiz", "quelvan"}));
    door(dir, "@U1 <U1> *GOTO Q");
    EXPECT_EQ(dir.read("U1.BAT"), text({"@GOTO Q", "Q    1", ":Q   ", "@ECHO OFF",
                                        "QUELVAN !Q   " + kArgs, "EXIT"}));
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The Q    database door has been opened by U1   ( 1    times)"}));
}

TEST(GotoCommand, ShortDatabaseLineGivesShortLabel) {
    MemorySite dir;
    dir.write("VORLEN.CFG", crlf({"BBS", " ", "ab", "quelvan"}));
    door(dir, "@U1 <U1> *GOTO AB");
    EXPECT_EQ(dir.read("U1.BAT"), text({"@GOTO AB", "AB   1", ":AB", "@ECHO OFF",
                                        "QUELVAN !AB" + kArgs, "EXIT"}));
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The AB   database door has been opened by U1   ( 1    times)"}));
}

TEST(GotoCommand, FourDigitCountIsCutToItsFirstFourDigits) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", text(Lines{"@GOTO TECH", "TECH 9999 .001"} + kTechSection));
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 1000 times)"}));
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO TECH", "TECH 1000 .001"} + kTechSection));
}

TEST(GotoCommand, CountIsTheNumericValueOfItsColumns) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    // "12x " reads as 12; a record of only the name reads as count 0.
    dir.write("U1.BAT", text(Lines{"@GOTO NONE", "TECH 12x  .001          OLD", "TECH"} +
                             kTechSection));
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO TECH", "TECH 13   .001          OLD", "TECH 1"} +
                   kTechSection));
    // The use count reported is that of the last record updated.
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 1    times)"}));
}

TEST(GotoCommand, EveryMatchingRecordIsUpdated) {
    MemorySite dir;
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

TEST(GotoCommand, EmptyLineAmongRecordsIsTheFreeSlot) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", "@GOTO NONE\r\n\r\nTECH 2\r\n" + kNoDoor);
    door(dir, "@U1 <U1> *GOTO WX");
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO WX", "WX   1", "TECH 2"} + kWxSection));
}

TEST(GotoCommand, LabelLineEndsTheRecordsAndTheRestIsRegenerated) {
    MemorySite dir;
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

TEST(GotoCommand, EmptyDoorFileReadsAsNoDoorWithoutRecords) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", "");
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 1    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"), text(Lines{"@GOTO TECH", "TECH 1"} + kTechSection));
}

TEST(GotoCommand, GotoLineNamingRemovedDatabaseCountsAsNoDoor) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", text({"@GOTO OLDB", "OLDB 3", ":OLDB", "@ECHO OFF",
                              "QUELVAN !OLDB" + kArgs, "EXIT"}));
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 1    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO TECH", "OLDB 3", "TECH 1"} + kTechSection));
}

TEST(GotoCommand, TrailingBlanksOfRecordsAreRemovedOnRewrite) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", "@GOTO NONE\r\nWX   3    \r\n" + kNoDoor);
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO TECH", "WX   3", "TECH 1"} + kTechSection));
}

TEST(GotoCommand, LaunchCommandKeepsItsBlanksAndIsUpperCased) {
    MemorySite dir;
    dir.write("VORLEN.CFG",
              crlf({"BBS", " ", "wx  Weather", "  c:\\bin\\quelvan.exe  "}));
    door(dir, "@U1 <U1> *GOTO WX");
    EXPECT_EQ(dir.read("U1.BAT"),
              text({"@GOTO WX", "WX   1", ":WX  ", "@ECHO OFF",
                    "  C:\\BIN\\QUELVAN.EXE   !WX  " + kArgs, "EXIT"}));
}

TEST(GotoCommand, OtherProgramGetsNoDatabaseField) {
    MemorySite dir;
    dir.write("VORLEN.CFG", crlf({"BBS", " ", "CHAT Chat room", "chatprog /a"}));
    door(dir, "@U1 <U1> *GOTO CHAT");
    EXPECT_EQ(dir.read("U1.BAT"), text({"@GOTO CHAT", "CHAT 1", ":CHAT", "@ECHO OFF",
                                        "CHATPROG /A" + kArgs, "EXIT"}));
}

TEST(GotoCommand, EmptyLaunchCommandLine) {
    MemorySite dir;
    dir.write("VORLEN.CFG",
              crlf({"BBS", " ", "TECH Tech", "", "WX   Weather", "QUELVAN"}));
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.BAT"),
              text({"@GOTO TECH", "TECH 1", ":TECH", "@ECHO OFF", kArgs, "EXIT"}));
}

TEST(GotoCommand, FirstOfTwoEqualNamesWins) {
    MemorySite dir;
    dir.write("VORLEN.CFG",
              crlf({"BBS", " ", "TECH One", "PROGONE", "TECH Two", "PROGTWO"}));
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.BAT"), text({"@GOTO TECH", "TECH 1", ":TECH", "@ECHO OFF",
                                        "PROGONE" + kArgs, "EXIT"}));
}

TEST(GotoCommand, InvalidWordGivesHeaderAndInfoAndLeavesFileAlone) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    const std::string before = "@GOTO TECH\r\nTECH 2   \r\n:TECH\r\n@ECHO OFF\r\nX";
    dir.write("U1.BAT", before);
    InProcessRun r = door(dir, "@U1 <U1> *GOTO NOPE");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("U1.OUT"),
              text(info_head(kInvalidTitle,
                             {"TECH Technical articles", "WX  Weather reports"}) +
                   personal("U1", "The TECH database door is presently open", true,
                            {"TECH 2   "})));
    EXPECT_EQ(dir.read("U1.BAT"), before);
}

TEST(GotoCommand, MissingWordForNewUserCreatesNoDoorFile) {
    MemorySite dir;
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
TEST(GotoCommand, StaleRecordsBeforeCurrentOnes) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    const Lines stale = {"OLD1 1", "OLD2 2", "OLD3 3", "OLD4 4", "OLD5 5", "OLD6 6"};
    dir.write("U1.BAT", text(Lines{"@GOTO NONE"} + stale + Lines{"TECH 2"}) + kNoDoor);
    // n = 2, p = 1: slots 2 to 6 are kept, slot 7 (OLD6) is dropped.
    door(dir, "@U1 <U1> *GOTO TECH");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"The TECH database door has been opened by U1   ( 3    times)"}));
    EXPECT_EQ(dir.read("U1.BAT"), text(Lines{"@GOTO TECH", "OLD1 1", "OLD2 2", "OLD3 3",
                                             "OLD4 4", "OLD5 5", "TECH 3"} +
                                       kTechSection));
}

TEST(GotoCommand, NewRecordGoesToFirstFreeSlotBeyondTheScanRange) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT",
              text({"@GOTO NONE", "OLD1 1", "OLD2 2", "OLD3 3", "TECH 2"}) + kNoDoor);
    // n = 2, p = 2: slots 2 to 7 are written; the new record lands in slot 6.
    door(dir, "@U1 <U1> *GOTO WX");
    EXPECT_EQ(dir.read("U1.BAT"),
              text(Lines{"@GOTO WX", "OLD1 1", "OLD2 2", "OLD3 3", "TECH 2", "WX   1"} +
                   kWxSection));
}

TEST(GotoCommand, UseCountOfRealsAndSigns) {
    MemorySite dir;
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

TEST(GotoCommand, NoFreeSlotLosesTheNewRecord) {
    MemorySite dir;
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

}  // namespace
}  // namespace quelvan::test
