// The start-up check of the read and listing state files: a file whose
// owner lines name another door or database is deleted, the user's own
// stays as it is.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "server/request_site.h"

namespace quelvan::test::requests {
namespace {

// The bytes of a state file of reply name R1 and whether it stays when
// door USER1 runs TECH: only owner lines that read exactly USER1 and TECH
// keep it.
struct StateCase {
    std::string content;
    bool stays;
};

const StateCase kStateCases[] = {
    {crlf({"USER1", "TECH"}), true},
    {crlf({"USER1", "TECH", ".001"}), true},
    {crlf({"USER1", "TECH", ".001", "more"}), true},
    {crlf({"USER2", "TECH", ".001"}), false},
    {crlf({"USER1", "NEWS", ".001"}), false},
    {crlf({"USER1"}), false},
    {"", false},
    {crlf({"USER1 ", "TECH"}), false},
    {crlf({"USER1", "TECH "}), false},
    {crlf({"user1", "TECH"}), false},
};

class StaleStateFile
    : public ::testing::TestWithParam<std::tuple<StateCase, const char*>> {};

TEST_P(StaleStateFile, IsDeletedAndTheUsersOwnStays) {
    const auto& [c, ext] = GetParam();
    Site s;
    s.write("KESOTECH.REP", crlf({"help"}));
    s.write(std::string("R1") + ext, c.content);
    InProcessRun r = s.run("!TECH @R1 <USER1> *HELP");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply("R1.OUT"), crlf({"help", ""}));
    EXPECT_EQ(s.exists(std::string("R1") + ext), c.stays);
    if (c.stays) {
        EXPECT_EQ(s.read(std::string("R1") + ext), c.content);
    }
}

INSTANTIATE_TEST_SUITE_P(Owners, StaleStateFile,
                         ::testing::Combine(::testing::ValuesIn(kStateCases),
                                            ::testing::Values(".NXT", ".MOR")));

const RequestCase kStateFileCheckCases[] = {
    {"StateFilesOfALongDatabaseNameCompareTheWholeName",
     {},
     {{"KESOTECHNICAL.REP", crlf({"help"})},
      {"R1.NXT", crlf({"USER1", "TECH"})},
      {"R1.MOR", crlf({"USER1", "TECHNICAL"})}},
     "!TECHNICAL @R1 <USER1> *HELP",
     {{"R1.NXT", kMissing}, {"R1.MOR", crlf({"USER1", "TECHNICAL"})}}},
    {"StaleListIsGoneBeforeNext",
     {},
     {{"DB/TECH.001", crlf({"one"})}, {"USER1.NXT", crlf({"USER1", "NEWS", ".001"})}},
     "!TECH @USER1 <USER1> *NEXT",
     {{"USER1.OUT", crlf({"No more found"})}, {"USER1.NXT", kMissing}}},
};

class StateFileCheck : public ::testing::TestWithParam<RequestCase> {};

TEST_P(StateFileCheck, GivesItsReplyAndFiles) {
    check(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, StateFileCheck, ::testing::ValuesIn(kStateFileCheckCases),
                         case_name);

}  // namespace
}  // namespace quelvan::test::requests
