// The door manager hands the user over to the server: the server, started
// with the launch line of the door file that GOTO wrote, finds the door
// open and serves the user's commands, and the two programs keep each
// other's fields of the door file.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "door_site.h"

namespace quelvan::test {
namespace {

class HandoverSite {
  public:
    HandoverSite() {
        dir.write("VORLEN.CFG",
                  crlf({"GB7XYZ", "doors\\", "TECH  Technical notes", "quelvan", "EOF"}));
        dir.write("QUELVAN.CFG", crlf({"GB7XYZ", "text\\", "doors\\", "20", "NONE",
                                       "TECH db\\", "5", "EOF"}));
        dir.mkdir("doors");
        dir.mkdir("db");
        dir.write("text/KESOTECH.REP",
                  crlf({"TECH database help", "WHAT word  searches the subjects",
                        "MINE words lists what you follow"}));
    }

    // The newest-number file and one index file, so that the server's
    // listings have entries to walk.
    void add_entries() const {
        dir.write("LASTTECH", crlf({"2"}));
        dir.write("db/TECH0.IDX", crlf({".000   N0CALL,        DIPOLE FEED POINTS",
                                        ".001   G4ABC,         ANTENNA TUNER NOTES",
                                        ".002   K1XYZ,         ANTENNA TUNER BUILD"}));
    }

    std::string door_file() const { return slurp(dir.file("doors/USER1.BAT")); }

    // Runs the door file's launch line the way the host BBS does: %1 is
    // the reply name, %2 to %9 the further fields of the request.
    RunResult launch(const std::array<std::string, 9>& fields) const {
        const std::vector<std::string> lines = split(door_file());
        std::string launch_line;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i] == "@ECHO OFF")
                launch_line = lines[i + 1];
        }
        const std::size_t blank = launch_line.find(' ');
        EXPECT_EQ(launch_line.substr(0, blank), "QUELVAN");
        if (blank == std::string::npos)
            return {};
        return run_program(program_path("quelvan"),
                           {expand(launch_line.substr(blank + 1), fields)}, dir.path());
    }

    TempDir dir;

  private:
    static std::vector<std::string> split(const std::string& text) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    static std::string expand(const std::string& batch_line,
                              const std::array<std::string, 9>& fields) {
        std::string out;
        for (std::size_t i = 0; i < batch_line.size(); ++i) {
            const char c = batch_line[i];
            if (c == '%' && i + 1 < batch_line.size() && batch_line[i + 1] >= '1' &&
                batch_line[i + 1] <= '9') {
                out += fields[static_cast<std::size_t>(batch_line[++i] - '1')];
            } else {
                out += c;
            }
        }
        return out;
    }
};

TEST(HandoverTest, ServerServesTheDoorThatGotoOpened) {
    HandoverSite site;
    RunResult result =
        run_request("vorlen", "@USER1 <USER1> *GOTO TECH", site.dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(site.door_file(), crlf({"@GOTO TECH", "TECH 1"}) + tech_section);

    // The request the server gets is "!TECH @USER1 <USER1> *HELP" and the
    // six blanks that the empty %4 to %9 leave.
    result = site.launch({"USER1", "<USER1>", "*HELP"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(slurp(site.dir.file("USER1.OUT")),
              crlf({"TECH database help", "WHAT word  searches the subjects",
                    "MINE words lists what you follow", ""}));

    // MINE with words stores the search string in the record from column 25.
    result = site.launch({"USER1", "<USER1>", "*MINE", "ANTENNA", "TUNER"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(
        site.door_file(),
        crlf({"@GOTO TECH", "TECH 1                  ANTENNA TUNER"}) + tech_section);

    // The next GOTO counts the visit and keeps the string.
    result = run_request("vorlen", "@USER1 <USER1> *GOTO TECH", site.dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(slurp(site.dir.file("USER1.OUT")),
              crlf({"The TECH database door has been opened by USER1   ( 2    times)"}));
    EXPECT_EQ(
        site.door_file(),
        crlf({"@GOTO TECH", "TECH 2                  ANTENNA TUNER"}) + tech_section);
}

TEST(HandoverTest, GotoKeepsTheLastFileOfTheServersListing) {
    HandoverSite site;
    site.add_entries();
    run_request("vorlen", "@USER1 <USER1> *GOTO TECH", site.dir.path());
    // The listing records the first index line it examined as the last file.
    RunResult result = site.launch({"USER1", "<USER1>", "*MINE", "ANTENNA", "TUNER"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(
        site.door_file(),
        crlf({"@GOTO TECH", "TECH 1    .002   K1XYZ, ANTENNA TUNER"}) + tech_section);

    result = run_request("vorlen", "@USER1 <USER1> *GOTO TECH", site.dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(
        site.door_file(),
        crlf({"@GOTO TECH", "TECH 2    .002   K1XYZ, ANTENNA TUNER"}) + tech_section);
}

TEST(HandoverTest, ServerKeepsTheRecordsOfAClosedDoor) {
    HandoverSite site;
    run_request("vorlen", "@USER1 <USER1> *GOTO TECH ANTENNA", site.dir.path());
    run_request("vorlen", "@USER1 <USER1> *EXIT", site.dir.path());
    // The server's MINE rewrites the record of the closed door; the file it
    // writes back has a final line end, and reads back alike.
    RunResult result =
        run_request("quelvan", "!TECH @USER1 <USER1> *MINE DIPOLE", site.dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(site.door_file(),
              crlf({"@GOTO NONE", "TECH 1                  DIPOLE", ":NONE",
                    "@COPY VORLEN.TXT %1.OUT > Text.txt", "@EXIT"}));
    result = run_request("vorlen", "@USER1 <USER1> *GOTO TECH", site.dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(site.door_file(),
              crlf({"@GOTO TECH", "TECH 2                  DIPOLE"}) + tech_section);
}

}  // namespace
}  // namespace quelvan::test
