// EXIT and INFO run in this process: closing the open door, and the list
// of databases and the user's records that INFO shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/door_rows.h"
#include "door/door_texts.h"

namespace quelvan::test {
namespace {

using namespace door_texts;
using namespace door_rows;

// One EXIT (or a few requests ending in one): its reply and the door file
// after.
const DoorRow kExitRows[] = {
    {"ExitWithoutDoorFileCreatesNoDoorFile",
     standard_site(),
     {"@U1 <U1> *EXIT"},
     {{"U1.OUT", text({kNoneOpen})}, {"U1.BAT", "@GOTO NONE\r\n" + kNoDoor}}},
    {"ExitClosesOpenDoorAndKeepsRecordsAsRead",
     standard_site(
         {{"U1.BAT",
           text(Lines{"@GOTO WX", "TECH 3   ", "", "WX   2    .009   "} + kWxSection)}}),
     {"@U1 <U1> *EXIT anything"},
     {{"U1.OUT", text({closed("WX")})},
      {"U1.BAT", text({"@GOTO NONE", "TECH 3   ", "WX   2    .009   "}) + kNoDoor}}},
    {"ExitReadsFileWhoseLastLineEndsInCrLf",
     standard_site({{"U1.BAT", "@GOTO NONE\r\nTECH 1\r\n" + kNoDoor + "\r\n"}}),
     {"@U1 <U1> *EXIT"},
     {{"U1.BAT", "@GOTO NONE\r\nTECH 1\r\n" + kNoDoor}}},
    // n = 2: slots 2 and 3 are kept; OLD3 in slot 4 is dropped, TECH stays.
    {"ExitKeepsStaleRecordsOnlyInItsRange",
     standard_site(
         {{"U1.BAT", text(Lines{"@GOTO TECH", "OLD1 1", "OLD2 2", "OLD3 3", "TECH 2"} +
                          kTechSection)}}),
     {"@U1 <U1> *EXIT"},
     {{"U1.OUT", text({closed("TECH")})},
      {"U1.BAT", text({"@GOTO NONE", "OLD1 1", "OLD2 2", "TECH 2"}) + kNoDoor}}},
    {"ExitWithGotoLineOfRemovedDatabase",
     standard_site({{"U1.BAT", text({"@GOTO OLDB", "OLDB 1", ":OLDB", "EXIT"})}}),
     {"@U1 <U1> *EXIT"},
     {{"U1.OUT", text({kNoneOpen})}, {"U1.BAT", "@GOTO NONE\r\nOLDB 1\r\n" + kNoDoor}}},
    {"GotoLineIsComparedExactly",
     standard_site({{"U1.BAT", "@goto tech\r\nTECH 1\r\n"}}),
     {"@U1 <U1> *EXIT"},
     {{"U1.OUT", text({kNoneOpen})}, {"U1.BAT", "@GOTO NONE\r\nTECH 1\r\n" + kNoDoor}}},
};

class ExitOnASite : public ::testing::TestWithParam<DoorRow> {};

TEST_P(ExitOnASite, GivesItsReplyAndDoorFile) {
    run_row(GetParam());
}

INSTANTIATE_TEST_SUITE_P(ExitCommand, ExitOnASite, ::testing::ValuesIn(kExitRows),
                         row_name);

TEST(ExitCommand, ExitTwiceGivesNoDoorMessageAndSameFile) {
    MemoryDoorSite site;
    site.run("@U1 <U1> *GOTO TECH one");
    EXPECT_EQ(site.run("@U1 <U1> *EXIT").status, 0);
    EXPECT_EQ(site.read("U1.OUT"), text({closed("TECH")}));
    const std::string after = site.read("U1.BAT");
    EXPECT_EQ(after, "@GOTO NONE\r\nTECH 1" + blanks(18) + "ONE\r\n" + kNoDoor);
    EXPECT_EQ(site.run("@U1 <U1> *EXIT").status, 0);
    EXPECT_EQ(site.read("U1.OUT"), text({kNoneOpen}));
    EXPECT_EQ(site.read("U1.BAT"), after);
}

// Twenty-two records; the reply shows those of slots 2 to 20.
const Lines kManyRecords = numbered("R", 101, 22, " 1");
// Twenty records with an empty line in slot 3.
const Lines kRecordsWithGap = Lines{kManyRecords[0], ""} +
                              Lines(kManyRecords.begin() + 1, kManyRecords.begin() + 20);

// One INFO on a site: the reply, and the door file where it must stay as
// it was (or not come to be).
const DoorRow kInfoRows[] = {
    {"InfoForUserWithoutDoorFile",
     standard_site(),
     {"@U1 <U1> *I"},
     {{"U1.OUT", text(standard_head() + personal("U1", "", false, {}))},
      {"U1.BAT", kMissing}}},
    {"InfoWithOpenDoorShowsRecordsAsRead",
     standard_site(
         {{"U1.BAT", text(Lines{"@GOTO WX", "TECH 7    .042          ANTENNA TUNER", "",
                                "WX   2   "} +
                          kWxSection)}}),
     {"@U1 <U1> *INFO"},
     {{"U1.OUT",
       text(standard_head() +
            personal("U1", "The WX   database door is presently open", true,
                     {"TECH 7    .042          ANTENNA TUNER", "WX   2   "}))}}},
    {"InfoAfterExit",
     standard_site(),
     {"@U1 <U1> *GOTO TECH", "@U1 <U1> *EXIT", "@U1 <U1> *I extra"},
     {{"U1.OUT", text(standard_head() + personal("U1", "", true, {"TECH 1"}))}}},
    {"InfoWithEmptyDoorFile",
     standard_site({{"U1.BAT", ""}}),
     {"@U1 <U1> *INFO"},
     {{"U1.OUT", text(standard_head() + personal("U1", "", false, {}))}, {"U1.BAT", ""}}},
    {"InfoShowsAtMostNineteenRecords",
     standard_site({{"U1.BAT", text(Lines{"@GOTO NONE"} + kManyRecords) + kNoDoor}}),
     {"@U1 <U1> *INFO"},
     {{"U1.OUT", text(standard_head() + personal("U1", "", true,
                                                 Lines(kManyRecords.begin(),
                                                       kManyRecords.begin() + 19)))}}},
    // Slots 2 to 20 hold R101, the empty line and R102 to R118.
    {"EmptySlotsCountTowardsTheNineteenShown",
     standard_site({{"U1.BAT", text(Lines{"@GOTO NONE"} + kRecordsWithGap) + kNoDoor}}),
     {"@U1 <U1> *INFO"},
     {{"U1.OUT", text(standard_head() + personal("U1", "", true,
                                                 Lines(kManyRecords.begin(),
                                                       kManyRecords.begin() + 18)))}}},
    {"InfoWithArgumentIsUnrecognised",
     standard_site(),
     {"@U1 <U1> *INFO TECH"},
     {{"U1.OUT", text(kWhat)}}},
    {"EmptyFirstLineStillListsRecords",
     standard_site({{"U1.BAT", "\r\nTECH 1\r\n:X\r\n"}}),
     {"@U1 <U1> *I"},
     {{"U1.OUT", text(standard_head() + personal("U1", "", false, {"TECH 1"}))}}},
    {"OnlyGotoLineWithoutLineEnd",
     standard_site({{"U1.BAT", "@GOTO TECH"}}),
     {"@U1 <U1> *I"},
     {{"U1.OUT",
       text(standard_head() +
            personal("U1", "The TECH database door is presently open", true, {}))}}},
};

class InfoOnASite : public ::testing::TestWithParam<DoorRow> {};

TEST_P(InfoOnASite, GivesItsReply) {
    run_row(GetParam());
}

INSTANTIATE_TEST_SUITE_P(InfoCommand, InfoOnASite, ::testing::ValuesIn(kInfoRows),
                         row_name);

// The database list of INFO: VORLEN.CFG's database lines as read, up to
// the end marker.
const std::string kTitleB = "Vorlen configuration for the B BBS:";

DoorRow end_marker_row(const char* name, const std::string& marker) {
    return {name,
            {{"VORLEN.CFG", crlf({"B", "", " ", "TECH Tech", "QUELVAN", marker,
                                  "WX   Weather", "QUELVAN"})}},
            {"@U1 <U1> *I"},
            {{"U1.OUT", text(info_head({kTitleB}, {"TECH Tech"}) +
                             personal("U1", "", false, {}))}}};
}

const DoorRow kDatabaseListRows[] = {
    {"DatabaseLinesShownAsStored",
     {{"VORLEN.CFG", crlf({"", "  my bbs  ", "", "  ", "", "  tEcH mixed Case  ", "p1",
                           "", "ab", "p2", " EOF", "p3", "x", "p4"})}},
     {"@U1 <U1> *I"},
     {{"U1.OUT", text(info_head({"Vorlen configuration for the MY BBS BBS:"},
                                {"TECH mixed Case  ", "AB", "EOF", "X"}) +
                      personal("U1", "", false, {}))}}},
    end_marker_row("EndMarkerInUpperCaseEndsTheTable", "EOF"),
    end_marker_row("EndMarkerInLowerCaseEndsTheTable", "eof"),
    end_marker_row("EndMarkerWithMoreTextEndsTheTable", "Eof and more"),
    end_marker_row("EndMarkerWithTrailingBlanksEndsTheTable", "EOF   "),
    {"EmptyLineAfterDatabaseLineIsItsLaunchCommand",
     {{"VORLEN.CFG", crlf({"B", " ", "TECH Tech", "", "WX   Weather", "QUELVAN"})}},
     {"@U1 <U1> *I"},
     {{"U1.OUT", text(info_head({kTitleB}, {"TECH Tech", "WX   Weather"}) +
                      personal("U1", "", false, {}))}}},
};

class InfoDatabaseList : public ::testing::TestWithParam<DoorRow> {};

TEST_P(InfoDatabaseList, ShowsTheOfferedDatabases) {
    run_row(GetParam());
}

INSTANTIATE_TEST_SUITE_P(InfoCommand, InfoDatabaseList,
                         ::testing::ValuesIn(kDatabaseListRows), row_name);

TEST(InfoCommand, EndMarkerInPlaceOfLaunchCommandIsALaunchCommand) {
    MemoryDoorSite site({{"VORLEN.CFG", crlf({"B", " ", "TECH Tech", "eof",
                                              "WX   Weather", "QUELVAN", "EOF"})}});
    EXPECT_EQ(site.run("@U1 <U1> *I").status, 0);
    EXPECT_EQ(site.read("U1.OUT"),
              text(info_head({kTitleB}, {"TECH Tech", "WX   Weather"}) +
                   personal("U1", "", false, {})));
    EXPECT_EQ(site.run("@U1 <U1> *GOTO TECH").status, 0);
    EXPECT_EQ(site.read("U1.BAT"), text({"@GOTO TECH", "TECH 1", ":TECH", "@ECHO OFF",
                                         "EOF" + kArgs, "EXIT"}));
}

}  // namespace
}  // namespace quelvan::test
