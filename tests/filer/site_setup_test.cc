// Setting up a site by command alone: init, create, add and a session of a
// user through the built bbshost on it; and, run in this process on a
// site in memory, what create writes and the refusals of init and
// create, which change nothing.
#include <gtest/gtest.h>

#include "filer/filer_site.h"
#include "filer/memory_site.h"
#include "filer/sysop_site.h"
#include "formats/shared_settings.h"

namespace quelvan::test {
namespace {

// Runs the sysop's commands as a sysop would and compares exit status, standard output, standard
// error and the files left behind. Tests on a SysopSite start the built programs in a temporary
// directory, so what one command leaves for the next has to go through the site's files. Tests on
// a MemorySysopSite, or on a bare in-memory disk, run the filer inside the test process, which
// lets them plant obstacles and compare snapshots. A site is set up by init first, then create for
// a database, then add for its texts; later steps depend on the earlier ones.
bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(SiteSetup, InitMakesASiteThatAnswersDoorInfoAtOnce) {
    SysopSite site;
    // The whole file is compared, so a change to a default that init writes, such as the 20 or the
    // greeting line, has to be made here too.
    EXPECT_EQ(site.read("QUELVAN.CFG"),
              crlf({"N0BBS", "text/", "doors/", "20",
                    "data server at N0BBS - enter HELP for the commands", "EOF"}));
    EXPECT_EQ(site.read("VORLEN.CFG"), crlf({"N0BBS", "doors/", "EOF"}));
    for (const char* file : {"VORLEN.TXT", "doors/VORLEN.REP", "doors/VORLEN.TRL"})
        EXPECT_TRUE(site.exists(file)) << file;
    // The settings file sets nothing yet, and each of its lines is a setting
    // that works once its "#" is taken away.
    const std::string settings = site.read("QUELVAN.SET");
    // Parsed once as init wrote it: the file must read without a problem and still leave the four
    // settings unset.
    formats::SharedSettingsRead as_written = formats::parse_shared_settings(settings);
    EXPECT_TRUE(as_written.problems.empty());
    EXPECT_FALSE(as_written.settings.charset || as_written.settings.log ||
                 as_written.settings.time_limit || as_written.settings.pg_time_limit);
    std::string uncommented;
    // Rebuilds the file with its settings switched on. A line counts as a setting when it starts
    // with "# " and contains " = "; substr(2) then cuts the "# ", so "# charset = CP437" becomes
    // "charset = CP437". Explanatory lines without " = " are left out, and one that did contain it
    // would be parsed as a setting and show up as a problem.
    for (const auto& line : FileSystem::split_lines(settings))
        if (line.rfind("# ", 0) == 0 && line.find(" = ") != std::string::npos)
            uncommented += line.substr(2) + "\n";
    formats::SharedSettingsRead set = formats::parse_shared_settings(uncommented);
    EXPECT_TRUE(set.problems.empty()) << uncommented;
    EXPECT_EQ(set.settings.charset, std::optional<std::string>("CP437"));
    EXPECT_TRUE(set.settings.log && set.settings.time_limit && set.settings.pg_time_limit)
        << uncommented;
    // No database has been created at this point; the door manager must answer from what init
    // wrote.
    RunResult info = site.command({"DOOR", "I"});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_TRUE(holds(info.out, "Vorlen configuration for the N0BBS BBS:")) << info.out;
    EXPECT_EQ(info.err, "");
    RunResult help = site.command({"DOOR", "HELP"});
    EXPECT_TRUE(holds(help.out, "The door manager of N0BBS opens and closes"))
        << help.out;
    EXPECT_EQ(site.dbfile({"doctor"}).status, 0);
}

// Two databases, one with a two-letter name, each opened, listed, searched
// and read by a user, with no file written by hand.
TEST(SiteSetup, CreateAddAndASessionEndToEnd) {
    SysopSite site;
    // The order of the two creates matters below: new sections are appended before EOF, so WX
    // stands ahead of TECH in both files.
    ASSERT_EQ(site.create("WX", "Weather reports").status, 0);
    // Typed in lower case on purpose: the name is stored as TECH, while the default directory is
    // spelled in lower case, db/tech/.
    ASSERT_EQ(site.create("tech", "Technical notes").status, 0);
    // The name is padded to five columns before the directory, so "WX" gets three blanks and
    // "TECH" one. The line under it is the capacity, 1000 when create is not given one.
    EXPECT_EQ(site.read("QUELVAN.CFG"),
              crlf({"N0BBS", "text/", "doors/", "20",
                    "data server at N0BBS - enter HELP for the commands", "WX   db/wx/",
                    "1000", "TECH db/tech/", "1000", "EOF"}));
    EXPECT_EQ(site.read("VORLEN.CFG"),
              crlf({"N0BBS", "doors/", "WX                               Weather reports",
                    "QUELVAN", "TECH                             Technical notes",
                    "QUELVAN", "EOF"}));

    // The text goes in on standard input, and the sender N0ABC comes from the add helper, which is
    // why the listings below show that call.
    RunResult added = site.add("WX", "Rain at noon", "Rain from 12:00, 4 mm.\n");
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, "001\n");  // READ takes numbers from 1
    ASSERT_EQ(site.add("TECH", "Dipole for 40 m", "Cut it to 20 m.\n").status, 0);

    // Each command is a separate run of bbshost. The database opened here must still be open for
    // the LIST, READ and HELP that follow, so that state has to outlive the process.
    RunResult opened = site.command({"DOOR", "GOTO", "WX"});
    EXPECT_TRUE(holds(opened.out, "The WX   database door has been opened by N0CALL"))
        << opened.out;
    RunResult listed = site.command({"LIST"});
    EXPECT_TRUE(holds(listed.out, "1      N0ABC,         Rain at noon")) << listed.out;
    EXPECT_TRUE(holds(listed.out, "73 de N0BBS")) << listed.out;  // the trailer
    RunResult read = site.command({"READ", "1"});
    EXPECT_TRUE(holds(read.out, "Rain from 12:00, 4 mm.")) << read.out;
    RunResult help = site.command({"HELP"});
    EXPECT_TRUE(holds(help.out, "WX: Weather reports")) << help.out;

    // Going to a second database without closing the first: the reply must also report that WX was
    // closed.
    RunResult other = site.command({"DOOR", "GOTO", "TECH"});
    EXPECT_TRUE(holds(other.out, "The WX   database door has been closed")) << other.out;
    // The word is in the subject "Dipole for 40 m" and not in the body, and it is typed in
    // capitals, so this covers a search of subjects that ignores case. The number is 1 again
    // because TECH counts its texts apart from WX.
    RunResult found = site.command({"WHAT", "DIPOLE"});
    EXPECT_TRUE(holds(found.out, "1      N0ABC,         Dipole for 40 m")) << found.out;
    for (const char* db : {"WX", "TECH"})
        EXPECT_EQ(site.dbfile({"check", db}).status, 0) << db;
    // Checked after the whole session, so an error logged by any of the commands above fails the
    // test even if its reply looked right.
    EXPECT_FALSE(site.exists("ERROR.LOG"));
    RunResult doctor = site.dbfile({"doctor"});
    EXPECT_EQ(doctor.status, 0) << doctor.out;
}

TEST(SiteSetup, ANewDatabaseListsNothingAndChecksClean) {
    SysopSite site;
    ASSERT_EQ(site.create("NETS", "Net bulletins").status, 0);
    // LAST followed by the name holds the newest number; 0 stands for a database with no text yet.
    EXPECT_EQ(site.read("LASTNETS"), crlf({"0"}));
    RunResult check = site.dbfile({"check", "NETS"});
    EXPECT_EQ(check.status, 0) << check.out;
    // LIST works on the open database, so GOTO has to come first.
    site.command({"DOOR", "GOTO", "NETS"});
    RunResult listed = site.command({"LIST"});
    EXPECT_EQ(listed.status, 0);
    // Listing an empty database must not be logged as an error; the reply is printed to help when
    // it is.
    EXPECT_FALSE(site.exists("ERROR.LOG")) << listed.out;
}

TEST(SiteSetup, CreateTakesItsDirectoryAndCapacity) {
    MemorySysopSite site;
    RunResult run = site.dbfile({"create", "AX", "--description", "AX.25 notes", "--dir",
                                 "data/ax25", "--capacity", "300"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The searched part runs across the line end, so 300 has to stand directly under the AX line.
    // The directory was given without a closing slash and is stored with one.
    EXPECT_TRUE(holds(site.read("QUELVAN.CFG"), "AX   data/ax25/\r\n300\r\n"));
    EXPECT_TRUE(site.exists("text/KESOAX.REP"));
    EXPECT_TRUE(site.exists("text/KESOAX.TRL"));
    // The ring of 300 ends at 299: 299 is a number of AX, 300 is not.
    ASSERT_EQ(site.add("AX", "First", "x\n").status, 0);
    EXPECT_EQ(site.dbfile({"remove", "AX", "300"}).status, 1);
}

// The directory is made as typed, beside one of another spelling, and the
// database is found there.
TEST(SiteSetup, CreateMakesItsDirectoryAsTyped) {
    MemorySysopSite site;
    RunResult run =
        site.dbfile({"create", "AX", "--description", "AX.25 notes", "--dir", "DB/ax"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Looks in the disk's own set of directories, where a path keeps its exact spelling. Paths
    // there start above the site, hence the "site/" in front.
    EXPECT_TRUE(site.disk().dirs.count("site/DB/ax"));
    EXPECT_TRUE(site.exists("db"));
    EXPECT_FALSE(site.exists("db/ax"));
    EXPECT_TRUE(holds(site.read("QUELVAN.CFG"), "AX   DB/ax/\r\n1000\r\n"));
    ASSERT_EQ(site.add("AX", "First", "x\n").status, 0);
    // Shows that add followed the directory in QUELVAN.CFG. Number 1 becomes the extension 001,
    // and the LF of the input is filed as CR LF.
    EXPECT_EQ(site.read("DB/ax/AX.001"), crlf({"x"}));
}

// Both files keep every byte they had, LF line ends and comments included.
TEST(SiteSetup, CreateKeepsEveryOtherByteOfBothFiles) {
    MemorySysopSite site;
    // Holds lines that a careless rewrite would lose or misread: bare LF ends, a lower-case "eof"
    // line ahead of the real marker, and notes after it. In this file the marker is a line
    // beginning with capital EOF, whatever follows on it.
    std::string server =
        "N0BBS\ntext/\ndoors/\n20\nNONE\nOLD  db/old/\n500\neof is not this\n"
        "EOF and the rest\nnotes after the marker\n";
    // The door file differs: here the lower-case "eof" is the marker. Its empty second line must
    // survive as well.
    std::string door = "N0BBS\n\ndoors/\nOLD  Old texts\nQUELVAN\neof\nnotes\n";
    // Replaces the two files that init wrote, so create has to work on these bytes.
    site.write("QUELVAN.CFG", server);
    site.write("VORLEN.CFG", door);
    ASSERT_EQ(site.create("WX", "Weather").status, 0);
    // The two new lines go in just before "EOF and the rest", after "eof is not this", and end in
    // LF like the rest of the file instead of the CR LF of a new site.
    EXPECT_EQ(site.read("QUELVAN.CFG"),
              "N0BBS\ntext/\ndoors/\n20\nNONE\nOLD  db/old/\n500\neof is not this\n"
              "WX   db/wx/\n1000\nEOF and the rest\nnotes after the marker\n");
    EXPECT_EQ(site.read("VORLEN.CFG"),
              "N0BBS\n\ndoors/\nOLD  Old texts\nQUELVAN\n"
              "WX                               Weather\nQUELVAN\neof\nnotes\n");
}

TEST(SiteSetup, CreateRefusesAndChangesNothing) {
    // One refused command line: what labels it in a failure, args is the full command, and message
    // is a part of what standard error must say.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {"existing name",
         {"create", "WX", "--description", "Again"},
         "WX exists already: QUELVAN.CFG has its section at line 6"},
        {"existing in lower case",
         {"create", "wx", "--description", "Again"},
         "WX exists already"},
        {"five letters",
         {"create", "WEATH", "--description", "x"},
         "\"WEATH\" is 5 characters long; QUELVAN.CFG, VORLEN.CFG and the door file know "
         "a "
         "database by its first four characters only"},
        {"a dot",
         {"create", "W.X", "--description", "x"},
         "holds a character other than a letter or digit"},
        {"end marker", {"create", "EOFS", "--description", "x"}, "begins with EOF"},
        {"NONE", {"create", "NONE", "--description", "x"}, "\"no database open\""},
        {"no description", {"create", "NETS"}, "create needs --description TEXT"},
        {"long description",
         {"create", "NETS", "--description", std::string(47, 'd')},
         "at most 46 fit"},
        {"odd capacity",
         {"create", "NETS", "--description", "x", "--capacity", "250"},
         "--capacity 250 cannot be kept"},
        {"blank in the directory",
         {"create", "NETS", "--description", "x", "--dir", "my db"},
         "holds a blank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a new site with WX in it; the first two cases need that name to collide
        // with.
        MemorySysopSite site;
        ASSERT_EQ(site.create("WX", "Weather reports").status, 0);
        // Taken after the successful create, so the comparison at the end covers just the refused
        // command.
        auto before = site.snapshot();
        RunResult run = site.dbfile(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(holds(run.err, c.message)) << run.err;
        EXPECT_TRUE(holds(run.err, "dbfile: nothing was changed\n")) << run.err;
        EXPECT_EQ(site.snapshot(), before);
    }
}

// A create that fails part way names the command that stopped, also when
// --site stands before it.
TEST(SiteSetup, ACreateThatFailsPartWayNamesItself) {
    // The word create stands first, third and second in these lists. A message that took the first
    // argument for the command would name --site in the last two.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"create", "WX", "--description", "Weather"},
          std::vector<std::string>{"--site", ".", "create", "WX", "--description",
                                   "Weather"},
          std::vector<std::string>{"--site=.", "create", "WX", "--description",
                                   "Weather"}}) {
        SCOPED_TRACE(args[0]);
        MemorySysopSite site;
        // A directory under the name of the file that create has to write makes that write fail
        // after the command has begun its work.
        site.disk().dirs.insert("site/LASTWX");  // where the newest number goes
        RunResult run = site.dbfile(args);
        EXPECT_EQ(run.status, 1) << run.err;
        // Unlike the refusals, this message must not claim that nothing was changed; it names the
        // file where create stopped.
        EXPECT_NE(run.err.find(" at LASTWX; create stopped there: correct the cause"),
                  std::string::npos)
            << run.err;
    }
}

TEST(SiteSetup, CreateOutsideASiteSaysWhereToRunIt) {
    fakes::MemoryFiles empty;
    RunResult run = run_filer_in_process({"create", "WX", "--description", "x"}, empty);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(holds(run.err,
                      "no QUELVAN.CFG here; run dbfile create in the site directory "
                      "(dbfile init DIR makes a site)"))
        << run.err;
    // A refusal must not leave a half-made site behind, not even an empty directory.
    EXPECT_TRUE(empty.files.empty() && empty.dirs.empty());
}

TEST(SiteSetup, InitRefusesADirectoryThatHoldsFiles) {
    InProcessSite space{SiteBuilder().file("old/keep.txt", "mine\n")};
    MemoryDir top(space);
    RunResult run =
        run_filer_in_process({"init", "old", "--name", "N0BBS"}, space.file_system());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(holds(run.err,
                      "old is not empty; init makes a site in a new or empty "
                      "directory"))
        << run.err;
    // The sysop's own file is still the sole entry, so init put nothing beside it.
    EXPECT_EQ(top.list("old"), std::vector<std::string>{"keep.txt"});
    // The second refusal: the directory is free this time, but the site name is missing.
    RunResult nameless = run_filer_in_process({"init", "new"}, space.file_system());
    EXPECT_EQ(nameless.status, 1);
    EXPECT_TRUE(holds(nameless.err, "init needs --name SITE")) << nameless.err;
    EXPECT_FALSE(top.exists("new/QUELVAN.CFG"));
}

// Every command but init finds the site by --site, else QUELVAN_SITE, else
// the current directory: run from the folder above the site, the site is
// found only when it is named, and a missing one is said with its source.
TEST(SiteSetup, TheSiteIsFoundByFlagThenVariable) {
    MemorySysopSite site;
    ASSERT_EQ(site.create("WX", "Weather").status, 0);
    ASSERT_EQ(site.add("WX", "Rain", "Rain at noon\n").status, 0);
    // Moves the disk's current directory above the site, so from here on a command finds the site
    // only when told where it is.
    ASSERT_EQ(site.disk().chdir(".."), 0);
    // Passes the value of QUELVAN_SITE through the console settings instead of the real
    // environment, so the test neither depends on nor changes the variables of its own process.
    // Without a second argument the variable counts as not set.
    auto run = [&](const std::vector<std::string>& args,
                   std::optional<std::string> variable = std::nullopt) {
        FilerConsole how;
        how.site_variable = variable;
        return run_filer_in_process(args, site.disk(), how);
    };
    const std::string listed = "001  N0ABC      Rain\n";
    // Neither flag nor variable: the current directory is tried, and it holds no site.
    EXPECT_EQ(run({"list", "WX"}).status, 1);
    EXPECT_EQ(run({"list", "WX", "--site", "site"}).out, listed);
    EXPECT_EQ(run({"--site", "site", "list", "WX"}).out, listed);
    EXPECT_EQ(run({"list", "WX"}, "site").out, listed);
    // The variable names a directory that does not exist, so this passes only if the flag wins and
    // the variable is not tried.
    EXPECT_EQ(run({"list", "WX", "--site", "site"}, "elsewhere").out, listed);
    RunResult missing = run({"list", "WX"}, "elsewhere");
    EXPECT_EQ(missing.status, 1);
    // Compared whole, because the sysop needs the source of the bad name, here the variable, to
    // know what to correct.
    EXPECT_EQ(missing.err,
              "dbfile: cannot enter the site directory elsewhere (from QUELVAN_SITE): No "
              "such file or directory; give --site DIR, set QUELVAN_SITE, or run dbfile "
              "in the site directory\n");
    RunResult flagged = run({"doctor", "--site", "nowhere"});
    EXPECT_EQ(flagged.status, 1);
    EXPECT_TRUE(
        holds(flagged.err, "cannot enter the site directory nowhere (from --site)"))
        << flagged.err;
    // init makes its directory where it is started, whatever QUELVAN_SITE says.
    EXPECT_EQ(run({"init", "second", "--name", "N0TWO"}, "site").status, 0);
    EXPECT_TRUE(site.top.exists("second/QUELVAN.CFG"));
    // The variable pointed at the first site during that init, yet the new site must not end up
    // inside it.
    EXPECT_FALSE(site.exists("second/QUELVAN.CFG"));
}

// dbfile list without a name lists the databases: their texts, the
// newest number, the directory and what DOOR I says of them.
TEST(SiteSetup, ListWithoutANameListsTheDatabases) {
    MemorySysopSite site;
    // No database is not an error: status 0 and empty standard output, so a script reads an empty
    // list, while the hint goes to standard error.
    RunResult none = site.dbfile({"list"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(
        none.err,
        "dbfile: the site has no database yet; dbfile create NAME --description TEXT "
        "makes one\n");
    ASSERT_EQ(site.create("WX", "Weather reports").status, 0);
    ASSERT_EQ(site.create("TECH", "Technical notes").status, 0);
    ASSERT_EQ(site.add("TECH", "Dipole", "Dipole for 40 m\n").status, 0);
    ASSERT_EQ(site.add("TECH", "Yagi", "Yagi for 2 m\n").status, 0);
    ASSERT_EQ(site.add("WX", "Rain", "Rain at noon\n").status, 0);
    // Takes away the only text of WX, so its line below has a count of 0 and no "newest" part.
    ASSERT_EQ(site.dbfile({"remove", "WX", "1"}).status, 0);
    RunResult run = site.dbfile({"list"});
    EXPECT_EQ(run.status, 0) << run.err;
    // WX comes first although TECH received its texts earlier: the order is that of the creates,
    // not of the latest activity.
    EXPECT_EQ(run.out,
              "WX    0 texts  db/wx/  Weather reports\n"
              "TECH  2 texts, newest 002  db/tech/  Technical notes\n");
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace quelvan::test
