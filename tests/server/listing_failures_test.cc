// Listings that cannot go on: no listing state of this door and database,
// no usable newest-number file, a missing first index file, index files
// that run out. The reply says so and the files that were not to change
// stay as they were.
#include <gtest/gtest.h>

#include "server/listing_rows.h"

namespace quelvan::test {
namespace {

using namespace rows;

// MORE goes on only from a state whose first two lines name this door and this database; the cases
// fail on the file itself, then on each of those lines.
TEST(ListingFailure, MoreWithoutAStateOfThisDoorAndDatabaseTouchesNothing) {
    struct Case {
        const char* name;
        std::optional<Lines> state;  // the listing state file, when there is one
    };
    const Case cases[] = {
        {"no listing state file", std::nullopt},
        {"the state of another door", Lines{"DOOR2", "TECH", " 457 ", " 50 ", " 0 "}},
        {"the state of another database", Lines{"DOOR1", "WX", " 457 ", " 50 ", " 0 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh site, so no state file is left over from the case before.
        Site site;
        standard(site);
        // The false gives the file a form that a rewrite would change even without a new mark, so
        // equal contents below mean that it was not written at all.
        site.door({"TECH 1"}, false);
        const std::string door_before = site.door_file();
        if (c.state)
            site.write("U1.MOR", crlf(*c.state));
        // No index file here holds 111, so finding it afterwards proves that the read list was not
        // rewritten.
        site.write("U1.NXT", crlf({"DOOR1", "TECH", ".111"}));
        ASSERT_EQ(site.run("MORE"), 0);
        EXPECT_EQ(site.reply(), crlf({kNoMoreFound}));
        EXPECT_EQ(site.nxt(), nxt_of({".111"}));
        EXPECT_EQ(site.door_file(), door_before);
        if (!c.state) {
            EXPECT_FALSE(site.exists("U1.MOR"));
        }
    }
}

// One site serves all three commands. That works only because none of them may change a file,
// which is why every turn checks the read list, the state and the door file again.
TEST(ListingFailure, WithoutANewestNumberFileListLastAndMineTouchNothing) {
    Site site;
    site.index(4, span(400, 457));
    site.door({"TECH 1"}, false);
    const std::string door_before = site.door_file();
    // This state fits the door and the database, so the refusal can only come from the missing
    // newest-number file.
    site.write("U1.MOR", crlf({"DOOR1", "TECH", " 457 ", " 50 ", " 0 "}));
    site.write("U1.NXT", crlf({"DOOR1", "TECH", ".111"}));
    for (const char* command : {"LIST", "LAST 3", "MINE"}) {
        SCOPED_TRACE(command);
        ASSERT_EQ(site.run(command), 0);
        EXPECT_EQ(site.reply(), crlf({kNoMoreFound}));
        EXPECT_EQ(site.nxt(), nxt_of({".111"}));
        EXPECT_EQ(site.mor(), mor_of(457, 50, 0));
        EXPECT_EQ(site.door_file(), door_before);
    }
}

TEST(ListingFailure, NewestNumberFileRows) {
    run_rows({
        {"a newest-number file without lines",
         [](Site& s) {
             // The index file is in place, so only the empty newest-number file can stop the
             // listing.
             s.index(4, span(400, 457));
             s.newest("");
             s.door({"TECH 1"});
         },
         {"LIST"},
         {crlf({kNoMoreFound}), {}, {}, {}}},
        // Only the current directory holds it, never the database's own.
        {"a newest-number file in the database directory",
         [](Site& s) {
             s.index(4, span(400, 457));
             // Here kMissing demands that the refused LIST creates neither a read list nor a state
             // file.
             s.write("DB/LASTTECH", "457\r\n");
             s.door({"TECH 1"});
         },
         {"LIST"},
         {crlf({kNoMoreFound}), kMissing, kMissing, {}}},
    });
}

// 457 calls for index file 4, and LIST does not fall back to file 3. Unlike the refusals above,
// this listing has begun: it empties the read list and removes the old state. The door file stays
// because no line was examined that could give a new mark.
TEST(ListingFailure, AMissingFirstIndexFileLeavesTheDoorFileAlone) {
    Site site;
    site.index(3, span(300, 399));
    site.newest("457\r\n");
    site.door({record_with(first14(idx(450)))}, false);
    const std::string door_before = site.door_file();
    site.write("U1.MOR", crlf({"DOOR1", "TECH", " 457 ", " 3 ", " 0 "}));
    site.write("U1.NXT", crlf({"DOOR1", "TECH", ".111", ".112"}));
    ASSERT_EQ(site.run("LIST"), 0);
    EXPECT_EQ(site.reply(), crlf({kNoMoreLine}));
    EXPECT_EQ(site.nxt(), nxt_of({}));
    EXPECT_FALSE(site.exists("U1.MOR"));
    EXPECT_EQ(site.door_file(), door_before);
}

// The reply puts a blank on each side of the search string, so an empty one leaves two blanks
// between the braces. A MINE that shows no entry gives this reply in place of the no-more line.
TEST(ListingFailure, MineWithAMissingFirstIndexFileAndAnEmptySearchString) {
    Site site;
    site.newest("457\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("MINE"), 0);
    EXPECT_EQ(site.reply(), crlf({"Nothing matching your search {  } was found"}));
    EXPECT_EQ(site.nxt(), nxt_of({}));
    EXPECT_FALSE(site.exists("U1.MOR"));
}

TEST(ListingFailure, RunningOutOfIndexFilesEndsTheChain) {
    Site site;
    standard(site);
    site.door({"TECH 1"});
    // Files 4 and 3 hold 58 + 100 = 158 entries, fewer than the 500 asked for, and there is no
    // file 2 to go on with.
    ASSERT_EQ(site.run("LIST 500"), 0);
    EXPECT_EQ(site.reply(), listed(457, 300, kNoMoreLine));
    EXPECT_EQ(site.nxt(), nxt_range(457, 300));
    EXPECT_FALSE(site.exists("U1.MOR"));
    // The chain has ended: a further MORE finds no listing state.
    ASSERT_EQ(site.run("MORE"), 0);
    EXPECT_EQ(site.reply(), crlf({kNoMoreFound}));
    EXPECT_EQ(site.nxt(), nxt_range(457, 300));
}

}  // namespace
}  // namespace quelvan::test
