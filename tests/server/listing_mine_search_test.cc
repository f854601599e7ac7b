// MINE on short index lines: the filter on the saved search string (found
// without regard to case, several words as one string), the stop right
// after the entry where the previous listing began, MINE with words and
// MINE NONE, the nothing-matching reply, and the MORE that follows a MINE.
#include <gtest/gtest.h>

#include "server/listing_rows.h"

namespace quelvan::test {
namespace {

using namespace rows;

TEST(ListingMine, StopsRightAfterTheMarkerEntry) {
    Site site;
    // 445 matches as well but lies below the marker 450, so its absence from the reply shows the
    // stop.
    site.index(4, mixed(400, 457, {455, 452, 450, 445}));
    site.index(3, span(300, 399));
    site.newest("457\r\n");
    site.door({record_with(first14(idx(450, "W1AW")), "W1AW")});
    ASSERT_EQ(site.run("MINE"), 0);
    EXPECT_EQ(site.reply(), crlf({shown(455, "W1AW"), shown(452, "W1AW"), banner(450),
                                  shown(450, "W1AW"), kMoreLine}));
    EXPECT_EQ(site.nxt(), nxt_of({".455", ".452", ".450"}));
    // The resume line is the first line less the entries shown, 58 - 3 = 55. Lines that the filter
    // passed over are not counted.
    EXPECT_EQ(site.mor(), mor_of(457, 55, 2));
    // The door file records the first line examined, filtered out or not.
    EXPECT_EQ(site.door_file(), door_marked(idx(457), "W1AW"));
}

TEST(ListingMine, Rows) {
    run_rows({
        {"a marker entry without the search string is passed over",
         [](Site& s) {
             s.index(4, mixed(400, 457, {455, 452, 445, 401}));
             Lines three = span(300, 399);
             three[50] = idx(350, "W1AW");
             s.index(3, three);
             s.newest("457\r\n");
             s.door({record_with(first14(idx(450)), "W1AW")});
             // An old state is laid down so that kMissing proves its removal when the listing runs
             // out.
             s.write("U1.MOR", crlf({"DOOR1", "TECH", " 457 ", " 3 ", " 0 "}));
         },
         {"MINE"},
         {crlf({shown(455, "W1AW"), shown(452, "W1AW"), shown(445, "W1AW"),
                shown(401, "W1AW"), shown(350, "W1AW"), kNoMoreLine}),
          nxt_of({".455", ".452", ".445", ".401", ".350"}), kMissing,
          door_marked(idx(457), "W1AW")}},
        {"no match replies nothing matching",
         [](Site& s) {
             // Lines were examined although none matched, so the door file still gets the new mark
             // 457, while the old read list is emptied and the old state removed.
             standard(s);
             s.door({record_with(first14(idx(450)), "W9XYZ")});
             s.write("U1.MOR", crlf({"DOOR1", "TECH", " 457 ", " 3 ", " 0 "}));
             s.write("U1.NXT", crlf({"DOOR1", "TECH", ".111"}));
         },
         {"MINE"},
         {crlf({"Nothing matching your search { W9XYZ } was found"}), nxt_of({}),
          kMissing, door_marked(idx(457), "W9XYZ")}},
        {"a search string of several words",
         [](Site& s) {
             Lines four = span(400, 457);
             four[53] = tag(453) + " K1ABC, antenna tuner notes";
             s.index(4, four);
             s.index(3, span(300, 399));
             s.newest("457\r\n");
             s.door({record_with(first14(idx(300)), "antenna tuner")});
         },
         {"MINE"},
         {crlf({"453  K1ABC, antenna tuner notes", kNoMoreLine}), {}, {}, {}}},
        // A hand-edited lower-case search string finds "Subject" on every
        // line.
        {"the case of line and search string is ignored",
         [](Site& s) {
             standard(s);
             // MINE without a stop ends after 100 entries: 58 from file 4 and 42 from file 3, down
             // to 358.
             s.door({record_with(first14(idx(300)), "subject")});
         },
         {"MINE"},
         {listed(457, 358), {}, {}, {}}},
        {"an empty last file lists without a filter",
         [](Site& s) {
             standard(s);
             s.door({"TECH 1                  W1AW"});
         },
         {"MINE"},
         {listed(457, 358), {}, mor_of(357, 58, 0), door_marked(idx(457), "W1AW")}},
        {"the word after MINE is a search string, not a size",
         [](Site& s) {
             standard(s);
             // Taken as a size, 5 would end the page at 453. As a search string it matches 457 to
             // 450, where the marker stops it after eight entries: 58 - 8 = 50. It also replaces
             // W1AW in the record.
             s.door({record_with(first14(idx(450)), "W1AW")});
         },
         {"MINE 5"},
         {[] {
              Lines reply;
              add_shown(reply, 457, 451);
              reply.push_back(banner(450));
              reply.push_back(shown(450));
              reply.push_back(kMoreLine);
              return crlf(reply);
          }(),
          {},
          mor_of(457, 50, 2),
          door_marked(idx(457), "5")}},
        {"lines without the search string are skipped",
         [](Site& s) {
             standard(s);
             s.door({record_with(first14(idx(300)), "Subject 44")});
         },
         {"MINE"},
         {listed(449, 440, kNoMoreLine), nxt_range(449, 440), kMissing, {}}},
        // Line 55 (file 454) is empty.
        {"MINE NONE lists every non-empty line down to the marker",
         [](Site& s) {
             Lines lines = span(400, 457);
             // The empty line is neither shown nor counted: seven entries give 58 - 7 = 51. NONE
             // also clears the saved W1AW from the record, but the stop at the marker still
             // applies.
             lines[54] = "";
             s.index(4, lines);
             s.newest("457\r\n");
             s.door({record_with(first14(idx(450)), "W1AW")});
         },
         {"MINE NONE"},
         {[] {
              Lines reply;
              add_shown(reply, 457, 455);
              add_shown(reply, 453, 451);
              reply.push_back(banner(450));
              reply.push_back(shown(450));
              reply.push_back(kMoreLine);
              return crlf(reply);
          }(),
          nxt_of({".457", ".456", ".455", ".453", ".452", ".451", ".450"}),
          mor_of(457, 51, 2), door_marked(idx(457))}},
        {"words replace the saved search string and filter",
         [](Site& s) {
             s.index(4, mixed(400, 457, {456, 444}));
             s.newest("457\r\n");
             // The ordinary lines hold K1ABC, so filtering by the saved string would list far more
             // than the two W1AW entries.
             s.door({record_with(first14(idx(300)), "K1ABC")});
         },
         {"MINE W1AW"},
         {crlf({shown(456, "W1AW"), shown(444, "W1AW"), kNoMoreLine}),
          {},
          {},
          door_marked(idx(457), "W1AW")}},
        // The mark "Subject 44" is in many lines; the search "Subject 4" too.
        {"it stops at the first line with the mark and the search string",
         [](Site& s) {
             standard(s);
             // 457 to 450 hold "Subject 4" but not "Subject 44", so 449 is the first line with
             // both. The mark has no file number, which the banner shows as 0. Nine entries give
             // 58 - 9 = 49.
             s.door({"TECH 1    Subject 44    Subject 4"});
         },
         {"MINE"},
         {[] {
              Lines reply;
              add_shown(reply, 457, 450);
              reply.push_back(
                  " ***** DOOR1 Has previously listed data up to record  0 *****");
              reply.push_back(shown(449));
              reply.push_back(kMoreLine);
              return crlf(reply);
          }(),
          {},
          mor_of(457, 49, 2),
          door_text({"TECH 1    .457 K1ABC, SuSubject 4"})}},
    });
}

TEST(ListingMine, TheMoreAfterAMineAppliesNoFilter) {
    Site site;
    // 454 and 453 lack W1AW, so their place in the MORE page shows that the search string still
    // saved in the record is not applied.
    site.index(4, mixed(400, 457, {455, 452, 450}));
    site.index(3, span(300, 399));
    site.newest("457\r\n");
    site.door({record_with(first14(idx(450, "W1AW")), "W1AW")});
    ASSERT_EQ(site.run("MINE"), 0);
    EXPECT_EQ(site.mor(), mor_of(457, 55, 2));
    ASSERT_EQ(site.run("MORE 3"), 0);
    // The marker now is the MINE's first line (457), above the page. It
    // resumes at 454, a line that the MINE examined and passed over.
    EXPECT_EQ(site.reply(),
              crlf({banner(457), shown(454), shown(453), shown(452, "W1AW"), kMoreLine}));
    // Without a filter every line examined is shown, so 55 - 3 = 52 points exactly at the next
    // entry, 451.
    EXPECT_EQ(site.mor(), mor_of(457, 52, 2));
}

}  // namespace
}  // namespace quelvan::test
