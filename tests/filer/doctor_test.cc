// dbfile doctor on a healthy site and on sites with one fault each: the
// fault is named with how to mend it, the exit status is 1, and --fix
// removes only what it says it removes, only what is provably the
// programs' own, and nothing of a user who is active. Run in this process
// on a site made in memory, whose files a test ages by the runs' clock.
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

constexpr std::int64_t kDay = 86400;

// The files of the user N0CALL, as its sessions leave them.
const char* const kUserFiles[] = {"N0CALL.LCK", "doors/N0CALL.BAT", "N0CALL.NXT"};

// The user N0CALL last seen `seconds` ago: every file of the user aged.
void away_for(MemorySysopSite& site, std::int64_t seconds) {
    for (const char* name : kUserFiles)
        site.age(name, seconds);
}

// A second user, G4ABC, with a door file of the door manager's layout
// and a lock file, last seen `seconds` ago.
void second_user(MemorySysopSite& site, std::int64_t seconds) {
    site.write("doors/G4ABC.BAT", site.read("doors/N0CALL.BAT"));
    site.write("G4ABC.LCK", "");
    site.age("doors/G4ABC.BAT", seconds);
    site.age("G4ABC.LCK", seconds);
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
         "fault: WX: db/wx/WX0.IDX line 2: describes WX.001, which does not exist (see "
         "dbfile "
         "check WX)"},
        {"leftover temporary file",
         [](MemorySysopSite& site) {
             site.write("db/wx/.WX0.IDX.quelvan-tmp.a1B2c3", "half\r\n");
             site.age("db/wx/.WX0.IDX.quelvan-tmp.a1B2c3", 7200);
         },
         "fault: db/wx/.WX0.IDX.quelvan-tmp.a1B2c3 is a temporary file left by a run "
         "that "
         "stopped; "
         "dbfile "
         "doctor --fix removes it"},
        {"door folder the programs cannot write in",
         [](MemorySysopSite& site) { site.disk().modes["site/doors"] = 0555; },
         "fault: the programs cannot write in the door directory doors/; give the user "
         "that runs them write access (chown or chmod), and run dbfile doctor as that "
         "user"},
        {"old user", [](MemorySysopSite& site) { away_for(site, 100 * kDay); },
         "fault: the user N0CALL has not been seen for 100 days; dbfile doctor --fix "
         "removes N0CALL.LCK, N0CALL.NXT, doors/N0CALL.BAT\n"},
        {"help file that is a FIFO",
         [](MemorySysopSite& site) {
             site.remove_all("text/KESOWX.REP");
             site.disk().others.insert("site/text/KESOWX.REP");
         },
         "fault: text/KESOWX.REP is not a regular file (a FIFO, socket or device), so "
         "the "
         "programs take it as missing; move it away (mv 'text/KESOWX.REP' "
         "'text/KESOWX.REP.moved') and HELP in WX answers with it"},
        {"a database that only QUELVAN.CFG has",
         [](MemorySysopSite& site) {
             std::string door = site.read("VORLEN.CFG");
             door.erase(door.find("TECH "), door.find("EOF") - door.find("TECH "));
             site.write("VORLEN.CFG", door);
         },
         "fault: QUELVAN.CFG line 8 has the section of TECH, but VORLEN.CFG does not "
         "offer "
         "it, so users cannot open it; a dbfile create that stopped part way leaves "
         "this: "
         "finish it with dbfile create TECH --description TEXT, or undo it with dbfile "
         "remove-database TECH\n"},
        {"a newest-number file of no database",
         [](MemorySysopSite& site) { site.write("LASTNETS", "0\r\n"); },
         "fault: LASTNETS is there, but no database NETS is configured; a dbfile create "
         "that stopped part way leaves this: finish it with dbfile create NETS "
         "--description TEXT, or undo it with dbfile remove-database NETS\n"},
        {"a database entry without its launch line",
         [](MemorySysopSite& site) {
             std::string door = site.read("VORLEN.CFG");
             site.write("VORLEN.CFG", door.substr(0, door.find("EOF")) + "NETS Nets\r\n");
         },
         "fault: VORLEN.CFG line 7: the file ends after the database line; add the "
         "launch "
         "command (QUELVAN) on the next line\n"},
        {"only VORLEN.CFG missing",
         [](MemorySysopSite& site) { site.remove_all("VORLEN.CFG"); },
         "fault: VORLEN.CFG is missing; users get \"The sysop has not configured this "
         "program\"; write it by hand (quelvan-site(5)), or copy it from a new site that "
         "dbfile init /tmp/new --name SITE makes\n"
         "dbfile doctor: 1 fault found\n"},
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
    site.write("db/wx/.WX0.IDX.quelvan-tmp.a1B2c3", "being written\r\n");
    away_for(site, 20 * kDay);
    RunResult run = site.dbfile({"doctor"});
    EXPECT_EQ(run.status, 0) << run.out;
    RunResult stricter = site.dbfile({"doctor", "--days", "10"});
    EXPECT_EQ(stricter.status, 1);
    EXPECT_TRUE(holds(stricter.out, "the user N0CALL has not been seen for 20 days"))
        << stricter.out;
}

// The default is 90 days: a user away 90 days goes, one away 89 days and
// 23 hours stays, with and without --fix.
TEST(Doctor, TheDefaultIsNinetyDays) {
    for (bool fix : {false, true}) {
        SCOPED_TRACE(fix ? "--fix" : "looking only");
        MemorySysopSite site;
        healthy(site);
        away_for(site, 90 * kDay);
        second_user(site, 90 * kDay - 3600);
        RunResult run = site.dbfile(fix ? std::vector<std::string>{"doctor", "--fix"}
                                        : std::vector<std::string>{"doctor"});
        EXPECT_EQ(run.out,
                  fix ? "fixed: removed the files of N0CALL, not seen for 90 days: "
                        "N0CALL.LCK, N0CALL.NXT, doors/N0CALL.BAT\n"
                        "dbfile doctor: no faults found\n"
                      : "fault: the user N0CALL has not been seen for 90 days; dbfile "
                        "doctor --fix removes N0CALL.LCK, N0CALL.NXT, doors/N0CALL.BAT\n"
                        "dbfile doctor: 1 fault found\n");
        EXPECT_EQ(run.status, fix ? 0 : 1);
        for (const char* name : kUserFiles)
            EXPECT_EQ(site.exists(name), !fix) << name;
        EXPECT_TRUE(site.exists("doors/G4ABC.BAT"));
        EXPECT_TRUE(site.exists("G4ABC.LCK"));
    }
}

TEST(Doctor, FixRemovesOnlyWhatItSays) {
    MemorySysopSite site;
    healthy(site);
    site.command({"DOOR", "GOTO", "TECH"});
    site.write("db/wx/.WX0.IDX.quelvan-tmp.a1B2c3", "half\r\n");
    site.age("db/wx/.WX0.IDX.quelvan-tmp.a1B2c3", 7200);
    site.write("db/wx/.WX0.IDX.quelvan-tmp.z9Y8x7", "new\r\n");
    away_for(site, 100 * kDay);
    site.write("doors/G4ABC.BAT", "@GOTO NONE\r\n");
    site.write("ERROR.LOG", "kept\r\n");
    site.age("ERROR.LOG", 100 * kDay);
    RunResult run = site.dbfile({"doctor", "--fix"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out,
              "fixed: removed the leftover temporary file "
              "db/wx/.WX0.IDX.quelvan-tmp.a1B2c3\n"
              "fixed: removed the files of N0CALL, not seen for 100 days: N0CALL.LCK, "
              "N0CALL.NXT, doors/N0CALL.BAT\n"
              "dbfile doctor: no faults found\n");
    EXPECT_FALSE(site.exists("db/wx/.WX0.IDX.quelvan-tmp.a1B2c3"));
    for (const char* name : kUserFiles)
        EXPECT_FALSE(site.exists(name)) << name;
    for (const char* kept : {"db/wx/.WX0.IDX.quelvan-tmp.z9Y8x7", "doors/G4ABC.BAT",
                             "ERROR.LOG", "db/wx/WX.001", "LASTWX"})
        EXPECT_TRUE(site.exists(kept)) << kept;
}

// A user who only reads changes no file of their own, but bbshost marks
// every command on the user's lock file: the user is seen.
TEST(Doctor, AUserWhoOnlyReadsKeepsEveryFile) {
    MemorySysopSite site;
    healthy(site);
    away_for(site, 100 * kDay);
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"READ", "1"}, {"HELP"}, {"DOOR", "I"}})
        site.command(words);
    auto before = site.snapshot();
    RunResult run = site.dbfile({"doctor", "--fix"});
    EXPECT_EQ(run.out, "dbfile doctor: no faults found\n");
    EXPECT_EQ(site.snapshot(), before);
    for (const char* name : kUserFiles)
        EXPECT_TRUE(site.exists(name)) << name;
}

// The file system of a doctor run during which the user N0CALL runs a
// command: after doctor has looked at the user's files, just before it
// takes the user's lock.
class UserComesBack : public FileSystemWrapper {
  public:
    UserComesBack(MemorySysopSite& site, std::vector<std::string> words)
        : FileSystemWrapper(site.disk()), site_(site), words_(std::move(words)) {}
    TakenLock take_lock(const std::string& path, const LockWait& wait, Links links,
                        unsigned mode) override {
        if (path == "N0CALL.LCK" && !words_.empty()) {
            site_.command(words_);
            words_.clear();
        }
        return FileSystemWrapper::take_lock(path, wait, links, mode);
    }

  private:
    MemorySysopSite& site_;
    std::vector<std::string> words_;
};

// A user who runs a command after doctor looked, or whose command runs
// while doctor would remove the user's files, keeps every file.
TEST(Doctor, AUserActiveWhileDoctorRunsKeepsEveryFile) {
    struct Case {
        const char* what;
        std::vector<std::string> between;  // a command after doctor's look
        bool busy;                         // bbshost holds the user's lock
        const char* said;
    };
    const Case cases[] = {
        {"READ after the look",
         {"READ", "1"},
         false,
         "skipped: the user N0CALL was active while doctor looked; nothing of theirs "
         "was removed\n"},
        {"DOOR GOTO after the look",
         {"DOOR", "GOTO", "TECH"},
         false,
         "skipped: the user N0CALL was active while doctor looked; nothing of theirs "
         "was removed\n"},
        {"a command running",
         {},
         true,
         "skipped: the user N0CALL is busy (N0CALL.LCK is held); nothing of theirs "
         "was removed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySysopSite site;
        healthy(site);
        away_for(site, 100 * kDay);
        if (c.busy)
            site.disk().locked.insert("site/N0CALL.LCK");
        UserComesBack files(site, c.between);
        RunResult run = run_filer_in_process({"doctor", "--fix"}, files);
        EXPECT_EQ(run.out, std::string(c.said) + "dbfile doctor: no faults found\n");
        for (const char* name : kUserFiles)
            EXPECT_TRUE(site.exists(name)) << name;
    }
}

// Doctor removes only what is provably its own: a temporary file of the
// file layer whose lock nobody holds and a user gone for long. A sysop's
// files that look alike, a batch file that only ends in .BAT, a reply
// file of nobody, a link of the temporary form, and the temporary file of
// an add that is still reading its text all stay. --dry-run lists what
// --fix removes and removes nothing.
TEST(Doctor, OnlyWhatIsProvablyItsOwnGoes) {
    auto spoil = [](MemorySysopSite& site) {
        healthy(site);
        const std::int64_t old = 200 * kDay;
        for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
                 {".QUELVAN.CFG.backup", "N0BBS\r\n"},
                 {"text/.KESOWX.REP.orig01", "old help\r\n"},
                 {"doors/MAINT.BAT", "@ECHO OFF\r\nREM the sysop's\r\n"},
                 {"SYSOP.OUT", "notes\r\n"},
                 {"db/wx/.WX.002.quelvan-tmp.Add001", "a text being typed\r\n"},
                 {"db/tech/.TECH0.IDX.quelvan-tmp.a1B2c3", "half\r\n"},
                 {".N0CALL.NXT.quelvan-tmp.Q1w2E3", "half\r\n"}}) {
            site.write(name, bytes);
            site.age(name, old);
        }
        site.disk().links["site/db/wx/.WX1.IDX.quelvan-tmp.L1nk00"] = "../../VORLEN.CFG";
        // A run of dbfile add holds WX's lock while it reads its text.
        site.disk().locked.insert("site/db/wx/WX.LCK");
        away_for(site, 100 * kDay);
    };
    const std::string removed[] = {"db/tech/.TECH0.IDX.quelvan-tmp.a1B2c3",
                                   ".N0CALL.NXT.quelvan-tmp.Q1w2E3", "N0CALL.LCK",
                                   "N0CALL.NXT", "doors/N0CALL.BAT"};
    const std::string kept[] = {
        ".QUELVAN.CFG.backup", "text/.KESOWX.REP.orig01",          "doors/MAINT.BAT",
        "SYSOP.OUT",           "db/wx/.WX.002.quelvan-tmp.Add001", "VORLEN.CFG",
        "db/wx/WX.001"};
    const std::string listed =
        "{} the leftover temporary file .N0CALL.NXT.quelvan-tmp.Q1w2E3\n"
        "skipped: db/wx/.WX.002.quelvan-tmp.Add001: a program is writing it "
        "(db/wx/WX.LCK is held)\n"
        "{} the leftover temporary file db/tech/.TECH0.IDX.quelvan-tmp.a1B2c3\n"
        "{} the files of N0CALL, not seen for 100 days: N0CALL.LCK, N0CALL.NXT, "
        "doors/N0CALL.BAT\n"
        "dbfile doctor: no faults found\n";
    auto expected = [&](const std::string& word) {
        std::string text = listed;
        for (std::size_t at; (at = text.find("{}")) != std::string::npos;)
            text.replace(at, 2, word);
        return text;
    };
    {
        SCOPED_TRACE("--dry-run");
        MemorySysopSite site;
        spoil(site);
        auto before = site.snapshot();
        RunResult run = site.dbfile({"doctor", "--dry-run"});
        EXPECT_EQ(run.out, expected("would remove:"));
        EXPECT_EQ(site.snapshot(), before);
    }
    {
        SCOPED_TRACE("--fix");
        MemorySysopSite site;
        spoil(site);
        RunResult run = site.dbfile({"doctor", "--fix"});
        EXPECT_EQ(run.out, expected("fixed: removed"));
        for (const auto& name : removed)
            EXPECT_FALSE(site.exists(name)) << name;
        for (const auto& name : kept)
            EXPECT_TRUE(site.exists(name)) << name;
        EXPECT_TRUE(site.disk().links.count("site/db/wx/.WX1.IDX.quelvan-tmp.L1nk00"));
    }
    EXPECT_EQ(
        run_filer_in_process({"doctor", "--fix", "--dry-run"}, MemorySysopSite().disk())
            .status,
        2);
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
