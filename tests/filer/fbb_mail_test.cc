// dbfile as a server of a real FBB: Debian's xfbbd on loopback ports in a
// folder of the test's own (tests/support/fbb_bbs.h), fbb.conf's one line
// `server = DBFILE dbmail ...` with dbfile linked into FBB's server folder
// as dbmail, and bbshost linked into its PG folder as door. A trusted
// member sends SP DBFILE with the title "TECH: Dipole for 40 m"; the text
// is then found by WHAT and read by READ through the PG session, and the
// answer "filed as TECH 001" arrives as a message of FBB's. A stranger's
// message waits: dbfile pending lists it and dbfile accept files it. FBB
// runs as root here, and what dbfile writes in the site belongs to the
// site's owner.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iostream>

#include "support/fbb_bbs.h"
#include "support/needs.h"
#include "support/unprivileged.h"

namespace quelvan::test {
namespace {

namespace fs = std::filesystem;

// Types `lines` and waits for what FBB says after each.
void send_to_server(fbb::TelnetUser& user, const std::string& title,
                    const std::vector<std::string>& lines) {
    user.type("SP DBFILE");
    EXPECT_TRUE(user.screen().wait_for("Enter the title for this message to DBFILE"))
        << user.screen().seen();
    user.type(title);
    EXPECT_TRUE(user.screen().wait_for("end with Ctrl-Z or /EX")) << user.screen().seen();
    for (const auto& line : lines)
        user.type(line);
    user.type("/EX");
    EXPECT_TRUE(user.screen().wait_for("Mid: ")) << user.screen().seen();
    EXPECT_TRUE(user.screen().wait_for("(H for help) >")) << user.screen().seen();
}

TEST(FbbMail, AMembersMessageIsFiledReadThroughTheDoorAndAnsweredAStrangersWaits) {
    SKIP_UNLESS_AVAILABLE(fbb::installed(),
                          "FBB (xfbbd and xfbbC of Debian's fbb package)");
    SKIP_UNLESS_AVAILABLE(runnable(fbb::kTelnet), std::string("the telnet client ") +
                                                      fbb::kTelnet +
                                                      " (Debian's inetutils-telnet)");
    // The site, made as a sysop makes one, N0CALL trusted for TECH; its
    // owner the user the programs run as.
    TempDir top;
    const std::string site = top.file("site");
    ASSERT_EQ(
        run_program(program_path("dbfile"), {"init", site, "--name", "N0BBS"}, top.path())
            .status,
        0);
    ASSERT_EQ(run_program(program_path("dbfile"),
                          {"create", "TECH", "--description", "Notes"}, site)
                  .status,
              0);
    top.write("site/QUELVAN.SET",
              "mail-server = DBFILE\n"
              "mail-trusted TECH = N0CALL\n");
    hand_over(site);
    const Identity owner = unprivileged();
    TempDir programs;
    ::chmod(programs.path().c_str(), 0755);
    for (const char* name : {"bbshost", "quelvan", "vorlen", "dbfile"})
        fs::copy_file(program_path(name), programs.file(name));
    fbb::Bbs bbs({"QUELVAN_SITE=" + site},
                 "server = DBFILE dbmail Files texts into the databases\n");
    fs::create_symlink(programs.file("bbshost"), bbs.file("pg/door"));
    fs::create_symlink(programs.file("dbfile"), bbs.file("server/dbmail"));
    ASSERT_NO_FATAL_FAILURE(bbs.initialise());
    ASSERT_NO_FATAL_FAILURE(bbs.start());
    ASSERT_NO_FATAL_FAILURE(bbs.register_user("N0CALL", "secret"));
    ASSERT_NO_FATAL_FAILURE(bbs.register_user("N0XYZ", "other"));

    {
        fbb::TelnetUser member(bbs.telnet_port());
        ASSERT_TRUE(member.started());
        member.log_in("N0CALL", "secret");
        send_to_server(member, "TECH: Dipole for 40 m",
                       {"Cut it to 20 m a side.", "Feed it with coax."});
        // Through the door: WHAT finds it, READ reads it.
        fbb::Reader& screen = member.screen();
        member.type("DOOR I");
        EXPECT_TRUE(screen.wait_for("\r\nNONE>\r\n")) << screen.seen();
        member.type("GOTO TECH");
        EXPECT_TRUE(screen.wait_for("\r\nTECH>\r\n")) << screen.seen();
        member.type("WHAT DIPOLE");
        EXPECT_TRUE(screen.wait_for("1      N0CALL,        Dipole for 40 m"))
            << screen.seen();
        EXPECT_TRUE(screen.wait_for("\r\nTECH>\r\n")) << screen.seen();
        member.type("READ 1");
        EXPECT_TRUE(screen.wait_for("Cut it to 20 m a side.\r\nFeed it with coax.\r\n"))
            << screen.seen();
        EXPECT_TRUE(screen.wait_for("End of file TECH.001")) << screen.seen();
        EXPECT_TRUE(screen.wait_for("\r\nTECH>\r\n")) << screen.seen();
        member.type("BYE");
        EXPECT_TRUE(screen.wait_for("(H for help) >")) << screen.seen();
        // The answer is a message of FBB's from DBFILE.
        member.type("LM");
        EXPECT_TRUE(screen.wait_for("DBFILE")) << screen.seen();
        EXPECT_TRUE(screen.wait_for("Re: TECH: Dipole for 40 m")) << screen.seen();
        EXPECT_TRUE(screen.wait_for("(H for help) >")) << screen.seen();
        member.type("R 102");
        EXPECT_TRUE(
            screen.wait_for("Your text \"Dipole for 40 m\" is filed as TECH 001."))
            << screen.seen();
        EXPECT_TRUE(screen.wait_for("(H for help) >")) << screen.seen();
        member.log_out();
        std::cout << "The member's session, as the member saw it:\n"
                  << screen.seen() << std::endl;
    }
    // What dbfile wrote belongs to the site's owner, not to FBB's root.
    struct stat data {};
    ASSERT_EQ(::stat((site + "/db/tech/TECH.001").c_str(), &data), 0);
    EXPECT_EQ(data.st_uid, owner.drop ? owner.uid : ::geteuid());
    EXPECT_EQ(slurp(site + "/db/tech/TECH.001"),
              "Cut it to 20 m a side.\r\nFeed it with coax.\r\n");

    {
        fbb::TelnetUser stranger(bbs.telnet_port());
        ASSERT_TRUE(stranger.started());
        stranger.log_in("N0XYZ", "other");
        send_to_server(stranger, "TECH: Vertical", {"A quarter wave."});
        stranger.type("LM");
        EXPECT_TRUE(stranger.screen().wait_for("Re: TECH: Vertical"))
            << stranger.screen().seen();
        stranger.log_out();
    }
    EXPECT_FALSE(fs::exists(site + "/db/tech/TECH.002"));
    const std::vector<std::string> fbb_env = {"FBBCONF=" + bbs.file("fbb.conf")};
    RunResult pending = run_program(
        "/usr/bin/env", {fbb_env[0], program_path("dbfile"), "pending"}, site);
    EXPECT_EQ(pending.status, 0) << pending.err;
    EXPECT_NE(pending.out.find("1  "), std::string::npos) << pending.out;
    EXPECT_NE(pending.out.find("  N0XYZ      TECH  Vertical\n"), std::string::npos)
        << pending.out;
    RunResult accept = run_program(
        "/usr/bin/env", {fbb_env[0], program_path("dbfile"), "accept", "1"}, site);
    EXPECT_EQ(accept.status, 0) << accept.err;
    EXPECT_EQ(accept.out, "TECH 002\n");
    EXPECT_NE(accept.err.find("dbfile: the answer went to FBB's import file " +
                              bbs.file("mail/mail.in")),
              std::string::npos)
        << accept.err;
    EXPECT_EQ(slurp(site + "/db/tech/TECH.002"), "A quarter wave.\r\n");
    EXPECT_FALSE(fs::exists(site + "/pending/00001.MSG"));
    std::cout << "dbfile pending:\n"
              << pending.out << "dbfile accept 1:\n"
              << accept.out << accept.err << std::endl;
    bbs.stop();
}

}  // namespace
}  // namespace quelvan::test
