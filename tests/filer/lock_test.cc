// Runs of dbfile at the same time on one database: each change holds the
// database's lock, so no text is lost and every index line describes its
// own text; a run that cannot get the lock in time changes nothing. The
// runs of the built program hold real locks against each other; in this
// process, a lock in the memory disk's `locked` stands for another run,
// and a FIFO or a link where the lock file belongs is refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "filer/filer_site.h"
#include "filer/memory_site.h"

namespace quelvan::test {
namespace {

std::vector<std::string> split_crlf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return lines;
}

std::string tag(int number) {
    char text[8];
    std::snprintf(text, sizeof text, ".%03d", number);
    return text;
}

// Every index line of TECH names a text whose only line is its subject;
// returns the subjects found.
std::set<std::string> expect_lines_describe_their_texts(const FilerSite& site) {
    std::set<std::string> subjects;
    auto lines = split_crlf(site.dir.read("tech/TECH0.IDX"));
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].empty())
            continue;
        std::string subject = lines[k].substr(22);
        EXPECT_EQ(lines[k].substr(0, 4), tag(static_cast<int>(k)));
        EXPECT_EQ(site.dir.read("tech/TECH" + tag(static_cast<int>(k))), crlf({subject}))
            << "line " << k + 1;
        subjects.insert(subject);
    }
    return subjects;
}

// Starts every command line of `commands` at once as a process of its own
// (through the shell, so that each is started without the others' pipes),
// each with its standard input, output and error in files of `work`, and
// waits for all of them. Returns the outputs and statuses by index.
struct Parallel {
    std::vector<std::string> out;
    std::vector<std::string> err;
    std::vector<int> status;
};

Parallel run_at_once(const FilerSite& site, const TempDir& work,
                     const std::vector<std::string>& commands) {
    std::string script = "cd \"$1\" || exit 9\n";
    for (std::size_t i = 0; i < commands.size(); ++i) {
        std::string n = std::to_string(i);
        script += "( " + commands[i] + " <\"$2/in." + n + "\" >\"$2/out." + n +
                  "\" 2>\"$2/err." + n + "\"; echo $? >\"$2/status." + n + "\" ) &\n";
    }
    script += "wait\n";
    RunResult run = run_program(
        "/bin/sh", {"-c", script, "sh", site.dir.path(), work.path()}, site.dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    Parallel result;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        std::string n = std::to_string(i);
        result.out.push_back(work.read("out." + n));
        result.err.push_back(work.read("err." + n));
        result.status.push_back(std::stoi(work.read("status." + n)));
    }
    return result;
}

std::string add_command(const std::string& subject) {
    return "'" + program_path("dbfile") + "' add TECH --from N0CALL --subject '" +
           subject + "'";
}

TEST(Lock, TwentyAddsAtOnceGiveTwentyNumbers) {
    FilerSite site;
    TempDir work;
    std::vector<std::string> commands;
    for (int i = 0; i < 20; ++i) {
        std::string subject = "Text " + std::to_string(i);
        work.write("in." + std::to_string(i), subject + "\n");
        commands.push_back(add_command(subject));
    }
    Parallel runs = run_at_once(site, work, commands);
    std::set<std::string> numbers;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(runs.status[i], 0) << runs.err[i];
        numbers.insert(runs.out[i]);
    }
    EXPECT_EQ(numbers.size(), 20u);
    EXPECT_EQ(site.dir.read("LASTTECH"), crlf({"19"}));
    EXPECT_EQ(expect_lines_describe_their_texts(site).size(), 20u);
    RunResult check = site.dbfile({"check", "TECH"});
    EXPECT_EQ(check.out, "TECH: no faults found, 20 entries\n");
}

TEST(Lock, AnImportAndAddsAtOnceLoseNothing) {
    FilerSite site;
    TempDir work;
    for (int i = 0; i < 10; ++i)
        site.dir.write("in/t" + std::to_string(i),
                       "Imported " + std::to_string(i) + "\n");
    std::vector<std::string> commands = {"'" + program_path("dbfile") +
                                         "' import TECH in --from N0IMP"};
    work.write("in.0", "");
    for (int i = 1; i <= 10; ++i) {
        std::string subject = "Added " + std::to_string(i);
        work.write("in." + std::to_string(i), subject + "\n");
        commands.push_back(add_command(subject));
    }
    Parallel runs = run_at_once(site, work, commands);
    for (std::size_t i = 0; i < commands.size(); ++i)
        EXPECT_EQ(runs.status[i], 0) << runs.err[i];
    EXPECT_EQ(expect_lines_describe_their_texts(site).size(), 20u);
    EXPECT_EQ(site.dir.read("LASTTECH"), crlf({"19"}));
    EXPECT_EQ(site.dbfile({"check", "TECH"}).out, "TECH: no faults found, 20 entries\n");
}

// Messages filed by dbfile mail go the way add goes: twenty at once, with
// an import and adds beside them, lose nothing, and the texts of strangers
// each get a waiting file of their own.
TEST(Lock, TwentyMessagesAtOnceWithAnImportAndAddsLoseNothing) {
    FilerSite site;
    site.dir.write("QUELVAN.SET",
                   "mail-trusted TECH = N0ABC\n"
                   "mail-call n0abc@example.org = N0ABC\n"
                   "mail-call stranger@example.org = N0XYZ\n");
    TempDir work;
    for (int i = 0; i < 5; ++i)
        site.dir.write("in/t" + std::to_string(i),
                       "Imported " + std::to_string(i) + "\n");
    std::vector<std::string> commands = {"'" + program_path("dbfile") +
                                         "' import TECH in --from N0IMP"};
    work.write("in.0", "");
    for (int i = 0; i < 20; ++i) {
        std::string subject = "Mailed " + std::to_string(i);
        bool stranger = i % 4 == 3;
        work.write("in." + std::to_string(commands.size()),
                   std::string("From: ") +
                       (stranger ? "stranger@example.org" : "n0abc@example.org") +
                       "\nSubject: TECH: " + subject + "\n\n" + subject + "\n");
        commands.push_back("'" + program_path("dbfile") + "' mail");
    }
    for (int i = 0; i < 5; ++i) {
        std::string subject = "Added " + std::to_string(i);
        work.write("in." + std::to_string(commands.size()), subject + "\n");
        commands.push_back(add_command(subject));
    }
    Parallel runs = run_at_once(site, work, commands);
    for (std::size_t i = 0; i < commands.size(); ++i)
        EXPECT_EQ(runs.status[i], 0) << commands[i] << ": " << runs.err[i];
    // 5 imported, 15 mailed by a trusted sender, 5 added.
    std::set<std::string> subjects = expect_lines_describe_their_texts(site);
    EXPECT_EQ(subjects.size(), 25u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(subjects.count("Mailed " + std::to_string(i)), i % 4 == 3 ? 0u : 1u)
            << i;
    EXPECT_EQ(site.dir.read("LASTTECH"), crlf({"24"}));
    EXPECT_EQ(site.dbfile({"check", "TECH"}).out, "TECH: no faults found, 25 entries\n");
    // The strangers' five texts wait, each in a file of its own.
    std::set<std::string> waiting;
    for (const auto& name : site.dir.list("pending")) {
        if (name == "PENDING.LCK")
            continue;
        std::string bytes = site.dir.read("pending/" + name);
        waiting.insert(bytes.substr(bytes.rfind("\n\n") + 2));
    }
    EXPECT_EQ(site.dir.list("pending"),
              (std::vector<std::string>{"00001.MSG", "00002.MSG", "00003.MSG",
                                        "00004.MSG", "00005.MSG", "PENDING.LCK"}));
    // (Each as it came: the e-mail's own line ends.)
    EXPECT_EQ(waiting, (std::set<std::string>{"Mailed 3\n", "Mailed 7\n", "Mailed 11\n",
                                              "Mailed 15\n", "Mailed 19\n"}));
}

// The test holds the lock as another run would; add and remove give up
// after their wait with a sentence that says why, and change nothing.
TEST(Lock, ARunThatCannotGetTheLockInTimeChangesNothing) {
    FilerSite site;
    ASSERT_EQ(site.add("TECH", "N0CALL", "First", "First\n").status, 0);
    int fd = ::open(site.dir.file("tech/TECH.LCK").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    auto before = site.files();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"add", "TECH", "--from", "N0CALL", "--subject", "x",
                                   "--wait", "0.2"},
          std::vector<std::string>{"remove", "TECH", "0", "--wait", "0.2"}}) {
        RunResult run = site.dbfile(args, "text\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(
            run.err,
            "dbfile: another dbfile run is changing this database (it holds "
            "tech/TECH.LCK); gave up after waiting 0.2 seconds; try again when it has "
            "finished, or give --wait SECONDS\n"
            "dbfile: nothing was changed\n");
    }
    EXPECT_EQ(site.files(), before);
    ::close(fd);
    EXPECT_EQ(site.add("TECH", "N0CALL", "Second", "Second\n").out, "001\n");
}

// Every command that changes a database takes its lock first; one that
// finds it held gives up with the same sentence and changes nothing.
TEST(Lock, EveryChangeOfADatabaseWaitsForItsLock) {
    const std::vector<std::string> commands[] = {
        {"add", "TECH", "--from", "N0CALL", "--subject", "x"},
        {"import", "TECH", "in", "--from", "N0CALL"},
        {"remove", "TECH", "0"},
        {"replace", "TECH", "0", "in/new"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        MemoryFilerSite site;
        ASSERT_EQ(site.add("TECH", "N0CALL", "First", "First\n").status, 0);
        site.dir.write("in/new", "New\n");
        site.disk().locked.insert("tech/TECH.LCK");
        auto before = site.files();
        RunResult run = site.dbfile(args, "text\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err,
                  "dbfile: another dbfile run is changing this database (it holds "
                  "tech/TECH.LCK); gave up after waiting 10 seconds; try again when it "
                  "has finished, or give --wait SECONDS\n"
                  "dbfile: nothing was changed\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(site.files(), before);
    }
}

TEST(Lock, CreateWaitsForTheConfigurationLock) {
    MemorySysopSite site;
    site.disk().locked.insert("site/QUELVAN.CFG.LCK");
    auto before = site.snapshot();
    RunResult run = site.create("WX", "Weather");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "dbfile: another dbfile run is changing this database (it holds "
              "QUELVAN.CFG.LCK); gave up after waiting 10 seconds; try again when it "
              "has finished, or give --wait SECONDS\n"
              "dbfile: nothing was changed\n");
    EXPECT_EQ(site.snapshot(), before);
    EXPECT_FALSE(site.exists("db/wx"));
}

// No run waits on a FIFO, nor locks through a link: what stands where the
// lock file belongs and is not a regular file is refused at once.
TEST(Lock, ALockFileThatIsNoRegularFileIsRefused) {
    struct Case {
        const char* what;
        std::function<void(fakes::MemoryFiles&)> plant;
        const char* said;
    };
    const Case cases[] = {
        {"a FIFO", [](fakes::MemoryFiles& disk) { disk.others.insert("tech/TECH.LCK"); },
         "dbfile: cannot open the lock file tech/TECH.LCK: it is not a regular file "
         "(a FIFO, socket or device stands there); move it away, and dbfile makes the "
         "lock file anew\n"},
        {"a link",
         [](fakes::MemoryFiles& disk) {
             disk.files["elsewhere"] = "";
             disk.links["tech/TECH.LCK"] = "../elsewhere";
         },
         "dbfile: cannot open the lock file tech/TECH.LCK: Too many levels of symbolic "
         "links; the user running dbfile must be able to write there\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFilerSite site;
        c.plant(site.disk());
        auto before = site.files();
        RunResult run = site.add("TECH", "N0CALL", "x", "text\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string(c.said) + "dbfile: nothing was changed\n");
        EXPECT_EQ(site.files(), before);
    }
}

}  // namespace
}  // namespace quelvan::test
