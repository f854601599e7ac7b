// Runs of the built programs as a user who may not write or read where
// they must: the door directory or the site directory made read-only, a
// configuration or index file made unreadable, with chmod. The call fails
// with error 70 "Permission denied": ERROR.LOG records it where it can be
// written and the console says it where it cannot, unless the command's
// own trap answers; the files that were there stay as they were. Root may
// read and write anywhere, so under CI (root) the programs run as the
// unprivileged user (unprivileged.h).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "door/door_texts.h"
#include "support/site_builder.h"
#include "support/unprivileged.h"

namespace quelvan::test {
namespace {

using namespace door_texts;

const std::string kDoorFile = door_file_text("TECH", {door_record("TECH")});

std::string error_70(const std::string& who, const std::string& file) {
    return error_record(who, 70, "Permission denied", file);
}

const char kMissing[] = "(no such file)";
const char kRefused[] = "Execution Error # 70  Permission denied";

struct Case {
    const char* name;
    bool door_file;      // doors/U1.BAT is there before the run
    const char* locked;  // what the user may no longer use ("" is the site)
    mode_t mode;         // its mode for the run
    const char* program;
    const char* request;
    int status;
    std::string log;      // ERROR.LOG after the run, or kMissing
    std::string reply;    // U1.OUT after the run, or kMissing
    const char* console;  // what standard error must hold ("" for nothing)
};

const Case kCases[] = {
    {"NewDoorFileInAReadOnlyDoorDirectory", false, "doors", 0555, "vorlen",
     "@U1 <U1> *GOTO TECH", 1, error_70("Vorlen", "DOORS/U1.BAT"), kMissing, kRefused},
    {"DoorFileRewrittenInAReadOnlyDoorDirectory", true, "doors", 0555, "vorlen",
     "@U1 <U1> *GOTO WX", 1, error_70("Vorlen", "DOORS/U1.BAT"), kMissing, kRefused},
    // The listing's own trap answers: the door file keeps its old mark.
    {"ListingMarkInAReadOnlyDoorDirectory", true, "doors", 0555, "quelvan",
     "!TECH @U1 <U1> *LIST 5", 0, kMissing, "No more found\r\n", ""},
    {"DoorReplyInAReadOnlySite", true, "", 0555, "vorlen", "@U1 <U1> *HELP", 1, kMissing,
     kMissing,
     "Execution Error # 70  Permission denied\n"
     "*** Vorlen *** ERROR.LOG could not be written"},
    {"ServerReplyInAReadOnlySite", true, "", 0555, "quelvan", "!TECH @U1 <U1> *LIST 5", 1,
     kMissing, kMissing,
     "Execution Error # 70  Permission denied\n"
     "*** Quelvan *** ERROR.LOG could not be written"},
    {"UnreadableServerConfiguration", true, "QUELVAN.CFG", 0, "quelvan",
     "!TECH @U1 <U1> *LIST 5", 1, error_70("Quelvan", "QUELVAN.CFG"), kMissing, kRefused},
    {"UnreadableDoorConfiguration", true, "VORLEN.CFG", 0, "vorlen", "@U1 <U1> *HELP", 1,
     error_70("Vorlen", "VORLEN.CFG"), kMissing, kRefused},
    // The commands' own traps answer an index file that cannot be read.
    {"UnreadableIndexFileInAListing", true, "db/TECH0.IDX", 0, "quelvan",
     "!TECH @U1 <U1> *LIST 5", 0, kMissing, "No more found\r\n", ""},
    {"UnreadableIndexFileInASearch", true, "db/TECH0.IDX", 0, "quelvan",
     "!TECH @U1 <U1> *WHAT FIRST", 0, kMissing,
     "Sorry, Bad search format, try again\r\n\r\n", ""},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class OutOfTheUsersReach : public ::testing::TestWithParam<Case> {};

TEST_P(OutOfTheUsersReach, IsRefusedAndNothingElseChanges) {
    const Case& c = GetParam();
    TempDir dir;
    SiteBuilder site;
    site.vorlen_cfg({"My Bbs", "doors/", "TECH Technical articles", "QUELVAN",
                     "WX  Weather reports", "QUELVAN", "EOF"})
        .quelvan_cfg({"Test bbs", " ", "doors/", "20", "NONE", "TECH db/", "1000", "EOF"})
        .index("db/TECH", 0,
               {index_line(".000", "N0CALL", "First"),
                index_line(".001", "N0CALL", "Second")})
        .newest("TECH", "1")
        .file("KESOTECH.TRL", "")
        .file("VORLEN.TRL", "")
        .file("VORLEN.REP", crlf({"Door help"}))
        .dir("doors");
    if (c.door_file)
        site.file("doors/U1.BAT", kDoorFile);
    site.lay_out(dir);
    hand_over(dir.path());
    const FileMap before = snapshot_of(dir.path());
    const std::string locked = c.locked[0] == '\0' ? dir.path() : dir.file(c.locked);
    struct stat was {};
    ASSERT_EQ(::stat(locked.c_str(), &was), 0);
    ASSERT_EQ(::chmod(locked.c_str(), c.mode), 0);

    RunResult run = run_unprivileged(program_path(c.program), {c.request}, dir.path());
    ::chmod(locked.c_str(), was.st_mode & 07777);

    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.console), std::string::npos) << run.err;
    FileMap after = snapshot_of(dir.path());
    for (const auto& [path, want] :
         {std::pair{"ERROR.LOG", c.log}, std::pair{"U1.OUT", c.reply}}) {
        if (want == kMissing)
            EXPECT_EQ(after.count(path), 0u) << path;
        else
            EXPECT_EQ(after[path], want) << path;
        after.erase(path);
    }
    // The listing's read state is the only other file a run may write.
    after.erase("U1.NXT");
    // The door file, the configuration and the database are as they were.
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Runs, OutOfTheUsersReach, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quelvan::test
