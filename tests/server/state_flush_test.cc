// The read list is replaced without a flush: after a power cut it may have
// lost its contents, and a read list that lost them counts as no list.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include "common/reply.h"
#include "fakes/faulty_files.h"
#include "server/routine_site.h"
#include "server/text_search.h"

namespace quelvan::test::search {
namespace {

// FIND through a file system whose replacements without a flush reach the
// disk as the rename alone.
void find_with_contents_lost(SearchSite& site, const std::string& search) {
    fakes::FaultyFileSystem files(site.memory.file_system(), -1, EIO);
    files.lose_unsynced_contents();
    FixedClock clock{LocalTime{2024, 3, 9, 14, 5, 7}};
    RecordingConsole console;
    Env env{files, clock, console};
    ReplyWriter reply(files, "USER1.OUT");
    auto found = server::text_search(routine_site("FIND", {search}), env, reply, search);
    reply.close();
    ASSERT_TRUE(found.has_value());
    EXPECT_GT(*found, 0);
}

TEST(StateFlush, AReadListCutOffBeforeItsContentsCountsAsNoList) {
    SearchSite site;
    site.write_database();

    // The reply of each command when the user has no read list at all.
    std::map<std::string, std::string> without_list;
    for (const char* command : {"NEXT", "READ ALL", "FIND TUNER"}) {
        site.dir.remove("USER1.NXT");
        site.run(command);
        without_list[command] = site.reply();
    }

    for (const char* command : {"NEXT", "READ ALL", "FIND TUNER"}) {
        SCOPED_TRACE(command);
        site.write_read_list({".001", ".002", ".004"});
        find_with_contents_lost(site, "TUNER");
        // The rename happened; what it put in place is empty.
        ASSERT_TRUE(site.dir.exists("USER1.NXT"));
        EXPECT_EQ(site.dir.read("USER1.NXT"), "");
        site.run(command);
        EXPECT_EQ(site.reply(), without_list[command]);
    }
}

}  // namespace
}  // namespace quelvan::test::search
