// Bad input is refused with a clear message, and the site is left exactly
// as it was: every file compared byte for byte before and after.
#include <gtest/gtest.h>

#include <functional>

#include "filer/memory_site.h"

namespace quelvan::test {
namespace {

struct Case {
    const char* name;
    std::function<void(const MemoryFilerSite&)> setup;
    std::vector<std::string> args;
    std::string input;
    std::string message;  // a part of what goes to standard error
};

void expect_refused(const Case& c, int status = 1) {
    SCOPED_TRACE(c.name);
    MemoryFilerSite site;
    if (c.setup)
        c.setup(site);
    auto before = site.files();
    RunResult run = site.dbfile(c.args, c.input);
    EXPECT_EQ(run.status, status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(site.files(), before);
}

std::vector<std::string> add_args(const std::string& db, const std::string& call,
                                  const std::string& subject) {
    return {"add", db, "--from", call, "--subject", subject};
}

void some_texts(const MemoryFilerSite& site) {
    site.dir.write("tech/TECH0.IDX", crlf({filed_line(".000", "N0CALL", "Kept")}));
    site.dir.write("tech/TECH.000", "kept\r\n");
}

TEST(Refusal, AddLeavesTheSiteAsItWas) {
    const std::string subject57(57, 's');
    const Case cases[] = {
        {"unknown database", nullptr, add_args("NEWS", "N0CALL", "x"), "t\n",
         "unknown database NEWS: QUELVAN.CFG has no section for it"},
        {"database after the end marker", nullptr, add_args("JUNK", "N0CALL", "x"), "t\n",
         "unknown database JUNK: QUELVAN.CFG has no section for it before its end "
         "marker"},
        {"QUELVAN.CFG too short",
         [](const MemoryFilerSite& s) {
             s.dir.write("QUELVAN.CFG", "GB7XYZ\r\nTEXT\\\r\n");
         },
         add_args("TECH", "N0CALL", "x"), "t\n",
         "dbfile: Input past end of file (error 62) at QUELVAN.CFG"},
        {"name longer than four", nullptr, add_args("TECHNICAL", "N0CALL", "x"), "t\n",
         "longer than four characters"},
        {"name with a path", nullptr, add_args("../TECH", "N0CALL", "x"), "t\n",
         "is not a database name"},
        {"name with a request-line marker", nullptr, add_args("T@CH", "N0CALL", "x"),
         "t\n", "marks a field of the request line"},
        {"no QUELVAN.CFG", [](const MemoryFilerSite& s) { s.dir.remove("QUELVAN.CFG"); },
         add_args("TECH", "N0CALL", "x"), "t\n", "no QUELVAN.CFG here"},
        {"comma in the call sign", nullptr, add_args("TECH", "N0,CALL", "x"), "t\n",
         "the call sign holds a comma"},
        {"call sign ending in a comma", nullptr, add_args("TECH", "N0CALL,", "x"), "t\n",
         "the call sign holds a comma"},
        {"blank in the call sign", nullptr, add_args("TECH", "N0 CALL", "x"), "t\n",
         "the call sign holds a blank"},
        {"control character in the call sign", nullptr, add_args("TECH", "N0\tCALL", "x"),
         "t\n", "the call sign holds a control character"},
        {"empty call sign", nullptr, add_args("TECH", "", "x"), "t\n",
         "the call sign is empty"},
        {"call sign too long", nullptr, add_args("TECH", "ABCDEFGHIJKLMNO", "x"), "t\n",
         "the call sign is 15 characters long; at most 14"},
        {"subject too long", nullptr, add_args("TECH", "N0CALL", subject57 + "s"), "t\n",
         "the subject is 58 characters long; at most 57"},
        {"tab in the subject", nullptr, add_args("TECH", "N0CALL", "a\tb"), "t\n",
         "the subject holds a control character"},
        {"line end in the subject", nullptr, add_args("TECH", "N0CALL", "a\nb"), "t\n",
         "the subject holds a control character"},
        {"escape in the subject", nullptr, add_args("TECH", "N0CALL", "a\x1b[1mb"), "t\n",
         "the subject holds a control character"},
        {"empty subject", nullptr, add_args("TECH", "N0CALL", "   "), "t\n",
         "the subject is empty"},
        {"NUL bytes in the text", nullptr, add_args("TECH", "N0CALL", "x"),
         std::string("bin\0ary\n", 8), "it holds NUL bytes, so it is not text"},
        {"Ctrl-Z inside the text", nullptr, add_args("TECH", "N0CALL", "x"),
         "first\r\n\x1asecond\r\n", "Ctrl-Z before its end"},
        {"empty text", nullptr, add_args("TECH", "N0CALL", "x"), "", "it is empty"},
        {"text of blank lines", nullptr, add_args("TECH", "N0CALL", "x"), "  \r\n\t\r\n",
         "it is empty"},
        {"newest number not a number",
         [](const MemoryFilerSite& s) { s.dir.write("LASTTECH", "none\r\n"); },
         add_args("TECH", "N0CALL", "x"), "t\n",
         "LASTTECH starts with \"none\", not a file number from 0 to 999"},
        {"newest number too big",
         [](const MemoryFilerSite& s) { s.dir.write("LASTTECH", "1000\r\n"); },
         add_args("TECH", "N0CALL", "x"), "t\n", "not a file number from 0 to 999"},
        {"newest number negative",
         [](const MemoryFilerSite& s) { s.dir.write("LASTTECH", "-1\r\n"); },
         add_args("TECH", "N0CALL", "x"), "t\n", "not a file number"},
        {"empty newest-number file",
         [](const MemoryFilerSite& s) { s.dir.write("LASTTECH", ""); },
         add_args("TECH", "N0CALL", "x"), "t\n", "LASTTECH is empty"},
        {"newest-number file missing in a database with texts", some_texts,
         add_args("TECH", "N0CALL", "x"), "t\n",
         "LASTTECH is missing but TECH holds texts"},
        {"newest-number file missing beside a lone data file",
         [](const MemoryFilerSite& s) { s.dir.write("tech/TECH.007", "x\r\n"); },
         add_args("TECH", "N0CALL", "x"), "t\n",
         "LASTTECH is missing but TECH holds texts"},
    };
    for (const auto& c : cases)
        expect_refused(c);
}

TEST(Refusal, RefusalsSayThatNothingChanged) {
    MemoryFilerSite site;
    RunResult run = site.dbfile(add_args("TECH", "N0,X", "x"), "t\n");
    EXPECT_EQ(run.err,
              "dbfile: the call sign holds a comma; FROM finds a call sign by the comma "
              "written after it\ndbfile: nothing was changed\n");
}

TEST(Refusal, EveryProblemOfTheFlagsIsNamed) {
    MemoryFilerSite site;
    RunResult run = site.dbfile(add_args("TECH", "N0,X", std::string(60, 'a')), "t\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("call sign holds a comma"), std::string::npos);
    EXPECT_NE(run.err.find("subject is 60 characters long"), std::string::npos);
}

TEST(Refusal, UsageErrorsExitWith2) {
    const Case cases[] = {
        {"no command", nullptr, {}, "", "no command given"},
        {"unknown command",
         nullptr,
         {"delete", "TECH"},
         "",
         "unknown command \"delete\""},
        {"remove without a number",
         nullptr,
         {"remove", "TECH"},
         "",
         "remove takes a database name and a text number"},
        {"add without --from",
         nullptr,
         {"add", "TECH", "--subject", "x"},
         "t\n",
         "add needs --from CALL"},
        {"add without --subject",
         nullptr,
         {"add", "TECH", "--from", "N0CALL"},
         "t\n",
         "add needs --subject TEXT"},
        {"add without a database",
         nullptr,
         {"add", "--from", "A", "--subject", "x"},
         "t\n",
         "add needs exactly one database name"},
        {"flag without its value",
         nullptr,
         {"add", "TECH", "--subject", "x", "--from"},
         "t\n",
         "--from needs a value"},
        {"unknown option",
         nullptr,
         {"check", "TECH", "--fix"},
         "",
         "unknown option \"--fix\""},
        {"import without a directory",
         nullptr,
         {"import", "TECH", "--from", "A"},
         "",
         "import needs a database and a directory"},
        {"check with --from",
         nullptr,
         {"check", "TECH", "--from", "A"},
         "",
         "check takes no --from or --subject"},
    };
    for (const auto& c : cases)
        expect_refused(c, 2);
}

TEST(Refusal, HelpAndVersionGoToStandardOutput) {
    MemoryFilerSite site;
    RunResult help = site.dbfile({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: dbfile init DIR --name SITE\n", 0), 0u) << help.out;
    for (const char* command :
         {"create", "add", "import", "list", "remove", "replace", "check", "doctor"})
        EXPECT_NE(help.out.find(std::string("dbfile ") + command + " "),
                  std::string::npos)
            << command;
    RunResult version = site.dbfile({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("dbfile ", 0), 0u);
}

// A missing database directory is named as QUELVAN.CFG writes it, with the
// command that makes it, before any file is written.
TEST(Refusal, AMissingDatabaseDirectoryStopsBeforeAnyFileIsWritten) {
    MemoryFilerSite site;
    site.dir.remove("tech");
    auto before = site.files();
    RunResult run = site.add("TECH", "N0CALL", "x", "t\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "dbfile: the directory TECH\\ of TECH (QUELVAN.CFG line 6) does not exist; "
              "create it (mkdir -p TECH/) or correct QUELVAN.CFG\n"
              "dbfile: nothing was changed\n");
    EXPECT_EQ(site.files(), before);
}

}  // namespace
}  // namespace quelvan::test
