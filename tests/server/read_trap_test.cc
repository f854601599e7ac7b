// The read routine's own trap, called directly: each file that fails while
// it is copied counts one error and is given up; the sixth error of one call
// ends it with NG.
#include <gtest/gtest.h>

#include "common/reply.h"
#include "server/read.h"
#include "server/routine_site.h"

namespace quelvan::test::search {
namespace {

using server::ReadKind;
using server::Status;

TEST(ReadTrap, FilesThatFailAreGivenUpUntilTheSixthError) {
    // One more pair of entries than the six errors allowed, so the last case can show that reading
    // stops early.
    const std::vector<std::string> list = {".000", ".001", ".002", ".003",
                                           ".004", ".005", ".006", ".007"};
    const struct {
        std::set<std::string> failing;
        Status status;
        // A file that fails leaves no lines at all, neither a not-available notice nor an
        // end-of-file block.
        std::vector<std::string> reply;
    } cases[] = {
        {{"db/TECH.001", "db/TECH.003"},
         Status::Unchanged,
         lines_of({{"Station log", "QSO with W1AW on 40 m"},
                   end_of_file("TECH.000"),
                   {"Beam notes", "Three elements on a short boom."},
                   end_of_file("TECH.002"),
                   {"lower case sender", "mentions a tuner"},
                   end_of_file("TECH.004"),
                   {"Blank before the comma"},
                   end_of_file("TECH.005"),
                   {"Two blanks"},
                   end_of_file("TECH.006"),
                   {"Club meeting", "Talk about a TUNER"},
                   end_of_file("TECH.007")})},
        {{"db/TECH.000", "db/TECH.001", "db/TECH.002", "db/TECH.003", "db/TECH.004"},
         Status::Unchanged,
         lines_of({{"Blank before the comma"},
                   end_of_file("TECH.005"),
                   {"Two blanks"},
                   end_of_file("TECH.006"),
                   {"Club meeting", "Talk about a TUNER"},
                   end_of_file("TECH.007")})},
        // The sixth error ends the call before TECH.006 and TECH.007.
        {{"db/TECH.000", "db/TECH.001", "db/TECH.002", "db/TECH.003", "db/TECH.004",
          "db/TECH.005"},
         Status::NG,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing.size());
        SearchSite site;
        site.write_database();
        site.write_read_list(list);
        RoutineRun run(site);
        // The failures are set before read_command() runs, because it goes through the whole list
        // in one call.
        for (const auto& path : c.failing)
            run.files.fail_reading(path);
        ReplyWriter reply(run.files, "USER1.OUT");
        EXPECT_EQ(server::read_command(routine_site("READ", {"ALL"}), run.env, reply,
                                       ReadKind::All),
                  c.status);
        // Closed before the file is compared, so that the whole reply has been written.
        reply.close();
        // One failure for each named file: a file given up is not tried again. In the last case
        // the sixth failure is also the one that ends the call.
        EXPECT_EQ(run.files.path_failures(), static_cast<int>(c.failing.size()));
        EXPECT_EQ(site.dir.read("USER1.OUT"), crlf(c.reply));
        // The list is gone even after NG, so .006 and .007 of the last case cannot be picked up by
        // a later NEXT.
        EXPECT_FALSE(site.dir.exists("USER1.NXT"));
    }
}

TEST(ReadTrap, AReplyThatCannotBeOpenedCountsForEveryFile) {
    SearchSite site;
    site.write_database();
    // Seven entries, one more than the errors allowed: a count of 6 at the end shows that the
    // seventh was not tried.
    site.write_read_list({".000", ".001", ".002", ".003", ".004", ".005", ".006"});
    RoutineRun run(site);
    // All data files can be read here; the error comes from the reply side, and it still counts
    // against each file being copied.
    run.files.fail_writing("USER1.OUT");
    ReplyWriter reply(run.files, "USER1.OUT");
    EXPECT_EQ(server::read_command(routine_site("NEXT", {"ALL"}), run.env, reply,
                                   ReadKind::All),
              Status::NG);
    EXPECT_EQ(run.files.path_failures(), 6);
}

}  // namespace
}  // namespace quelvan::test::search
