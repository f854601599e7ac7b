// A FIFO where a file should be: no run may wait on it. Where a program
// reads the file it counts as missing; where it writes it, the run ends at
// once with an ERROR.LOG record and exit 1. Each run is a real process
// under `timeout`, so that a run that blocks fails the test instead of
// hanging it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "robust_site.h"
#include "support/test_names.h"

namespace quelvan::test {
namespace {

constexpr int kTimedOut = 124;  // the status of timeout(1) when time ran out

RunResult run_bounded(const RobustSite& site, const std::string& program,
                      const std::string& request) {
    return run_program("/usr/bin/timeout", {"20", program_path(program), request},
                       site.dir());
}

void make_fifo(const RobustSite& site, const std::string& name) {
    if (site.exists(name))
        site.outer.remove("site/" + name);
    ASSERT_EQ(::mkfifo(site.path(name).c_str(), 0644), 0) << name;
}

bool is_fifo(const RobustSite& site, const std::string& name) {
    struct stat info;
    return ::lstat(site.path(name).c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

struct Written {
    const char* fifo;     // the file made a FIFO
    const char* program;  // "quelvan" or "vorlen"
    const char* request;
    const char* program_name;  // as ERROR.LOG names it
    const char* last_file;     // as ERROR.LOG names it
    int status;                // 1, or 0 where the command's own trap answers it
};

const Written kWritten[] = {
    {"N0CALL.OUT", "quelvan", "!TECH @N0CALL <N0CALL> *LIST 2", "Quelvan", "N0CALL.OUT",
     1},
    {"N0CALL.MOR", "quelvan", "!TECH @N0CALL <N0CALL> *LIST 2", "Quelvan", "N0CALL.MOR",
     0},
    {"doors/VORLEN.TRL", "vorlen", "@N0CALL <N0CALL> *HELP", "Vorlen", "DOORS/VORLEN.TRL",
     1},
    {"doors/N0CALL.BAT", "vorlen", "@N0CALL <N0CALL> *GOTO TECH", "Vorlen",
     "DOORS/N0CALL.BAT", 1},
};

class FifoWhereAFileIsWritten : public ::testing::TestWithParam<Written> {};

TEST_P(FifoWhereAFileIsWritten, IsAFileError) {
    const Written& c = GetParam();
    RobustSite site;
    ASSERT_EQ(site.vorlen("@N0CALL <N0CALL> *GOTO TECH").status, 0);
    make_fifo(site, c.fifo);
    RunResult run = run_bounded(site, c.program, c.request);
    ASSERT_NE(run.status, kTimedOut) << "the run waited on the FIFO";
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(site.read("ERROR.LOG"),
              c.status == 1 ? error_record(c.program_name, 75, "Path/File access error",
                                           c.last_file)
                            : "");
    EXPECT_TRUE(is_fifo(site, c.fifo)) << "the FIFO was replaced";
}

INSTANTIATE_TEST_SUITE_P(Files, FifoWhereAFileIsWritten, ::testing::ValuesIn(kWritten),
                         [](const ::testing::TestParamInfo<Written>& info) {
                             return name_of_command(info.param.fifo);
                         });

// A FIFO where a file is only read gives the reply of a site without that
// file (or with it empty, where the program makes it when missing).
struct Read {
    const char* fifo;
    const char* program;
    const char* request;
    bool made_when_missing;  // the program creates the file empty
};

const Read kRead[] = {
    {"text/KESOTECH.TRL", "quelvan", "!TECH @N0CALL <N0CALL> *LIST 2", true},
    {"doors/N0CALL.BAT", "quelvan", "!TECH @N0CALL <N0CALL> *LIST 2", false},
    {"N0CALL.NXT", "quelvan", "!TECH @N0CALL <N0CALL> *NEXT", false},
    {"LASTTECH", "quelvan", "!TECH @N0CALL <N0CALL> *LIST 2", false},
    {"QUELVAN.CFG", "quelvan", "!TECH @N0CALL <N0CALL> *LIST 2", false},
    {"VORLEN.CFG", "vorlen", "@N0CALL <N0CALL> *GOTO TECH", false},
    {"VORLEN.REP", "vorlen", "@N0CALL <N0CALL> *HELP", false},
};

class FifoWhereAFileIsRead : public ::testing::TestWithParam<Read> {};

TEST_P(FifoWhereAFileIsRead, CountsAsMissing) {
    const Read& c = GetParam();
    // The same run on a site without the file, for the expected reply.
    RobustSite plain;
    ASSERT_EQ(plain.vorlen("@N0CALL <N0CALL> *GOTO TECH").status, 0);
    if (plain.exists(c.fifo))
        plain.outer.remove("site/" + std::string(c.fifo));
    if (c.made_when_missing)
        plain.write(c.fifo, "");
    RunResult expected = run_bounded(plain, c.program, c.request);

    RobustSite site;
    ASSERT_EQ(site.vorlen("@N0CALL <N0CALL> *GOTO TECH").status, 0);
    make_fifo(site, c.fifo);
    RunResult run = run_bounded(site, c.program, c.request);
    ASSERT_NE(run.status, kTimedOut) << "the run waited on the FIFO";
    EXPECT_EQ(run.status, expected.status) << run.err;
    EXPECT_EQ(run.err, expected.err);
    EXPECT_EQ(site.read("N0CALL.OUT"), plain.read("N0CALL.OUT"));
    EXPECT_EQ(site.read("ERROR.LOG"), plain.read("ERROR.LOG"));
    EXPECT_TRUE(is_fifo(site, c.fifo)) << "the FIFO was replaced";
}

INSTANTIATE_TEST_SUITE_P(Files, FifoWhereAFileIsRead, ::testing::ValuesIn(kRead),
                         [](const ::testing::TestParamInfo<Read>& info) {
                             return name_of_command(info.param.fifo);
                         });

}  // namespace
}  // namespace quelvan::test
