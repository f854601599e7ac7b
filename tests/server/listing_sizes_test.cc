// How many entries LIST, LAST and MORE list, and what the reply holds
// around them: the first argument word as a size, MORE's own size, the
// closing line, the reply tail and the old reply replaced whole.
#include <gtest/gtest.h>

#include "server/listing_rows.h"

namespace quelvan::test {
namespace {

using namespace rows;

struct SizeCase {
    const char* command;
    int listed;
};

// The word is read as far as it is a number, so 4X gives 4. The count rises by whole entries until
// it reaches the size, so 2.5 is reached with the third entry, and 457 to 455 are listed.
TEST(ListingSize, TheFirstWordAboveZeroIsTheSizeElseTwenty) {
    const SizeCase cases[] = {
        {"LIST", 20},     {"LIST 5", 5},     {"LIST 0", 20},  {"LIST -3", 20},
        {"LIST ABC", 20}, {"LIST -0.5", 20}, {"LIST 2.5", 3}, {"LIST 4X", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Each case needs a fresh site, because a LIST marks the door file and the next LIST would
        // then find a last file there.
        Site site;
        standard(site);
        site.door({"TECH 1"});
        ASSERT_EQ(site.run(c.command), 0);
        expect_plain_list(site, c.listed);
    }
}

// Two equal sites are used because each command changes the files the other would start from. The
// last check compares with fixed values, so the test also fails when both commands go wrong in the
// same way.
TEST(ListingSize, LastBehavesExactlyLikeList) {
    Site a, b;
    for (Site* s : {&a, &b}) {
        standard(*s);
        s->door({"TECH 1"});
    }
    ASSERT_EQ(a.run("LIST 7"), 0);
    ASSERT_EQ(b.run("LAST 7"), 0);
    EXPECT_EQ(a.reply(), b.reply());
    EXPECT_EQ(a.nxt(), b.nxt());
    EXPECT_EQ(a.mor(), b.mor());
    EXPECT_EQ(a.door_file(), b.door_file());
    expect_plain_list(b, 7);
}

TEST(ListingSize, MoreTakesItsOwnSizeWordAndLeavesTheDoorFileAlone) {
    Site site;
    standard(site);
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 5"), 0);
    // A door file in a form no listing writes: MORE must leave it as it is.
    site.door({record_with(first14(idx(457)))}, false);
    // A rewrite would add the missing CR LF at the end, so comparing the bytes also catches a MORE
    // that only writes the same mark again.
    const std::string door_before = site.door_file();
    ASSERT_EQ(site.run("MORE 50"), 0);
    EXPECT_EQ(site.reply(), listed(452, 403));
    EXPECT_EQ(site.nxt(), nxt_range(452, 403));
    // The resume line is 58 - 5 - 50 = 3, and the position stays 457 because the walk has not left
    // index file 4.
    EXPECT_EQ(site.mor(), mor_of(457, 3, 0));
    EXPECT_EQ(site.door_file(), door_before);
}

TEST(ListingSize, MoreRows) {
    run_rows({
        {"MORE without a size lists twenty across index files",
         [](Site& s) {
             // LIST 50 leaves 407 to 400 in file 4. The MORE takes these eight and twelve more
             // from file 3, so the position drops to 457 - 100 = 357 and the resume line is 100 -
             // 12 = 88.
             standard(s);
             s.door({"TECH 1"});
         },
         {"LIST 50", "MORE"},
         {listed(407, 388), nxt_range(407, 388), mor_of(357, 88, 0), {}}},
        {"LIST 50 leaves line 8 to resume at",
         [](Site& s) {
             standard(s);
             s.door({"TECH 1"});
         },
         {"LIST 50"},
         {{}, {}, mor_of(457, 8, 0), {}}},
        {"MORE 1.2 lists two",
         [](Site& s) {
             standard(s);
             s.door({"TECH 1"});
         },
         {"LIST 1", "MORE 1.2"},
         {crlf({shown(456), shown(455), kMoreLine}), {}, mor_of(457, 55, 0), {}}},
        {"MORE after MINE keeps its own size",
         [](Site& s) {
             standard(s);
             s.door({"TECH 1                  W1AW"});  // empty last file: no filter
         },
         {"MINE", "MORE 2"},
         {crlf({shown(357), shown(356), kMoreLine}), {}, mor_of(357, 56, 0), {}}},
        {"the count reached on the last line leaves resume line 0",
         [](Site& s) {
             s.index(4, span(400, 457));
             s.newest("457\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 58"},
         {listed(457, 400), {}, mor_of(457, 0, 0), {}}},
        {"a MORE after that finds nothing and ends the chain",
         [](Site& s) {
             s.index(4, span(400, 457));
             s.newest("457\r\n");
             s.door({"TECH 1"});
         },
         {"LIST 58", "MORE"},
         {crlf({kNoMoreLine}), nxt_of({}), kMissing, {}}},
        {"MORE runs out after a few entries",
         [](Site& s) {
             standard(s);
             s.door({"TECH 1"});
             s.write("U1.MOR", crlf({"DOOR1", "TECH", " 300 ", " 2 ", " 0 "}));
         },
         {"MORE"},
         {crlf({shown(301), shown(300), kNoMoreLine}),
          nxt_of({".301", ".300"}),
          kMissing,
          {}}},
        {"an old reply is replaced whole",
         [](Site& s) {
             standard(s);
             s.door({"TECH 1"});
             // This text is longer than the new reply, so part of it would remain if the file were
             // written over without being cut.
             s.write("U1.OUT",
                     "old reply text that is much longer than the new one\r\n"
                     "and has a second line\r\n");
         },
         {"LIST 1"},
         {crlf({shown(457), kMoreLine}), {}, {}, {}}},
    });
}

TEST(ListingReplyTail, FollowsTheClosingLineOfListAndMore) {
    Site site("1000", "Tech listing");
    standard(site);
    // The content of this file comes between the closing line and the configured tail, which is
    // written with the database name in front.
    site.write("KESOTECH.TRL", "73 de test\r\n");
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("LIST 2"), 0);
    EXPECT_EQ(site.reply(), crlf({shown(457), shown(456), kMoreLine, "73 de test",
                                  "TECH Tech listing"}));
    ASSERT_EQ(site.run("MORE"), 0);
    Lines reply;
    add_shown(reply, 455, 436);
    reply.push_back(kMoreLine);
    reply.push_back("73 de test");
    reply.push_back("TECH Tech listing");
    EXPECT_EQ(site.reply(), crlf(reply));
}

// No listing came before, so there is no state to go on from. The run still ends with status 0,
// and the tail follows the failure line as it would a closing line.
TEST(ListingReplyTail, AFailedMoreKeepsIt) {
    Site site("1000", "Tech listing");
    standard(site);
    site.door({"TECH 1"});
    ASSERT_EQ(site.run("MORE"), 0);
    EXPECT_EQ(site.reply(), crlf({kNoMoreFound, "TECH Tech listing"}));
}

}  // namespace
}  // namespace quelvan::test
