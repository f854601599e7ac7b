// The shape of the sysop's log lines and what is escaped in them.
#include <gtest/gtest.h>

#include "host/fd_io.h"
#include "host/leftovers.h"

namespace quelvan::test {
namespace {

// Fills only the six calendar fields and never normalises them, so the weekday, day of year and
// daylight flag stay zero. tm_year counts from 1900 and tm_mon from 0: May 2024 is stored as 124
// and 4.
std::tm at(int year, int month, int day, int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

TEST(SysopLog, LineStartsWithIsoTimeAndCallsign) {
    struct Case {
        std::tm time;
        // Seconds east of UTC. The third case gives -19800, which must print as -05:30, with one
        // sign for both hours and minutes.
        long offset;
        // An empty callsign is written as "-", so the field after the time is never blank.
        const char* call;
        const char* line;
    };
    const Case cases[] = {
        {at(2024, 5, 1, 14, 3, 22), 7200, "N0CALL",
         "2024-05-01T14:03:22+02:00 N0CALL bbshost: text\n"},
        {at(1999, 12, 31, 23, 59, 59), 0, "K1ABC",
         "1999-12-31T23:59:59+00:00 K1ABC bbshost: text\n"},
        {at(2030, 1, 2, 3, 4, 5), -(5 * 3600 + 30 * 60), "",
         "2030-01-02T03:04:05-05:30 - bbshost: text\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::log_record(c.time, c.offset, c.call, "text"), c.line);
}

TEST(SysopLog, ControlBytesAndFFAreEscaped) {
    EXPECT_EQ(host::log_escape("plain text, 100% ASCII"), "plain text, 100% ASCII");
    // 0xFF is escaped wherever it stands; other high bytes are text.
    EXPECT_EQ(host::log_escape("\xff\xfd&N0TST"), "\\xFF\xfd&N0TST");
    EXPECT_EQ(host::log_escape("a\nb\rc\x1b[2J\x7f"), "a\\x0Ab\\x0Dc\\x1B[2J\\x7F");
    // The length is passed because a string built from the bare literal would end at the NUL and
    // be empty.
    EXPECT_EQ(host::log_escape(std::string("\0\t", 2)), "\\x00\\x09");
    // Doubling the backslash keeps a typed \x0A distinct from an escaped newline.
    EXPECT_EQ(host::log_escape("back\\slash"), "back\\\\slash");
    // CP437 and UTF-8 letters stay readable.
    EXPECT_EQ(host::log_escape("\xc3\x89\x90"), "\xc3\x89\x90");
    // A line that a user typed cannot start a forged line of its own.
    std::string record = host::log_record(at(2024, 1, 1, 0, 0, 0), 0, "N0CALL",
                                          "\"X\n2024-01-01T00:00:00+00:00 SYSOP ok\"");
    // find gives the first newline, so equality with the last position proves there is no earlier
    // one.
    EXPECT_EQ(record.find('\n'), record.size() - 1);
}

TEST(Leftovers, NamesOfTheUsersSafeRewriteTemporaries) {
    struct Case {
        const char* name;
        bool is_leftover;
    };
    // The false rows are near misses: a suffix of five or seven characters, an extension that is
    // empty or too long, or a callsign that merely begins like the user's. Letter case in the
    // callsign does not matter.
    const Case cases[] = {
        {".N0CALL.NXT.quelvan-tmp.aB3xYz", true},
        {".N0CALL.MOR.quelvan-tmp.123456", true},
        {".N0CALL.BAT.quelvan-tmp.QQQQQQ", true},
        {".n0call.bat.quelvan-tmp.abcdef", true},
        {".N0CALL.OUT.quelvan-tmp.zzzzzz", true},
        {"N0CALL.quelvan-tmp.NXT", false},
        {".N0CALL.quelvan-tmp.NXT", false},
        {".N0CALL.NXT.quelvan-tmp.abcde", false},
        {".N0CALL.NXT.quelvan-tmp.abcdefg", false},
        {".N0CALL.NXTX.quelvan-tmp.abcdef", false},
        {".N0CALL..quelvan-tmp.abcdef", false},
        {".N0CALLX.NXT.quelvan-tmp.abcdef", false},
        {".N0CAL.NXT.quelvan-tmp.abcdef", false},
        {".K1ABC.NXT.quelvan-tmp.abcdef", false},
        {".N0CALL.NXT.quelvan-tmp.ab-def", false},
        {"..N0CALL.NXT.quelvan-tmp.abcdef", false},
        {"X.N0CALL.NXT.quelvan-tmp.abcdef", false},
        {".N0CALL.N/T.quelvan-tmp.abcdef", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::is_leftover_of(c.name, "N0CALL"), c.is_leftover) << c.name;
    // This name is what the pattern would give for an empty callsign, which must match nothing.
    EXPECT_FALSE(host::is_leftover_of("..NXT.quelvan-tmp.abcdef", ""));
}

}  // namespace
}  // namespace quelvan::test
