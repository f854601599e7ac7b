// The values the server takes from the user's door file (the record of the
// database, its saved search string) and MINE's rewrite of that record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/request_site.h"

namespace quelvan::test::requests {
namespace {

// The saved string stands in a record from its 25th character on. WHAT without words of its own
// searches for that string, and the NEWS record with WEATHER must play no part although it comes
// later.
TEST(DoorFileValues, SavedSearchStringIsUsedWithoutArguments) {
    Site s;
    s.write("USER1.BAT",
            door_file("TECH", {record("TECH", "3", ".001   N0CALL,", "ANTENNA   "),
                               record("NEWS", "1", "", "WEATHER")}));
    // The subject is in mixed case and the saved string in capitals, so the search finds this line
    // only if it ignores case.
    s.write("DB/TECH0.IDX", crlf({".001   N0CALL,        Antenna notes"}));
    InProcessRun r = s.run("!TECH @USER1 <USER1> *WHAT");
    EXPECT_EQ(r.status, 0);
    // The record saves ANTENNA with three blanks after it. A single blank before the brace shows
    // that they were cut off before the search.
    EXPECT_NE(s.reply().find("\r\nfor { ANTENNA } found the following \r\n"),
              std::string::npos)
        << s.reply();
}

// A record belongs to the database when it begins with its name, so TECHN 2 counts for TECH too
// and, being later, replaces the string FIRST by SECOND.
TEST(DoorFileValues, LastRecordOfTheDatabaseDecides) {
    Site s;
    s.write("USER1.BAT", door_file("TECH", {record("TECH", "1", "", "FIRST"),
                                            record("TECHN", "2", "", "SECOND")}));
    // The subject holds both words, so either string would find it. Only the string quoted in the
    // reply tells which record was used.
    s.write("DB/TECH0.IDX", crlf({".001   N0CALL,        first second"}));
    InProcessRun r = s.run("!TECH @USER1 <USER1> *WHAT");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(s.reply().find("for { SECOND } found"), std::string::npos) << s.reply();
}

TEST(DoorFileValues, DoorFileIsFoundInTheDoorDirectoryWhateverItsCase) {
    Site s;
    s.cfg.door_dir = "doors/";
    // The server takes the door directory from the configuration file, so the changed field has no
    // effect on the run until it is written out.
    s.write_config();
    // The door file in the top directory has to go, so that only the one under Doors can answer.
    s.remove("USER1.BAT");
    s.write("Doors/user1.bat", door_file("TECH", {record("TECH", "1", "", "OLD")}));
    InProcessRun r = s.run("!TECH @USER1 <USER1> *MINE NEW WORDS");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"No more found"}));
    // A single entry shows that MINE wrote back to the file under the name it was found by, and
    // did not put a USER1.BAT beside it.
    EXPECT_EQ(s.list("Doors"), std::vector<std::string>{"user1.bat"});
    EXPECT_EQ(s.read("Doors/user1.bat"),
              door_file("TECH", {record("TECH", "1", "", "NEW WORDS")}));
}

// The batch line QUELVAN !QUEL @%1 %2 %3 %4 and so on begins with QUEL as well and follows the
// records. If it counted as the last record, the search string would be its text from the 25th
// character on, which starts at %4.
TEST(DoorFileValues, BatchLineIsNeverTakenAsTheRecord) {
    Site s;
    s.cfg.sections = {"QUEL QDB/", "1000"};
    s.write_config();
    s.write("USER1.BAT", door_file("QUEL", {record("QUEL", "2", "", "REAL")}));
    // No subject contains REAL, so the reply is the one for an empty search, which still names the
    // string that was used.
    s.write("QDB/QUEL0.IDX", crlf({".001   N0CALL,        nothing here"}));
    InProcessRun r = s.run("!QUEL @USER1 <USER1> *WHAT");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(s.reply().find("found nothing matching your search criteria of REAL\r\n"),
              std::string::npos)
        << s.reply();
}

// The empty line is there on purpose: a rewrite by MINE drops empty lines, so unchanged bytes
// prove that the file was not rewritten.
const std::string kDoorWithoutServerSection =
    "@GOTO TECH\r\nTECH 1    .001          OLD\r\n\r\n:TECH\r\nEXIT";

// Each entry gives a name, the configuration, the files before the run, the request and the files
// expected after it. MINE keeps the first 24 characters of a record and puts the new string behind
// them in capitals: TECH 1 has 6 characters, so 18 blanks come before QRP. This happens to each
// record beginning with the database name, TECHNO included, while TE is too short to match. At
// most six words are saved, so G is lost from A to G. NONE in either case leaves just the 24
// characters.
const RequestCase kDoorFileValuesCases[] = {
    {"MineNoneClearsTheSavedString",
     {},
     {{"USER1.BAT",
       door_file("TECH", {record("TECH", "12", ".005   N0CALL,", "OLD STRING")})}},
     "!TECH @USER1 <USER1> *MINE NONE",
     {{"USER1.BAT", door_file("TECH", {"TECH 12   .005   N0CALL,"})}}},
    {"MineNoneWithMoreWordsClearsTheSavedString",
     {},
     {{"USER1.BAT",
       door_file("TECH", {record("TECH", "12", ".005   N0CALL,", "OLD STRING")})}},
     "!TECH @USER1 <USER1> *MINE none more words",
     {{"USER1.BAT", door_file("TECH", {"TECH 12   .005   N0CALL,"})}}},
    {"MineWithoutWordsLeavesTheDoorFileAlone",
     {},
     {{"USER1.BAT", kDoorWithoutServerSection}},
     "!TECH @USER1 <USER1> *MINE",
     {{"USER1.BAT", kDoorWithoutServerSection}}},
    {"MineUpdatePadsShortRecordsAndKeepsOtherLines",
     {},
     {{"USER1.BAT",
       "@GOTO TECH\r\nNEWS 4\r\n\r\nTECH 1\r\nTECHNO 2   .123 x\r\nTE\r\n"
       ":TECH\r\n@ECHO OFF\r\nQUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9\r\n"
       "\r\nEXIT"}},
     "!TECH @USER1 <USER1> *MINE qrp",
     {{"USER1.BAT",
       crlf({"@GOTO TECH", "NEWS 4", "TECH 1" + std::string(18, ' ') + "QRP",
             pad("TECHNO 2   .123 x", 24) + "QRP", "TE", ":TECH", "@ECHO OFF",
             "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"})}}},
    {"MineRewritesTheDoorFileEvenWithoutARecord",
     {},
     {{"USER1.BAT",
       "@GOTO TECH\r\nNEWS 4\r\n\r\n:TECH\r\n@ECHO OFF\r\nQUELVAN !TECH @%1\r\nEXIT"}},
     "!TECH @USER1 <USER1> *MINE qrp",
     {{"USER1.BAT", crlf({"@GOTO TECH", "NEWS 4", ":TECH", "@ECHO OFF",
                          "QUELVAN !TECH @%1", "EXIT"})}}},
    {"MineNeverRewritesBatchLines",
     Config().with_sections({"QUEL QDB/", "1000"}),
     {{"USER1.BAT", door_file("QUEL", {record("QUEL", "2", "", "OLD")})}},
     "!QUEL @USER1 <USER1> *MINE NEW",
     {{"USER1.BAT", door_file("QUEL", {record("QUEL", "2", "", "NEW")})}}},
    {"MineWithWordsDropsEmptyLinesAndKeepsTheOtherRecords",
     {},
     {{"USER1.BAT",
       crlf({"@GOTO TECH", "", "GEN  2    .010   X,Y",
             "TECH 3    .042   N0CALL,ANT  OLD WORDS", "TE", ":TECH", "", "@ECHO OFF",
             "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"})}},
     "!TECH @USER1 <USER1> *MINE A B C D E F G",
     {{"USER1.BAT",
       crlf({"@GOTO TECH", "GEN  2    .010   X,Y", "TECH 3    .042   N0CALL,A B C D E F",
             "TE", ":TECH", "@ECHO OFF", "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9",
             "EXIT"})}}},
    {"MineNoneAfterMineWithWordsClearsOnlyTheSavedString",
     {},
     {{"USER1.BAT",
       crlf({"@GOTO TECH", "GEN  2    .010   X,Y", "TECH 3    .042   N0CALL,A B C D E F",
             "TE", ":TECH", "@ECHO OFF", "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9",
             "EXIT"})}},
     "!TECH @USER1 <USER1> *MINE NONE",
     {{"USER1.BAT", crlf({"@GOTO TECH", "GEN  2    .010   X,Y",
                          "TECH 3    .042   N0CALL,", "TE", ":TECH", "@ECHO OFF",
                          "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"})}}},
    {"MineNeverRewritesBatchLinesAndPadsAShortRecord",
     Config().with_sections({"QUEL db/", "1000", "EOF"}),
     {{"USER1.BAT", crlf({"@GOTO QUEL", "QUEL 1", ":QUEL", "@ECHO OFF",
                          "QUELVAN !QUEL @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"})}},
     "!QUEL @USER1 <USER1> *MINE ANTENNA",
     {{"USER1.BAT",
       crlf({"@GOTO QUEL", "QUEL 1                  ANTENNA", ":QUEL", "@ECHO OFF",
             "QUELVAN !QUEL @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"})}}},
    {"MineOnARecordOfExactlyFourCharacters",
     {},
     {{"USER1.BAT", door_file("TECH", {"TECH"})}},
     "!TECH @USER1 <USER1> *MINE dx",
     {{"USER1.BAT", door_file("TECH", {"TECH" + std::string(20, ' ') + "DX"})}}},
};

// The fixture holds no state, since an entry brings all that its run needs. A new case therefore
// takes only a new entry in the table.
class DoorFileValues : public ::testing::TestWithParam<RequestCase> {};

TEST_P(DoorFileValues, GivesItsReplyAndFiles) {
    check(GetParam());
}

// The prefix Cases keeps these tests in a suite apart from the plain tests above, which share the
// name DoorFileValues but not the fixture class; GoogleTest fails a suite that mixes fixture
// classes. The names that case_name gives must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, DoorFileValues, ::testing::ValuesIn(kDoorFileValuesCases),
                         case_name);

}  // namespace
}  // namespace quelvan::test::requests
