// The built dbfile as a process: its exit status and which of its
// streams each answer goes to, for a change made, a change refused, a
// mistake of the command line and a question about the program. What the
// commands do is tested in this process on a site in memory.
#include <gtest/gtest.h>

#include "filer/filer_site.h"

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

}  // namespace
}  // namespace quelvan::test
