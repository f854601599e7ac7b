// The server's rewrites of the door file (the listing's mark, MINE's
// search string) write the new file as the old one is read: a long file
// comes out as the rules make it from its lines, and a failure while the
// old file is read leaves it as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/execution_error.h"
#include "fakes/faulty_files.h"
#include "fakes/memory_files.h"
#include "formats/door_file.h"
#include "support/site_dir.h"

namespace quelvan::formats {
namespace {

using Lines = std::vector<std::string>;

using test::crlf;

Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Lines repeated(const std::string& stem, std::size_t count) {
    Lines lines;
    for (std::size_t i = 0; i < count; ++i)
        lines.push_back(stem + std::to_string(i) + " 1");
    return lines;
}

const std::string kPath = "DOORS/U.BAT";

// A long door file: 100,000 other records and empty lines around the
// user's TECH record, and a batch section of 100,000 lines, one of them
// beginning like a TECH record.
Lines long_door(const std::string& tech_record) {
    return Lines{"@GOTO TECH"} + repeated("S", 100000) + Lines{"", tech_record, ""} +
           repeated("W", 100000) + Lines{":TECH", "TECH in the batch section"} +
           repeated("@REM ", 100000) + Lines{"EXIT"};
}

TEST(DoorFileRewrite, ListingMarkOnALongFile) {
    fakes::MemoryFiles files;
    files.dirs.insert("DOORS");
    files.files[kPath] = crlf(long_door("TECH 3    .001          OLD"));
    record_last_file(files, "DOORS/", "U", "TECH", ".457   N0CALL,        A subject");
    EXPECT_EQ(files.files[kPath], crlf(long_door("TECH 3    .457   N0CALL,OLD")));
}

TEST(DoorFileRewrite, MineSearchStringOnALongFile) {
    fakes::MemoryFiles files;
    files.files[kPath] = crlf(long_door("TECH 3    .042          OLD"));
    const RecordValues values =
        read_record_values(files, kPath, "TECH", std::string("ANTENNA"));
    EXPECT_EQ(values.last_file, ".042");
    EXPECT_EQ(values.saved_search, "ANTENNA");
    // Empty lines go; every other line stays where it was.
    Lines expected;
    for (const auto& line : long_door("TECH 3    .042          ANTENNA")) {
        if (!line.empty())
            expected.push_back(line);
    }
    EXPECT_EQ(files.files[kPath], crlf(expected));

    // Reading alone takes the values of the last record and changes nothing.
    const std::string before = files.files[kPath];
    const RecordValues read = read_record_values(files, kPath, "TECH", std::nullopt);
    EXPECT_EQ(read.last_file, ".042");
    EXPECT_EQ(read.saved_search, "ANTENNA");
    EXPECT_EQ(files.files[kPath], before);
}

TEST(DoorFileRewrite, FailedReadLeavesTheOldFile) {
    const std::string old = crlf(long_door("TECH 3    .042          OLD"));
    const struct {
        const char* name;
        void (*rewrite)(FileSystem&);
    } cases[] = {
        {"listing mark",
         [](FileSystem& files) {
             record_last_file(files, "DOORS/", "U", "TECH", ".457");
         }},
        {"MINE",
         [](FileSystem& files) {
             read_record_values(files, kPath, "TECH", std::string("ANTENNA"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::MemoryFiles memory;
        memory.files[kPath] = old;
        // The door file fails with a device error half way through.
        fakes::FaultyFileSystem files(memory);
        files.unreadable_tail(kPath, old.size() / 2);
        try {
            c.rewrite(files);
            ADD_FAILURE() << "no error";
        } catch (const ExecutionError& e) {
            EXPECT_EQ(e.number(), error::device_io_error);
        }
        EXPECT_EQ(memory.files[kPath], old);
    }
}

}  // namespace
}  // namespace quelvan::formats
