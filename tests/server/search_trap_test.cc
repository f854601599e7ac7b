// The search routine's own trap, called directly: a failure while the index
// search reads its files ends it with the bad-format line and a normal
// status; a failure in the text search is left to the program's handler.
#include <gtest/gtest.h>

#include "common/reply.h"
#include "server/routine_site.h"
#include "server/search.h"

namespace quelvan::test::search {
namespace {

using server::SearchKind;
using server::Status;

// Heading of an index search that found something: it says "selected", which the heading for no
// match leaves out. The date runs month, day, year, and the second line keeps its trailing blank.
const std::vector<std::string> kHeading = {
    "A search of the selected TECH data at TEST BBS on 03-09-2024 at 14:05:07",
    "for { ANTENNA } found the following "};

class SearchTrap : public ::testing::Test {
  protected:
    void SetUp() override { site.write_database(); }

    // The writer goes through run.files, the same file system that carries the injected failures.
    // It is closed before returning because reply() reads the finished file; an exception would
    // leave before that close.
    Status search(RoutineRun& run, const server::Site& request, SearchKind kind) {
        ReplyWriter reply(run.files, request.reply_file);
        Status status = server::search_command(request, run.env, reply, kind);
        reply.close();
        return status;
    }
    std::string reply() const { return site.dir.read("USER1.OUT"); }

    SearchSite site;
};

TEST_F(SearchTrap, AnIndexFileThatCannotBeReadEndsTheSearch) {
    for (int number : {error::device_io_error, error::permission_denied}) {
        SCOPED_TRACE(number);
        site.dir.remove("USER1.OUT");
        RoutineRun run(site);
        run.files.fail_reading("db/TECH1.IDX", number);
        EXPECT_EQ(search(run, routine_site("WHAT", {"ANTENNA"}), SearchKind::What),
                  Status::OK);
        // Exactly one failure shows that the fault was really hit and that the search did not try
        // the file again.
        EXPECT_EQ(run.files.path_failures(), 1);
        // The three matches found before the failure stay in the reply. The bad-format line
        // follows the last of them, and the closing lines are still written.
        EXPECT_EQ(reply(),
                  crlf(lines_of(
                      {kHeading,
                       file_heading(),
                       {"1      N0CALL,        Antenna notes for 40 m",
                        "2      W1AW,          Beam ANTENNA NOTES",
                        "6      KB2XYZ,        Antenna  notes, two blanks", kBadFormat},
                       closing_lines()})));
        // The matches found before the failure are saved as well, so the user can go on to read
        // them.
        EXPECT_EQ(site.read_state(), read_list({".001", ".002", ".006"}));
    }
}

TEST_F(SearchTrap, AReadStateFileThatCannotBeWritten) {
    site.write_read_list({".003"});
    RoutineRun run(site);
    run.files.fail_writing("USER1.NXT");
    EXPECT_EQ(search(run, routine_site("FROM", {"W1AW"}), SearchKind::From), Status::OK);
    // Neither heading nor match reaches the reply here, and the earlier list with .003 survives
    // the failed write.
    EXPECT_EQ(reply(), crlf({kBadFormat, ""}));
    EXPECT_EQ(site.read_state(), read_list({".003"}));
}

TEST_F(SearchTrap, AFailureInTheTextSearchIsNotTrappedThere) {
    site.write_read_list({".001", ".002"});
    RoutineRun run(site);
    run.files.fail_reading("db/TECH.002");
    // The writer is made here and not through search(), because the exception would skip the close
    // there and the partial reply is compared below.
    ReplyWriter reply(run.files, "USER1.OUT");
    EXPECT_THROW(server::search_command(routine_site("FIND", {"NOTES"}), run.env, reply,
                                        SearchKind::Find),
                 ExecutionError);
    reply.close();
    // File .001 was searched and reported before .002 failed. No bad-format line follows, which
    // shows that the trap did not act.
    EXPECT_EQ(site.dir.read("USER1.OUT"),
              crlf({"1      N0CALL,        Antenna notes for 40 m"}));
}

TEST_F(SearchTrap, TheHeadingsCarryTheDateAndTimeOfTheClock) {
    RoutineRun run(site);
    EXPECT_EQ(search(run, routine_site("WHAT", {"NOWHERE"}), SearchKind::What),
              Status::OK);
    EXPECT_EQ(reply(),
              crlf({"A search of the TECH data at TEST BBS on 03-09-2024 at 14:05:07",
                    "found nothing matching your search criteria of NOWHERE", ""}));
    // TEXT searches the files on the read list, so it gets one entry to look through.
    site.write_read_list({".001"});
    site.dir.remove("USER1.OUT");
    EXPECT_EQ(search(run, routine_site("TEXT", {"NOWHERE"}), SearchKind::Text),
              Status::OK);
    EXPECT_EQ(reply(),
              crlf({"No files found that matched NOWHERE",
                    "in the database at TEST BBS on 03-09-2024 at 14:05:07", "", ""}));
}

}  // namespace
}  // namespace quelvan::test::search
