// How a user of the site is told from files that only look like a user's
// (a lock file's name, a door file's layout), and the marks that bbshost
// leaves on the user's lock file for every command: its time, and while a
// command runs, what it holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/memory_files.h"
#include "formats/door_file.h"
#include "formats/lock_files.h"

namespace quelvan::formats {
namespace {

TEST(UserFiles, TheCallOfAUsersLockFile) {
    EXPECT_EQ(call_of_user_lock("N0CALL.LCK"), std::optional<std::string>("N0CALL"));
    EXPECT_EQ(call_of_user_lock("g4abc-7.lck"), std::optional<std::string>("G4ABC-7"));
    for (const char* other : {"QUELVAN.CFG.LCK", ".LCK", "N0CALL.LCKX", "N0CALL.OUT",
                              "N0 CALL.LCK", "N0*.LCK"})
        EXPECT_EQ(call_of_user_lock(other), std::nullopt) << other;
}

TEST(UserFiles, TheDoorFileLayoutTellsAUsersDoorFile) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        bool door_file;
    };
    const Case cases[] = {
        {"an open door",
         {"@GOTO WX", "WX      1", ":WX  ", "@ECHO OFF", "QUELVAN !WX   @%1", "EXIT"},
         true},
        {"a closed door",
         {"@GOTO NONE", "WX      1", ":NONE", "@COPY VORLEN.TXT %1.OUT > Text.txt",
          "@EXIT"},
         true},
        {"letter case and empty lines at the end",
         {"@goto tech", ":Tech", "exit", "", ""},
         true},
        {"a sysop's batch file", {"@ECHO OFF", "REM maintenance", "EXIT"}, false},
        {"a GOTO line alone", {"@GOTO NONE"}, false},
        {"a GOTO to a label that is not there", {"@GOTO WX", ":NONE", "@EXIT"}, false},
        {"no EXIT at the end", {"@GOTO WX", ":WX", "QUELVAN"}, false},
        {"a GOTO without a name", {"@GOTO ", ":", "EXIT"}, false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(has_door_file_layout(c.lines), c.door_file) << c.what;
}

TEST(UserFiles, AMarkSetsTheLockFilesTimeAndKeepsItEmpty) {
    fakes::MemoryFiles files;
    files.files["N0CALL.LCK"] = "";
    files.times["N0CALL.LCK"] = 1000;
    files.now = 5000;
    EXPECT_EQ(mark_user_active(files, "N0CALL"), 0);
    EXPECT_EQ(files.times["N0CALL.LCK"], 5000);
    EXPECT_EQ(files.files["N0CALL.LCK"], "");
    // Found by the programs' name rule, never through a link, never on a FIFO.
    files.files["k1abc.lck"] = "";
    EXPECT_EQ(mark_user_active(files, "K1ABC"), 0);
    EXPECT_EQ(files.times["k1abc.lck"], 5000);
    files.links["G4ABC.LCK"] = "elsewhere";
    EXPECT_NE(mark_user_active(files, "G4ABC"), 0);
    EXPECT_FALSE(files.files.count("elsewhere"));
    files.others.insert("W1AW.LCK");
    EXPECT_NE(mark_user_active(files, "W1AW"), 0);
}

// A command's start writes the run mark, its clean end empties the file
// again; both set the time that dbfile doctor reads. What is left of a
// command that never ended, and only that, reads as unfinished.
TEST(UserFiles, TheRunMarkStandsFromACommandsStartToItsCleanEnd) {
    fakes::MemoryFiles files;
    EXPECT_FALSE(user_run_unfinished(files, "N0CALL"));  // no lock file yet
    files.files["N0CALL.LCK"] = "";
    EXPECT_FALSE(user_run_unfinished(files, "N0CALL"));
    files.now = 2000;
    EXPECT_EQ(mark_user_running(files, "N0CALL"), 0);
    EXPECT_EQ(files.files["N0CALL.LCK"], kUserRunMark);
    EXPECT_EQ(files.times["N0CALL.LCK"], 2000);
    EXPECT_TRUE(user_run_unfinished(files, "N0CALL"));
    files.now = 2003;
    EXPECT_EQ(mark_user_active(files, "N0CALL"), 0);
    EXPECT_EQ(files.files["N0CALL.LCK"], "");
    EXPECT_EQ(files.times["N0CALL.LCK"], 2003);
    EXPECT_FALSE(user_run_unfinished(files, "N0CALL"));
    // Any bytes at all: a mark cut short by a full disk counts too.
    files.files["k1abc.lck"] = "run";
    EXPECT_TRUE(user_run_unfinished(files, "K1ABC"));
    // Never through a link, never a FIFO: neither is written, neither is
    // taken for a mark.
    files.links["G4ABC.LCK"] = "elsewhere";
    files.files["elsewhere"] = "running\r\n";
    EXPECT_FALSE(user_run_unfinished(files, "G4ABC"));
    EXPECT_NE(mark_user_running(files, "G4ABC"), 0);
    EXPECT_EQ(files.files["elsewhere"], "running\r\n");
    files.others.insert("W1AW.LCK");
    EXPECT_FALSE(user_run_unfinished(files, "W1AW"));
    EXPECT_NE(mark_user_running(files, "W1AW"), 0);
}

}  // namespace
}  // namespace quelvan::formats
