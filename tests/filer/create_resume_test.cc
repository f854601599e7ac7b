// dbfile create stopped at any of its steps can always be finished or
// undone: doctor names the state it left and the commands that mend it,
// the same create run again finishes it, and remove-database takes it
// away. Each step is made to fail in turn in this process (a failing file
// system), and a real run is killed at each of its renames (SIGKILL).
// Also: remove-database never deletes a text, and create refuses a
// configuration file that doctor flags.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "fakes/faulty_files.h"
#include "filer/memory_site.h"
#include "filer/sysop_site.h"
#include "support/needs.h"

namespace quelvan::test {
namespace {

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

const std::vector<std::string> kCreate = {"create", "TECH", "--description",
                                          "Technical notes"};

// What doctor says of a create of TECH that stopped part way.
const std::string kMend =
    "a dbfile create that stopped part way leaves this: finish it with dbfile create "
    "TECH --description TEXT, or undo it with dbfile remove-database TECH";

// The site without the help and trailer texts of TECH, which
// remove-database leaves as the sysop's own.
std::map<std::string, std::string> without_texts(
    std::map<std::string, std::string> files) {
    files.erase("text/KESOTECH.REP");
    files.erase("text/KESOTECH.TRL");
    return files;
}

// The same without the temporary files of a run killed before its rename:
// fresh, they may be a run's at work, and doctor leaves them for an hour.
std::map<std::string, std::string> without_temporaries(
    std::map<std::string, std::string> files) {
    for (auto at = files.begin(); at != files.end();)
        at = at->first.find(".quelvan-tmp.") != std::string::npos ? files.erase(at)
                                                                  : std::next(at);
    return without_texts(files);
}

// TECH made whole: doctor finds nothing, a text is filed, and a user
// opens it and reads the text.
template <typename Site>
void expect_made(Site& site) {
    RunResult doctor = site.dbfile({"doctor"});
    EXPECT_EQ(doctor.out, "dbfile doctor: no faults found\n");
    ASSERT_EQ(site.add("TECH", "Dipole", "Dipole for 40 m\n").status, 0);
    EXPECT_TRUE(holds(site.read("VORLEN.CFG"), "TECH"));
}

TEST(CreateResume, EveryFailingStepCanBeFinishedOrUndone) {
    long operations = 0;
    {
        MemorySysopSite site;
        ASSERT_EQ(site.create("WX", "Weather").status, 0);
        fakes::FaultyFileSystem counting(site.disk());
        ASSERT_EQ(run_filer_in_process(kCreate, counting).status, 0);
        operations = counting.operations();
    }
    int failures = 0;
    for (long fail_at = 1; fail_at <= operations; ++fail_at) {
        SCOPED_TRACE("failing operation " + std::to_string(fail_at));
        for (bool finish : {true, false}) {
            SCOPED_TRACE(finish ? "finished" : "undone");
            MemorySysopSite site;
            ASSERT_EQ(site.create("WX", "Weather").status, 0);
            const auto before = site.snapshot();
            fakes::FaultyFileSystem faulty(site.disk(), fail_at, ENOSPC);
            RunResult stopped = run_filer_in_process(kCreate, faulty);
            if (!faulty.fired()) {
                EXPECT_EQ(stopped.status, 0);
                continue;
            }
            failures += finish ? 1 : 0;
            EXPECT_EQ(stopped.status, 1);
            EXPECT_TRUE(holds(stopped.err, "Disk full (error 61)")) << stopped.err;
            // What is left is either nothing at all or named by doctor with
            // the commands that mend it.
            RunResult doctor = site.dbfile({"doctor"});
            if (without_texts(site.snapshot()) == before) {
                EXPECT_EQ(doctor.status, 0) << doctor.out;
            } else {
                EXPECT_TRUE(holds(doctor.out, kMend)) << doctor.out;
            }
            for (const auto& name : site.top.list("site"))
                EXPECT_EQ(name.find(".quelvan-tmp."), std::string::npos) << name;
            if (finish) {
                RunResult again = site.dbfile(kCreate);
                ASSERT_EQ(again.status, 0) << again.err;
                expect_made(site);
                site.command({"DOOR", "GOTO", "TECH"});
                EXPECT_EQ(formats::goto_target(
                              FileSystem::split_lines(site.read("doors/N0CALL.BAT"))),
                          "TECH");
            } else {
                bool left = without_texts(site.snapshot()) != before;
                RunResult undone = site.dbfile({"remove-database", "TECH"});
                if (left) {
                    ASSERT_EQ(undone.status, 0) << undone.err;
                }
                EXPECT_EQ(without_texts(site.snapshot()), before);
                EXPECT_EQ(site.dbfile({"doctor"}).out,
                          "dbfile doctor: no faults found\n");
                EXPECT_FALSE(site.top.exists("site/db/tech"));
            }
        }
    }
    EXPECT_GE(failures, 5);  // one for each file create writes, at least
}

// Killed at each rename (the newest-number file, the help and trailer
// files, QUELVAN.CFG, VORLEN.CFG), a real run leaves a state that the next
// create finishes, or that remove-database undoes.
TEST(CreateResume, KilledAtEachRenameInARealRun) {
    SKIP_UNLESS_AVAILABLE(runnable("/usr/bin/strace"), "strace");
    for (int rename = 1; rename <= 6; ++rename) {
        SCOPED_TRACE("killed at rename " + std::to_string(rename));
        for (bool finish : {true, false}) {
            SysopSite site;
            ASSERT_EQ(site.create("WX", "Weather").status, 0);
            const auto before = snapshot(site.site);
            std::vector<std::string> args = {
                "-f",
                "-o",
                "/dev/null",
                "-e",
                "trace=rename,renameat,renameat2",
                "-e",
                "inject=rename,renameat,renameat2:signal=KILL:when=" +
                    std::to_string(rename),
                program_path("dbfile")};
            args.insert(args.end(), kCreate.begin(), kCreate.end());
            RunResult killed = run_program("/usr/bin/strace", args, site.site);
            if (rename <= 5) {
                EXPECT_EQ(killed.status, 128 + 9) << killed.err;
            }
            if (killed.status == 0)
                continue;  // no sixth rename: the create went through
            // Killed after its last rename, the create is whole.
            const bool whole = holds(site.read("VORLEN.CFG"), "TECH");
            RunResult doctor = site.dbfile({"doctor"});
            if (!whole && without_temporaries(snapshot(site.site)) != before) {
                EXPECT_TRUE(holds(doctor.out, kMend)) << doctor.out;
            }
            if (finish) {
                if (!whole) {
                    RunResult again = site.create("TECH", "Technical notes");
                    ASSERT_EQ(again.status, 0) << again.err;
                }
                expect_made(site);
                RunResult opened = site.command({"DOOR", "GOTO", "TECH"});
                EXPECT_EQ(opened.status, 0) << opened.err;
            } else {
                RunResult undone = site.dbfile({"remove-database", "TECH"});
                EXPECT_EQ(without_texts(snapshot(site.site)), before) << undone.err;
                EXPECT_EQ(site.dbfile({"doctor"}).out,
                          "dbfile doctor: no faults found\n");
            }
        }
    }
}

TEST(CreateResume, RemoveDatabaseNeverDeletesATextAndKeepsTheSysopsTexts) {
    MemorySysopSite site;
    ASSERT_EQ(site.create("WX", "Weather").status, 0);
    const auto before = site.snapshot();
    ASSERT_EQ(site.create("TECH", "Technical notes").status, 0);
    ASSERT_EQ(site.add("TECH", "Dipole", "Dipole for 40 m\n").status, 0);
    const auto filed = site.snapshot();
    RunResult refused = site.dbfile({"remove-database", "TECH"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(
        refused.err,
        "dbfile: TECH holds 1 text in db/tech/; remove-database never deletes texts: "
        "move them away first (dbfile list TECH shows them), or give --keep-texts to "
        "take it out of the configuration and leave its files where they are\n"
        "dbfile: nothing was changed\n");
    EXPECT_EQ(site.snapshot(), filed);

    RunResult kept = site.dbfile({"remove-database", "TECH", "--keep-texts"});
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(kept.out, "dbfile: removed the database TECH\n");
    EXPECT_EQ(kept.err,
              "dbfile: took TECH out of VORLEN.CFG (line 5)\n"
              "dbfile: took TECH out of QUELVAN.CFG (line 8)\n"
              "dbfile: kept db/tech/ and LASTTECH as they are\n"
              "dbfile: kept text/KESOTECH.REP and text/KESOTECH.TRL, the sysop's texts; "
              "remove them by hand if they are no longer wanted\n");
    EXPECT_EQ(site.read("QUELVAN.CFG"), before.at("QUELVAN.CFG"));
    EXPECT_EQ(site.read("VORLEN.CFG"), before.at("VORLEN.CFG"));
    EXPECT_EQ(site.read("db/tech/TECH.001"), "Dipole for 40 m\r\n");
    EXPECT_EQ(site.read("LASTTECH"), "1\r\n");

    RunResult unknown = site.dbfile({"remove-database", "NETS"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(holds(unknown.err, "no database NETS here")) << unknown.err;
}

TEST(CreateResume, CreateRefusesWhatDoctorFlagsAndWhatIsNoFile) {
    struct Case {
        const char* what;
        void (*spoil)(MemorySysopSite&);
        const char* said;
    };
    const Case cases[] = {
        {"the last entry without its launch line",
         [](MemorySysopSite& site) {
             std::string door = site.read("VORLEN.CFG");
             site.write("VORLEN.CFG", door.substr(0, door.find("EOF")) + "NETS Nets\r\n");
         },
         "dbfile: VORLEN.CFG line 5: the file ends after the database line; add the "
         "launch command (QUELVAN) on the next line\n"
         "dbfile: create adds a database only to configuration files that dbfile doctor "
         "finds sound: its lines would be read as part of the entry above\n"},
        {"a name that runs into the description",
         [](MemorySysopSite& site) {
             std::string door = site.read("VORLEN.CFG");
             door.replace(door.find("WX   "), 5, "WX W ");
             site.write("VORLEN.CFG", door);
         },
         "dbfile: VORLEN.CFG line 3: the name \"WX W\" runs into the description"},
        {"a FIFO at the help file",
         [](MemorySysopSite& site) {
             site.disk().others.insert("site/text/KESOTECH.REP");
         },
         "dbfile: text/KESOTECH.REP is not a regular file (a FIFO or a directory stands "
         "there); move it away first\n"},
        {"a newest-number file that counts texts",
         [](MemorySysopSite& site) { site.write("LASTTECH", "42\r\n"); },
         "dbfile: LASTTECH exists already and counts texts of a database TECH that is "
         "not configured; move it away first, or give the database another name\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySysopSite site;
        ASSERT_EQ(site.create("WX", "Weather").status, 0);
        c.spoil(site);
        const auto before = site.snapshot();
        RunResult run = site.dbfile(kCreate);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(holds(run.err, c.said)) << run.err;
        EXPECT_TRUE(holds(run.err, "dbfile: nothing was changed\n")) << run.err;
        EXPECT_EQ(site.snapshot(), before);
    }
}

// A database that exists is said to exist, without taking its own
// newest-number file for one left by an earlier database.
TEST(CreateResume, AnExistingDatabaseIsNamedOnce) {
    MemorySysopSite site;
    ASSERT_EQ(site.create("TECH", "Technical notes").status, 0);
    RunResult run = site.dbfile(kCreate);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.err,
        "dbfile: TECH exists already: QUELVAN.CFG has its section at line 6; choose "
        "another name, or use dbfile add to file texts\n"
        "dbfile: TECH exists already: VORLEN.CFG offers it at line 3; choose another "
        "name\n"
        "dbfile: nothing was changed\n");
}

}  // namespace
}  // namespace quelvan::test
