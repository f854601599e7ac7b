// bbshost's own files, the user's lock file and the sysop's log, are
// regular files or refused at once: a FIFO or a directory in their place
// never holds bbshost. The lock file is tried in this process on a site in
// memory; the log, which becomes the standard error of bbshost and of its
// programs, with the real program on disk.
#include <sys/stat.h>

#include "host_in_process.h"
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

std::vector<std::string> command_args(const std::string& site, const SpecialFileCase& c,
                                      const std::string& log) {
    std::vector<std::string> args = {"command", "--site", site, "--call", "N0CALL"};
    if (c.as_log)
        args.insert(args.end(), {"--log", log});
    args.push_back("HELP");
    return args;
}

class SpecialLockFiles : public ::testing::TestWithParam<SpecialFileCase> {};

TEST_P(SpecialLockFiles, AreRefusedWithoutWaiting) {
    const SpecialFileCase& c = GetParam();
    HostSite site;
    if (c.fifo)
        site.fifo(c.name);
    else
        site.mkdir(c.name);
    RunResult run =
        run_with_open_input(site, command_args(site.path(), c, site.file(c.name)), "");
    EXPECT_EQ(run.status, 125) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.complaint), std::string::npos) << run.err;
    EXPECT_EQ(site.programs.started, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Lock, SpecialLockFiles,
    ::testing::Values(SpecialFileCase{"fifo_lock", "N0CALL.LCK", true, false,
                                      "lock file N0CALL.LCK is not a regular file"},
                      SpecialFileCase{
                          "directory_lock", "N0CALL.LCK", false, false,
                          "cannot open lock file N0CALL.LCK: Is a directory"}),
    [](const auto& info) { return std::string(info.param.what); });

class SpecialLogFiles : public ::testing::TestWithParam<SpecialFileCase> {};

TEST_P(SpecialLogFiles, AreRefusedWithoutWaiting) {
    const SpecialFileCase& c = GetParam();
    TempDir site;
    build(site);
    if (c.fifo)
        ASSERT_EQ(::mkfifo(site.file(c.name).c_str(), 0644), 0);
    else
        site.mkdir(c.name);
    RunResult run = run_with_open_input(command_args(site.path(), c, site.file(c.name)),
                                        site.path(), "", 20);
    EXPECT_EQ(run.status, 125) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.complaint), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Log, SpecialLogFiles,
                         ::testing::Values(SpecialFileCase{"fifo_log", "SYSOP.LOG", true,
                                                           true, "is not a regular file"},
                                           SpecialFileCase{"directory_log", "SYSOP.LOG",
                                                           false, true,
                                                           "SYSOP.LOG: Is a directory"}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quelvan::test
