// The listing reads no line of an index file past the table's 105, nor of
// the newest-number file past its first: files that go on far beyond them
// list exactly as the same files cut there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/listing_site.h"

namespace quelvan::test {
namespace {

struct Outcome {
    std::string reply, read_list, state, door;
};

Outcome outcome_of(const ListingSite& site) {
    return {site.reply(), site.read_list(),
            site.dir.exists("USER1.MOR") ? site.state_file() : "", site.door()};
}

// Index files 0 to 4 with the 105 lines of the table (the last five
// numbered as files of the next hundred, as a filed database never has
// them) and, in `long_site`, many more lines after them.
void write_files(ListingSite& site, std::size_t extra) {
    for (int digit = 0; digit <= 4; ++digit) {
        std::vector<std::string> lines;
        for (int k = 0; k < 105; ++k)
            lines.push_back(index_line(digit * 100 + k, "Subject " + std::to_string(k)));
        const std::size_t more = digit == 4 ? extra : extra / 100;
        for (std::size_t k = 0; k < more; ++k)
            lines.push_back(index_line(static_cast<int>(k % 1000), "Past the table"));
        site.write_index_lines(digit, lines);
    }
    std::vector<std::string> newest = {" 457  80 "};
    for (std::size_t k = 0; k < extra / 100; ++k)
        newest.push_back(" 123  5 ");
    site.dir.write("LASTTECH", crlf(newest));
}

TEST(ListingLongIndex, FilesBeyondTheTableListAsTheTableAlone) {
    ListingSite cut, long_site;
    write_files(cut, 0);
    write_files(long_site, 200000);
    cut.set_record("", "SUBJECT 1");
    long_site.set_record("", "SUBJECT 1");
    for (const char* command :
         {"LIST 100", "MORE", "MORE 300", "LAST 30", "MINE", "LIST 600"}) {
        SCOPED_TRACE(command);
        const InProcessRun a = cut.run(command);
        const InProcessRun b = long_site.run(command);
        EXPECT_EQ(a.status, 0);
        EXPECT_EQ(b.status, a.status);
        const Outcome want = outcome_of(cut), got = outcome_of(long_site);
        EXPECT_NE(want.reply.find("Subject"), std::string::npos) << want.reply;
        EXPECT_EQ(got.reply, want.reply);
        EXPECT_EQ(got.read_list, want.read_list);
        EXPECT_EQ(got.state, want.state);
        EXPECT_EQ(got.door, want.door);
    }
}

}  // namespace
}  // namespace quelvan::test
