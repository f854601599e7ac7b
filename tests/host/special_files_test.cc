// bbshost's own files, the user's lock file and the sysop's log, are
// regular files or refused at once: a FIFO or a directory in their place
// never holds bbshost.
#include <sys/stat.h>

#include "host_site.h"

namespace quelvan::test {
namespace {

using namespace host_site;

struct SpecialFileCase {
    const char* what;
    const char* name;       // made in the site directory
    bool fifo;              // a FIFO, or else a directory
    bool as_log;            // named by --log, or else the user's lock file
    const char* complaint;  // on standard error
};

class SpecialFiles : public ::testing::TestWithParam<SpecialFileCase> {};

TEST_P(SpecialFiles, AreRefusedWithoutWaiting) {
    const SpecialFileCase& c = GetParam();
    TempDir site;
    build(site);
    if (c.fifo)
        ASSERT_EQ(::mkfifo(site.file(c.name).c_str(), 0644), 0);
    else
        site.mkdir(c.name);
    std::vector<std::string> args = {"command", "--site", site.path(), "--call",
                                     "N0CALL"};
    if (c.as_log)
        args.insert(args.end(), {"--log", site.file(c.name)});
    args.push_back("HELP");
    RunResult run = run_with_open_input(args, site.path(), "", 20);
    EXPECT_EQ(run.status, 125) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.complaint), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    LockAndLog, SpecialFiles,
    ::testing::Values(SpecialFileCase{"fifo_lock", "N0CALL.LCK", true, false,
                                      "lock file N0CALL.LCK is not a regular file"},
                      SpecialFileCase{"directory_lock", "N0CALL.LCK", false, false,
                                      "cannot open lock file N0CALL.LCK: Is a directory"},
                      SpecialFileCase{"fifo_log", "SYSOP.LOG", true, true,
                                      "is not a regular file"},
                      SpecialFileCase{"directory_log", "SYSOP.LOG", false, true,
                                      "SYSOP.LOG: Is a directory"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quelvan::test
