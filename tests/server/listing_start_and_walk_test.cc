// Where a listing starts and how it walks down the index files: the
// newest-number file's forms, the start line and the lines passed over at
// it, the step to the next older file, the top block below file 0, rings
// of index files that must end, and the files and names the walk reads.
#include <gtest/gtest.h>

#include "server/listing_rows.h"

namespace quelvan::test {
namespace {

using namespace rows;

// Two values come from the one line: the position, which picks the index file, and the start line,
// taken from the last two characters. Odd forms can make them disagree, so the rows check the
// listed numbers together with the saved position.
TEST(ListingNewestNumber, FormsOfTheNewestNumberFile) {
    run_rows({
        {"without a line end",
         [](Site& s) {
             standard(s);
             s.newest("457");
             s.door({"TECH 1"});
         },
         {"LIST 5"},
         {listed(457, 453), nxt_range(457, 453), mor_of(457, 53, 0),
          door_marked(idx(457))}},
        {"with leading blanks",
         [](Site& s) {
             standard(s);
             s.newest("  457\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 5"},
         {listed(457, 453), nxt_range(457, 453), mor_of(457, 53, 0),
          door_marked(idx(457))}},
        {"below ten",
         [](Site& s) {
             s.index(0, span(0, 9));
             s.newest("5\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 3"},
         {listed(5, 3), {}, mor_of(5, 3, 0), {}}},
        // The last two characters "7 " give start line 8.
        {"with a trailing blank",
         [](Site& s) {
             standard(s);
             s.newest("457 \r\n");
             s.door({"TECH 1"});
         },
         {"LIST 2"},
         {listed(407, 406), {}, mor_of(457, 6, 0), {}}},
        {"1000 names index file 0",
         [](Site& s) {
             s.index(0, span(0, 99));
             s.index(9, span(900, 999));
             s.newest("1000\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 3"},
         {crlf({shown(0), shown(999), shown(998), kMoreLine}),
          {},
          mor_of(900, 98, 0),
          door_marked(idx(0))}},
        {"a negative number examines nothing, then the top block",
         [](Site& s) {
             // The start line would be -5 + 1 = -4, which is held at 0, so no line of file 0 is
             // examined. The door file is therefore marked with 999, the first line that was.
             s.index(0, span(0, 99));
             s.index(9, span(900, 999));
             s.newest("-5\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 2"},
         {listed(999, 998), {}, mor_of(900, 98, 0), door_marked(idx(999))}},
        // Position 45, start line from "5x": 6.
        {"with a trailing letter",
         [](Site& s) {
             s.index(0, span(0, 99));
             s.newest("45x\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 2"},
         {listed(5, 4), {}, mor_of(45, 4, 0), {}}},
    });
}

// The resume line is the line the walk began at in the file less the entries listed from it. Lines
// passed over are not subtracted, so after them a resume line can point at an entry that was
// already listed.
TEST(ListingStartLine, LinesAtAndAroundTheStartLine) {
    run_rows({
        // 57 lines: line 58 does not exist.
        {"a start line past the end of the file is lowered by one",
         [](Site& s) {
             s.index(4, span(400, 456));
             s.index(3, span(300, 399));
             s.newest("457\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 3"},
         {listed(456, 454), nxt_of({".456", ".455", ".454"}), mor_of(457, 54, 0),
          door_marked(idx(456))}},
        // Lines 1..56 hold 400..455, lines 57 and 58 are empty, line 59
        // follows. Start line 58 is empty, so the walk starts at 57 (also
        // empty, examined but not listed), then 56. The first line examined
        // was empty: it replaces none of the old last file field.
        {"an empty line at the start line is passed once, not again and again",
         [](Site& s) {
             Lines lines = span(400, 455);
             lines.push_back("");
             lines.push_back("");
             lines.push_back(idx(458));
             s.index(4, lines);
             s.index(3, span(300, 399));
             s.newest("457\r\n");
             s.door({"TECH 1    .111 OLD"});
         },
         {"LIST 3"},
         {listed(455, 453), {}, mor_of(457, 54, 0), door_text({"TECH 1    .111 OLD"})}},
        {"an empty start line inside the file",
         [](Site& s) {
             Lines lines = span(400, 456);
             lines.push_back("");        // line 58
             lines.push_back(idx(458));  // line 59
             s.index(4, lines);
             s.index(3, span(300, 399));
             s.newest("457\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 2"},
         {listed(456, 455), {}, mor_of(457, 55, 0), {}}},
        // The short line was passed over: the resume line moves one up.
        {"a line of 14 characters is not listed, one of 15 is",
         [](Site& s) {
             Lines lines = span(400, 455);
             lines.push_back(".456 abcdefghij");  // 15 characters, line 57
             lines.push_back(".457 abcdefghi");   // 14 characters, line 58
             s.index(4, lines);
             s.index(3, span(300, 399));
             s.newest("457\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 2"},
         {crlf({"456  abcdefghij", shown(455), kMoreLine}), nxt_of({".456", ".455"}),
          mor_of(457, 56, 0), door_text({"TECH 1    .457 abcdefghi"})}},
        // The first line examined was an empty table position of file 4.
        {"an empty index file is passed through",
         [](Site& s) {
             // An empty index file is not a missing one: the walk goes on to file 3 instead of
             // ending. The door file is given without its final CR LF and gets one, so it is
             // rewritten even though the old mark stays.
             s.write("DB/TECH4.IDX", "");
             s.index(3, span(300, 399));
             s.newest("457\r\n");
             s.door({"TECH 1    .111 OLD"}, false);
         },
         {"LIST 2"},
         {listed(399, 398), {}, mor_of(357, 98, 0), door_text({"TECH 1    .111 OLD"})}},
    });
}

TEST(ListingWalk, FromOneIndexFileToTheNextOlder) {
    run_rows({
        {"a hundreds boundary starts at line 1",
         [](Site& s) {
             s.index(3, {idx(300)});
             s.index(2, span(200, 299));
             s.newest("300\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 3"},
         {listed(300, 298), nxt_of({".300", ".299", ".298"}), mor_of(200, 98, 0), {}}},
        {"the walk down to position 0 starts file 0 at line 100",
         [](Site& s) {
             // Position 0 is still a valid one: the step from 100 must read index file 0 and not
             // jump to the top block.
             s.index(1, {idx(100)});
             s.index(0, span(0, 99));
             s.newest("100\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 3"},
         {listed(100, 98), nxt_of({".100", ".099", ".098"}), mor_of(0, 98, 0), {}}},
        // Capacity 1000: top block 900.
        {"below 0 the walk goes on with the top block",
         [](Site& s) {
             // File 0 gives 58 entries, 57 down to 0, and the last two of the sixty come from
             // position 900. The missing files 1 to 8 are not touched, so they do not end the
             // walk.
             s.index(0, span(0, 57));
             s.index(9, span(900, 999));
             s.newest("57\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 60"},
         {[] {
              Lines reply;
              add_shown(reply, 57, 0);
              add_shown(reply, 999, 998);
              reply.push_back(kMoreLine);
              return crlf(reply);
          }(),
          [] {
              Lines tags;
              add_tags(tags, 57, 0);
              add_tags(tags, 999, 998);
              return nxt_of(tags);
          }(),
          mor_of(900, 98, 0),
          {}}},
        {"a file of 99 lines is entered at line 100",
         [](Site& s) {
             s.index(4, span(400, 499));
             s.index(3, span(300, 398));  // 99 lines
             s.newest("499\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 102"},
         {[] {
              Lines reply;
              add_shown(reply, 499, 400);
              add_shown(reply, 398, 397);
              reply.push_back(kMoreLine);
              return crlf(reply);
          }(),
          {},
          mor_of(399, 97, 0),
          {}}},
        {"resume line 0 lists the rest of the file as nothing",
         [](Site& s) {
             s.index(3, span(300, 304));
             s.index(2, span(200, 299));
             s.newest("304\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 5"},
         {listed(304, 300), {}, mor_of(304, 0, 0), {}}},
        {"and MORE goes on with the next older file",
         [](Site& s) {
             s.index(3, span(300, 304));
             s.index(2, span(200, 299));
             s.newest("304\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 5", "MORE 2"},
         {listed(299, 298), nxt_of({".299", ".298"}), mor_of(204, 98, 0), {}}},
    });
}

// With capacity 500 the highest block starts at 400, so 499 must follow entry 0. Index file 9 is
// present as well, and a walk that always went on at 900 would show 999 here.
TEST(ListingWalk, TheTopBlockFollowsTheCapacityLine) {
    Site site("500");  // top block 400
    site.index(0, span(0, 57));
    site.index(4, span(400, 499));
    site.index(9, span(900, 999));
    site.newest("57\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 59"), 0);
    Lines reply;
    add_shown(reply, 57, 0);
    reply.push_back(shown(499));
    reply.push_back(kMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    EXPECT_EQ(site.mor(), mor_of(400, 99, 0));
}

// The lines of a read state file after its two owner lines.
Lines entries_of(const std::string& nxt) {
    Lines lines;
    size_t pos = 0;
    while (pos < nxt.size()) {
        size_t end = nxt.find("\r\n", pos);
        // Without this exit a missing line end would make the loop run on: npos + 2 wraps round to
        // 1, and the same text would be searched again. ADD_FAILURE only records the failure, so
        // the break is needed.
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF";
            break;
        }
        lines.push_back(nxt.substr(pos, end - pos));
        pos = end + 2;
    }
    // The check keeps the erase inside the vector when the text has fewer than the two owner
    // lines.
    if (lines.size() >= 2)
        lines.erase(lines.begin(), lines.begin() + 2);
    return lines;
}

// The ten full files hold 1000 entries, so neither a search without a match nor a size of 5000 can
// be satisfied. Only the walk's own end can stop it, and a second round would show up as repeated
// entries.
TEST(ListingRing, AWalkOverTheFullRingEndsAndListsNoEntryTwice) {
    Site site;
    for (int d = 0; d <= 9; ++d)
        site.index(d, span(d * 100, d * 100 + 99));
    site.newest("457\r\n");
    site.door({record_with(first14(idx(450)), "NOTHERE")});
    for (const char* command : {"MINE", "LIST 5000"}) {
        SCOPED_TRACE(command);
        ASSERT_EQ(site.run(command), 0);
        std::string reply = site.reply();
        // The size is unsigned, so for a shorter reply the subtraction below would wrap and substr
        // would throw.
        ASSERT_GE(reply.size(), 2u);
        EXPECT_EQ(reply.substr(reply.size() - 2), "\r\n");
        std::set<std::string> seen;
        // The second part of what insert returns is false when the entry was already in the set,
        // which is how a repeat is found.
        for (const std::string& entry : entries_of(site.nxt()))
            EXPECT_TRUE(seen.insert(entry).second) << entry;
        EXPECT_LE(seen.size(), 1000u);
    }
}

// From file 0 the step below 0 leads back to file 0, so there is no other file whose absence could
// end the walk. Just the 58 entries at the start of the reply are compared, not the line that
// follows them.
TEST(ListingRing, ARingOfOneFileEnds) {
    Site site("100");  // top block 0: the walk below 0 returns to file 0
    site.index(0, span(0, 57));
    site.newest("57\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 200"), 0);
    std::string reply = site.reply();
    Lines expect;
    add_shown(expect, 57, 0);
    EXPECT_EQ(reply.substr(0, crlf(expect).size()), crlf(expect));
    // Not one entry of the file is listed a second time.
    EXPECT_EQ(reply.find(shown(57)), reply.rfind(shown(57)));
    // Equal first and last finds mean a single occurrence. They would also agree if the text were
    // absent, but the comparison of the reply's start has already shown it to be there.
    EXPECT_EQ(reply.find(shown(0) + "\r\n"), reply.rfind(shown(0) + "\r\n"));
}

TEST(ListingRing, AMineWithoutAMatchInARingOfOneShortFileEnds) {
    Site site("100");  // top block 0
    site.index(0, span(1, 57));
    site.newest("57\r\n");
    site.door({record_with(first14(idx(30)), "NOTHERE")});
    ASSERT_EQ(site.run("MINE"), 0);
    EXPECT_EQ(site.reply(), crlf({"Nothing matching your search { NOTHERE } was found"}));
    EXPECT_EQ(site.nxt(), nxt_of({}));
    EXPECT_FALSE(site.exists("U1.MOR"));
}

TEST(ListingRing, ARingOfNinetyNineLineFilesEnds) {
    Site site;
    for (int d = 0; d <= 9; ++d)
        site.index(d, span(d * 100, d * 100 + 98));
    site.newest("457\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 5000"), 0);
    std::string reply = site.reply();
    // Every entry is listed once: 457 down to 400, the lower files, the top
    // block down to file 5, then 498 down to 458.
    Lines expect;
    add_shown(expect, 457, 400);
    for (int d = 3; d >= 0; --d)
        add_shown(expect, d * 100 + 98, d * 100);
    for (int d = 9; d >= 5; --d)
        add_shown(expect, d * 100 + 98, d * 100);
    add_shown(expect, 498, 458);
    EXPECT_EQ(reply.substr(0, crlf(expect).size()), crlf(expect));
    EXPECT_EQ(reply.find(shown(457)), reply.rfind(shown(457)));
    EXPECT_EQ(reply.find(shown(498)), reply.rfind(shown(498)));
}

TEST(ListingFiles, TheFilesReadAndTheShownLines) {
    run_rows({
        {"files are found whatever their letter case",
         [](Site& s) {
             s.write("DB/tech4.idx", crlf(span(400, 457)));
             s.write("DB/Tech3.Idx", crlf(span(300, 399)));
             s.write("lasttech", "457\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 60"},
         {listed(457, 398), {}, mor_of(357, 98, 0), {}}},
        {"an index file with Linux line ends",
         [](Site& s) {
             std::string text;
             for (const std::string& line : span(400, 457))
                 text += line + "\n";
             s.write("DB/TECH4.IDX", text);
             s.newest("457\n");
             s.door({"TECH 1"});
         },
         {"LIST 3"},
         {listed(457, 455), nxt_of({".457", ".456", ".455"}), mor_of(457, 55, 0), {}}},
        {"shown lines and read list entries of odd tags",
         [](Site& s) {
             // The lines are listed from the third up. A tag that is not a number is shown as 0
             // and stored as .000, and .42 is stored as .042 with three digits. The door mark
             // keeps the raw text of the line, so .XYZ stays there.
             s.index(0, {".000 K1ABC, Zero", ".42  K1ABC, Odd", ".XYZ K1ABC, Bad"});
             s.newest("2\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 3"},
         {crlf({"0    K1ABC, Bad", "42   K1ABC, Odd", "0    K1ABC, Zero", kMoreLine}),
          nxt_of({".000", ".042", ".000"}), mor_of(2, 0, 0),
          door_text({"TECH 1    .XYZ K1ABC, Ba"})}},
    });
}

// The files named with TECH alone hold other data, so cutting the name too early would start the
// listing at 410. The door records and the configuration line do use the first four characters,
// which is why TECHN1 is marked.
TEST(ListingDatabaseName, ALongNameUsesTheWholeNameForFilesAndFourForRecords) {
    Site site("1000", "NONE", "TECHNICAL", "TECH DB/");
    site.index(4, span(400, 457));
    site.write("DB/TECH4.IDX", crlf(span(400, 410)));
    site.newest("457\r\n");
    site.write("LASTTECH", "410\r\n");
    site.write("DOOR1.BAT", crlf({"@GOTO TECH", "TECHN1", ":TECH", "@ECHO OFF",
                                  "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
    ASSERT_EQ(site.run("LIST 2"), 0);
    EXPECT_EQ(site.reply(), listed(457, 456));
    EXPECT_EQ(site.nxt(), crlf({"DOOR1", "TECHNICAL", ".457", ".456"}));
    EXPECT_EQ(site.mor(), crlf({"DOOR1", "TECHNICAL", " 457 ", " 56 ", " 0 "}));
    EXPECT_EQ(site.door_file(),
              crlf({"@GOTO TECH", "TECHN1    .457 K1ABC, Su", ":TECH", "@ECHO OFF",
                    "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
    ASSERT_EQ(site.run("MORE 1"), 0);
    EXPECT_EQ(site.reply(), listed(455, 455));
}

// The name is filled with blanks to four characters before it is compared with a record. The bare
// "WX" line is shorter than that and stays unmarked, while "WX   1" gets the mark in column 11.
// The state file keeps the name without blanks.
TEST(ListingDatabaseName, AShortNameAndLinesShorterThanFour) {
    Site site("1000", "NONE", "WX", "WX  DB/");
    site.index(4, span(400, 457));
    site.newest("457\r\n");
    site.write("DOOR1.BAT", crlf({"@GOTO WX", "WX", "WX   1", ":WX  ", "@ECHO OFF",
                                  "QUELVAN !WX   @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
    ASSERT_EQ(site.run("LIST 1"), 0);
    EXPECT_EQ(site.reply(), listed(457, 457));
    EXPECT_EQ(site.mor(), crlf({"DOOR1", "WX", " 457 ", " 57 ", " 0 "}));
    EXPECT_EQ(site.door_file(),
              crlf({"@GOTO WX", "WX", "WX   1    .457 K1ABC, Su", ":WX  ", "@ECHO OFF",
                    "QUELVAN !WX   @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"}));
}

}  // namespace
}  // namespace quelvan::test
