// The door file after a listing: the first 14 characters of the first line
// examined go into columns 11-24 of every record of this database, and
// nothing else of the file changes but its line ends.
#include <gtest/gtest.h>

#include "server/listing_rows.h"

namespace quelvan::test {
namespace {

using namespace rows;

// An expected {} leaves that part uncompared: the first row looks at the door file alone.
TEST(ListingDoorMark, Rows) {
    run_rows({
        {"only this database's records are touched",
         [](Site& s) {
             standard(s);
             // TECHX1 starts with the database name and is marked as a record, while ":TECH" and
             // "TE" are not. "TECH 2" and four blanks fill columns 1-10, so ".300 K1ABC, Su" gives
             // way to the new mark and "antenna" from column 25 stays.
             s.write("DOOR1.BAT",
                     crlf({"@GOTO TECH", "TECH 2    .300 K1ABC, Suantenna", "WX   1", "",
                           "TE", "TECHX1", ":TECH", "@ECHO OFF", kLaunch}) +
                         "EXIT");
         },
         {"LIST 1"},
         {{},
          {},
          {},
          crlf({"@GOTO TECH", "TECH 2    .457 K1ABC, Suantenna", "WX   1", "", "TE",
                "TECHX1    .457 K1ABC, Su", ":TECH", "@ECHO OFF", kLaunch, "EXIT"})}},
        {"a short first line replaces only its own characters",
         [](Site& s) {
             Lines lines = span(400, 456);
             // Seven characters replace only ".450 K1" of the old mark, and its "ABC, Su" stays.
             // The line is not shown, yet it gives the mark because it is the first one examined.
             lines.push_back(".457 ab");
             s.index(4, lines);
             s.newest("457\r\n");
             s.door({record_with(first14(idx(450)), "W1AW")});
         },
         {"LIST 2"},
         {listed(456, 455),
          {},
          mor_of(457, 56, 0),
          door_text({"TECH 1    .457 abABC, SuW1AW"})}},
        // The first 14 characters end in blanks.
        {"a first line ending in blanks leaves no trailing blanks",
         [](Site& s) {
             Lines lines = span(400, 456);
             // Ten characters and four blanks make up the 14. With no search string after them,
             // the record ends at "K1ABC".
             lines.push_back(".457 K1ABC     , Subject");
             s.index(4, lines);
             s.newest("457\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 1"},
         {crlf({"457  K1ABC     , Subject", kMoreLine}),
          {},
          {},
          door_text({"TECH 1    .457 K1ABC"})}},
        {"a door file without a record is still written back with line ends",
         [](Site& s) {
             standard(s);
             s.door({"WX   3"}, false);
         },
         {"LIST 1"},
         {crlf({shown(457), kMoreLine}), {}, {}, door_text({"WX   3"})}},
    });
}

TEST(ListingDoorMark, TheBatchLinesOfADatabaseNamedExitStayUnchanged) {
    Site site("1000", "NONE", "EXIT");
    site.index(4, span(400, 457));
    site.newest("457\r\n");
    // The closing EXIT begins like the record "EXIT 1", so a test of the name alone would turn it
    // into "EXIT      .457 K1ABC, Su".
    site.write("DOOR1.BAT", crlf({"@GOTO EXIT", "EXIT 1", ":EXIT", "@ECHO OFF",
                                  "QUELVAN !EXIT @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
    ASSERT_EQ(site.run("LIST 1"), 0);
    EXPECT_EQ(site.reply(), crlf({shown(457), kMoreLine}));
    EXPECT_EQ(site.door_file(),
              crlf({"@GOTO EXIT", "EXIT 1    .457 K1ABC, Su", ":EXIT", "@ECHO OFF",
                    "QUELVAN !EXIT @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
}

}  // namespace
}  // namespace quelvan::test
