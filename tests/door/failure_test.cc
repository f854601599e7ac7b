// Failures of the file system in the middle of a run, injected one
// operation at a time: the run ends through the error handler, and the
// user's door file is always whole, old or new.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "common/console.h"
#include "common/env.h"
#include "common/posix_files.h"
#include "fakes/faulty_files.h"
#include "door/door_manager.h"
#include "door_site.h"

namespace quelvan::test {
namespace {

struct Outcome {
    int status;
    bool fired;
    bool past_the_end;  // the run had fewer operations than fail_at
    std::vector<std::string> console;
};

Outcome run_failing(const DoorSite& site, std::string_view request, long fail_at,
                    int errno_value) {
    ScopedCurrentDir here(site.dir.path());
    auto real = make_posix_file_system();
    fakes::FaultyFileSystem files(*real, fail_at, errno_value);
    RecordingConsole console;
    FixedClock clock(LocalTime{2024, 5, 17, 14, 3, 9});
    Env env{files, clock, console};
    const int status = door::run_door_manager(request, env);
    return {status, files.fired(), files.operations() < fail_at, console.lines};
}

TEST(FailureTest, GotoOnAFullDiskNeverTearsTheDoorFile) {
    const std::string old_file =
        crlf({"@GOTO WX", "WX   3         .042   N0CALL  RIG", "TECH 1"}) + wx_section;
    const std::string new_file =
        crlf({"@GOTO TECH", "WX   3         .042   N0CALL  RIG", "TECH 2"}) +
        tech_section;
    const std::string reply =
        crlf({"The WX   database door has been closed",
              "The TECH database door has been opened by USER1   ( 2    times)"});
    bool completed = false;
    for (long fail_at = 1; !completed && fail_at < 100; ++fail_at) {
        SCOPED_TRACE("failing operation " + std::to_string(fail_at));
        DoorSite site;
        site.write_door_file(old_file);
        const Outcome outcome =
            run_failing(site, "@USER1 <USER1> *GOTO TECH", fail_at, ENOSPC);
        const std::string door_file = site.door_file();
        EXPECT_TRUE(door_file == old_file || door_file == new_file) << door_file;
        EXPECT_EQ(site.dir.list("doors"), std::vector<std::string>{"USER1.BAT"});
        if (!outcome.fired) {
            // A directory search never fails; a run past it ends normally.
            completed = outcome.past_the_end;
            EXPECT_EQ(outcome.status, 0);
            EXPECT_EQ(door_file, new_file);
            EXPECT_EQ(slurp(site.dir.file("USER1.OUT")), reply);
            continue;
        }
        EXPECT_EQ(outcome.status, 1);
        const std::string log = slurp(site.dir.file("ERROR.LOG"));
        EXPECT_EQ(log.rfind("*** Vorlen *** Execution error # 61\r\nDisk full\r\n", 0),
                  0u)
            << log;
        ASSERT_FALSE(outcome.console.empty());
        EXPECT_EQ(outcome.console.front(), "Execution Error # 61  Disk full");
        // The reply is written after the door file: a reply that exists
        // was begun only once the new door file was in place.
        if (site.dir.exists("USER1.OUT")) {
            EXPECT_EQ(door_file, new_file);
        }
    }
    EXPECT_TRUE(completed);
}

TEST(FailureTest, FailedDoorFileWriteIsLoggedWithItsName) {
    // Every step of the door file's own write fails: the old file stays and
    // the log names the door file.
    const std::string old_file = crlf({"@GOTO NONE", "TECH 1"}) + no_door_section;
    bool door_file_failed = false;
    for (long fail_at = 1; fail_at < 100; ++fail_at) {
        DoorSite site;
        site.write_door_file(old_file);
        const Outcome outcome = run_failing(site, "@USER1 <USER1> *EXIT", fail_at, EIO);
        if (outcome.past_the_end)
            break;
        if (!outcome.fired)
            continue;
        const std::string log = slurp(site.dir.file("ERROR.LOG"));
        if (log.find("Last file opened DOORS\\USER1.BAT\r\n") == std::string::npos)
            continue;
        door_file_failed = true;
        SCOPED_TRACE("failing operation " + std::to_string(fail_at));
        EXPECT_EQ(log, crlf({"*** Vorlen *** Execution error # 57", "Device I/O error",
                             "Last file opened DOORS\\USER1.BAT", std::string(66, '-')}));
        EXPECT_EQ(site.door_file(), old_file);
        EXPECT_FALSE(site.dir.exists("USER1.OUT"));
    }
    EXPECT_TRUE(door_file_failed);
}

}  // namespace
}  // namespace quelvan::test
