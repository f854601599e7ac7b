// The command line of dbfile and the rules for call signs, subjects and
// texts, on strings.
#include "filer/options.h"

#include <gtest/gtest.h>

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

TEST(Options, HelpAndVersionAlone) {
    EXPECT_EQ(parse_options({"--help"}).action, Action::Help);
    EXPECT_EQ(parse_options({"-h"}).action, Action::Help);
    EXPECT_EQ(parse_options({"--version"}).action, Action::Version);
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
