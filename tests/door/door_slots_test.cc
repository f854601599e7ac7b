// The door file's slots: reading, and the texts that GOTO and EXIT write.
#include "door/door_slots.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/posix_files.h"
#include "support/site_dir.h"

namespace quelvan::door {
namespace {

using test::crlf;
using Lines = std::vector<std::string>;
using Args = std::array<std::string, 7>;

// The order matters: the open tests pass a database's position counted from 1 (TECH 1, WX 2, NEWS
// 3), and the position and the number of entries both decide how many slots a rewrite keeps.
// Adding an entry here shifts the ranges expected below.
const std::vector<formats::OfferedDatabase> table = {
    {"TECH  Technical notes", "QUELVAN"},
    {"WX  Weather", "QUELVAN"},
    {"NEWS  News of the day", "/USR/LOCAL/BIN/NEWSDOOR"},
};

// The leading colon of the label is what ends the records when a written file is read back, so
// this section has to follow the last record directly.
const std::string tech_section =
    crlf({":TECH", "@ECHO OFF", "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"});
// "@EXIT" stands outside crlf() because a closed door file ends without a line end.
const std::string no_door_section =
    crlf({":NONE", "@COPY VORLEN.TXT %1.OUT > Text.txt"}) + "@EXIT";

// Gives the records from slot 2, the line after the GOTO line, up to slot 100. Records past that
// slot are not seen here, so tests of longer files ask slot() directly.
Lines records_of(const DoorFile& door) {
    Lines records;
    for (std::size_t slot = 2; slot <= last_slot; ++slot)
        records.push_back(door.slot(slot));
    // Only the empty slots at the end go. An empty slot between two records stays, so a comparison
    // also checks which slot each record stands in.
    while (!records.empty() && records.back().empty())
        records.pop_back();
    return records;
}

// ---------------------------------------------------------------------------
// Reading

TEST(DoorFileReadTest, OpenDoorComesFromTheGotoLine) {
    // The open door is the four characters after "@GOTO ", filled out with blanks, if they name a
    // database in the table: "TECHNICAL" gives "TECH" and "WX" gives "WX  ". Whatever does not
    // match, a cut-off or missing line included, reads as "NONE".
    struct {
        Lines lines;
        const char* open_door;
    } cases[] = {
        {{"@GOTO TECH"}, "TECH"},
        {{"@GOTO WX"}, "WX  "},
        {{"@GOTO WX  "}, "WX  "},
        {{"@GOTO TECHNICAL"}, "TECH"},
        {{"@GOTO NONE"}, "NONE"},
        {{"@GOTO OLDD", "OLDD 3"}, "NONE"},  // a database no longer offered
        {{"@GO"}, "NONE"},
        {{""}, "NONE"},
        {{}, "NONE"},
    };
    for (const auto& c : cases) {
        // The case without lines has no first line to show, so it needs a label of its own;
        // c.lines[0] would be out of range there.
        SCOPED_TRACE(c.lines.empty() ? std::string("(empty file)") : c.lines[0]);
        const DoorFile door = parse_door_file(c.lines, table);
        // A file without lines still counts as present. Only a file that cannot be found is
        // reported as absent, and its open door is then empty instead of "NONE".
        EXPECT_TRUE(door.present);
        EXPECT_EQ(door.open_door, c.open_door);
        // The GOTO line is kept as read, even when it names a database that is not in the table.
        EXPECT_EQ(door.goto_line, c.lines.empty() ? "" : c.lines[0]);
    }
}

TEST(DoorFileReadTest, RecordsEndAtTheFirstLabel) {
    const DoorFile door = parse_door_file(
        {"@GOTO TECH", "TECH 3   ", "", "WX   1", ":TECH", "NEWS 2", ":NONE", "@EXIT"},
        table);
    // The empty line holds slot 3, which leaves WX in slot 4. "NEWS 2" looks like a record but
    // follows ":TECH", so it belongs to the section and is not read as one.
    EXPECT_EQ(records_of(door), (Lines{"TECH 3   ", "", "WX   1"}));
    EXPECT_FALSE(door.overfull());
}

TEST(DoorFileReadTest, AbsentFileIsNew) {
    test::TempDir dir;
    auto files = make_posix_file_system();
    const DoorFile door = read_door_file(*files, dir.path() + "/", "USER1", table);
    EXPECT_FALSE(door.present);
    // An empty name, not "NONE", marks a user without a door file; door_is_open() is false for it.
    EXPECT_EQ(door.open_door, "");
    EXPECT_FALSE(door.door_is_open());
    EXPECT_EQ(records_of(door), Lines{});
}

TEST(DoorFileReadTest, ReadsThroughTheFileLayer) {
    test::TempDir dir;
    // The file is written with small letters and asked for in capitals, directory included, so on
    // a file system that tells the two apart the lookup has to ignore letter case.
    dir.write(
        "doors/user1.bat",
        crlf({"@GOTO WX", "WX   2         .042   N0CALL", "TECH 1"}) + tech_section);
    auto files = make_posix_file_system();
    const DoorFile door = read_door_file(*files, dir.path() + "/DOORS/", "USER1", table);
    EXPECT_TRUE(door.present);
    EXPECT_EQ(door.open_door, "WX  ");
    EXPECT_EQ(records_of(door), (Lines{"WX   2         .042   N0CALL", "TECH 1"}));
}

TEST(DoorFileReadTest, EveryRecordLineIsRead) {
    // A hand-made file can hold more record lines than the rewrites keep;
    // all of them are read, so that a live record past slot 100 is found.
    Lines lines = {"@GOTO TECH"};
    // R1000 to R1104 fill slots 2 to 106. Slot n holds R followed by 998 + n, so slot 100 holds
    // R1098 and slot 106 holds R1104.
    for (int i = 0; i < 105; ++i)
        lines.push_back("R" + std::to_string(1000 + i));
    lines.push_back(":TECH");
    const DoorFile door = parse_door_file(lines, table);
    EXPECT_EQ(door.slot(2), "R1000");
    EXPECT_EQ(door.slot(last_slot), "R1098");
    EXPECT_EQ(door.slot(last_slot + 6), "R1104");
    // A slot after the last record reads as an empty text, so callers can ask for it without
    // checking the size first.
    EXPECT_EQ(door.slot(last_slot + 7), "");
    EXPECT_EQ(door.records.size(), 105u);
    // Slots 2 to 100 hold 99 records, and the 105 read here are more than that.
    EXPECT_TRUE(door.overfull());
}

// ---------------------------------------------------------------------------
// Counting

TEST(DoorFileTest, UsedFieldIsFourCharacters) {
    // A short count is filled with blanks on the right, and a long one loses its last digits:
    // 12345 becomes "1234". The field must stay four wide, or the columns after it in a record
    // would shift.
    struct {
        float count;
        const char* field;
    } cases[] = {{1, "1   "},     {3, "3   "},     {42, "42  "},    {9999, "9999"},
                 {10000, "1000"}, {12345, "1234"}, {123456, "1234"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(formats::used_field(c.count), c.field);
    }
}

// ---------------------------------------------------------------------------
// Opening a door

Args words(std::initializer_list<const char*> given) {
    // Words not given stay empty strings. The array has room for seven, so callers must not pass
    // more.
    Args args;
    std::size_t i = 0;
    for (const char* word : given)
        args[i++] = word;
    return args;
}

TEST(DoorFileOpenTest, FirstGotoOfANewUser) {
    const OpenedDoor opened =
        open_door_text(DoorFile{}, table, 1, "TECH", words({"TECH"}));
    // The record is written without blanks at its end, while use_count keeps the full
    // four-character field.
    EXPECT_EQ(opened.text, crlf({"@GOTO TECH", "TECH 1"}) + tech_section);
    EXPECT_EQ(opened.use_count, "1   ");
}

TEST(DoorFileOpenTest, SecondGotoRaisesTheCountAndKeepsTheRest) {
    const DoorFile door = parse_door_file(
        {"@GOTO NONE", "TECH 12        .042   N0CALL,ANTENNA TUNER", "WX   1"}, table);
    const OpenedDoor opened = open_door_text(door, table, 1, "TECH", words({"TECH"}));
    // Without search words the old search string stays. The count field is replaced in place, 12
    // by 13, so the later columns do not move.
    EXPECT_EQ(
        opened.text,
        crlf({"@GOTO TECH", "TECH 13        .042   N0CALL,ANTENNA TUNER", "WX   1"}) +
            tech_section);
    EXPECT_EQ(opened.use_count, "13  ");
}

TEST(DoorFileOpenTest, SearchWords) {
    const Args seven = words({"TECH", "A", "B", "C", "D", "E", "F"});
    // A new record takes words 2 to 5.
    EXPECT_EQ(open_door_text(DoorFile{}, table, 1, "TECH", seven).text,
              crlf({"@GOTO TECH", "TECH 1                  A B C D"}) + tech_section);
    // An updated record takes words 2 to 7, in place of the old string.
    const DoorFile door =
        parse_door_file({"@GOTO TECH", "TECH 1    .001 X        OLD WORDS"}, table);
    // The first word is the database name, so A is word 2. The old string goes as a whole, while
    // the columns before it, ".001 X", stay.
    EXPECT_EQ(open_door_text(door, table, 1, "TECH", seven).text,
              crlf({"@GOTO TECH", "TECH 2    .001 X        A B C D E F"}) + tech_section);
    // A short record is filled out to the search-string column.
    const DoorFile short_record = parse_door_file({"@GOTO TECH", "TECH 1"}, table);
    // "TECH 1" is six characters long, so 18 blanks follow the new count and the word starts in
    // column 25.
    EXPECT_EQ(open_door_text(short_record, table, 1, "TECH", words({"TECH", "A"})).text,
              crlf({"@GOTO TECH", "TECH 2                  A"}) + tech_section);
}

TEST(DoorFileOpenTest, TypedWordNamesTheRecord) {
    const std::vector<formats::OfferedDatabase> weather = {
        {"WEAT  Weather archive", "QUELVAN"}};
    const std::string section =
        crlf({":WEAT", "@ECHO OFF", "QUELVAN !WEAT @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"});
    const OpenedDoor first =
        open_door_text(DoorFile{}, weather, 1, "WEATHER", words({"WEATHER"}));
    // The record name is the typed word cut to five characters, with the count right behind it in
    // column 6: "WEATH" and "1" give "WEATH1". The GOTO line takes the database's own four
    // characters instead.
    EXPECT_EQ(first.text, crlf({"@GOTO WEAT", "WEATH1"}) + section);

    const DoorFile door = parse_door_file(FileSystem::split_lines(first.text), weather);
    // The record is found by its first four characters, so "WEATH1" matches WEAT. Its name field
    // is then rewritten from the word typed now, and the H gives way to a blank.
    const OpenedDoor second = open_door_text(door, weather, 1, "WEAT", words({"WEAT"}));
    EXPECT_EQ(second.text, crlf({"@GOTO WEAT", "WEAT 2"}) + section);

    // A one-letter word still puts the count in column 6.
    const std::vector<formats::OfferedDatabase> letter = {{"A   One letter", "QUELVAN"}};
    EXPECT_EQ(open_door_text(DoorFile{}, letter, 1, "A", words({"A"})).text,
              crlf({"@GOTO A", "A    1", ":A   ", "@ECHO OFF",
                    "QUELVAN !A    @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
}

TEST(DoorFileOpenTest, DoorSectionOfTheDatabase) {
    // A short name keeps its blanks in the label and after "!".
    EXPECT_EQ(open_door_text(DoorFile{}, table, 2, "WX", words({"WX"})).text,
              crlf({"@GOTO WX", "WX   1", ":WX  ", "@ECHO OFF",
                    "QUELVAN !WX   @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
    // A program other than the server gets no "!" field.
    EXPECT_EQ(open_door_text(DoorFile{}, table, 3, "NEWS", words({"NEWS"})).text,
              crlf({"@GOTO NEWS", "NEWS 1", ":NEWS", "@ECHO OFF",
                    "/USR/LOCAL/BIN/NEWSDOOR @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
    // A database line shorter than four characters, and a launch command
    // that holds the server's name within a longer text.
    const std::vector<formats::OfferedDatabase> odd = {
        {"AB", "  /OPT/QUELVAN/BIN/QUELVAN -X "}};
    // The label ":AB" is not filled out, because the database line itself ends after two
    // characters. The command keeps its own blanks, and since it contains the server's name, the
    // "!" field is added.
    EXPECT_EQ(
        open_door_text(DoorFile{}, odd, 1, "AB", words({"AB"})).text,
        crlf({"@GOTO AB", "AB   1", ":AB", "@ECHO OFF",
              "  /OPT/QUELVAN/BIN/QUELVAN -X  !AB @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
}

TEST(DoorFileOpenTest, NewRecordGoesIntoTheFirstFreeSlot) {
    const DoorFile door = parse_door_file({"@GOTO NONE", "NEWS 1", "", "WX   1"}, table);
    // The empty line in slot 3 takes the new record, so NEWS and WX keep their slots.
    EXPECT_EQ(open_door_text(door, table, 1, "TECH", words({"TECH"})).text,
              crlf({"@GOTO TECH", "NEWS 1", "TECH 1", "WX   1"}) + tech_section);
}

TEST(DoorFileOpenTest, EveryMatchingRecordIsUpdated) {
    const DoorFile door =
        parse_door_file({"@GOTO TECH", "TECH 4", "WX   1", "TECHN7    .042"}, table);
    const OpenedDoor opened = open_door_text(door, table, 1, "TECH", words({"TECH"}));
    // "TECHN7" matches on its first four characters, so its count rises to 8 and the N becomes a
    // blank. With several matches use_count is that of the last one, here 8 and not 5.
    EXPECT_EQ(opened.text,
              crlf({"@GOTO TECH", "TECH 5", "WX   1", "TECH 8    .042"}) + tech_section);
    EXPECT_EQ(opened.use_count, "8   ");
}

TEST(DoorFileOpenTest, CountPastFourDigitsIsCut) {
    const DoorFile door = parse_door_file({"@GOTO TECH", "TECH 9999"}, table);
    const OpenedDoor opened = open_door_text(door, table, 1, "TECH", words({"TECH"}));
    // 9999 + 1 is 10000, and the field keeps only its first four digits.
    EXPECT_EQ(opened.text, crlf({"@GOTO TECH", "TECH 1000"}) + tech_section);
    EXPECT_EQ(opened.use_count, "1000");
}

// Records of databases since removed from the table (stale) and empty lines
// can stand before the records that still count. With three databases and
// TECH at position 1, the door file keeps what stands in slots 2 to 7, and
// the records of offered databases wherever they stand.
TEST(DoorFileOpenTest, LiveRecordsSurviveStaleOnesBeforeThem) {
    const DoorFile door =
        parse_door_file({"@GOTO WX", "OLD1 1", "", "OLD2 1", "OLD3 1", "OLD4 1", "TECH 5",
                         "OLD5 1", "WX   2", "OLD6 1"},
                        table);
    const OpenedDoor opened = open_door_text(door, table, 1, "TECH", words({"TECH"}));
    // TECH stands in slot 7, the last of the range. OLD5 in slot 8 and OLD6 in slot 10 go, while
    // WX in slot 9 stays because it is offered. The empty slot 3 counts towards the range but is
    // not written.
    EXPECT_EQ(opened.text, crlf({"@GOTO TECH", "OLD1 1", "OLD2 1", "OLD3 1", "OLD4 1",
                                 "TECH 6", "WX   2"}) +
                               tech_section);
    EXPECT_EQ(opened.use_count, "6   ");
}

TEST(DoorFileOpenTest, RangeGrowsWithTheTablePosition) {
    // NEWS at position 3: slots 2 to 9 are kept.
    Lines lines = {"@GOTO NONE"};
    // The remainder keeps the names four characters long: the tenth is OLD0, since OLD10 would
    // push its count out of column 6.
    for (int i = 1; i <= 10; ++i)
        lines.push_back("OLD" + std::to_string(i % 10) + " 1");
    const DoorFile door = parse_door_file(lines, table);
    Lines expected = {"@GOTO NEWS"};
    for (int i = 1; i <= 8; ++i)
        expected.push_back("OLD" + std::to_string(i) + " 1");
    // The first free slot is the one after the file's last record.
    const std::string news_section =
        crlf({":NEWS", "@ECHO OFF", "/USR/LOCAL/BIN/NEWSDOOR @%1 %2 %3 %4 %5 %6 %7 %8 %9",
              "EXIT"});
    // The ten old records fill slots 2 to 11, so NEWS goes into slot 12. It lies beyond the range
    // that ends at slot 9, but is kept as a record of an offered database.
    expected.push_back("NEWS 1");
    EXPECT_EQ(open_door_text(door, table, 3, "NEWS", words({"NEWS"})).text,
              crlf(expected) + news_section);
}

TEST(DoorFileOpenTest, RecordInTheLastSlotIsFound) {
    Lines lines = {"@GOTO NONE"};
    for (int i = 0; i < 98; ++i)
        lines.push_back("WX   1");
    lines.push_back("TECH 2");  // slot 100
    const DoorFile door = parse_door_file(lines, table);
    const OpenedDoor opened = open_door_text(door, table, 1, "TECH", words({"TECH"}));
    EXPECT_EQ(opened.use_count, "3   ");
    Lines expected = {"@GOTO TECH"};
    for (int i = 0; i < 98; ++i)
        expected.push_back("WX   1");
    expected.push_back("TECH 3");
    EXPECT_EQ(opened.text, crlf(expected) + tech_section);
}

TEST(DoorFileOpenTest, NoFreeSlotLosesOnlyTheNewRecord) {
    Lines lines = {"@GOTO NONE"};
    for (int i = 0; i < 99; ++i)
        lines.push_back("WX   1");
    const DoorFile door = parse_door_file(lines, table);
    const OpenedDoor opened = open_door_text(door, table, 1, "TECH", words({"TECH"}));
    // All 99 slots are taken, so the record is not stored, yet the door still opens and the count
    // for this use is 1. The stored records must come through unchanged.
    EXPECT_EQ(opened.use_count, "1   ");
    Lines expected = {"@GOTO TECH"};
    for (int i = 0; i < 99; ++i)
        expected.push_back("WX   1");
    EXPECT_EQ(opened.text, crlf(expected) + tech_section);
}

// ---------------------------------------------------------------------------
// Closing the door

TEST(DoorFileCloseTest, WithoutADoorFile) {
    EXPECT_EQ(closed_door_text(DoorFile{}, table).text,
              crlf({"@GOTO NONE"}) + no_door_section);
}

TEST(DoorFileCloseTest, RecordsAreKeptAsRead) {
    const DoorFile door =
        parse_door_file({"@GOTO TECH", "TECH 3   ", "", "WX   1  .001  A B  "}, table);
    const std::string text = closed_door_text(door, table).text;
    // Blanks at the end of a record are kept, but the empty slot is not written, so WX moves from
    // slot 4 to slot 3.
    EXPECT_EQ(text,
              crlf({"@GOTO NONE", "TECH 3   ", "WX   1  .001  A B  "}) + no_door_section);

    // Reading the closed file back gives the same records.
    const DoorFile again = parse_door_file(FileSystem::split_lines(text), table);
    EXPECT_EQ(again.open_door, "NONE");
    EXPECT_EQ(records_of(again), (Lines{"TECH 3   ", "WX   1  .001  A B  "}));
}

TEST(DoorFileCloseTest, StaleRecordsBeyondTheRangeGo) {
    // Three databases: slots 2 to 4 are kept, and offered databases'
    // records anywhere.
    const DoorFile door = parse_door_file(
        {"@GOTO NONE", "OLD1 1", "", "OLD2 1", "OLD3 1", "NEWS 4", "OLD4 1", "TECH 2"},
        table);
    // The empty line uses up slot 3, so OLD2 in slot 4 is the last stale record kept. OLD3 and
    // OLD4 go, while NEWS and TECH stay because they are offered.
    EXPECT_EQ(
        closed_door_text(door, table).text,
        crlf({"@GOTO NONE", "OLD1 1", "OLD2 1", "NEWS 4", "TECH 2"}) + no_door_section);
}

}  // namespace
}  // namespace quelvan::door
