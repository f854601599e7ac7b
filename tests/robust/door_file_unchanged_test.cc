// The door file is rewritten only when its bytes change: a command that
// would write it back as it is (a listing whose mark is already there, MINE
// with the words already saved, EXIT of a closed door) leaves the file on
// disk untouched, the same inode with the same modification time and no
// temporary file made; a command that changes it still replaces it whole.
// Run on real files, where the inode and the time can be seen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "robust_site.h"

namespace quelvan::test {
namespace {

struct Step {
    const char* program;
    const char* request;
};

struct Case {
    const char* name;
    std::vector<Step> before;  // after the common preparation
    Step command;
    bool changes;
};

struct Stamp {
    ino_t inode = 0;
    timespec modified{};
};

Stamp stamp_of(const std::string& path) {
    struct stat got {};
    EXPECT_EQ(::stat(path.c_str(), &got), 0) << path;
    return {got.st_ino, got.st_mtim};
}

// A new text in TECH, newer than every other: the next listing begins
// with it, so its mark changes.
void file_a_new_text(const RobustSite& site) {
    std::vector<std::string> lines;
    for (int n : robust_file_numbers()) {
        if (n >= 100)
            lines.push_back(robust_index_line(n));
    }
    lines.push_back(robust_index_line(120));
    site.write("db/TECH1.IDX", crlf(lines));
    site.write("db/TECH.120", robust_data_text(120));
    site.write("LASTTECH", crlf({"120"}));
}

TEST(DoorFileUnchanged, IsLeftAsItIsAndAChangedOneIsReplaced) {
    const Case cases[] = {
        {"LIST again", {}, {"quelvan", "!TECH @U <U> *LIST 5"}, false},
        {"LAST", {}, {"quelvan", "!TECH @U <U> *LAST 3"}, false},
        {"MINE with the saved words",
         {},
         {"quelvan", "!TECH @U <U> *MINE ANTENNA"},
         false},
        {"EXIT of a closed door",
         {{"vorlen", "@U <U> *EXIT"}},
         {"vorlen", "@U <U> *EXIT"},
         false},
        {"GOTO", {}, {"vorlen", "@U <U> *GOTO TECH"}, true},
        {"MINE with other words", {}, {"quelvan", "!TECH @U <U> *MINE TUNER"}, true},
        {"EXIT of an open door", {}, {"vorlen", "@U <U> *EXIT"}, true},
        {"LIST of a new text", {}, {"quelvan", "!TECH @U <U> *LIST 5"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RobustSite site;
        std::vector<Step> steps = {{"vorlen", "@U <U> *GOTO WX"},
                                   {"vorlen", "@U <U> *GOTO TECH ANTENNA"},
                                   {"quelvan", "!TECH @U <U> *LIST 5"}};
        steps.insert(steps.end(), c.before.begin(), c.before.end());
        for (const Step& step : steps)
            ASSERT_EQ(run_request(step.program, step.request, site.dir()).status, 0)
                << step.request;
        if (std::string(c.name) == "LIST of a new text")
            file_a_new_text(site);

        // An old time, so that a file written again in the same second
        // would show it too.
        const std::string door = site.path("doors/U.BAT");
        const timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, door.c_str(), old_times, 0), 0);
        const std::string old_bytes = site.read("doors/U.BAT");
        const Stamp old_stamp = stamp_of(door);

        ASSERT_EQ(run_request(c.command.program, c.command.request, site.dir()).status,
                  0);
        const Stamp now = stamp_of(door);
        const std::string new_bytes = site.read("doors/U.BAT");
        if (c.changes) {
            EXPECT_NE(new_bytes, old_bytes);
            EXPECT_NE(now.inode, old_stamp.inode) << "not replaced by a whole new file";
            EXPECT_NE(now.modified.tv_sec, old_stamp.modified.tv_sec);
        } else {
            EXPECT_EQ(new_bytes, old_bytes);
            EXPECT_EQ(now.inode, old_stamp.inode);
            EXPECT_EQ(now.modified.tv_sec, old_stamp.modified.tv_sec);
            EXPECT_EQ(now.modified.tv_nsec, old_stamp.modified.tv_nsec);
        }
        for (const auto& entry : std::filesystem::directory_iterator(site.path("doors")))
            EXPECT_NE(entry.path().filename().string()[0], '.')
                << "left behind: " << entry.path();
    }
}

}  // namespace
}  // namespace quelvan::test
