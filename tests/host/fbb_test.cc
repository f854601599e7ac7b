// bbshost in a real FBB: Debian's xfbbd on a loopback port in a folder of
// the test's own, bbshost linked into its PG folder under the name door
// (nothing else there, no script), a user registered through FBB's console
// client, and the real telnet client in a pseudo-terminal logging in and
// running a whole session from the BBS prompt: DOOR I, GOTO, WHAT, READ,
// an empty line, LIST, MORE, EXIT and BYE. What the user sees is checked
// as it comes: CR LF line ends only, every prompt, and the BBS prompt again
// after BYE. Everything the test starts is stopped at its end.
#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <regex>

#include "host_site.h"
#include "support/fbb_bbs.h"
#include "support/needs.h"
#include "support/unprivileged.h"

namespace quelvan::test {
namespace {

using namespace host_site;
namespace fs = std::filesystem;

// The lines of `text` that are prompts of bbshost: a database name and >.
std::vector<std::string> prompts_in(const std::string& text) {
    std::vector<std::string> prompts;
    static const std::regex prompt("^[A-Z0-9]{1,4}>$");
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (std::regex_match(line, prompt))
            prompts.push_back(line);
        at = end + 2;
    }
    return prompts;
}

TEST(Fbb, ASessionThroughARealFbbWithBbshostLinkedAsAPgProgram) {
    SKIP_UNLESS_AVAILABLE(fbb::installed(),
                          "FBB (xfbbd and xfbbC of Debian's fbb package)");
    SKIP_UNLESS_AVAILABLE(runnable(fbb::kTelnet), std::string("the telnet client ") +
                                                      fbb::kTelnet +
                                                      " (Debian's inetutils-telnet)");
    // The site, its owner the user the programs run as: FBB runs as root
    // here, and bbshost becomes the site's owner.
    TempDir site;
    build(site);
    hand_over(site.path());
    const Identity owner = unprivileged();
    // bbshost, quelvan and vorlen together in a folder open to all, with
    // bbshost linked into FBB's PG folder as door.
    TempDir programs;
    ::chmod(programs.path().c_str(), 0755);
    for (const char* name : {"bbshost", "quelvan", "vorlen"})
        fs::copy_file(program_path(name), programs.file(name));
    fbb::Bbs bbs({"QUELVAN_SITE=" + site.path()});
    fs::create_symlink(programs.file("bbshost"), bbs.file("pg/door"));
    ASSERT_NO_FATAL_FAILURE(bbs.initialise());
    ASSERT_NO_FATAL_FAILURE(bbs.start());
    ASSERT_NO_FATAL_FAILURE(bbs.register_user("N0CALL", "secret"));

    // The user logs in with telnet and goes through the databases.
    fbb::TelnetUser user(bbs.telnet_port());
    ASSERT_TRUE(user.started());
    fbb::Reader& screen = user.screen();
    auto type = [&](const std::string& line) { user.type(line); };
    user.log_in("N0CALL", "secret");
    const std::size_t door_starts = screen.seen().size();

    const struct {
        const char* typed;
        const char* shows;  // a line of the reply
        const char* prompt;
    } steps[] = {
        {"DOOR I", "Databases available through Vorlen are:", "NONE>"},
        {"GOTO TECH", "The TECH database door has been opened by N0CALL", "TECH>"},
        {"WHAT ANTENNA", "1      N0ABC,         Antenna tuner notes", "TECH>"},
        {"READ 1", "============== End of file TECH.001 ==============", "TECH>"},
        {"", "", "TECH>"},
        {"LIST", "0      SYSOP,         About this database", "TECH>"},
        {"MORE", "No more found", "TECH>"},
        {"EXIT", "The TECH database door has been closed", "NONE>"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        type(step.typed);
        if (*step.shows != '\0') {
            EXPECT_TRUE(screen.wait_for(step.shows)) << screen.seen();
        }
        EXPECT_TRUE(screen.wait_for(std::string("\r\n") + step.prompt + "\r\n"))
            << screen.seen();
    }
    type("BYE");
    // Back at the BBS prompt (a user's first logins get the long form).
    EXPECT_TRUE(screen.wait_for("73 N0CALL, goodbye.\r\n(1) N0BBS BBS")) << screen.seen();
    EXPECT_TRUE(screen.wait_for(">\r\n")) << screen.seen();
    const std::string door_part = screen.seen().substr(door_starts);
    user.log_out();
    bbs.stop();

    // What the user saw: CR LF only (a lone CR or LF would break the lines
    // on the user's screen), the greeting, and one prompt for each line.
    const std::string& all = screen.seen();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == '\r') {
            EXPECT_TRUE(i + 1 < all.size() && all[i + 1] == '\n') << "lone CR at " << i;
        }
        if (all[i] == '\n') {
            EXPECT_TRUE(i > 0 && all[i - 1] == '\r') << "lone LF at " << i;
        }
    }
    EXPECT_NE(door_part.find("DOOR I\r\n" + welcome("N0CALL") + "\r\n"),
              std::string::npos)
        << door_part;
    EXPECT_EQ(prompts_in(door_part),
              (std::vector<std::string>{"NONE>", "TECH>", "TECH>", "TECH>", "TECH>",
                                        "TECH>", "TECH>", "NONE>"}))
        << door_part;
    EXPECT_EQ(door_part.find("***"), std::string::npos) << door_part;
    // The files of the user's session belong to the site's owner, not to
    // FBB's root.
    struct stat door_file {};
    ASSERT_EQ(::stat(site.file("doors/N0CALL.BAT").c_str(), &door_file), 0);
    EXPECT_EQ(door_file.st_uid, owner.drop ? owner.uid : ::geteuid());
    EXPECT_FALSE(site.exists("N0CALL.OUT"));
    std::cout << "The session through FBB, as the user saw it:\n" << all << std::endl;
}

}  // namespace
}  // namespace quelvan::test
