// Runs of the built programs as a user who may not write where they must:
// the door directory or the site directory taken out of the user's reach
// with chmod. The write fails with error 70 "Permission denied"; ERROR.LOG
// records it where it can be written, and the console says it where it
// cannot; the files that were there stay as they were. Root may write
// anywhere, so under CI (root) the programs run as the unprivileged user
// (unprivileged.h).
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

std::string error_70(const std::string& who) {
    return "*** " + who +
           " *** Execution error # 70\r\nPermission denied\r\nLast file opened "
           "DOORS/U1.BAT\r\n" +
           kRule + "\r\n";
}

const char kMissing[] = "(no such file)";

struct Case {
    const char* name;
    bool door_file;      // doors/U1.BAT is there before the run
    const char* locked;  // the folder made read-only: "doors", or "" for the site
    const char* program;
    const char* request;
    int status;
    std::string log;      // ERROR.LOG after the run, or kMissing
    std::string reply;    // U1.OUT after the run, or kMissing
    const char* console;  // what standard error must hold ("" for nothing)
};

const Case kCases[] = {
    {"NewDoorFileInAReadOnlyDoorDirectory", false, "doors", "vorlen",
     "@U1 <U1> *GOTO TECH", 1, error_70("Vorlen"), kMissing,
     "Execution Error # 70  Permission denied"},
    {"DoorFileRewrittenInAReadOnlyDoorDirectory", true, "doors", "vorlen",
     "@U1 <U1> *GOTO WX", 1, error_70("Vorlen"), kMissing,
     "Execution Error # 70  Permission denied"},
    // The listing's own trap answers: the door file keeps its old mark.
    {"ListingMarkInAReadOnlyDoorDirectory", true, "doors", "quelvan",
     "!TECH @U1 <U1> *LIST 5", 0, kMissing, "No more found\r\n", ""},
    {"DoorReplyInAReadOnlySite", true, "", "vorlen", "@U1 <U1> *HELP", 1, kMissing,
     kMissing,
     "Execution Error # 70  Permission denied\n"
     "*** Vorlen *** ERROR.LOG could not be written"},
    {"ServerReplyInAReadOnlySite", true, "", "quelvan", "!TECH @U1 <U1> *LIST 5", 1,
     kMissing, kMissing,
     "Execution Error # 70  Permission denied\n"
     "*** Quelvan *** ERROR.LOG could not be written"},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ReadOnlyFolder : public ::testing::TestWithParam<Case> {};

TEST_P(ReadOnlyFolder, WritingThereIsRefusedAndNothingElseChanges) {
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
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);

    RunResult run = run_unprivileged(program_path(c.program), {c.request}, dir.path());
    ::chmod(locked.c_str(), 0755);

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

INSTANTIATE_TEST_SUITE_P(Runs, ReadOnlyFolder, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quelvan::test
