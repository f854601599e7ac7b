// What a user and the sysop's log get when the program behind a command
// ends badly: killed, past its time limit, or not there at all. The
// programs stand in for real ones, in this process.
#include <gtest/gtest.h>

#include "host_in_process.h"

namespace quelvan::test {
namespace {

using namespace host_site;
using Lines = std::vector<std::string>;

struct OutcomeCase {
    const char* what;
    const char* command;  // typed by N0CALL, whose door file runs WORKER
    bool worker_there;    // else WORKER is not found
    bool vorlen_there;    // else vorlen is not found
    host::ChildResult result;
    Lines reply;  // what the user gets between the prompts
    Lines log;    // the log between the session's start and end
    int command_status;
};

class ProgramOutcomes : public ::testing::TestWithParam<OutcomeCase> {
  protected:
    // A site where N0CALL's door file runs WORKER, which writes a reply
    // and ends as the case says.
    void prepare(HostSite& site) {
        const OutcomeCase& c = GetParam();
        site.write("doors/N0CALL.BAT", crlf({"@GOTO W", ":W", "WORKER %1", "EXIT"}));
        if (c.worker_there) {
            site.programs.add("worker", [&c](const FakeRun& run) {
                run.write("N0CALL.OUT", "a reply\r\n");
                return c.result;
            });
        }
        if (!c.vorlen_there)
            site.programs.remove("vorlen");
    }
};

TEST_P(ProgramOutcomes, InASession) {
    const OutcomeCase& c = GetParam();
    HostSite site;
    prepare(site);
    RunResult run =
        session(site, std::string(c.command) + "\rBYE\r", {"--call", "N0CALL"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        run.out,
        transcript({{welcome("N0CALL")}, {"W>"}, c.reply, {"W>"}, {bye("N0CALL")}}));
    Lines log = {"N0CALL bbshost: session started"};
    for (const auto& line : c.log)
        log.push_back("N0CALL bbshost: " + line);
    log.push_back("N0CALL bbshost: session ended: BYE");
    EXPECT_EQ(log_events(run.err), log);
    EXPECT_FALSE(site.exists("N0CALL.OUT"));
}

TEST_P(ProgramOutcomes, InCommandMode) {
    const OutcomeCase& c = GetParam();
    HostSite site;
    prepare(site);
    RunResult run =
        bbshost(site, {"command", "--site", site.path(), "--call", "N0CALL", c.command});
    EXPECT_EQ(run.status, c.command_status) << run.err;
    EXPECT_EQ(run.out, transcript({c.reply}));
    Lines log;
    for (const auto& line : c.log)
        log.push_back("N0CALL bbshost: " + line);
    EXPECT_EQ(log_events(run.err), log);
    EXPECT_FALSE(site.exists("N0CALL.OUT"));
}

const char* const cannot_run =
    "*** That command cannot be run here; the sysop has been told.";

INSTANTIATE_TEST_SUITE_P(
    Ends, ProgramOutcomes,
    ::testing::Values(
        OutcomeCase{"ordinary", "HELP", true, true, exited(0), {"a reply"}, {}, 0},
        OutcomeCase{"status",
                    "HELP",
                    true,
                    true,
                    exited(4),
                    {"a reply"},
                    {"\"HELP\" ended with status 4"},
                    4},
        OutcomeCase{"killed",
                    "HELP",
                    true,
                    true,
                    killed(9),
                    {"a reply"},
                    {"\"HELP\" ended with status 137"},
                    137},
        OutcomeCase{"timed_out",
                    "HELP",
                    true,
                    true,
                    timed_out(),
                    {"*** That command took too long and was stopped."},
                    {"\"HELP\" ran past its time limit and was stopped"},
                    124},
        OutcomeCase{
            "missing",
            "HELP",
            false,
            true,
            exited(0),
            {cannot_run},
            {"\"HELP\" failed: door file DOORS/N0CALL.BAT, line 3: program WORKER "
             "not found"},
            127},
        OutcomeCase{"vorlen_missing",
                    "DOOR I",
                    true,
                    false,
                    exited(0),
                    {cannot_run},
                    {"\"DOOR I\" failed: program vorlen not found"},
                    127}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quelvan::test
