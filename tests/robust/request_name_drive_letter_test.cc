// A drive letter in a name from the request line: the reply, door and
// database names become parts of file names, and a drive letter dropped
// from one of them would reach another user's files. Such a name is
// refused like one with "/": exit 2, nothing in the site touched. A drive
// letter in a directory prefix of the configuration still means nothing.
#include <gtest/gtest.h>

#include "robust_site.h"

namespace quelvan::test {
namespace {

// N0CALL's door file, reply, read list and listing state, made by real
// runs, so that a request reaching them would change them.
void give_n0call_files(const RobustSite& site) {
    ASSERT_EQ(site.vorlen("@N0CALL <N0CALL> *GOTO TECH").status, 0);
    ASSERT_EQ(site.quelvan("!TECH @N0CALL <N0CALL> *LIST 2").status, 0);
    ASSERT_TRUE(site.exists("N0CALL.OUT"));
    ASSERT_TRUE(site.exists("N0CALL.NXT"));
    ASSERT_TRUE(site.exists("N0CALL.MOR"));
    ASSERT_TRUE(site.exists("doors/N0CALL.BAT"));
}

TEST(DriveLetterInRequestName, RefusedWithNothingTouched) {
    const struct {
        const char* program;
        const char* request;
    } cases[] = {
        {"quelvan", "!TECH @C:N0CALL <EVIL> *LIST 2"},
        {"quelvan", "!TECH @EVIL <C:N0CALL> *LIST 2"},
        {"quelvan", "!C:TECH @EVIL <EVIL> *LIST 2"},
        {"quelvan", "!TECH @c:N0CALL <N0CALL> *MINE"},
        {"vorlen", "@C:N0CALL <EVIL> *GOTO TECH"},
        {"vorlen", "@EVIL <C:N0CALL> *GOTO WX"},
        {"vorlen", "@EVIL <C:N0CALL> *EXIT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.request);
        RobustSite site;
        give_n0call_files(site);
        const auto before = site.snapshot("site");
        RunResult run = run_request(c.program, c.request, site.dir());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("not a plain file name"), std::string::npos) << run.err;
        EXPECT_EQ(site.snapshot("site"), before);
    }
}

TEST(DriveLetterInConfiguredPrefix, StillMeansNothing) {
    RobustSite site;
    site.write("QUELVAN.CFG", crlf({"Robust BBS", "C:text\\", "c:DOORS\\", "20", "Enjoy",
                                    "TECH C:DB\\", "1000", "EOF"}));
    ASSERT_EQ(site.vorlen("@N0CALL <N0CALL> *GOTO TECH").status, 0);
    RunResult run = site.quelvan("!TECH @N0CALL <N0CALL> *LIST 2");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(site.read("N0CALL.OUT").find("Text 119 about tuner"), std::string::npos)
        << site.read("N0CALL.OUT");
    EXPECT_FALSE(site.exists("ERROR.LOG"));
}

}  // namespace
}  // namespace quelvan::test
