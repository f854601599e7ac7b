// The short forms that replies suggest: ALL, and the database's name.
#include "host/hints.h"

#include <gtest/gtest.h>

namespace quelvan::test {
namespace {

struct HintCase {
    const char* line;
    const char* database;
    const char* runs;
};

class ExpandHints : public ::testing::TestWithParam<HintCase> {};

TEST_P(ExpandHints, LineStandsFor) {
    EXPECT_EQ(host::expand_hints(GetParam().line, GetParam().database), GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandHints,
    ::testing::Values(
        HintCase{"ALL", "TECH", "READ ALL"}, HintCase{"all", "TECH", "READ ALL"},
        HintCase{"  ALL  ", "NONE", "READ ALL"},
        HintCase{"ALL 3", "TECH", "ALL 3"},  // not ALL alone
        HintCase{"TECH ?", "TECH", "?"}, HintCase{"tech ?", "TECH", "?"},
        HintCase{"TECH WHAT DIPOLE", "TECH", "WHAT DIPOLE"},
        HintCase{"TECH   READ 2", "TECH", "READ 2"}, HintCase{"TECH", "TECH", "?"},
        HintCase{" TECH ", "TECH", "?"}, HintCase{"TECH ALL", "TECH", "ALL"},
        HintCase{"TECH DOOR EXIT", "TECH", "DOOR EXIT"},
        HintCase{"TECH ?", "NONE", "TECH ?"},  // no database open
        HintCase{"TECH ?", "WX", "TECH ?"},    // another database open
        HintCase{"TECHS ?", "TECH", "TECHS ?"},
        HintCase{"WHAT ANTENNA", "TECH", "WHAT ANTENNA"},
        // A database named like a command word keeps the command.
        HintCase{"READ 2", "READ", "READ 2"}, HintCase{"HELP", "HELP", "HELP"},
        HintCase{"? X", "?", "? X"}, HintCase{"DOOR I", "DOOR", "DOOR I"},
        HintCase{"BYE", "BYE", "BYE"}, HintCase{"", "TECH", ""},
        // The door manager's words that its replies name: GOTO and EXIT
        // always, I when no database is open (it is the server's INFO in
        // one).
        HintCase{"GOTO WX", "NONE", "DOOR GOTO WX"},
        HintCase{"goto  wx", "TECH", "DOOR goto  wx"},
        HintCase{"EXIT", "TECH", "DOOR EXIT"}, HintCase{"exit", "NONE", "DOOR exit"},
        HintCase{"I", "NONE", "DOOR I"}, HintCase{"I", "TECH", "I"},
        HintCase{"TECH EXIT", "TECH", "DOOR EXIT"},
        HintCase{"TECH GOTO WX", "TECH", "DOOR GOTO WX"},
        HintCase{"GOTOX", "NONE", "GOTOX"},
        HintCase{"DOOR GOTO WX", "NONE", "DOOR GOTO WX"},
        // A text named as NEXT names it: the open database's only.
        HintCase{"READ TECH.004", "TECH", "READ 004"},
        HintCase{"read tech.004 2 TECH.1", "TECH", "READ 004 2 1"},
        HintCase{"TECH READ TECH.002", "TECH", "READ 002"},
        HintCase{"READ WX.004", "TECH", "READ WX.004"},
        HintCase{"READ TECH.", "TECH", "READ TECH."},
        HintCase{"READ TECH.00A", "TECH", "READ TECH.00A"},
        HintCase{"READ TECH.004", "NONE", "READ TECH.004"},
        HintCase{"READ  2", "TECH", "READ  2"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ServerCommands, TheQueryServersWords) {
    for (const char* word :
         {"?", "H", "HELP", "I", "INFO", "WHAT", "W", "TEXT", "FROM", "FIND", "READ",
          "NEXT", "LIST", "LAST", "MINE", "MORE", "read"}) {
        EXPECT_TRUE(host::is_server_command(word)) << word;
    }
    for (const char* word : {"ALL", "TECH", "DOOR", "BYE", "", "READS"})
        EXPECT_FALSE(host::is_server_command(word)) << word;
}

}  // namespace
}  // namespace quelvan::test
