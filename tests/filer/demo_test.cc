// The demo site: its checked-in databases are clean and are exactly what
// the generator and dbfile import make, and the scripted session of
// make demo shows every command family working on them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "filer/filer_site.h"

namespace quelvan::test {
namespace {

namespace fs = std::filesystem;

const std::string examples = std::string(QUELVAN_SOURCE_DIR) + "/examples";
// Built from the string above, which must be defined first: within one source file such objects
// are set up in order of definition.
const std::string demo_site = examples + "/demo-site";

TEST(DemoSite, DatabasesAreCleanAndLargeEnough) {
    TempDir site;
    fs::copy(demo_site, site.path(), fs::copy_options::recursive);
    struct Case {
        const char* db;
        const char* dir;
    };
    for (const Case& c :
         {Case{"TECH", "db/tech"}, Case{"NETS", "db/nets"}, Case{"WX", "db/wx"}}) {
        RunResult run = run_program(program_path("dbfile"), {"check", c.db}, site.path());
        EXPECT_EQ(run.status, 0) << run.out;
        std::size_t entries = 0;
        // The count follows the first comma and blank: from "TECH: no faults found, 162 entries"
        // the stream reads 162. If no number stands there the result is 0, which fails the next
        // check.
        std::istringstream(run.out.substr(run.out.find(", ") + 2)) >> entries;
        EXPECT_GE(entries, 150u) << c.db;
        std::size_t index_files = 0;
        // The length test keeps size() - 4 from wrapping round on short names; the comparison then
        // adds 0 or 1.
        for (const auto& name : site.list(c.dir))
            index_files += name.size() > 4 && name.substr(name.size() - 4) == ".IDX";
        EXPECT_GE(index_files, 2u) << c.db;
    }
    // The weather database has gone round its ring of 200 files.
    EXPECT_EQ(site.read("LASTWX"), crlf({"29"}));
}

TEST(DemoSite, RebuildingTheDatabasesGivesTheCheckedInFiles) {
    TempDir site;
    for (const auto& entry : fs::directory_iterator(demo_site)) {
        std::string name = entry.path().filename().string();
        // The databases and the LAST files are left out, since the script has to make them. Copied
        // along, they could match the checked-in ones without having been rebuilt.
        if (name == "db" || name.rfind("LAST", 0) == 0)
            continue;
        fs::copy(entry.path(), site.file(name), fs::copy_options::recursive);
    }
    RunResult run = run_program(
        "/bin/sh", {examples + "/build-databases.sh", QUELVAN_BIN_DIR, site.path()},
        site.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "TECH: no faults found, 162 entries\nNETS: no faults found, 168 entries\n"
              "WX: no faults found, 200 entries\n");
    auto built = snapshot(site.path());
    auto checked_in = snapshot(demo_site);
    // The loop below goes by the checked-in names, so an extra built file would show in this count
    // alone. The count has to come before the loop, where built[name] adds an entry for a missing
    // name.
    EXPECT_EQ(built.size(), checked_in.size());
    for (const auto& [name, content] : checked_in)
        EXPECT_TRUE(built[name] == content) << name << " differs";
}

// The lines, in this order, that show each command at work.
const char* const kSessionMarks[] = {
    "  TECH: no faults found, 162 entries",
    "NONE> DOOR I",
    "Databases available through Vorlen are:",
    "NONE> DOOR GOTO TECH",
    "The TECH database door has been opened by N0CALL   ( 1    times)",
    "TECH> WHAT DIPOLE FOR 40",
    "File   From           Subject",
    "83     K0RFQ,         Half-wave dipole for 40 m (7.145 MHz)",
    "TECH> NEXT",
    "============== End of file TECH.083 ==============",
    "Enter NEXT to obtain TECH.121",
    "TECH> READ 12",
    "============== End of file TECH.012 ==============",
    "TECH> FIND LEGS",
    "121    PA0LOP,        Half-wave dipole for 40 m (7.109 MHz)",
    "TECH> FROM G0FED",
    "TECH> LIST 5",
    "161    PA0LOP,        Battery time for portable: 12 Ah, 8 A on transmit",
    "157    PA0LOP,        30 A 13.8 V power supply: hum on the audio",
    "To obtain older listings enter MORE at this time",
    "TECH> MORE 5",
    "156    PA0LOP,        Coax loss: 11 m of Westflex 103 on 2 m and 70 cm",
    "TECH> MINE N0CALL",
    "13     N0CALL,        Coax loss: 38 m of Westflex 103 on 2 m and 70 cm",
    "TECH> HELP",
    "TECH holds technical notes sent in by the members:",
    "TECH data server at N0DEM - enter HELP for the commands",
    "TECH> DOOR GOTO WX",
    "WX> LIST 3",
    "29     N0DEM-13,      Weather report 2024-04-24 18:00 UTC",
    "WX> DOOR EXIT",
    "The WX   database door has been closed",
    "NONE> LIST",
    "No database door is open.",
    "NONE> BYE",
};

TEST(DemoSite, ScriptedSessionShowsEveryCommandFamily) {
    TempDir copy;
    std::string site = copy.file("site");
    RunResult run = run_program(
        "/bin/sh", {examples + "/run-demo.sh", QUELVAN_BIN_DIR, site}, copy.path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::istringstream lines(run.out);
    std::string line;
    // One stream serves all the marks, so the search for a mark starts after the line that matched
    // the one before, and lines between are passed over. This is what checks the order: LIST 5
    // shows 161 down to 157, and 156 has to come after MORE 5.
    for (const char* mark : kSessionMarks) {
        bool found = false;
        while (!found && std::getline(lines, line))
            found = line == mark;
        EXPECT_TRUE(found) << "missing, or out of order: " << mark << "\n" << run.out;
        // A failed search has read the output to its end, so every later mark would fail as well.
        if (!found)
            break;
    }
    // The command that starts a session of one's own on the copy ends it.
    EXPECT_NE(run.out.find("/bbshost session --site " + site + " --call N0CALL\n"),
              std::string::npos);
    EXPECT_FALSE(copy.exists("site/ERROR.LOG"));
}

TEST(DemoSite, AFailingSessionFailsTheDemo) {
    struct Case {
        const char* name;
        const char* server;  // a stand-in for quelvan
        const char* reason;
    };
    // Each script breaks one thing. The first writes no reply, the second a reply with the text
    // for an unknown command, the third an ordinary reply plus a record in ERROR.LOG, so its reply
    // alone would not give it away. Doubled backslashes leave \r\n for the shell's printf to turn
    // into bytes.
    const Case cases[] = {
        {"no reply", "#!/bin/sh\nexit 1\n", "bbshost logged a problem"},
        {"not understood",
         "#!/bin/sh\nprintf '*** What?\\r\\nTECH ? for help\\r\\n' > N0CALL.OUT\n",
         "a command was not understood"},
        {"execution error",
         "#!/bin/sh\nprintf 'x\\r\\n' > N0CALL.OUT\nprintf 'record\\r\\n' >> ERROR.LOG\n",
         "a program logged an execution error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir copy;
        std::string bin = copy.file("bin");
        fs::create_directories(bin);
        // The other programs are the real ones, so the server is the one part replaced.
        for (const char* program : {"bbshost", "vorlen", "dbfile"})
            fs::copy(program_path(program), bin + "/" + program);
        copy.write("bin/quelvan", c.server);
        fs::permissions(copy.file("bin/quelvan"), fs::perms::owner_all);
        RunResult run = run_program(
            "/bin/sh", {examples + "/run-demo.sh", bin, copy.file("site")}, copy.path());
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.err.find(std::string("the demo session failed: ") + c.reason),
                  std::string::npos)
            << run.err;
    }
}

}  // namespace
}  // namespace quelvan::test

namespace quelvan::test {
namespace {

// Without a site directory the demo works in a temporary copy, removed at
// the end unless KEEP=1 asks to keep it.
TEST(DemoSite, LeavesNothingBehindUnlessAskedToKeepTheSite) {
    for (const char* keep : {"", "1"}) {
        SCOPED_TRACE(std::string("KEEP=") + keep);
        // TMPDIR points into this new directory, so whatever the demo leaves there can be found by
        // listing it.
        TempDir tmp;
        // After -c and its command, the first argument becomes $0 and the next ones $1 to $3: the
        // temporary directory, the script and the program directory. Quoted in the command, paths
        // with blanks stay whole. No site is passed on, so the demo picks its own.
        RunResult run = run_program(
            "/bin/sh",
            {"-c", std::string("TMPDIR=\"$1\" KEEP=") + keep + " sh \"$2\" \"$3\"", "sh",
             tmp.path(), std::string(QUELVAN_SOURCE_DIR) + "/examples/run-demo.sh",
             QUELVAN_BIN_DIR},
            tmp.path());
        ASSERT_EQ(run.status, 0) << run.err;
        // Each command is introduced by a line that says what it shows.
        EXPECT_NE(run.out.find("-- READ 12: read a text by its number\nTECH> READ 12\n"),
                  std::string::npos);
        auto left = tmp.list();
        // An empty string starts with its terminating zero, which counts as false, so this branch
        // is for KEEP=1.
        if (*keep) {
            // The test must stop here if the count is wrong, because left[0] is used next.
            ASSERT_EQ(left.size(), 1u);
            EXPECT_TRUE(tmp.exists(left[0] + "/QUELVAN.CFG"));
            EXPECT_NE(
                run.out.find("bbshost session --site " + tmp.path() + "/" + left[0]),
                std::string::npos);
        } else {
            EXPECT_TRUE(left.empty());
            EXPECT_NE(run.out.find(
                          "The demo site has been removed; make demo KEEP=1 keeps it."),
                      std::string::npos);
        }
    }
}

}  // namespace
}  // namespace quelvan::test
