// The program as a web server starts it: what a missing site setting and
// a bad max-age give, and --help and --version.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_text.h"
#include "support/site_dir.h"

namespace quelvan::web {
namespace {

// The program run with exactly `environment` (no other variable).
test::RunResult run_with(const std::vector<std::string>& environment,
                         const std::vector<std::string>& args = {}) {
    // Starting env with "-i" empties the inherited environment, so a QUELVAN_SITE set on the
    // machine running the tests cannot change a result. The order matters: env takes each leading
    // NAME=value as a variable, the first word without an equals sign as the program, and the rest
    // as its arguments.
    std::vector<std::string> all = {"-i"};
    all.insert(all.end(), environment.begin(), environment.end());
    all.push_back(test::program_path("quelvan-web"));
    all.insert(all.end(), args.begin(), args.end());
    test::TempDir dir;
    return test::run_program("/usr/bin/env", all, dir.path());
}

TEST(WebProgram, AMissingOrEmptySiteIsOneClearLine) {
    const std::vector<std::string> request = {"REQUEST_METHOD=GET", "PATH_INFO=/TECH",
                                              "SCRIPT_NAME=/bbs"};
    const struct {
        // A list rather than a string, so that the unset case can add nothing at all while
        // "QUELVAN_SITE=" sets the variable to empty; the two have different messages.
        std::vector<std::string> site;
        std::string line;
    } cases[] = {
        {{},
         "quelvan-web: 500 QUELVAN_SITE is not set: the web server's configuration must "
         "name the site directory\n"},
        {{"QUELVAN_SITE="},
         "quelvan-web: 500 QUELVAN_SITE is empty: the web server's configuration must "
         "name "
         "the site directory\n"},
        {{"QUELVAN_SITE=/nonexistent/site"},
         "quelvan-web: 500 cannot enter the site directory /nonexistent/site: No such "
         "file "
         "or directory\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> environment = request;
        environment.insert(environment.end(), c.site.begin(), c.site.end());
        test::RunResult run = run_with(environment);
        // The program still exits with 0 here: the failure is told by the Status header and the
        // line on standard error, not by the exit status.
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.line);
        // Searching backwards from position 0 can match only at the very start, so the status must
        // be the first header written.
        EXPECT_EQ(run.out.rfind("Status: 500 Internal Server Error\r\n", 0), 0u);
        EXPECT_TRUE(has(run.out, "Cache-Control: no-store\r\n"));
        EXPECT_TRUE(has(run.out, "<h1>500 Internal Server Error</h1>"));
    }
}

TEST(WebProgram, ABadMaxAgeIsNamedAndTheDefaultUsed) {
    test::RunResult run = run_with(
        {"REQUEST_METHOD=GET", "PATH_INFO=/", "SCRIPT_NAME=/bbs",
         "QUELVAN_SITE=" + std::string(QUELVAN_SOURCE_DIR) + "/examples/demo-site",
         "QUELVAN_WEB_MAX_AGE=soon"});
    // The whole error output is compared, so a second message would fail the test as well.
    EXPECT_EQ(
        run.err,
        "quelvan-web: QUELVAN_WEB_MAX_AGE is not a number of seconds from 0 to 86400; "
        "60 is used\n");
    EXPECT_EQ(run.out.rfind("Status: 200 OK\r\n", 0), 0u);
    EXPECT_TRUE(has(run.out, "Cache-Control: max-age=60\r\n"));
}

TEST(WebProgram, HelpAndVersion) {
    test::RunResult version = run_with({}, {"--version"});
    EXPECT_EQ(version.status, 0);
    // With no output at all both sides would be npos and equal; the prefix check on the next line
    // rules that case out.
    EXPECT_EQ(version.out.find('\n'), version.out.size() - 1);  // one line
    EXPECT_EQ(version.out.rfind("quelvan-web 2.", 0), 0u);
    test::RunResult help = run_with({}, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(has(help.out, "usage: quelvan-web"));
    EXPECT_TRUE(has(help.out, "QUELVAN_SITE "));
    EXPECT_TRUE(has(help.out, "QUELVAN_WEB_MAX_AGE"));
    EXPECT_NE(help.out, version.out);
}

}  // namespace
}  // namespace quelvan::web
