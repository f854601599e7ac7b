// EXIT and INFO run in this process: closing the open door, and the list
// of databases and the user's records that INFO shows.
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

TEST(ExitCommand, ExitWithoutDoorFileCreatesNoDoorFile) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    InProcessRun r = door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"No database was open, Enter DOOR I for those available"}));
    EXPECT_EQ(dir.read("U1.BAT"), "@GOTO NONE\r\n" + kNoDoor);
}

TEST(ExitCommand, ExitClosesOpenDoorAndKeepsRecordsAsRead) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT",
              text(Lines{"@GOTO WX", "TECH 3   ", "", "WX   2    .009   "} + kWxSection));
    door(dir, "@U1 <U1> *EXIT anything");
    EXPECT_EQ(dir.read("U1.OUT"), text({"The WX   database door has been closed"}));
    EXPECT_EQ(dir.read("U1.BAT"),
              text({"@GOTO NONE", "TECH 3   ", "WX   2    .009   "}) + kNoDoor);
}

TEST(ExitCommand, ExitTwiceGivesNoDoorMessageAndSameFile) {
    MemorySite dir;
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

TEST(ExitCommand, ExitReadsFileWhoseLastLineEndsInCrLf) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", "@GOTO NONE\r\nTECH 1\r\n" + kNoDoor + "\r\n");
    door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(dir.read("U1.BAT"), "@GOTO NONE\r\nTECH 1\r\n" + kNoDoor);
}

TEST(ExitCommand, ExitKeepsStaleRecordsOnlyInItsRange) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", text(Lines{"@GOTO TECH", "OLD1 1", "OLD2 2", "OLD3 3", "TECH 2"} +
                             kTechSection));
    // n = 2: slots 2 and 3 are kept; OLD3 in slot 4 is dropped, TECH stays.
    door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(dir.read("U1.OUT"), text({"The TECH database door has been closed"}));
    EXPECT_EQ(dir.read("U1.BAT"),
              text({"@GOTO NONE", "OLD1 1", "OLD2 2", "TECH 2"}) + kNoDoor);
}

TEST(ExitCommand, ExitWithGotoLineOfRemovedDatabase) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", text({"@GOTO OLDB", "OLDB 1", ":OLDB", "EXIT"}));
    door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"No database was open, Enter DOOR I for those available"}));
    EXPECT_EQ(dir.read("U1.BAT"), "@GOTO NONE\r\nOLDB 1\r\n" + kNoDoor);
}

TEST(InfoCommand, InfoForUserWithoutDoorFile) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    InProcessRun r = door(dir, "@U1 <U1> *I");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("U1.OUT"), text(standard_head() + personal("U1", "", false, {})));
    EXPECT_FALSE(dir.exists("U1.BAT"));
}

TEST(InfoCommand, InfoWithOpenDoorShowsRecordsAsRead) {
    MemorySite dir;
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

TEST(InfoCommand, InfoAfterExit) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *GOTO TECH");
    door(dir, "@U1 <U1> *EXIT");
    door(dir, "@U1 <U1> *I extra");
    EXPECT_EQ(dir.read("U1.OUT"),
              text(standard_head() + personal("U1", "", true, {"TECH 1"})));
}

TEST(InfoCommand, InfoWithEmptyDoorFile) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", "");
    door(dir, "@U1 <U1> *INFO");
    EXPECT_EQ(dir.read("U1.OUT"), text(standard_head() + personal("U1", "", false, {})));
    EXPECT_EQ(dir.read("U1.BAT"), "");
}

TEST(InfoCommand, InfoShowsAtMostNineteenRecords) {
    MemorySite dir;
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

TEST(InfoCommand, InfoWithArgumentIsUnrecognised) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    door(dir, "@U1 <U1> *INFO TECH");
    EXPECT_EQ(dir.read("U1.OUT"), text({"*** What?", "DOOR ? for help"}));
}

TEST(InfoCommand, DatabaseLinesShownAsStored) {
    MemorySite dir;
    dir.write("VORLEN.CFG", crlf({"", "  my bbs  ", "", "  ", "", "  tEcH mixed Case  ",
                                  "p1", "", "ab", "p2", " EOF", "p3", "x", "p4"}));
    door(dir, "@U1 <U1> *I");
    EXPECT_EQ(dir.read("U1.OUT"),
              text(info_head({"Vorlen configuration for the MY BBS BBS:"},
                             {"TECH mixed Case  ", "AB", "EOF", "X"}) +
                   personal("U1", "", false, {})));
}

TEST(InfoCommand, EndMarkersInAnyCaseEndTheTable) {
    for (const std::string marker : {"EOF", "eof", "Eof and more", "EOF   "}) {
        MemorySite dir;
        dir.write("VORLEN.CFG", crlf({"B", "", " ", "TECH Tech", "QUELVAN", marker,
                                      "WX   Weather", "QUELVAN"}));
        door(dir, "@U1 <U1> *I");
        EXPECT_EQ(dir.read("U1.OUT"),
                  text(info_head({"Vorlen configuration for the B BBS:"}, {"TECH Tech"}) +
                       personal("U1", "", false, {})))
            << marker;
    }
}

TEST(InfoCommand, EmptyLineAfterDatabaseLineIsItsLaunchCommand) {
    MemorySite dir;
    dir.write("VORLEN.CFG", crlf({"B", " ", "TECH Tech", "", "WX   Weather", "QUELVAN"}));
    door(dir, "@U1 <U1> *I");
    EXPECT_EQ(dir.read("U1.OUT"), text(info_head({"Vorlen configuration for the B BBS:"},
                                                 {"TECH Tech", "WX   Weather"}) +
                                       personal("U1", "", false, {})));
}

TEST(InfoCommand, EmptyFirstLineStillListsRecords) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", "\r\nTECH 1\r\n:X\r\n");
    door(dir, "@U1 <U1> *I");
    EXPECT_EQ(dir.read("U1.OUT"),
              text(standard_head() + personal("U1", "", false, {"TECH 1"})));
}

TEST(InfoCommand, OnlyGotoLineWithoutLineEnd) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", "@GOTO TECH");
    door(dir, "@U1 <U1> *I");
    EXPECT_EQ(dir.read("U1.OUT"),
              text(standard_head() +
                   personal("U1", "The TECH database door is presently open", true, {})));
}

TEST(InfoCommand, EndMarkerInPlaceOfLaunchCommandIsALaunchCommand) {
    MemorySite dir;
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

TEST(InfoCommand, EmptySlotsCountTowardsTheNineteenShown) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    Lines records;
    for (int i = 1; i <= 20; ++i) {
        records.push_back("R" + std::to_string(100 + i) + " 1");
    }
    Lines file =
        Lines{"@GOTO NONE", records[0], ""} + Lines(records.begin() + 1, records.end());
    dir.write("U1.BAT", text(file) + kNoDoor);
    door(dir, "@U1 <U1> *INFO");
    // Slots 2 to 20 hold R101, the empty line and R102 to R118.
    Lines shown(records.begin(), records.begin() + 18);
    EXPECT_EQ(dir.read("U1.OUT"),
              text(standard_head() + personal("U1", "", true, shown)));
}

TEST(ExitCommand, GotoLineIsComparedExactly) {
    MemorySite dir;
    dir.write("VORLEN.CFG", standard_cfg());
    dir.write("U1.BAT", "@goto tech\r\nTECH 1\r\n");
    door(dir, "@U1 <U1> *EXIT");
    EXPECT_EQ(dir.read("U1.OUT"),
              text({"No database was open, Enter DOOR I for those available"}));
    EXPECT_EQ(dir.read("U1.BAT"), "@GOTO NONE\r\nTECH 1\r\n" + kNoDoor);
}

}  // namespace
}  // namespace quelvan::test
