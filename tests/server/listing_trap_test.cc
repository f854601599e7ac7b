// The listing routine's own trap: a run-time error at any file operation
// of a listing ends it with NM (the dispatcher then answers "No more
// found"), never escapes to the program's error handler, and leaves every
// rewritten file whole: the old one or the complete new one.
#include <gtest/gtest.h>

#include <cerrno>

#include "common/clock.h"
#include "common/console.h"
#include "common/posix_files.h"
#include "fakes/faulty_files.h"
#include "server/listing.h"
#include "server/listing_site.h"
#include "server/routine_site.h"

namespace quelvan::server {
namespace {

using test::crlf;

// The values the start-up takes for "!TECH @USER1 <USER1> *command words"
// with `last_file` as the door record's last file mark.
Site listing_site(const std::string& command, std::initializer_list<std::string> words,
                  const std::string& last_file) {
    Site site = test::search::routine_site(command, words);
    site.last_file = last_file;
    return site;
}

// One LIST 60 over TECH4 and TECH3 on a fresh site on disk (the rewrites go
// through the real file layer's temporary files and renames), failing file
// operation `failing` (0 fails none). Returns the number of operations
// counted.
long list_with_fault(long failing) {
    const std::string old_state = crlf({"USER1", "TECH", " 457 ", " 38 ", " 0 "});
    const std::string new_state = crlf({"USER1", "TECH", " 357 ", " 98 ", " 2 "});
    const std::string old_list = crlf({"USER1", "TECH", ".042"});
    test::ListingSite built;
    built.write_index(3, 100);
    built.write_index(4, 58);
    built.newest("457");
    const std::string marker = test::marker_of(built.line(450));
    built.set_record(marker, "");
    const std::string old_door = built.door();
    const std::string new_door = test::ListingSite::door_file(
        test::ListingSite::record(test::marker_of(built.line(457)), ""));
    built.dir.write("USER1.NXT", old_list);
    built.dir.write("USER1.MOR", old_state);
    test::TempDir on_disk;
    built.memory.lay_out(on_disk);

    test::ScopedCurrentDir here(on_disk.path());
    auto real = make_posix_file_system();
    fakes::FaultyFileSystem faulty(*real, failing, ENOSPC);
    FixedClock clock({});
    RecordingConsole console;
    Env env{faulty, clock, console};
    Site site = listing_site("LIST", {"60"}, marker);
    ReplyWriter reply(faulty, site.reply_file);

    Status status = Status::OK;
    EXPECT_NO_THROW(status = listing_command(site, env, reply, ListingKind::List));
    if (!faulty.fired()) {
        // Directory searches never fail; the listing then completes.
        EXPECT_EQ(status, Status::Unchanged);
        EXPECT_EQ(on_disk.read("USER1.MOR"), new_state);
        EXPECT_EQ(on_disk.read("doors/USER1.BAT"), new_door);
        EXPECT_EQ(on_disk.read("USER1.NXT"), test::read_list_of(test::tags(457, 398)));
        return faulty.operations();
    }
    EXPECT_EQ(status, Status::NM);
    std::string state = on_disk.read("USER1.MOR");
    EXPECT_TRUE(state == old_state || state == new_state) << state;
    std::string door = on_disk.read("doors/USER1.BAT");
    EXPECT_TRUE(door == old_door || door == new_door) << door;
    EXPECT_EQ(on_disk.read("USER1.NXT").rfind("USER1\r\nTECH\r\n", 0), 0u);
    for (const char* subdir : {"", "doors"}) {
        for (const auto& name : on_disk.list(subdir))
            EXPECT_NE(name[0], '.') << "temporary file left: " << name;
    }
    return faulty.operations();
}

TEST(ListingTrap, EveryFailingFileOperationEndsInNoMoreFound) {
    const long operations = list_with_fault(0);
    ASSERT_GT(operations, 10);
    for (long failing = 1; failing <= operations; ++failing) {
        SCOPED_TRACE("failing operation " + std::to_string(failing));
        list_with_fault(failing);
    }
}

TEST(ListingTrap, AnEmptyNewestNumberFileIsARunTimeError) {
    test::ListingSite files;
    files.write_index(4, 58);
    files.dir.write("LASTTECH", "");
    FixedClock clock({});
    RecordingConsole console;
    Env env{files.memory.file_system(), clock, console};
    Site site = listing_site("LIST", {}, "");
    ReplyWriter reply(files.memory.file_system(), site.reply_file);
    EXPECT_EQ(listing_command(site, env, reply, ListingKind::List), Status::NM);
    EXPECT_FALSE(files.dir.exists("USER1.OUT"));
    EXPECT_FALSE(files.dir.exists("USER1.NXT"));
}

}  // namespace
}  // namespace quelvan::server
