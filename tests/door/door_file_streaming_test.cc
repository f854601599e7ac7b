// The door manager reads the door file line by line and holds only what a
// rewrite can use: GOTO and EXIT on a door file of any length write what
// they write from the whole file, and what is held stays bounded.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/execution_error.h"
#include "common/posix_files.h"
#include "door/door_slots.h"
#include "fakes/faulty_files.h"
#include "fakes/memory_files.h"
#include "support/site_dir.h"

namespace quelvan::door {
namespace {

using Lines = std::vector<std::string>;
using Args = std::array<std::string, 7>;

const std::vector<formats::OfferedDatabase> table = {
    {"TECH  Technical notes", "QUELVAN"},
    {"WX  Weather", "QUELVAN"},
    {"NEWS  News of the day", "/USR/LOCAL/BIN/NEWSDOOR"},
    {"ARRL  Bulletins", "QUELVAN"},
};

// The most a door file read from disk holds: slots 2 to 100, 99 live
// records past them and the first other line there.
constexpr std::size_t kMostHeld = 2 * max_records + 1;

using test::crlf;

Lines repeated(const std::string& stem, std::size_t count) {
    Lines lines;
    for (std::size_t i = 0; i < count; ++i)
        lines.push_back(stem + std::to_string(i) + " 1");
    return lines;
}

Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

DoorFile read_from_memory(const std::string& bytes) {
    fakes::MemoryFiles files;
    files.files["DOORS/U.BAT"] = bytes;
    return read_door_file(files, "DOORS/", "U", table);
}

struct Layout {
    const char* name;
    Lines lines;  // the whole door file
};

// Long door files whose rewrites depend on lines far past slot 100.
std::vector<Layout> long_layouts() {
    const Lines batch = {":TECH", "@ECHO OFF", "QUELVAN !TECH @%1", "EXIT"};
    return {
        {"200,000 stale records, then a live one",
         Lines{"@GOTO TECH"} + repeated("S", 200000) +
             Lines{"TECH 5    .042   N0CALL ANTENNA"} + batch},
        {"200,000 empty lines between live records",
         Lines{"@GOTO WX", "WX   3"} + Lines(200000, "") + Lines{"TECH 2", "NEWS 9"} +
             batch},
        {"slots 2 to 100 all live, then stale records and a live one",
         Lines{"@GOTO NONE"} + Lines(99, "WX   1") + repeated("S", 200000) +
             Lines{"NEWS 4"}},
        {"slots 2 to 100 all live, then an empty line and stale records",
         Lines{"@GOTO NONE"} + Lines(99, "NEWS 1") + Lines{""} + repeated("S", 200000)},
        {"live records past slot 100 among stale ones",
         Lines{"@GOTO TECH"} + repeated("S", 150) + Lines{"TECH 7", "S 1", "WX   2"} +
             repeated("Q", 200000) + Lines{"TECH 8", ":NONE"} + repeated("B", 1000)},
        {"a short file", Lines{"@GOTO WX", "WX   3", "", "OLD1 1", "TECH 1"} + batch},
    };
}

TEST(DoorFileStreaming, RewritesOfALongFileAreThoseOfTheWholeFile) {
    for (const auto& layout : long_layouts()) {
        SCOPED_TRACE(layout.name);
        const DoorFile whole = parse_door_file(layout.lines, table);
        const DoorFile read = read_from_memory(crlf(layout.lines));
        EXPECT_TRUE(read.present);
        EXPECT_EQ(read.open_door, whole.open_door);
        EXPECT_EQ(read.goto_line, whole.goto_line);
        EXPECT_EQ(read.overfull(), whole.overfull());
        EXPECT_LE(read.records.size(), kMostHeld);
        for (std::size_t slot = 2; slot <= 20; ++slot)
            EXPECT_EQ(read.slot(slot), whole.slot(slot)) << slot;

        const ClosedDoor closed = closed_door_text(read, table);
        const ClosedDoor closed_whole = closed_door_text(whole, table);
        EXPECT_EQ(closed.text, closed_whole.text);
        EXPECT_EQ(closed.dropped, closed_whole.dropped);

        for (std::size_t position = 1; position <= table.size(); ++position) {
            SCOPED_TRACE(table[position - 1].line);
            const Args args = {formats::database_name(table[position - 1]), "COAX"};
            const OpenedDoor opened =
                open_door_text(read, table, position, args[0], args);
            const OpenedDoor opened_whole =
                open_door_text(whole, table, position, args[0], args);
            EXPECT_EQ(opened.text, opened_whole.text);
            EXPECT_EQ(opened.use_count, opened_whole.use_count);
            EXPECT_EQ(opened.dropped, opened_whole.dropped);
        }
    }
}

TEST(DoorFileStreaming, LongFileOnDiskIsHeldBounded) {
    // 300,000 short record lines and a long batch section after them.
    const Lines lines = Lines{"@GOTO TECH", "TECH 2"} + repeated("S", 300000) +
                        Lines{":TECH"} + repeated("@REM ", 100000);
    test::TempDir dir;
    dir.write("doors/u.bat", crlf(lines));
    auto files = make_posix_file_system();
    const DoorFile door = read_door_file(*files, dir.path() + "/DOORS/", "U", table);
    EXPECT_TRUE(door.present);
    EXPECT_EQ(door.open_door, "TECH");
    EXPECT_EQ(door.records.size(), max_records + 1);  // slots 2 to 100 and one more
    EXPECT_EQ(door.unheld_lines, 300001 - door.records.size());
    EXPECT_EQ(door.unheld_records, door.unheld_lines);
    EXPECT_TRUE(door.overfull());
    const ClosedDoor closed = closed_door_text(door, table);
    // EXIT with four databases keeps the stale records of slots 3 to 5.
    EXPECT_EQ(closed.text, crlf({"@GOTO NONE", "TECH 2", "S0 1", "S1 1", "S2 1"}) +
                               crlf({":NONE", "@COPY VORLEN.TXT %1.OUT > Text.txt"}) +
                               "@EXIT");
    EXPECT_EQ(closed.dropped, 300001u - 4u);
}

TEST(DoorFileStreaming, ReadingStopsAtTheBatchSection) {
    // The batch section is never read: a tail that cannot be read after
    // the first label changes nothing.
    fakes::MemoryFiles memory;
    memory.files["DOORS/U.BAT"] = crlf({"@GOTO TECH", "TECH 3", ":TECH"});
    fakes::FaultyFileSystem files(memory);
    files.unreadable_tail("DOORS/U.BAT");
    const DoorFile door = read_door_file(files, "DOORS/", "U", table);
    EXPECT_EQ(door.records, Lines{"TECH 3"});

    // Without a label the reader goes on and meets the failure.
    memory.files["DOORS/U.BAT"] = crlf({"@GOTO TECH", "TECH 3"});
    try {
        read_door_file(files, "DOORS/", "U", table);
        ADD_FAILURE() << "the unreadable tail was not read";
    } catch (const ExecutionError& e) {
        EXPECT_EQ(e.number(), error::device_io_error);
    }
}

TEST(DoorFileStreaming, LiveRecordsPastTheHeldOnesGoLikeStaleOnes) {
    // 150 TECH records past slot 100: 99 of them are held and written back
    // (every one updated by GOTO TECH), the other 51 are dropped and
    // counted, and the count shown is that of the last record held. With
    // 99 live records to write, the stale ones go.
    Lines lines = Lines{"@GOTO NONE"} + repeated("S", 99);
    for (int i = 0; i < 150; ++i)
        lines.push_back("TECH " + std::to_string(i));
    const DoorFile door = read_from_memory(crlf(lines));
    EXPECT_EQ(door.records.size(), 99u + 99u);
    EXPECT_EQ(door.unheld_records, 51u);
    const Args args = {"TECH"};
    const OpenedDoor opened = open_door_text(door, table, 1, "TECH", args);
    EXPECT_EQ(opened.use_count, "99  ");
    Lines expected = {"@GOTO TECH"};
    for (int i = 1; i <= 99; ++i)
        expected.push_back("TECH " + std::to_string(i));
    expected = expected + Lines{":TECH", "@ECHO OFF",
                                "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"};
    EXPECT_EQ(opened.text, crlf(expected));
    EXPECT_EQ(opened.dropped, 249u - 99u);
}

}  // namespace
}  // namespace quelvan::door
