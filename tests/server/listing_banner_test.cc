// The banner line " ***** DOOR1 Has previously listed data up to record
// N *****": where it stands in a listing (before the entry whose first 14
// characters the door file's record keeps, on the first line when nothing
// new came, at the top of the next MORE), how it shows odd file numbers,
// and the banner state a MORE reads back from the listing state file.
#include <gtest/gtest.h>

#include "server/listing_rows.h"

namespace quelvan::test {
namespace {

using namespace rows;

TEST(ListingBanner, BeforeThePreviousFirstEntryAndAtTheTopOfTheNextMore) {
    Site site;
    standard(site);
    site.door({record_with(first14(idx(450)))});
    ASSERT_EQ(site.run("LIST 10"), 0);
    Lines reply;
    add_shown(reply, 457, 451);
    reply.push_back(banner(450));
    add_shown(reply, 450, 448);
    reply.push_back(kMoreLine);
    EXPECT_EQ(site.reply(), crlf(reply));
    EXPECT_EQ(site.nxt(), nxt_range(457, 448));
    EXPECT_EQ(site.mor(), mor_of(457, 48, 2));
    EXPECT_EQ(site.door_file(), door_marked(idx(457)));

    ASSERT_EQ(site.run("MORE 2"), 0);
    EXPECT_EQ(site.reply(), crlf({banner(457), shown(447), shown(446), kMoreLine}));
    EXPECT_EQ(site.nxt(), nxt_of({".447", ".446"}));
    EXPECT_EQ(site.mor(), mor_of(457, 46, 2));
    EXPECT_EQ(site.door_file(), door_marked(idx(457)));
}

TEST(ListingBanner, WhereItStands) {
    run_rows({
        {"on the first line when nothing new arrived",
         [](Site& s) {
             standard(s);
             s.door({record_with(first14(idx(457)))});
         },
         {"LIST 2"},
         {crlf({banner(457), shown(457), shown(456), kMoreLine}),
          {},
          mor_of(457, 56, 2),
          {}}},
        {"with a record number below 100",
         [](Site& s) {
             s.index(0, span(0, 57));
             s.newest("57\r\n");
             s.door({record_with(first14(idx(42)))});
         },
         {"LIST 17"},
         {[] {
              Lines reply;
              add_shown(reply, 57, 43);
              reply.push_back(banner(42));
              add_shown(reply, 42, 41);
              reply.push_back(kMoreLine);
              return crlf(reply);
          }(),
          {},
          mor_of(57, 41, 2),
          {}}},
        // The mark "Subject 45" is in many lines: one banner, at the first.
        {"once, at the first of many lines holding the mark",
         [](Site& s) {
             standard(s);
             s.door({"TECH 1    Subject 45"});
         },
         {"LIST 3"},
         {crlf({" ***** DOOR1 Has previously listed data up to record  0 *****",
                shown(457), shown(456), shown(455), kMoreLine}),
          {},
          mor_of(457, 55, 2),
          {}}},
        {"a signed and a fractional file number in shown line and banner",
         [](Site& s) {
             Lines lines = span(400, 457);
             lines[55] = "X-12 K1ABC, Subject weird";  // line 56
             lines[54] = "x4.5 K1ABC, Subject odd";    // line 55
             s.index(4, lines);
             s.newest("457\r\n");
             s.door({"TECH 1    x4.5"});
         },
         {"LIST 4"},
         {crlf({shown(457), shown(456), "-12  K1ABC, Subject weird",
                " ***** DOOR1 Has previously listed data up to record  4.5 *****",
                "4.5  K1ABC, Subject odd", kMoreLine}),
          nxt_of({".457", ".456", ".-12", ".4.5"}),
          mor_of(457, 54, 2),
          {}}},
        {"a negative file number has its minus sign",
         [](Site& s) {
             Lines lines = span(400, 457);
             lines[55] = "X-12 K1ABC, Subject weird";  // line 56
             s.index(4, lines);
             s.newest("457\r\n");
             s.door({"TECH 1    X-12"});
         },
         {"LIST 3"},
         {crlf({shown(457), shown(456),
                " ***** DOOR1 Has previously listed data up to record -12 *****",
                "-12  K1ABC, Subject weird", kMoreLine}),
          {},
          {},
          {}}},
    });
}

TEST(ListingBannerState, WhatMoreReadsBack) {
    run_rows({
        {"a listing that met no mark saves 0",
         [](Site& s) {
             standard(s);
             s.door({record_with(first14(idx(300)))});
         },
         {"LIST 2"},
         {{}, {}, mor_of(457, 56, 0), {}}},
        {"and a saved 0 stays 0 in MORE",
         [](Site& s) {
             standard(s);
             s.door({record_with(first14(idx(300)))});
         },
         {"LIST 2", "MORE 2"},
         {crlf({shown(455), shown(454), kMoreLine}), {}, mor_of(457, 54, 0), {}}},
        // A banner state above 0 becomes 1: the page begins with the banner.
        {"the numeric values of a hand-written state",
         [](Site& s) {
             standard(s);
             s.door({record_with(first14(idx(300)))});
             s.write("U1.MOR", crlf({"DOOR1", "TECH", "457", "50", "2"}));
         },
         {"MORE 2"},
         {crlf({banner(300), shown(449), shown(448), kMoreLine}),
          {},
          mor_of(457, 48, 2),
          {}}},
        // Read back as 2, turned into 1, never written: 1 is saved.
        {"an empty last file makes no banner tests",
         [](Site& s) {
             standard(s);
             s.door({"TECH 1"});
             s.write("U1.MOR", crlf({"DOOR1", "TECH", " 457 ", " 50 ", " 2 "}));
         },
         {"MORE 2"},
         {crlf({shown(449), shown(448), kMoreLine}), {}, mor_of(457, 48, 1), {}}},
    });
}

}  // namespace
}  // namespace quelvan::test
