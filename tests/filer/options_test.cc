// The command line of dbfile and the rules for call signs, subjects and
// texts, on strings.
#include "filer/options.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/console.h"
#include "common/env.h"
#include "fakes/memory_files.h"
#include "filer/filer.h"
#include "filer/text_rules.h"

namespace quelvan::filer {
namespace {

TEST(Options, CommandsWithTheirFlagsInAnyOrder) {
    Options add = parse_options({"add", "--subject", "Notes", "TECH", "--from=N0CALL"});
    EXPECT_EQ(add.error, "");
    EXPECT_EQ(add.action, Action::Add);
    EXPECT_EQ(add.database, "TECH");
    EXPECT_EQ(add.from, "N0CALL");
    EXPECT_EQ(add.subject, "Notes");
    EXPECT_TRUE(add.has_subject);

    Options import = parse_options({"import", "WX", "texts/wx", "--from", "N0WX"});
    EXPECT_EQ(import.error, "");
    EXPECT_EQ(import.action, Action::Import);
    EXPECT_EQ(import.dir, "texts/wx");
    EXPECT_FALSE(import.has_subject);

    Options check = parse_options({"check", "TECH"});
    EXPECT_EQ(check.error, "");
    EXPECT_EQ(check.action, Action::Check);

    // A value may itself begin with dashes when it follows its flag.
    Options dashed =
        parse_options({"add", "TECH", "--from", "X", "--subject", "--- news ---"});
    EXPECT_EQ(dashed.error, "");
    EXPECT_EQ(dashed.subject, "--- news ---");
}

TEST(Options, Mistakes) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{}, "no command given"},
        {{"ADD", "TECH"}, "unknown command \"ADD\""},
        {{"add", "TECH", "--subject", "x"}, "add needs --from CALL"},
        {{"add", "TECH", "--from", "x"}, "add needs --subject TEXT"},
        {{"add", "TECH", "WX", "--from", "x", "--subject", "y"},
         "add needs exactly one database name"},
        {{"import", "TECH", "--from", "x"}, "import needs a database and a directory"},
        {{"import", "TECH", "a", "b", "--from", "x"},
         "import needs a database and a directory"},
        {{"import", "TECH", "dir"}, "import needs --from CALL"},
        {{"check"}, "check needs exactly one database name"},
        {{"check", "TECH", "--subject=x"}, "check takes no --from or --subject"},
        {{"check", "TECH", "-v"}, "unknown option \"-v\""},
        {{"add", "TECH", "--from"}, "--from needs a value"},
        {{"--help", "add"}, "unknown command \"--help\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_options(c.args).error, c.error);
}

TEST(Options, TheSiteStandsBeforeOrAfterTheCommand) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--site", "/srv/bbs", "check", "TECH"},
                                               {"--site=/srv/bbs", "check", "TECH"},
                                               {"check", "TECH", "--site", "/srv/bbs"},
                                               {"check", "--site=/srv/bbs", "TECH"}}) {
        Options options = parse_options(args);
        EXPECT_EQ(options.error, "");
        EXPECT_EQ(options.action, Action::Check);
        EXPECT_EQ(options.database, "TECH");
        EXPECT_EQ(options.site, std::optional<std::string>("/srv/bbs"));
    }
    EXPECT_EQ(parse_options({"doctor"}).site, std::nullopt);
    EXPECT_EQ(parse_options({"list", "--site", "s"}).args.words.size(), 0u);
}

TEST(Options, HelpAndVersionAlone) {
    EXPECT_EQ(parse_options({"--help"}).action, Action::Help);
    EXPECT_EQ(parse_options({"-h"}).action, Action::Help);
    EXPECT_EQ(parse_options({"--version"}).action, Action::Version);
}

TEST(Options, TheWaitIsReadAsSecondsFrom0To3600) {
    EXPECT_EQ(parse_options({"check", "TECH"}).args.wait, 10);
    const std::pair<const char*, double> taken[] = {
        {"0", 0}, {"3600", 3600}, {"2.5", 2.5}, {"1e3", 1000}, {" 5", 5}};
    for (const auto& [given, seconds] : taken) {
        Options options = parse_options({"check", "TECH", "--wait", given});
        EXPECT_EQ(options.error, "") << given;
        EXPECT_EQ(options.args.wait, seconds) << given;
    }
    for (const char* refused : {"", "-1", "3600.5", "5s", "nan", "inf", "x"}) {
        EXPECT_EQ(parse_options({"add", "TECH", std::string("--wait=") + refused}).error,
                  std::string("--wait takes a number of seconds from 0 to 3600, not \"") +
                      refused + "\"")
            << refused;
    }
}

TEST(Options, MoreMistakesOfTheFilingCommands) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        // Any argument that begins with a dash, but a dash alone, is an option.
        {{"check", "-", "TECH"}, "check needs exactly one database name"},
        {{"check", "TECH", "--"}, "unknown option \"--\""},
        {{"add", "TECH", "--fromage"}, "unknown option \"--fromage\""},
        {{"add", "TECH", "-v=1"}, "unknown option \"-v=1\""},
        {{"add", "TECH", "--from=X", "--subject"}, "--subject needs a value"},
        // The first mistake is the one named.
        {{"add", "--wait", "x", "--from"},
         "--wait takes a number of seconds from 0 to 3600, not \"x\""},
        {{"check", "TECH", "--wait=x", "--from", "A"},
         "--wait takes a number of seconds from 0 to 3600, not \"x\""},
        {{"-h", "x"}, "unknown command \"-h\""},
        {{"--version", "x"}, "unknown command \"--version\""},
        {{"--version", "--from", "x"}, "unknown command \"--version\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_options(c.args).error, c.error) << c.args.size();
}

// The commands that set up and keep a site, run in memory: a usage error
// is named, the usage follows it, and the status is 2.
TEST(Options, MistakesOfTheSiteCommands) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::string wait_error =
        "--wait takes a number of seconds from 0 to 3600, not \"x\"";
    const Case cases[] = {
        {{"init"}, "init takes a directory"},
        {{"init", "a", "b", "--name", "S"}, "init takes a directory"},
        {{"create"}, "create takes a database name"},
        {{"remove", "TECH"}, "remove takes a database name and a text number"},
        {{"replace", "TECH", "1"},
         "replace takes a database name, a text number and a file"},
        {{"list", "-x", "TECH"},
         "list takes one database name, or none for every database"},
        {{"remove-database"}, "remove-database takes a database name"},
        {{"init", "d", "--name=S", "--site", "x"}, "init takes no option \"--site\""},
        {{"--site", "x", "init", "d", "--name=S"}, "init takes no option \"--site\""},
        {{"doctor", "--site"}, "--site needs a value"},
        {{"doctor", "extra"}, "doctor takes no words"},
        {{"doctor", "--fix=1"}, "doctor takes no option \"--fix=1\""},
        {{"list", "TECH", "--"}, "list takes no option \"--\""},
        {{"list", "TECH", "--wait", "5"}, "list takes no option \"--wait\""},
        {{"init", "d", "--name=S", "--fix"}, "init takes no option \"--fix\""},
        {{"create", "N", "--dir"}, "--dir needs a value"},
        {{"remove", "TECH", "1", "--wait", "x"}, wait_error},
        {{"remove", "TECH", "--wait=x", "--bogus"}, wait_error},
        {{"replace", "--wait", "x"}, wait_error},
    };
    for (const auto& c : cases) {
        fakes::MemoryFiles files;
        FixedClock clock(LocalTime{2024, 5, 17, 14, 3, 9});
        RecordingConsole console;
        Env env{files, clock, console};
        EXPECT_EQ(run_filer(c.args, env), 2) << c.error;
        EXPECT_EQ(console.errors, "dbfile: " + c.error + "\n" + usage());
        EXPECT_EQ(console.output, "");
        EXPECT_TRUE(files.files.empty()) << c.error;
    }
}

TEST(Options, TheUsageText) {
    EXPECT_EQ(
        std::string(usage()),
        "usage: dbfile init DIR --name SITE\n"
        "       dbfile create NAME --description TEXT [--dir DIR] [--capacity N]\n"
        "       dbfile remove-database NAME [--keep-texts]\n"
        "       dbfile add NAME --from CALL --subject TEXT < FILE\n"
        "       dbfile import NAME FOLDER --from CALL [--subject TEXT]\n"
        "                     [--keep-going] [--cut-subjects]\n"
        "       dbfile list [NAME]\n"
        "       dbfile remove NAME NUMBER\n"
        "       dbfile replace NAME NUMBER FILE [--from CALL] [--subject TEXT]\n"
        "       dbfile check NAME\n"
        "       dbfile doctor [--days N] [--fix | --dry-run]\n"
        "       dbfile mail [--fbb FILE] < MESSAGE\n"
        "       dbfile pending [NUMBER]\n"
        "       dbfile accept NUMBER [--into NAME] [--subject TEXT]\n"
        "       dbfile reject NUMBER --reason TEXT\n"
        "Every command but init works on the site given by --site DIR, else by\n"
        "QUELVAN_SITE, else the current directory when it holds QUELVAN.CFG,\n"
        "else /var/lib/quelvan (init makes a site). Commands that change a database\n"
        "wait up to --wait SECONDS (10) for another run to finish.\n");
}

TEST(TextRules, CallSigns) {
    for (const char* good :
         {"N0CALL", "G4ABC-15", "VK2/G4ABC", "ABCDEFGHIJKLMN", "n0call"})
        EXPECT_EQ(call_sign_problem(good), "") << good;
    for (const char* bad :
         {"", "N0,CALL", ",N0CALL", "N0 CALL", "N0\tCALL", "N0\x7f", "ABCDEFGHIJKLMNO"})
        EXPECT_NE(call_sign_problem(bad), "") << bad;
    EXPECT_EQ(filed_call("g4abc-7"), "G4ABC-7");
}

TEST(TextRules, Subjects) {
    EXPECT_EQ(subject_problem(std::string(57, 'x')), "");
    EXPECT_EQ(subject_problem("  " + std::string(57, 'x') + "  "), "");  // blanks go
    EXPECT_EQ(subject_problem("Coax, connectors, baluns"), "");
    EXPECT_NE(subject_problem(std::string(58, 'x')), "");
    EXPECT_NE(subject_problem(""), "");
    EXPECT_NE(subject_problem("a\rb"), "");
    EXPECT_EQ(filed_subject("  Notes  "), "Notes");
    // The longest subject keeps the index line within 79 columns.
    EXPECT_EQ(
        formats::index_line(999, "ABCDEFGHIJKLMN", std::string(kMaxSubjectLength, 'x'))
            .size(),
        kMaxLineWidth);
}

TEST(TextRules, WhatCountsAsText) {
    EXPECT_EQ(text_problem("plain\r\n"), "");
    EXPECT_EQ(text_problem("ends in a mark\r\n\x1a"), "");
    EXPECT_EQ(text_problem("mark and line end\x1a\r\n"), "");
    EXPECT_EQ(text_problem("\x1b[1mbold\x1b[0m and a bell\x07\n"), "");
    EXPECT_EQ(text_problem("\xc4\xb0\xdb high bytes\n"), "");
    EXPECT_NE(text_problem(std::string("a\0b", 3)), "");
    EXPECT_NE(text_problem("a\x1a"
                           "b"),
              "");
    EXPECT_NE(text_problem(""), "");
    EXPECT_NE(text_problem(" \t\r\n\f"), "");
    EXPECT_NE(text_problem("\x1a"
                           "after"),
              "");
}

TEST(TextRules, SubjectFromTheFirstLineThatHoldsMore) {
    EXPECT_EQ(first_line_subject("Title\nbody\n"), "Title");
    EXPECT_EQ(first_line_subject("\r\n   \r\n\t Title \t\r\nbody"), "Title");
    EXPECT_EQ(first_line_subject("\n\n"), "");
}

}  // namespace
}  // namespace quelvan::filer
