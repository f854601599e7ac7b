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
     {{"U1.OUT", crlf({kNoneOpen})}, {"U1.BAT", "@GOTO NONE\r\n" + kNoDoor}}},
    {"ExitClosesOpenDoorAndKeepsRecordsAsRead",
     standard_site(
         {{"U1.BAT",
           crlf(Lines{"@GOTO WX", "TECH 3   ", "", "WX   2    .009   "} + kWxSection)}}),
     {"@U1 <U1> *EXIT anything"},
     {{"U1.OUT", crlf({closed("WX")})},
      {"U1.BAT", crlf({"@GOTO NONE", "TECH 3   ", "WX   2    .009   "}) + kNoDoor}}},
    {"ExitReadsFileWhoseLastLineEndsInCrLf",
     standard_site({{"U1.BAT", "@GOTO NONE\r\nTECH 1\r\n" + kNoDoor + "\r\n"}}),
     {"@U1 <U1> *EXIT"},
     {{"U1.BAT", "@GOTO NONE\r\nTECH 1\r\n" + kNoDoor}}},
    // n = 2: slots 2 and 3 are kept; OLD3 in slot 4 is dropped, TECH stays.
    {"ExitKeepsStaleRecordsOnlyInItsRange",
     standard_site(
         {{"U1.BAT", crlf(Lines{"@GOTO TECH", "OLD1 1", "OLD2 2", "OLD3 3", "TECH 2"} +
                          kTechSection)}}),
     {"@U1 <U1> *EXIT"},
     {{"U1.OUT", crlf({closed("TECH")})},
      {"U1.BAT", crlf({"@GOTO NONE", "OLD1 1", "OLD2 2", "TECH 2"}) + kNoDoor}}},
    {"ExitWithGotoLineOfRemovedDatabase",
     standard_site({{"U1.BAT", crlf({"@GOTO OLDB", "OLDB 1", ":OLDB", "EXIT"})}}),
     {"@U1 <U1> *EXIT"},
     {{"U1.OUT", crlf({kNoneOpen})}, {"U1.BAT", "@GOTO NONE\r\nOLDB 1\r\n" + kNoDoor}}},
    {"GotoLineIsComparedExactly",
     standard_site({{"U1.BAT", "@goto tech\r\nTECH 1\r\n"}}),
     {"@U1 <U1> *EXIT"},
     {{"U1.OUT", crlf({kNoneOpen})}, {"U1.BAT", "@GOTO NONE\r\nTECH 1\r\n" + kNoDoor}}},
};

// Runs the rows of kExitRows. With the two databases of the standard site, EXIT keeps slots 2 and
// 3 plus the records of offered databases, so of OLD1, OLD2, OLD3 and TECH only OLD3 in slot 4
// goes. The GOTO line must match exactly: "@goto tech" counts as no open door, although TECH is
// offered. The record itself is kept in that case, as is OLDB, which stands in slot 2.
class ExitOnASite : public ::testing::TestWithParam<DoorRow> {};

TEST_P(ExitOnASite, GivesItsReplyAndDoorFile) {
    run_row(GetParam());
}

// The prefix and the suite name together form the full test name, and row_name supplies the last
// part, which gtest requires to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(ExitCommand, ExitOnASite, ::testing::ValuesIn(kExitRows),
                         row_name);

TEST(ExitCommand, ExitTwiceGivesNoDoorMessageAndSameFile) {
    // One site serves all the requests of this test, so each EXIT works on the door file that the
    // request before it left.
    MemoryDoorSite site;
    site.run("@U1 <U1> *GOTO TECH one");
    EXPECT_EQ(site.run("@U1 <U1> *EXIT").status, 0);
    EXPECT_EQ(site.read("U1.OUT"), crlf({closed("TECH")}));
    const std::string after = site.read("U1.BAT");
    // The word typed as "one" is stored in capitals. "TECH 1" takes six columns and the 18 blanks
    // fill up to column 24, so the search string starts in column 25.
    EXPECT_EQ(after, "@GOTO NONE\r\nTECH 1" + blanks(18) + "ONE\r\n" + kNoDoor);
    EXPECT_EQ(site.run("@U1 <U1> *EXIT").status, 0);
    EXPECT_EQ(site.read("U1.OUT"), crlf({kNoneOpen}));
    // Closing a door file that is already closed must write the same bytes again. A difference
    // would mean that repeated EXITs change the user's records.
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
     {{"U1.OUT", crlf(standard_head() + personal("U1", "", false, {}))},
      {"U1.BAT", kMissing}}},
    {"InfoWithOpenDoorShowsRecordsAsRead",
     standard_site(
         {{"U1.BAT", crlf(Lines{"@GOTO WX", "TECH 7    .042          ANTENNA TUNER", "",
                                "WX   2   "} +
                          kWxSection)}}),
     {"@U1 <U1> *INFO"},
     {{"U1.OUT",
       crlf(standard_head() +
            personal("U1", "The WX   database door is presently open", true,
                     {"TECH 7    .042          ANTENNA TUNER", "WX   2   "}))}}},
    {"InfoAfterExit",
     standard_site(),
     {"@U1 <U1> *GOTO TECH", "@U1 <U1> *EXIT", "@U1 <U1> *I extra"},
     {{"U1.OUT", crlf(standard_head() + personal("U1", "", true, {"TECH 1"}))}}},
    {"InfoWithEmptyDoorFile",
     standard_site({{"U1.BAT", ""}}),
     {"@U1 <U1> *INFO"},
     {{"U1.OUT", crlf(standard_head() + personal("U1", "", false, {}))}, {"U1.BAT", ""}}},
    {"InfoShowsAtMostNineteenRecords",
     standard_site({{"U1.BAT", crlf(Lines{"@GOTO NONE"} + kManyRecords) + kNoDoor}}),
     {"@U1 <U1> *INFO"},
     {{"U1.OUT", crlf(standard_head() + personal("U1", "", true,
                                                 Lines(kManyRecords.begin(),
                                                       kManyRecords.begin() + 19)))}}},
    // Slots 2 to 20 hold R101, the empty line and R102 to R118.
    {"EmptySlotsCountTowardsTheNineteenShown",
     standard_site({{"U1.BAT", crlf(Lines{"@GOTO NONE"} + kRecordsWithGap) + kNoDoor}}),
     {"@U1 <U1> *INFO"},
     {{"U1.OUT", crlf(standard_head() + personal("U1", "", true,
                                                 Lines(kManyRecords.begin(),
                                                       kManyRecords.begin() + 18)))}}},
    {"InfoWithArgumentIsUnrecognised",
     standard_site(),
     {"@U1 <U1> *INFO TECH"},
     {{"U1.OUT", crlf(kWhat)}}},
    {"EmptyFirstLineStillListsRecords",
     standard_site({{"U1.BAT", "\r\nTECH 1\r\n:X\r\n"}}),
     {"@U1 <U1> *I"},
     {{"U1.OUT", crlf(standard_head() + personal("U1", "", false, {"TECH 1"}))}}},
    {"OnlyGotoLineWithoutLineEnd",
     standard_site({{"U1.BAT", "@GOTO TECH"}}),
     {"@U1 <U1> *I"},
     {{"U1.OUT",
       crlf(standard_head() +
            personal("U1", "The TECH database door is presently open", true, {}))}}},
};

// Runs the rows of kInfoRows. INFO shows slots 2 to 20, and an empty slot uses up one of those 19
// places without being printed, which is why the file with a gap shows 18 records and the full one
// 19. Whether the reply has the heading for valid configurations depends on the first line of the
// door file: if it is empty, the reply says that none have been entered, yet still lists TECH 1
// below.
class InfoOnASite : public ::testing::TestWithParam<DoorRow> {};

TEST_P(InfoOnASite, GivesItsReply) {
    run_row(GetParam());
}

// The prefix is used again further down for the database list. That is allowed because the suite
// names differ, and it lets one filter on InfoCommand pick all the INFO tests.
INSTANTIATE_TEST_SUITE_P(InfoCommand, InfoOnASite, ::testing::ValuesIn(kInfoRows),
                         row_name);

// The database list of INFO: VORLEN.CFG's database lines as read, up to
// the end marker.
const std::string kTitleB = "Vorlen configuration for the B BBS:";

// Builds a row whose marker stands where the next database line is expected. WX follows it as a
// complete entry, so if the marker failed to end the table, WX would turn up in the list and the
// reply would differ. Only the marker changes between these rows: small letters, more text behind
// it and blanks at its end must all work like plain EOF.
DoorRow end_marker_row(const char* name, const std::string& marker) {
    return {name,
            {{"VORLEN.CFG", crlf({"B", "", " ", "TECH Tech", "QUELVAN", marker,
                                  "WX   Weather", "QUELVAN"})}},
            {"@U1 <U1> *I"},
            {{"U1.OUT", crlf(info_head({kTitleB}, {"TECH Tech"}) +
                             personal("U1", "", false, {}))}}};
}

// The first row has empty lines before the title and before database lines, and they are passed
// over. Blanks before a database line go, its name is put in capitals and the rest stays as typed,
// blanks at the end included. " EOF" with a blank in front does not end the table but is listed as
// a database, so X after it is still reached. Right after a database line an empty line is not
// passed over: it is taken as the launch command. Otherwise "WX   Weather" would become TECH's
// command and QUELVAN a database name.
const DoorRow kDatabaseListRows[] = {
    {"DatabaseLinesShownAsStored",
     {{"VORLEN.CFG", crlf({"", "  my bbs  ", "", "  ", "", "  tEcH mixed Case  ", "p1",
                           "", "ab", "p2", " EOF", "p3", "x", "p4"})}},
     {"@U1 <U1> *I"},
     {{"U1.OUT", crlf(info_head({"Vorlen configuration for the MY BBS BBS:"},
                                {"TECH mixed Case  ", "AB", "EOF", "X"}) +
                      personal("U1", "", false, {}))}}},
    end_marker_row("EndMarkerInUpperCaseEndsTheTable", "EOF"),
    end_marker_row("EndMarkerInLowerCaseEndsTheTable", "eof"),
    end_marker_row("EndMarkerWithMoreTextEndsTheTable", "Eof and more"),
    end_marker_row("EndMarkerWithTrailingBlanksEndsTheTable", "EOF   "),
    {"EmptyLineAfterDatabaseLineIsItsLaunchCommand",
     {{"VORLEN.CFG", crlf({"B", " ", "TECH Tech", "", "WX   Weather", "QUELVAN"})}},
     {"@U1 <U1> *I"},
     {{"U1.OUT", crlf(info_head({kTitleB}, {"TECH Tech", "WX   Weather"}) +
                      personal("U1", "", false, {}))}}},
};

class InfoDatabaseList : public ::testing::TestWithParam<DoorRow> {};

TEST_P(InfoDatabaseList, ShowsTheOfferedDatabases) {
    run_row(GetParam());
}

INSTANTIATE_TEST_SUITE_P(InfoCommand, InfoDatabaseList,
                         ::testing::ValuesIn(kDatabaseListRows), row_name);

// The marker counts only where a database line is expected. Here "eof" follows "TECH Tech", so it
// is taken as that entry's launch command and the table runs on to WX.
TEST(InfoCommand, EndMarkerInPlaceOfLaunchCommandIsALaunchCommand) {
    MemoryDoorSite site({{"VORLEN.CFG", crlf({"B", " ", "TECH Tech", "eof",
                                              "WX   Weather", "QUELVAN", "EOF"})}});
    EXPECT_EQ(site.run("@U1 <U1> *I").status, 0);
    EXPECT_EQ(site.read("U1.OUT"),
              crlf(info_head({kTitleB}, {"TECH Tech", "WX   Weather"}) +
                   personal("U1", "", false, {})));
    // INFO does not show launch commands, so a GOTO is needed to see what was stored for TECH.
    EXPECT_EQ(site.run("@U1 <U1> *GOTO TECH").status, 0);
    // The command comes out in capitals, and without a "!TECH" field because it does not contain
    // the server's name.
    EXPECT_EQ(site.read("U1.BAT"), crlf({"@GOTO TECH", "TECH 1", ":TECH", "@ECHO OFF",
                                         "EOF" + kArgs, "EXIT"}));
}

// EXIT and INFO on the site of four databases whose door files are in
// doors\ for the user USER1: EXIT keeps the stale records of slots 2 to 5.
DoorRow info_without_door_file_row(const char* name, const std::string& request) {
    // The reply is the same for each request form passed in. The kMissing entry checks that INFO
    // leaves no door file behind, unlike EXIT, which creates one for a user who has none.
    return {
        name,
        four_database_site(),
        {request},
        {{"USER1.OUT", info_reply({site_title}, {"No database is presently open",
                                                 "No configurations have been entered"})},
         {"doors/USER1.BAT", kMissing}}};
}

// Slots 2 to 20 hold the first 19 lines; the empty one is left out.
Lines twenty_one_lines_with_a_gap() {
    Lines lines;
    // Line i stands in slot i + 1, so the empty line is in slot 6, and R120 and R121 in slots 21
    // and 22 lie past the last slot shown. The two blanks at the end of each record check that
    // INFO prints records as read.
    for (int i = 1; i <= 21; ++i)
        lines.push_back(i == 5 ? "" : "R" + std::to_string(100 + i) + "  ");
    return lines;
}
Lines shown_of_the_nineteen() {
    Lines lines;
    // Counts slots, not records: 19 slots less the empty one leave 18 lines, R101 to R104 and R106
    // to R119. This must skip the same line that the function above leaves empty.
    for (int i = 1; i <= 19; ++i) {
        if (i != 5)
            lines.push_back("R" + std::to_string(100 + i) + "  ");
    }
    return lines;
}
// With no open door the heading follows at once. When a door is open, an empty line stands between
// the two, so this list serves only for closed doors.
const Lines kValidHead = {"No database is presently open",
                          "The following configurations are valid", "",
                          "Name-Used- -Last file-    -Current search string-"};

// With four databases EXIT keeps slots 2 to 5. In the stale row, the empty slot 3 counts, so OLD3
// in slot 5 is the last to stay. In the row with 120 stale records, S100 to S103 stay and the
// other 116 go, which is the number in the message; TECH in slot 122 survives because it is
// offered. In the first row a second GOTO replaces the open door, so one EXIT closes TECH and
// reports only that. "INFO TECH" is no command, while "I TECH" is answered like a plain "I".
const DoorRow kFourDatabaseRows[] = {
    {"ClosesAnOpenDoor",
     four_database_site(),
     {"@USER1 <USER1> *GOTO WX", "@USER1 <USER1> *GOTO TECH RIG", "@USER1 <USER1> *EXIT"},
     {{"USER1.OUT", crlf({closed("TECH")})},
      {"doors/USER1.BAT",
       crlf({"@GOTO NONE", "WX   1", "TECH 1                  RIG"}) + no_door_section}}},
    // Records are written back as read, trailing blanks included.
    {"WithoutAnOpenDoorStillWritesTheNoDoorForm",
     four_database_site({{"doors/USER1.BAT", crlf({"@GOTO NONE", "TECH 3   ", "WX   1"}) +
                                                 no_door_section}}),
     {"@USER1 <USER1> *EXIT"},
     {{"USER1.OUT", crlf({kNoneOpen})},
      {"doors/USER1.BAT",
       crlf({"@GOTO NONE", "TECH 3   ", "WX   1"}) + no_door_section}}},
    {"DoorOfADatabaseNoLongerOfferedCountsAsNone",
     four_database_site({{"doors/USER1.BAT", crlf({"@GOTO JUNK", "JUNK 2", "TECH 1",
                                                   ":JUNK", "@ECHO OFF"})}}),
     {"@USER1 <USER1> *EXIT"},
     {{"USER1.OUT", crlf({kNoneOpen})},
      {"doors/USER1.BAT", crlf({"@GOTO NONE", "JUNK 2", "TECH 1"}) + no_door_section}}},
    {"WithoutADoorFileCreatesIt",
     four_database_site(),
     {"@USER1 <USER1> *EXIT ANY WORDS"},
     {{"USER1.OUT", crlf({kNoneOpen})},
      {"doors/USER1.BAT", crlf({"@GOTO NONE"}) + no_door_section}}},
    // EXIT keeps slots 2 to 5 and every record of an offered database.
    {"StaleRecordsBeyondTheRangeGoLiveOnesStay",
     four_database_site(
         {{"doors/USER1.BAT", crlf({"@GOTO TECH", "OLD1 1", "", "OLD2 1", "OLD3 1",
                                    "OLD4 1", "TECH 7", "OLD5 1"}) +
                                  tech_section}}),
     {"@USER1 <USER1> *EXIT"},
     {{"USER1.OUT", crlf({closed("TECH")})},
      {"doors/USER1.BAT",
       crlf({"@GOTO NONE", "OLD1 1", "OLD2 1", "OLD3 1", "TECH 7"}) + no_door_section}}},
    // 120 stale records, then the live TECH record past slot 100.
    {"ExitKeepsALiveRecordPastTheHundredthSlot",
     four_database_site(
         {{"doors/USER1.BAT", crlf(Lines{"@GOTO TECH"} + numbered("S", 100, 120, " 1") +
                                   Lines{"TECH 5    .042   N0CALL ANTENNA TUNER"}) +
                                  tech_section}}),
     {"@USER1 <USER1> *EXIT"},
     {{"doors/USER1.BAT", crlf({"@GOTO NONE", "S100 1", "S101 1", "S102 1", "S103 1",
                                "TECH 5    .042   N0CALL ANTENNA TUNER"}) +
                              no_door_section}},
     {"*** Vorlen *** DOORS\\USER1.BAT held more than 99 configuration records; 116 were "
      "dropped"}},
    // "I" takes any argument word; INFO reads no door file it does not find.
    info_without_door_file_row("InfoForAUserWithoutADoorFile", "@USER1 <USER1> *INFO"),
    info_without_door_file_row("LetterIForAUserWithoutADoorFile", "@USER1 <USER1> *I"),
    info_without_door_file_row("LetterITakesAnyWord", "@USER1 <USER1> *I TECH"),
    {"InfoShowsTheOpenDoorAndRecords",
     four_database_site(),
     {"@USER1 <USER1> *GOTO WX", "@USER1 <USER1> *GOTO TECH ANTENNA TUNER",
      "@USER1 <USER1> *I"},
     {{"USER1.OUT",
       info_reply({site_title}, {"The TECH database door is presently open", "",
                                 "The following configurations are valid", "",
                                 "Name-Used- -Last file-    -Current search string-",
                                 "WX   1", "TECH 1                  ANTENNA TUNER"})}}},
    {"InfoAfterExitOnFourDatabases",
     four_database_site(),
     {"@USER1 <USER1> *GOTO TECH", "@USER1 <USER1> *EXIT", "@USER1 <USER1> *INFO"},
     {{"USER1.OUT", info_reply({site_title}, kValidHead + Lines{"TECH 1"})}}},
    {"InfoShowsSlotsTwoToTwentyAsRead",
     four_database_site({{"doors/USER1.BAT",
                          crlf(Lines{"@GOTO NONE"} + twenty_one_lines_with_a_gap())}}),
     {"@USER1 <USER1> *INFO"},
     {{"USER1.OUT", info_reply({site_title}, kValidHead + shown_of_the_nineteen())}}},
    {"InfoWithAnEmptyDoorFile",
     four_database_site({{"doors/USER1.BAT", ""}}),
     {"@USER1 <USER1> *INFO"},
     {{"USER1.OUT", info_reply({site_title}, {"No database is presently open",
                                              "No configurations have been entered"})}}},
    {"InfoWithAWordIsNotACommand",
     four_database_site(),
     {"@USER1 <USER1> *INFO TECH"},
     {{"USER1.OUT", crlf(kWhat)}}},
};

// Uses a site whose door files lie in a directory of their own and whose user name has five
// characters, so that paths and replies are also checked away from the short names and the single
// directory of the rows above.
class ExitAndInfoOnFourDatabases : public ::testing::TestWithParam<DoorRow> {};

TEST_P(ExitAndInfoOnFourDatabases, GiveTheirReplyAndDoorFile) {
    run_row(GetParam());
}

// The rows mix both commands, so they have a prefix of their own; a filter on ExitCommand or
// InfoCommand at the start of the name does not select them.
INSTANTIATE_TEST_SUITE_P(ExitAndInfoCommand, ExitAndInfoOnFourDatabases,
                         ::testing::ValuesIn(kFourDatabaseRows), row_name);

}  // namespace
}  // namespace quelvan::test
