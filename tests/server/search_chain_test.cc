// One user's road through the database, run by run: a search, two NEXTs, a
// text search that narrows what is left, READ ALL and a NEXT with nothing
// left. The reply and the read state file are checked after every step.
#include <gtest/gtest.h>

#include "server/search_site.h"

namespace quelvan::test::search {
namespace {

// Each run takes up the read state file the run before it left, so the steps only work in this
// order on one site. WHAT lists .001, .002, .100 and .300; each NEXT takes the first entry off,
// FIND WIRE cuts the remaining .100 and .300 down to .100, and READ ALL uses that up and leaves no
// file.
TEST(SearchThenReadRunByRun, WhatNextNextFindReadAllNext) {
    SearchSite site;
    site.write_database();
    const struct {
        const char* command;
        std::string reply;
        std::string state;  // "" when there is no read state file
    } steps[] = {
        {"WHAT ANTENNA NOTES",
         reply_of(lines_of({search_heading("ANTENNA NOTES"),
                            file_heading(),
                            {"1      N0CALL,        Antenna notes for 40 m",
                             "2      W1AW,          Beam ANTENNA NOTES"},
                            file_heading(),
                            {"100    N0CALL,        Wire antenna notes"},
                            file_heading(),
                            {"300    W1AW,          Antenna notes archive"},
                            closing_lines()})),
         read_list({".001", ".002", ".100", ".300"})},
        {"NEXT",
         reply_of(lines_of({{"Antenna notes", "A dipole for 40 m, fed with coax.",
                             "The tuner is not needed."},
                            end_of_file("TECH.001"),
                            {"Enter NEXT to obtain TECH.002"}})),
         read_list({".002", ".100", ".300"})},
        {"NEXT",
         reply_of(lines_of({{"Beam notes", "Three elements on a short boom."},
                            end_of_file("TECH.002"),
                            {"Enter NEXT to obtain TECH.100"}})),
         read_list({".100", ".300"})},
        {"FIND WIRE",
         reply_of(lines_of(
             {{"100    N0CALL,        Wire antenna notes", ""}, closing_lines()})),
         read_list({".100"})},
        {"READ ALL",
         reply_of(
             lines_of({{"Wire antenna", "LF line ends only"}, end_of_file("TECH.100")})),
         ""},
        {"NEXT", reply_of({"No more found"}), ""},
    };
    // The trace puts the command into the message of a failed check, since the steps share these
    // assertions. They are EXPECTs, so the later steps still run after a failure.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        auto result = site.run(step.command);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(site.reply(), step.reply);
        EXPECT_EQ(site.read_state(), step.state);
    }
}

// FROM W1AW lists .002 and .300. READ 3 asks for a file that is not on the list, so the next NEXT
// must still take .002 off first.
TEST(SearchThenReadRunByRun, ReadBetweenNextsLeavesTheListAlone) {
    SearchSite site;
    site.write_database();
    site.run("FROM W1AW");
    EXPECT_EQ(site.read_state(), read_list({".002", ".300"}));
    site.run("READ 3");
    EXPECT_EQ(site.read_state(), read_list({".002", ".300"}));
    site.run("NEXT");
    EXPECT_EQ(site.read_state(), read_list({".300"}));
    site.run("NEXT");
    // The reply to the last entry has no "Enter NEXT to obtain" line, because no entry is left to
    // name.
    EXPECT_EQ(
        site.reply(),
        reply_of(lines_of({{"Archive of antenna notes"}, end_of_file("TECH.300")})));
    // A list used up by NEXT is expected as an empty list, while after READ ALL the test above
    // expects no read state at all.
    EXPECT_EQ(site.read_state(), read_list({}));
}

}  // namespace
}  // namespace quelvan::test::search
