// A site directory for the door manager's end-to-end tests: a VORLEN.CFG
// with four databases and a door directory, and the texts the replies are
// built from.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "door/banner.h"
#include "support/site_builder.h"
#include "support/site_runs.h"

namespace quelvan::test {

// The door directory is written DOS-style and in another letter case than
// on disk, as a sysop moving a site over would leave it.
inline const std::string door_site_config = crlf({
    "Gb7xyz packet bbs",
    "doors\\",
    "TECH  Technical notes and circuits",
    "quelvan",
    "wx  Weather reports",
    "QUELVAN",
    "WEAT  Weather archive",
    "Quelvan",
    "NEWS  News of the day",
    "/usr/local/bin/newsdoor",
    "EOF",
    "JUNK  Not offered",
    "QUELVAN",
});

inline const std::string tech_section = server_section("TECH");
inline const std::string wx_section = server_section("WX");
inline const std::string weat_section = server_section("WEAT");
inline const std::string news_section =
    crlf(door_section_lines("NEWS", "/USR/LOCAL/BIN/NEWSDOOR"));
inline const std::string no_door_section = kNoDoorSection;

// The INFO reply of USER1: `title` lines, the database list, then the
// personal part.
inline std::string info_reply(std::initializer_list<std::string_view> title,
                              const std::vector<std::string>& personal) {
    return crlf(title) +
           crlf({
               "",
               "Databases available through Vorlen are:",
               "",
               "Name                             Description",
               "TECH  Technical notes and circuits",
               "WX  Weather reports",
               "WEAT  Weather archive",
               "NEWS  News of the day",
               "",
               "Personal configuration for USER1:",
               "",
           }) +
           crlf(personal) + crlf({"", door::banner});
}

inline constexpr std::string_view site_title =
    "Vorlen configuration for the GB7XYZ PACKET BBS BBS:";

class DoorSite {
  public:
    DoorSite() {
        SiteBuilder().file("VORLEN.CFG", door_site_config).dir("doors").lay_out(dir);
    }

    RunResult run(std::string_view request) const {
        return run_request("vorlen", request, dir.path());
    }
    // Runs a request that must end normally and returns its reply file.
    std::string reply_to(std::string_view request,
                         std::string_view reply = "USER1.OUT") const {
        RunResult result = run(request);
        EXPECT_EQ(result.status, 0) << request << "\n" << result.err;
        return slurp(dir.file(reply));
    }
    std::string door_file(std::string_view name = "USER1") const {
        return slurp(dir.file("doors/" + std::string(name) + ".BAT"));
    }
    void write_door_file(std::string_view content,
                         std::string_view name = "USER1") const {
        SiteBuilder()
            .file("doors/" + std::string(name) + ".BAT", std::string(content))
            .lay_out(dir);
    }

    TempDir dir;
};

}  // namespace quelvan::test
