// The door manager run in this process on a site held in memory, and the
// table rows its tests are written as: the files before (VORLEN.CFG, the
// door file and any other), the requests run one after the other, the
// files after (the reply, the door file, any other), the lines the sysop's
// console got and the exit status of the last run.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "door/door_site.h"
#include "door/door_texts.h"
#include "support/site_builder.h"
#include "support/site_runs.h"

namespace quelvan::test::door_rows {

using door_texts::Lines;

// A file of `after` that must not exist.
inline const std::string kMissing = "(no such file)";

// The site of most rows: VORLEN.CFG with TECH and WX, no door directory.
inline FileMap standard_site(const FileMap& more = {}) {
    FileMap files = more;
    files["VORLEN.CFG"] = door_texts::standard_cfg();
    return files;
}

// The site of four databases whose door files are in doors\ (door_site.h),
// for the user USER1.
inline FileMap four_database_site(const FileMap& more = {}) {
    FileMap files = more;
    files["VORLEN.CFG"] = door_site_config;
    files["doors/"] = "";
    return files;
}

// Reply lines of GOTO for the user U1: the name and the use count are
// each blank-padded to four.
inline std::string pad4(std::string field) {
    while (field.size() < 4)
        field += ' ';
    return field;
}
inline std::string opened(const std::string& db, const std::string& count,
                          const std::string& user = "U1") {
    return "The " + pad4(db) + " database door has been opened by " + user + "   ( " +
           pad4(count) + " times)";
}
inline std::string closed(const std::string& db) {
    return "The " + pad4(db) + " database door has been closed";
}
inline const std::string kNoneOpen =
    "No database was open, Enter DOOR I for those available";
inline const Lines kWhat = {"*** What?", "DOOR ? for help"};

// `count` lines "<prefix><first + i><suffix>".
inline Lines numbered(const std::string& prefix, int first, int count,
                      const std::string& suffix) {
    Lines out;
    for (int i = 0; i < count; ++i)
        out.push_back(prefix + std::to_string(first + i) + suffix);
    return out;
}

struct DoorRow {
    const char* name;  // the test's name: letters and digits only
    FileMap before;    // a path ending in "/" is a directory that holds no file
    std::vector<std::string> requests;
    FileMap after;  // bytes, or kMissing; files not named are not checked
    Lines console = {};
    int status = 0;
};

inline void PrintTo(const DoorRow& row, std::ostream* os) {
    *os << row.name;
}

inline std::string row_name(const ::testing::TestParamInfo<DoorRow>& info) {
    return info.param.name;
}

// A site held in memory with the door manager's calls, for the tests that
// are sequences rather than rows.
class MemoryDoorSite {
  public:
    explicit MemoryDoorSite(const FileMap& files = standard_site())
        : site_(builder(files)) {}

    InProcessRun run(const std::string& request) { return site_.vorlen(request); }
    void write(const std::string& path, const std::string& bytes) {
        site_.write(path, bytes);
    }
    bool exists(const std::string& path) const { return site_.exists(path); }
    // A file's bytes; fails the test when it is missing.
    std::string read(const std::string& path) const {
        std::optional<std::string> bytes = site_.read(path);
        EXPECT_TRUE(bytes.has_value()) << path << " is missing";
        return bytes.value_or("");
    }
    // Every file in `after` as it expects.
    void expect_files(const FileMap& after) const {
        for (const auto& [path, want] : after) {
            if (want == kMissing)
                EXPECT_FALSE(exists(path)) << path << " should not exist";
            else
                EXPECT_EQ(read(path), want) << path;
        }
    }

  private:
    static SiteBuilder builder(const FileMap& files) {
        SiteBuilder site;
        for (const auto& [path, bytes] : files)
            site.file(path, bytes);
        return site;
    }

    InProcessSite site_;
};

// Runs a row: every request but the last must end normally; the last ends
// with the row's status, its console lines and the files after.
inline void run_row(const DoorRow& row) {
    MemoryDoorSite site(row.before);
    InProcessRun last;
    for (std::size_t i = 0; i < row.requests.size(); ++i) {
        last = site.run(row.requests[i]);
        if (i + 1 < row.requests.size()) {
            ASSERT_EQ(last.status, 0) << row.requests[i];
        }
    }
    EXPECT_EQ(last.status, row.status);
    EXPECT_EQ(last.console, row.console);
    site.expect_files(row.after);
}

}  // namespace quelvan::test::door_rows
