// Runs of the built server where only a real process shows the result:
// the exit status and console of a refused or incomplete request, the
// console and standard output when the configuration is missing or short,
// the banner --version prints and the usage --help prints, a request
// given as many arguments, names that would reach outside the site, and
// the names files have on disk.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "server/request_site.h"
#include "support/site_dir.h"

namespace quelvan::test {
namespace {

using namespace requests;

// The default site of request_site.h on disk.
SiteBuilder default_site(const Config& cfg = {}) {
    // The door file already stands at TECH and the DB directory is empty, so a test that reads an
    // article has to add its file first.
    SiteBuilder site;
    site.file("QUELVAN.CFG", config_text(cfg))
        .file("USER1.BAT", door_file("TECH", {record("TECH", "1", "", "")}))
        .dir("DB");
    return site;
}

// One request that the server must refuse, with the files that are on disk beforehand.
struct RefusedRun {
    const char* name;
    // A path ending in "/" stands for a directory and its bytes are ignored; any other path is a
    // file with those bytes.
    FileList before;
    std::string request;
    bool says_why;  // a refused name is told on the console
};

// Two kinds of refusal are covered. A name with a path part, a wildcard or a control character is
// reported on the console, while a line without its star or its "@" is dropped silently.
const RefusedRun kRefusedRuns[] = {
    {"ReplyNameWithPathPart", {{"SUB/", ""}}, "!TECH @SUB/X <USER1> *HELP", true},
    {"DoorNameWithWildcard",
     {{"USER1.OUT", "earlier reply"}},
     "!TECH @USER1 <US*> *HELP",
     true},
    {"ReplyNameWithControlCharacter", {}, "!TECH @US\tER <USER1> *HELP", true},
    {"LineWithoutStar",
     {{"USER1.OUT", "earlier reply"}, {"USER1.NXT", crlf({"OTHER", "TECH"})}},
     "!TECH @USER1 <USER1> HELP",
     false},
    {"LineWithoutAt", {{"LO.OUT", "earlier reply"}}, "!TECH USER1 <USER1> *HELP", false},
};

class RefusedServerRequest : public ::testing::TestWithParam<RefusedRun> {};

// Unlike vorlen, which deletes the old reply when the star is missing, the server leaves an
// earlier USER1.OUT in place when it refuses a request.
TEST_P(RefusedServerRequest, EndsWithStatusTwoAndLeavesTheDiskAsItWas) {
    const RefusedRun& c = GetParam();
    SiteBuilder site = default_site();
    for (const auto& [path, bytes] : c.before) {
        // The slash only marks a directory in the table, so it is cut off before the name goes to
        // dir().
        if (!path.empty() && path.back() == '/')
            site.dir(path.substr(0, path.size() - 1));
        else
            site.file(path, bytes);
    }
    DiskSite disk(site);
    // Taken after the site is laid out and before the run, so the comparison below catches files
    // that were added, removed or changed.
    const FileMap before = disk.files();
    RunResult r = disk.run("quelvan", c.request);
    EXPECT_EQ(r.status, 2);
    // This checks both ways: a refused name must print something, and a malformed line must print
    // nothing.
    EXPECT_EQ(r.err.empty(), !c.says_why) << r.err;
    EXPECT_EQ(disk.files(), before);
}

INSTANTIATE_TEST_SUITE_P(Requests, RefusedServerRequest,
                         ::testing::ValuesIn(kRefusedRuns),
                         [](const ::testing::TestParamInfo<RefusedRun>& info) {
                             // The name becomes part of the test's name, so gtest needs it to be
                             // unique and made of letters and digits.
                             return std::string(info.param.name);
                         });

// As with vorlen, a missing configuration ends with status 0 and a notice to the user.
TEST(ServerConsole, MissingConfigurationIsToldOnTheConsoleAndNotOnOutput) {
    DiskSite disk(default_site().without("QUELVAN.CFG").file("USER1.OUT", "old"));
    RunResult r = disk.run("quelvan", "!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 0);
    // The whole file is compared, so "old" must have been replaced and not added to.
    EXPECT_EQ(disk.dir.read("USER1.OUT"),
              crlf({"This program has not been configured by the sysop"}));
    EXPECT_NE(r.err.find("*** Quelvan ERROR *** Can't find setup file, have you edited "
                         "QUELVAN.CFG ? "),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
}

// The configuration stops at "10", before the tail line, the database line and the number that
// follows it. The old reply is deleted even though the run then fails.
TEST(ServerConsole, TooFewConfigurationLinesIsToldOnTheConsole) {
    DiskSite disk(default_site()
                      .file("QUELVAN.CFG", crlf({"SITE", "", " ", " ", "", "10"}))
                      .file("USER1.OUT", "old"));
    RunResult r = disk.run("quelvan", "!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(disk.dir.exists("USER1.OUT"));
    EXPECT_EQ(disk.dir.read("ERROR.LOG"),
              error_entry(62, "Input past end of file", "QUELVAN.CFG"));
    EXPECT_NE(r.err.find("Execution Error # 62  Input past end of file"),
              std::string::npos)
        << r.err;
}

// The options go through run_program as they are, since they are not request lines. The version
// text must match exactly, but the help text need only contain "usage".
TEST(ServerConsole, VersionAndHelpOptionsPrintOnStandardOutput) {
    DiskSite disk(default_site());
    RunResult version =
        run_program(program_path("quelvan"), {"--version"}, disk.dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, kBanner + "\n");
    RunResult help = run_program(program_path("quelvan"), {"--help"}, disk.dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage"), std::string::npos);
}

TEST(ServerConsole, VersionPrintsTheBannerOfTheHelpNotice) {
    DiskSite disk(default_site(Config().with_tail("tail")));
    RunResult version =
        run_program(program_path("quelvan"), {"--version"}, disk.dir.path());
    EXPECT_EQ(version.status, 0);
    // The line ending is stripped because the banner is used below as one line of the reply, where
    // crlf adds its own.
    std::string banner = version.out;
    while (!banner.empty() && (banner.back() == '\n' || banner.back() == '\r'))
        banner.pop_back();
    // The version is written out here, so a new version needs this line changed as well.
    EXPECT_EQ(banner.rfind("Quelvan V2.13G, Real time server", 0), 0u) << banner;
    EXPECT_EQ(banner, kBanner);
    RunResult r = disk.run("quelvan", "!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 0);
    // The site has no information file, so the reply opens with the notice about that. The banner
    // follows, then the database name with the configured tail.
    EXPECT_EQ(
        disk.dir.read("USER1.OUT"),
        crlf({"The information file has not been provided by the sysop at this time", "",
              banner, "TECH tail"}));
}

// The request may start with a blank and be in lower case. The number is padded to three digits to
// form the extension, so "read 7" finds DB/TECH.007.
TEST(ServerNamesOnDisk, LowerCaseRequestWritesTheUpperCaseReplyName) {
    DiskSite disk(default_site().file("DB/TECH.007", crlf({"seven"})));
    RunResult r = disk.run("quelvan", " !tech @user1 <user1> *read 7");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(disk.dir.read("USER1.OUT"), crlf({"seven"}) + eof_block("TECH", ".007"));
    EXPECT_FALSE(disk.dir.exists("user1.OUT"));
}

TEST(ServerNamesOnDisk, DoorFileOfAnyCaseKeepsItsNameWhenRewritten) {
    // The default USER1.BAT is taken away so that the only door file is the one under Doors. Both
    // the directory and the file differ in case from the names the server looks for.
    DiskSite disk(default_site(Config().with_door_dir("doors/"))
                      .without("USER1.BAT")
                      .file("Doors/user1.bat",
                            door_file("TECH", {record("TECH", "1", "", "OLD")})));
    RunResult r = disk.run("quelvan", "!TECH @USER1 <USER1> *MINE NEW WORDS");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(disk.dir.read("USER1.OUT"), crlf({"No more found"}));
    // Exactly one file shows that the rewrite went to user1.bat and made no USER1.BAT beside it.
    EXPECT_EQ(disk.dir.list("Doors"), std::vector<std::string>{"user1.bat"});
    // The words after MINE replace "OLD" in the record, even though the search finds nothing.
    EXPECT_EQ(disk.dir.read("Doors/user1.bat"),
              door_file("TECH", {record("TECH", "1", "", "NEW WORDS")}));
}

// FROB is not a command the server knows, yet the missing trailer is still created, empty, in the
// configured text directory.
TEST(ServerNamesOnDisk, MissingTrailerIsCreatedInTheTextDirectory) {
    DiskSite disk(default_site(Config().with_text_dir("texts/")).dir("texts"));
    RunResult r = disk.run("quelvan", "!TECH @USER1 <USER1> *FROB");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(disk.dir.read("USER1.OUT"), what_reply("TECH"));
    ASSERT_EQ(disk.dir.list("texts"), std::vector<std::string>{"KESOTECH.TRL"});
    EXPECT_EQ(disk.dir.read("texts/KESOTECH.TRL"), "");
}

TEST(ServerNamesOnDisk, DataDirectoryOfAnyCaseWithBackslashesIsFound) {
    // Both the backslashes in the configuration and the lower-case tech.004 have to be matched for
    // the article to be found.
    DiskSite disk(default_site(Config().with_sections({"TECH   data\\tech\\", "1000"}))
                      .file("data/tech/tech.004", crlf({"four"})));
    RunResult r = disk.run("quelvan", "!TECH @USER1 <USER1> *READ 4");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(disk.dir.read("USER1.OUT"), crlf({"four"}) + eof_block("TECH", ".004"));
}

TEST(ServerNamesOnDisk, MissingTextDirectoryIsPathNotFoundInTheErrorLog) {
    DiskSite disk(default_site(Config().with_text_dir("NOSUCH/")));
    RunResult r = disk.run("quelvan", "!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 1);
    // Here vorlen would leave an empty reply; the server leaves none.
    EXPECT_FALSE(disk.dir.exists("USER1.OUT"));
    EXPECT_EQ(disk.dir.read("ERROR.LOG"),
              error_entry(76, "Path not found", "NOSUCH/KESOTECH.TRL"));
}

// If only the first argument were used, the line would have no "@" part and no star, and the run
// would end with status 2.
TEST(ServerArguments, ARunOfManyArgumentsIsOneRequestLine) {
    DiskSite disk(default_site());
    RunResult r = run_program(program_path("quelvan"),
                              {"!TECH", "@USER1", "<USER1>", "*HELP"}, disk.dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(disk.dir.exists("USER1.OUT"));
}

TEST(ServerNamesOnDisk, NamesThatAreNotPlainWriteNothingInOrOutsideTheSite) {
    DiskSite disk(SiteBuilder()
                      .quelvan_cfg({"Test BBS", "text/", "doors/", "20", "Enjoy the data",
                                    "TECH db/", "1000", "EOF"})
                      .dir("text")
                      .dir("db")
                      .file("doors/USER1.BAT",
                            crlf({"@GOTO TECH", "TECH 3    .042   N0CALL,ANTENNA",
                                  ":TECH", "@ECHO OFF",
                                  "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"})));
    TempDir outside;
    // Leads from the site up to its parent and into the other temporary directory: for /tmp/abc it
    // is "../abc/X". This relies on both directories having the same parent and on path() having
    // no slash at its end.
    const std::string escape =
        "../" + outside.path().substr(outside.path().rfind('/') + 1) + "/X";
    // Each head spoils one of the three names: reply, door or database. Seen from doors/,
    // "../doors/USER1" leads back to the existing door file, so it must be refused for its form
    // and not because nothing is there.
    const std::vector<std::string> heads = {
        "!TECH @" + escape + " <USER1>", "!TECH @USER1 <../doors/USER1>",
        "!TECH @USER1 <" + escape + ">", "!../TECH @USER1 <USER1>",
        "!TECH @USER* <USER1>"};
    for (const auto& head : heads) {
        SCOPED_TRACE(head);
        // Taken anew for each head, so a change is reported under the request that made it.
        const FileMap before = disk.files();
        RunResult r = disk.run("quelvan", head + " *MINE WORDS");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err, "");
        EXPECT_EQ(disk.files(), before);
        // The site comparison can't see files written elsewhere, so the target directory is
        // checked separately.
        EXPECT_TRUE(outside.list().empty());
    }
}

}  // namespace
}  // namespace quelvan::test
