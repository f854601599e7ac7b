// GOTO end to end: the reply and the door file it leaves, byte for byte.
#include <gtest/gtest.h>

#include "door_site.h"

namespace quelvan::test {
namespace {

TEST(GotoTest, FirstGotoOfANewUser) {
    DoorSite site;
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *GOTO TECH"),
              crlf({"The TECH database door has been opened by USER1   ( 1    times)"}));
    EXPECT_EQ(site.door_file(), crlf({"@GOTO TECH", "TECH 1"}) + tech_section);
}

TEST(GotoTest, RequestInLowerCaseWithSearchWord) {
    DoorSite site;
    EXPECT_EQ(site.reply_to("@user1 <user1> *goto tech antenna"),
              crlf({"The TECH database door has been opened by USER1   ( 1    times)"}));
    EXPECT_EQ(site.door_file(),
              crlf({"@GOTO TECH", "TECH 1                  ANTENNA"}) + tech_section);
}

TEST(GotoTest, GotoOfTheOpenDatabaseRaisesTheCount) {
    DoorSite site;
    site.write_door_file(
        crlf({"@GOTO TECH", "WX   3", "TECH 12        .042   N0CALL,ANTENNA"}) +
        tech_section);
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *GOTO TECH"),
              crlf({"The TECH database door has been opened by USER1   ( 13   times)"}));
    EXPECT_EQ(site.door_file(),
              crlf({"@GOTO TECH", "WX   3", "TECH 13        .042   N0CALL,ANTENNA"}) +
                  tech_section);
}

TEST(GotoTest, GotoFromOneDatabaseToAnother) {
    DoorSite site;
    site.reply_to("@USER1 <USER1> *GOTO TECH");
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *GOTO WX"),
              crlf({"The TECH database door has been closed",
                    "The WX   database door has been opened by USER1   ( 1    times)"}));
    EXPECT_EQ(site.door_file(), crlf({"@GOTO WX", "TECH 1", "WX   1"}) + wx_section);

    EXPECT_EQ(site.reply_to("@USER1 <USER1> *GOTO TECH"),
              crlf({"The WX   database door has been closed",
                    "The TECH database door has been opened by USER1   ( 2    times)"}));
    EXPECT_EQ(site.door_file(), crlf({"@GOTO TECH", "TECH 2", "WX   1"}) + tech_section);
}

TEST(GotoTest, GotoAfterExitWritesOnlyTheOpenedLine) {
    DoorSite site;
    site.reply_to("@USER1 <USER1> *GOTO TECH");
    site.reply_to("@USER1 <USER1> *EXIT");
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *GOTO WX"),
              crlf({"The WX   database door has been opened by USER1   ( 1    times)"}));
    EXPECT_EQ(site.door_file(), crlf({"@GOTO WX", "TECH 1", "WX   1"}) + wx_section);
}

TEST(GotoTest, SearchWords) {
    DoorSite site;
    // A new record takes words 2 to 5.
    site.reply_to("@USER1 <USER1> *GOTO TECH W2 W3 W4 W5 W6 W7");
    EXPECT_EQ(site.door_file(),
              crlf({"@GOTO TECH", "TECH 1                  W2 W3 W4 W5"}) + tech_section);
    // Without words the saved string stays.
    site.reply_to("@USER1 <USER1> *GOTO TECH");
    EXPECT_EQ(site.door_file(),
              crlf({"@GOTO TECH", "TECH 2                  W2 W3 W4 W5"}) + tech_section);
    // An updated record takes words 2 to 7; an eighth word is not read.
    site.reply_to("@USER1 <USER1> *GOTO TECH X2  X3 X4 X5 X6 X7 X8");
    EXPECT_EQ(
        site.door_file(),
        crlf({"@GOTO TECH", "TECH 3                  X2 X3 X4 X5 X6 X7"}) + tech_section);
}

TEST(GotoTest, LongWordOpensTheDatabaseOfItsFirstFourCharacters) {
    DoorSite site;
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *GOTO WEATHER"),
              crlf({"The WEAT database door has been opened by USER1   ( 1    times)"}));
    EXPECT_EQ(site.door_file(), crlf({"@GOTO WEAT", "WEATH1"}) + weat_section);
    // Only the first four characters identify the record.
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *GOTO WEAT"),
              crlf({"The WEAT database door has been opened by USER1   ( 2    times)"}));
    EXPECT_EQ(site.door_file(), crlf({"@GOTO WEAT", "WEAT 2"}) + weat_section);
}

TEST(GotoTest, ProgramOtherThanTheServer) {
    DoorSite site;
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *GOTO NEWS"),
              crlf({"The NEWS database door has been opened by USER1   ( 1    times)"}));
    EXPECT_EQ(site.door_file(), crlf({"@GOTO NEWS", "NEWS 1"}) + news_section);
}

TEST(GotoTest, UseCountPastFourDigitsIsCut) {
    DoorSite site;
    site.write_door_file(crlf({"@GOTO TECH", "TECH 9999"}) + tech_section);
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *GOTO TECH"),
              crlf({"The TECH database door has been opened by USER1   ( 1000 times)"}));
    EXPECT_EQ(site.door_file(), crlf({"@GOTO TECH", "TECH 1000"}) + tech_section);
}

TEST(GotoTest, UnknownDatabaseListsTheDatabasesAndChangesNothing) {
    const std::string header[] = {"You have not selected a valid database !",
                                  "Help is available by entering DOOR HELP at this time",
                                  "or enter GOTO one of the following database names"};
    // A door file in the no-door form, as EXIT leaves it (no final line end).
    const std::string closed = crlf({"@GOTO NONE", "TECH 2", "OLDD 1"}) + no_door_section;
    for (const char* request : {"@USER1 <USER1> *GOTO JUNK", "@USER1 <USER1> *GOTO",
                                "@USER1 <USER1> *GOTO TEC", "@USER1 <USER1> *GOTO W"}) {
        SCOPED_TRACE(request);
        DoorSite site;
        site.write_door_file(closed);
        EXPECT_EQ(site.reply_to(request),
                  info_reply({header[0], header[1], header[2]},
                             {"No database is presently open",
                              "The following configurations are valid", "",
                              "Name-Used- -Last file-    -Current search string-",
                              "TECH 2", "OLDD 1"}));
        EXPECT_EQ(site.door_file(), closed);
    }
    // A user without a door file gets none.
    DoorSite site;
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *GOTO JUNK"),
              info_reply({header[0], header[1], header[2]},
                         {"No database is presently open",
                          "No configurations have been entered"}));
    EXPECT_FALSE(site.dir.exists("doors/USER1.BAT"));
}

TEST(GotoTest, StaleRecordsDoNotCostALiveOne) {
    // Four databases; TECH at position 1 keeps slots 2 to 8. The records of
    // databases the sysop removed stand before the user's WX record.
    DoorSite site;
    site.write_door_file(crlf({"@GOTO WX", "OLD1 1", "OLD2 1", "", "OLD3 1", "OLD4 1",
                               "OLD5 1", "OLD6 1", "OLD7 1", "WX   4", "TECH 2"}) +
                         wx_section);
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *GOTO TECH"),
              crlf({"The WX   database door has been closed",
                    "The TECH database door has been opened by USER1   ( 3    times)"}));
    EXPECT_EQ(site.door_file(), crlf({"@GOTO TECH", "OLD1 1", "OLD2 1", "OLD3 1",
                                      "OLD4 1", "OLD5 1", "OLD6 1", "WX   4", "TECH 3"}) +
                                    tech_section);
}

TEST(GotoTest, DoorFileWithMoreRecordLinesThanSlots) {
    // A door file edited by hand can hold more record lines than the 99
    // slots. The rewrite keeps the stale records of slots 2 to 8 (four
    // databases, TECH at position 1); the new record takes the place of the
    // first stale record that goes, and the sysop is told how many went.
    DoorSite site;
    std::vector<std::string> lines = {"@GOTO NONE"};
    for (int i = 0; i < 105; ++i)
        lines.push_back("R" + std::to_string(100 + i) + " 1");
    site.write_door_file(crlf(lines) + no_door_section);
    RunResult result = site.run("@USER1 <USER1> *GOTO TECH");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err,
              "*** Vorlen *** DOORS\\USER1.BAT held more than 99 configuration records; "
              "98 were "
              "dropped\n");
    EXPECT_EQ(slurp(site.dir.file("USER1.OUT")),
              crlf({"The TECH database door has been opened by USER1   ( 1    times)"}));
    EXPECT_EQ(site.door_file(), crlf({"@GOTO TECH", "R100 1", "R101 1", "R102 1",
                                      "R103 1", "R104 1", "R105 1", "R106 1", "TECH 1"}) +
                                    tech_section);
}

// 120 stale records, then the user's TECH record: the live record past
// slot 100 is kept as it stands, WX gets its record, and only stale records
// go (8 of the 120 are within WX's range, slots 2 to 9).
std::vector<std::string> stale_then_tech() {
    std::vector<std::string> records;
    for (int i = 0; i < 120; ++i)
        records.push_back("S" + std::to_string(100 + i) + " 1");
    records.push_back("TECH 5    .042   N0CALL ANTENNA TUNER");
    return records;
}

TEST(GotoTest, LiveRecordPastTheHundredthSlotIsKept) {
    DoorSite site;
    std::vector<std::string> lines = {"@GOTO TECH"};
    for (const auto& record : stale_then_tech())
        lines.push_back(record);
    site.write_door_file(crlf(lines) + tech_section);

    RunResult result = site.run("@USER1 <USER1> *GOTO WX");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(
        result.err,
        "*** Vorlen *** DOORS\\USER1.BAT held more than 99 configuration records; 112 "
        "were dropped\n");
    EXPECT_EQ(slurp(site.dir.file("USER1.OUT")),
              crlf({"The TECH database door has been closed",
                    "The WX   database door has been opened by USER1   ( 1    times)"}));
    std::vector<std::string> kept = {"@GOTO WX"};
    for (int i = 0; i < 8; ++i)
        kept.push_back("S" + std::to_string(100 + i) + " 1");
    kept.push_back("WX   1");
    kept.push_back("TECH 5    .042   N0CALL ANTENNA TUNER");
    EXPECT_EQ(site.door_file(), crlf(kept) + wx_section);

    // The TECH record goes on counting from where it was, its last file and
    // saved search string kept; the file is short now, so nothing is said.
    // TECH's range is slots 2 to 8: the eighth stale record goes.
    result = site.run("@USER1 <USER1> *GOTO TECH");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(slurp(site.dir.file("USER1.OUT")),
              crlf({"The WX   database door has been closed",
                    "The TECH database door has been opened by USER1   ( 6    times)"}));
    std::vector<std::string> after = {"@GOTO TECH"};
    for (int i = 0; i < 7; ++i)
        after.push_back("S" + std::to_string(100 + i) + " 1");
    after.push_back("WX   1");
    after.push_back("TECH 6    .042   N0CALL ANTENNA TUNER");
    EXPECT_EQ(site.door_file(), crlf(after) + tech_section);
}

TEST(GotoTest, ExitKeepsALiveRecordPastTheHundredthSlot) {
    DoorSite site;
    std::vector<std::string> lines = {"@GOTO TECH"};
    for (const auto& record : stale_then_tech())
        lines.push_back(record);
    site.write_door_file(crlf(lines) + tech_section);

    RunResult result = site.run("@USER1 <USER1> *EXIT");
    EXPECT_EQ(result.status, 0);
    // Four databases: EXIT keeps the stale records of slots 2 to 5.
    EXPECT_EQ(
        result.err,
        "*** Vorlen *** DOORS\\USER1.BAT held more than 99 configuration records; 116 "
        "were dropped\n");
    EXPECT_EQ(site.door_file(),
              crlf({"@GOTO NONE", "S100 1", "S101 1", "S102 1", "S103 1",
                    "TECH 5    .042   N0CALL ANTENNA TUNER"}) +
                  no_door_section);
}

TEST(GotoTest, RecordLinesAfterTheLabelAreRegenerated) {
    DoorSite site;
    site.write_door_file(crlf({"@GOTO TECH", "TECH 1", ":TECH", "WX   7", "@ECHO OFF"}));
    site.reply_to("@USER1 <USER1> *GOTO WX");
    EXPECT_EQ(site.door_file(), crlf({"@GOTO WX", "TECH 1", "WX   1"}) + wx_section);
}

TEST(GotoTest, DoorFileOfTheServerWithFinalLineEnd) {
    // After the server rewrites a closed door file, its "@EXIT" ends in CR LF.
    DoorSite site;
    site.write_door_file(crlf({"@GOTO NONE", "TECH 4    .042   N0CALL  ANTENNA", ":NONE",
                               "@COPY VORLEN.TXT %1.OUT > Text.txt", "@EXIT"}));
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *GOTO TECH"),
              crlf({"The TECH database door has been opened by USER1   ( 5    times)"}));
    EXPECT_EQ(site.door_file(),
              crlf({"@GOTO TECH", "TECH 5    .042   N0CALL  ANTENNA"}) + tech_section);
}

}  // namespace
}  // namespace quelvan::test
