// Runs of the built server where the names on disk matter: the door and
// database directories of QUELVAN.CFG are found whatever their letter
// case, and no second directory is made beside them.
#include <gtest/gtest.h>

#include "support/site_builder.h"

namespace quelvan::test {
namespace {

TEST(ListingDirectories, DoorAndDatabaseDirectoriesOfAnyCase) {
    std::vector<std::string> index;
    for (int n = 400; n <= 457; ++n)
        index.push_back("." + std::to_string(n) + " K1ABC, Subject " + std::to_string(n));
    DiskSite site(SiteBuilder()
                      .quelvan_cfg({"Test bbs", " ", "doors/", "20", "NONE",
                                    "TECH data/tech/", "1000", "EOF"})
                      .index("data/tech/TECH", 4, index)
                      .newest("TECH", "457")
                      .file("doors/DOOR1.BAT", door_file_text("TECH", {"TECH 1"})));
    RunResult r = site.run("quelvan", "!TECH @U1 <DOOR1> *LIST 2");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(site.dir.read("U1.OUT"),
              crlf({"457  K1ABC, Subject 457", "456  K1ABC, Subject 456",
                    "To obtain older listings enter MORE at this time"}));
    EXPECT_EQ(site.dir.read("doors/DOOR1.BAT"),
              door_file_text("TECH", {"TECH 1    .457 K1ABC, Su"}));
    for (const std::string& name : site.dir.list())
        EXPECT_NE(name, "DOORS") << "a second door directory";
    EXPECT_EQ(site.dir.list("doors"), (std::vector<std::string>{"DOOR1.BAT"}));
}

}  // namespace
}  // namespace quelvan::test
