// dbfile doctor on a healthy site and on sites with one fault each: the
// fault is named with how to mend it, the exit status is 1, and --fix
// removes only what it says it removes. Run in this process on a site made
// in memory, whose files a test ages by the runs' clock.
#include <gtest/gtest.h>

#include <functional>

#include "filer/memory_site.h"
#include "filer/sysop_site.h"
#include "support/unprivileged.h"

namespace quelvan::test {
namespace {

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// In memory (MemorySysopSite) or on disk (SysopSite).
template <typename Site>
void healthy(Site& site) {
    ASSERT_EQ(site.create("WX", "Weather reports").status, 0);
    ASSERT_EQ(site.create("TECH", "Technical notes").status, 0);
    ASSERT_EQ(site.add("WX", "Rain", "Rain at noon\n").status, 0);
    site.command({"DOOR", "GOTO", "WX"});
    site.command({"LIST"});
}

TEST(Doctor, AHealthySiteHasNoFaults) {
    MemorySysopSite site;
    healthy(site);
    RunResult run = site.dbfile({"doctor"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "dbfile doctor: no faults found\n");
}

TEST(Doctor, EachBrokenSiteIsNamed) {
    constexpr long kDay = 86400;
    struct Case {
        const char* what;
        std::function<void(MemorySysopSite&)> spoil;
        const char* said;
    };
    const Case cases[] = {
        {"missing database folder",
         [](MemorySysopSite& site) { site.remove_all("db/tech"); },
         "fault: the directory db/tech/ of TECH does not exist; create it (mkdir -p "
         "db/tech/)"},
        {"missing door folder", [](MemorySysopSite& site) { site.remove_all("doors"); },
         "fault: the door directory doors/ does not exist; create it (mkdir -p doors/)"},
        {"door directories disagree",
         [](MemorySysopSite& site) {
             site.write("VORLEN.CFG",
                        crlf({"N0BBS", "users/", "WX  Weather", "QUELVAN", "EOF"}));
         },
         "fault: the door directories disagree: QUELVAN.CFG line 3 says \"doors/\", "
         "VORLEN.CFG line 2 says \"users/\""},
        {"offered but no section",
         [](MemorySysopSite& site) {
             std::string door = site.read("VORLEN.CFG");
             site.write("VORLEN.CFG", door.substr(0, door.size() - 5) +
                                          crlf({"NETS Nets", "QUELVAN", "EOF"}));
         },
         "fault: VORLEN.CFG line 7 offers NETS, but QUELVAN.CFG has no section for it"},
        {"name that does not fit (door manager)",
         [](MemorySysopSite& site) {
             std::string door = site.read("VORLEN.CFG");
             door.replace(door.find("WX   "), 5, "WX W ");
             site.write("VORLEN.CFG", door);
         },
         "fault: VORLEN.CFG line 3: the name \"WX W\" runs into the description"},
        {"name that does not fit (server)",
         [](MemorySysopSite& site) {
             std::string server = site.read("QUELVAN.CFG");
             server.replace(server.find("WX   db/wx/"), 11, "WX db/wx/");
             site.write("QUELVAN.CFG", server);
         },
         "fault: QUELVAN.CFG line 6: the key \"WX d\" runs into the directory; fill the "
         "name "
         "with blanks to four columns"},
        {"missing VORLEN.TXT",
         [](MemorySysopSite& site) { site.remove_all("VORLEN.TXT"); },
         "fault: VORLEN.TXT is missing; a user whose door is closed gets no reply"},
        {"missing help file",
         [](MemorySysopSite& site) { site.remove_all("text/KESOWX.REP"); },
         "fault: text/KESOWX.REP is missing; HELP in WX answers with it"},
        {"database fault", [](MemorySysopSite& site) { site.remove_all("db/wx/WX.001"); },
         "fault: WX: DB/WX/WX0.IDX line 2: describes WX.001, which does not exist (see "
         "dbfile "
         "check WX)"},
        {"leftover temporary file",
         [](MemorySysopSite& site) {
             site.write("db/wx/.WX0.IDX.a1B2c3", "half\r\n");
             site.age("db/wx/.WX0.IDX.a1B2c3", 7200);
         },
         "fault: db/wx/.WX0.IDX.a1B2c3 is a temporary file left by a run that stopped; "
         "dbfile "
         "doctor --fix removes it"},
        {"door folder the programs cannot write in",
         [](MemorySysopSite& site) { site.disk().modes["site/doors"] = 0555; },
         "fault: the programs cannot write in the door directory doors/; give the user "
         "that runs them write access (chown or chmod), and run dbfile doctor as that "
         "user"},
        {"old user",
         [](MemorySysopSite& site) {
             for (const char* name : {"doors/N0CALL.BAT", "N0CALL.NXT"})
                 site.age(name, 100 * kDay);
         },
         "fault: the user N0CALL has not been seen for 100 days; dbfile doctor --fix "
         "removes "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySysopSite site;
        healthy(site);
        c.spoil(site);
        RunResult run = site.dbfile({"doctor"});
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_TRUE(holds(run.out, c.said)) << run.out;
        EXPECT_TRUE(holds(run.out, "dbfile doctor: ")) << run.out;
    }
}

TEST(Doctor, AFreshTemporaryFileAndARecentUserAreNoFault) {
    MemorySysopSite site;
    healthy(site);
    site.write("db/wx/.WX0.IDX.a1B2c3", "being written\r\n");
    for (const char* name : {"doors/N0CALL.BAT", "N0CALL.NXT"})
        site.age(name, 20 * 86400);
    RunResult run = site.dbfile({"doctor"});
    EXPECT_EQ(run.status, 0) << run.out;
    RunResult stricter = site.dbfile({"doctor", "--days", "10"});
    EXPECT_EQ(stricter.status, 1);
    EXPECT_TRUE(holds(stricter.out, "the user N0CALL has not been seen for 20 days"))
        << stricter.out;
}

TEST(Doctor, FixRemovesOnlyWhatItSays) {
    MemorySysopSite site;
    healthy(site);
    site.command({"DOOR", "GOTO", "TECH"});
    site.write("db/wx/.WX0.IDX.a1B2c3", "half\r\n");
    site.age("db/wx/.WX0.IDX.a1B2c3", 7200);
    site.write("db/wx/.WX0.IDX.z9Y8x7", "new\r\n");
    for (const char* name : {"doors/N0CALL.BAT", "N0CALL.NXT"})
        site.age(name, 100 * 86400);
    site.write("doors/G4ABC.BAT", "@GOTO NONE\r\n");
    site.write("ERROR.LOG", "kept\r\n");
    site.age("ERROR.LOG", 100 * 86400);
    RunResult run = site.dbfile({"doctor", "--fix"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out,
              "fixed: removed the leftover temporary file db/wx/.WX0.IDX.a1B2c3\n"
              "fixed: removed the files of N0CALL, not seen for 100 days: N0CALL.NXT, "
              "doors/N0CALL.BAT\n"
              "dbfile doctor: no faults found\n");
    EXPECT_FALSE(site.exists("db/wx/.WX0.IDX.a1B2c3"));
    EXPECT_FALSE(site.exists("doors/N0CALL.BAT"));
    EXPECT_FALSE(site.exists("N0CALL.NXT"));
    for (const char* kept : {"db/wx/.WX0.IDX.z9Y8x7", "doors/G4ABC.BAT", "ERROR.LOG",
                             "db/wx/WX.001", "LASTWX", "N0CALL.LCK"})
        EXPECT_TRUE(site.exists(kept)) << kept;
}

// Run as the user the programs run as (unprivileged.h: root may write
// anywhere), doctor finds a healthy site writable and names each folder
// the programs must write in once that user may no longer write there.
TEST(Doctor, AFolderTheProgramsMayNotWriteIsNamed) {
    struct Case {
        const char* folder;  // under the site; "" is the site itself
        const char* said;
    };
    const Case cases[] = {
        {"",
         "fault: the programs cannot write in the site directory; give the user "
         "that runs them write access (chown or chmod), and run dbfile doctor as "
         "that user\n"},
        {"doors",
         "fault: the programs cannot write in the door directory doors/; give "
         "the user that runs them write access (chown or chmod), and run "
         "dbfile doctor as that user\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        SysopSite site;
        healthy(site);
        hand_over(site.top.path());
        RunResult fine = run_unprivileged(program_path("dbfile"), {"doctor"}, site.site);
        EXPECT_EQ(fine.status, 0) << fine.out;
        EXPECT_EQ(fine.out, "dbfile doctor: no faults found\n");

        const std::string folder =
            c.folder[0] == '\0' ? site.site : site.site + "/" + c.folder;
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        RunResult run = run_unprivileged(program_path("dbfile"), {"doctor"}, site.site);
        ::chmod(folder.c_str(), 0755);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_EQ(run.out, std::string(c.said) + "dbfile doctor: 1 fault found\n");
    }
}

TEST(Doctor, OutsideASiteSaysWhatIsMissing) {
    fakes::MemoryFiles empty;
    RunResult run = run_filer_in_process({"doctor"}, empty);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.out,
        "fault: QUELVAN.CFG is missing; run dbfile doctor in the site directory, or make "
        "a site with dbfile init DIR\n"
        "fault: VORLEN.CFG is missing; users get \"The sysop has not configured this "
        "program\"; dbfile init DIR makes both files\n"
        "dbfile doctor: 2 faults found\n");
}

}  // namespace
}  // namespace quelvan::test
