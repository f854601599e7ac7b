// The built dbfile as a process: its exit status and which of its
// streams each answer goes to, for a change made, a change refused, a
// mistake of the command line and a question about the program. What the
// commands do is tested in this process on a site in memory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "filer/filer_site.h"
#include "filer/terminal.h"

namespace quelvan::test {
namespace {

TEST(Program, ExitsWithTheStatusOfWhatItDid) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        int status;
        // How standard output and standard error begin; "" when nothing
        // goes to it.
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"a text filed",
         {"add", "TECH", "--from", "N0CALL", "--subject", "Notes"},
         "text\n",
         0,
         "000\n",
         ""},
        {"a change refused",
         {"add", "NEWS", "--from", "N0CALL", "--subject", "Notes"},
         "text\n",
         1,
         "",
         "dbfile: unknown database NEWS"},
        {"a database checked",
         {"check", "TECH"},
         "",
         0,
         "TECH: no faults found, 0 entries\n",
         ""},
        {"no command", {}, "", 2, "", "dbfile: no command given\nusage: dbfile init"},
        {"its version", {"--version"}, "", 0, "dbfile ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FilerSite site;
        RunResult run = site.dbfile(c.args, c.input);
        EXPECT_EQ(run.status, c.status);
        for (const auto& [got, wanted] : {std::pair{run.out, c.out}, {run.err, c.err}}) {
            if (wanted.empty())
                EXPECT_EQ(got, "");
            else
                EXPECT_EQ(got.rfind(wanted, 0), 0u) << got;
        }
    }
}

// A configuration file that ends too early stops the run with error 62,
// named as the program names every failure.
TEST(Program, AFailureIsNamedWithItsErrorNumber) {
    FilerSite site;
    site.dir.write("QUELVAN.CFG", "GB7XYZ\r\nTEXT\\\r\n");
    RunResult run = site.dbfile({"check", "TECH"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "dbfile: Input past end of file (error 62) at QUELVAN.CFG\n");
}

// A text typed at a terminal ends at one Ctrl-D on a line of its own.
TEST(Program, OneCtrlDEndsATypedText) {
    FilerSite site;
    TerminalRun run = start_on_terminal(
        site.dir.path(), {"add", "TECH", "--from", "N0CALL", "--subject", "Typed"},
        OnTerminal::Input);
    ASSERT_GT(run.pid, 0);
    int master = run.master;
    pid_t pid = run.pid;
    const char typed[] = "Typed at the terminal\n\x04";
    ASSERT_EQ(write(master, typed, sizeof typed - 1),
              static_cast<ssize_t>(sizeof typed - 1));
    // The run ends of itself; a second Ctrl-D is sent only to end a run
    // that waits for one, and the test then fails.
    int status = 0;
    pid_t ended = 0;
    for (int tries = 0; tries < 3000 && ended == 0; ++tries) {
        ended = waitpid(pid, &status, WNOHANG);
        if (ended == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
        ADD_FAILURE() << "dbfile add still waits after one Ctrl-D";
        ASSERT_EQ(write(master, "\x04", 1), 1);
        waitpid(pid, &status, 0);
    }
    close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(site.dir.read("tech/TECH.000"), "Typed at the terminal\r\n");
}

}  // namespace
}  // namespace quelvan::test
