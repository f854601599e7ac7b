// EXIT and INFO end to end.
#include <gtest/gtest.h>

#include "door_site.h"

namespace quelvan::test {
namespace {

// Two GOTOs leave TECH open and give WX a record of its own, so the reply has to name the database
// of the @GOTO line and not that of the first record. EXIT turns that line into @GOTO NONE and
// swaps the door section, while both use counts and the saved word RIG stay.
TEST(ExitTest, ClosesAnOpenDoor) {
    DoorSite site;
    site.reply_to("@USER1 <USER1> *GOTO WX");
    site.reply_to("@USER1 <USER1> *GOTO TECH RIG");
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *EXIT"),
              crlf({"The TECH database door has been closed"}));
    EXPECT_EQ(
        site.door_file(),
        crlf({"@GOTO NONE", "WX   1", "TECH 1                  RIG"}) + no_door_section);
}

TEST(ExitTest, WithoutAnOpenDoorStillWritesTheNoDoorForm) {
    DoorSite site;
    // TECH carries three blanks after its count. GOTO strips such blanks when it rewrites a record
    // and EXIT does not, so the two commands need different expectations.
    site.write_door_file(crlf({"@GOTO NONE", "TECH 3   ", "WX   1"}) + no_door_section);
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *EXIT"),
              crlf({"No database was open, Enter DOOR I for those available"}));
    // Records are written back as read, trailing blanks included.
    EXPECT_EQ(site.door_file(),
              crlf({"@GOTO NONE", "TECH 3   ", "WX   1"}) + no_door_section);
}

TEST(ExitTest, DoorOfADatabaseNoLongerOfferedCountsAsNone) {
    DoorSite site;
    // The @GOTO line names JUNK, which the site does not offer, so there is no door to close. JUNK
    // 2 still survives because it sits in slot 2, inside the range EXIT keeps, and the lines from
    // :JUNK on give way to the no-door section.
    site.write_door_file(crlf({"@GOTO JUNK", "JUNK 2", "TECH 1", ":JUNK", "@ECHO OFF"}));
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *EXIT"),
              crlf({"No database was open, Enter DOOR I for those available"}));
    EXPECT_EQ(site.door_file(),
              crlf({"@GOTO NONE", "JUNK 2", "TECH 1"}) + no_door_section);
}

TEST(ExitTest, WithoutADoorFileCreatesIt) {
    DoorSite site;
    // Words after EXIT are accepted and have no effect, whereas INFO followed by a word is
    // refused.
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *EXIT ANY WORDS"),
              crlf({"No database was open, Enter DOOR I for those available"}));
    EXPECT_EQ(site.door_file(), crlf({"@GOTO NONE"}) + no_door_section);
}

TEST(ExitTest, StaleRecordsBeyondTheRangeGoLiveOnesStay) {
    // Four databases: EXIT keeps slots 2 to 5 and every record of an offered
    // database.
    DoorSite site;
    // Slot 1 is the @GOTO line, so OLD1 is in slot 2, the empty line in slot 3, and OLD2 and OLD3
    // in slots 4 and 5. The empty line uses up a slot yet is not written back. OLD4 in slot 6 and
    // OLD5 in slot 8 go; TECH in slot 7 is past the range but stays because the site offers it.
    site.write_door_file(crlf({"@GOTO TECH", "OLD1 1", "", "OLD2 1", "OLD3 1", "OLD4 1",
                               "TECH 7", "OLD5 1"}) +
                         tech_section);
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *EXIT"),
              crlf({"The TECH database door has been closed"}));
    EXPECT_EQ(
        site.door_file(),
        crlf({"@GOTO NONE", "OLD1 1", "OLD2 1", "OLD3 1", "TECH 7"}) + no_door_section);
}

TEST(InfoTest, UserWithoutADoorFile) {
    DoorSite site;
    const std::string expected = info_reply(
        {site_title},
        {"No database is presently open", "No configurations have been entered"});
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *INFO"), expected);
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *I"), expected);
    // "I" takes any argument word; INFO reads no door file it does not find.
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *I TECH"), expected);
    EXPECT_FALSE(site.dir.exists("doors/USER1.BAT"));
}

TEST(InfoTest, OpenDoorAndRecords) {
    DoorSite site;
    site.reply_to("@USER1 <USER1> *GOTO WX");
    site.reply_to("@USER1 <USER1> *GOTO TECH ANTENNA TUNER");
    EXPECT_EQ(
        site.reply_to("@USER1 <USER1> *I"),
        info_reply({site_title}, {"The TECH database door is presently open", "",
                                  "The following configurations are valid", "",
                                  "Name-Used- -Last file-    -Current search string-",
                                  "WX   1", "TECH 1                  ANTENNA TUNER"}));
}

TEST(InfoTest, AfterExit) {
    DoorSite site;
    site.reply_to("@USER1 <USER1> *GOTO TECH");
    site.reply_to("@USER1 <USER1> *EXIT");
    // The layout depends on the door: with one open, a blank line stands between the status and
    // the configurations heading; with none open, the heading follows at once.
    EXPECT_EQ(
        site.reply_to("@USER1 <USER1> *INFO"),
        info_reply(
            {site_title},
            {"No database is presently open", "The following configurations are valid",
             "", "Name-Used- -Last file-    -Current search string-", "TECH 1"}));
}

TEST(InfoTest, ShowsSlotsTwoToTwentyAsRead) {
    DoorSite site;
    std::vector<std::string> lines = {"@GOTO NONE"};
    // Line i lands in slot i + 1: R101 is in slot 2, R119 in slot 20, and R120 and R121 are in
    // slots 21 and 22, past what INFO prints. None of these names is an offered database, so the
    // test also shows that INFO lists stale records.
    for (int i = 1; i <= 21; ++i)
        lines.push_back(i == 5 ? "" : "R" + std::to_string(100 + i) + "  ");
    site.write_door_file(crlf(lines));
    std::string expected =
        crlf({site_title}) + crlf({
                                 "",
                                 "Databases available through Vorlen are:",
                                 "",
                                 "Name                             Description",
                                 "TECH  Technical notes and circuits",
                                 "WX  Weather reports",
                                 "WEAT  Weather archive",
                                 "NEWS  News of the day",
                                 "",
                                 "Personal configuration for USER1:",
                                 "",
                                 "No database is presently open",
                                 "The following configurations are valid",
                                 "",
                                 "Name-Used- -Last file-    -Current search string-",
                             });
    // Slots 2 to 20 hold the first 19 lines; the empty one is left out.
    for (int i = 1; i <= 19; ++i) {
        if (i != 5)
            expected += "R" + std::to_string(100 + i) + "  \r\n";
    }
    expected += crlf({"", door::banner});
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *INFO"), expected);
}

TEST(InfoTest, EmptyDoorFile) {
    DoorSite site;
    // An empty file has neither a @GOTO line nor records, and must give the same reply as a
    // missing one.
    site.write_door_file("");
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *INFO"),
              info_reply({site_title}, {"No database is presently open",
                                        "No configurations have been entered"}));
}

TEST(InfoTest, InfoWithAWordIsNotACommand) {
    DoorSite site;
    EXPECT_EQ(site.reply_to("@USER1 <USER1> *INFO TECH"),
              crlf({"*** What?", "DOOR ? for help"}));
}

TEST(InfoTest, BannerNamesTheProgram) {
    // A search with rfind from position 0 can match only at the very beginning, so this checks a
    // prefix and leaves the rest of the banner free to change.
    EXPECT_EQ(std::string(door::banner).rfind("Vorlen V2.13G, Real time server", 0), 0u);
}

}  // namespace
}  // namespace quelvan::test
