// Which command a word runs and the status replies the server writes when
// none runs: *** What?, No search criteria found, No more found, No door is
// open, not configured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/request_site.h"

namespace quelvan::test::requests {
namespace {

// One command word on the default site: whether the site has a help file
// ("help text") and which tail line it has, and the whole reply.
struct WordCase {
    std::string command;
    bool help_file;
    std::string tail;
    std::string reply;
};

std::string help_reply() {
    return crlf({"help text", ""});
}
std::string no_criteria() {
    return crlf({"No search criteria found", "TECH tail"});
}
std::string no_more() {
    return crlf({"No more found", "TECH tail"});
}

const WordCase kWordCases[] = {
    // HELP and INFO with a word, and FROM without one, are no commands.
    {"HELP TOPIC", true, "none", what_reply("TECH")},
    {"INFO TOPIC", true, "none", what_reply("TECH")},
    {"FROM", true, "none", what_reply("TECH")},
    // The short help words take any argument.
    {"H TOPIC", true, "none", help_reply()},
    {"? TOPIC", true, "none", help_reply()},
    {"HELP", true, "none", help_reply()},
    {"H", true, "none", help_reply()},
    {"?", true, "none", help_reply()},
    // A search without any string.
    {"WHAT", false, "tail", no_criteria()},
    {"W", false, "tail", no_criteria()},
    {"FIND", false, "tail", no_criteria()},
    {"TEXT", false, "tail", no_criteria()},
    // READ ALL, NEXT ALL and the listing words without a list.
    {"READ ALL", false, "tail", no_more()},
    {"NEXT ALL", false, "tail", no_more()},
    {"NEXT", false, "tail", no_more()},
    {"NEXT X Y", false, "tail", no_more()},
    {"MORE", false, "tail", no_more()},
    {"LIST", false, "tail", no_more()},
    {"LAST", false, "tail", no_more()},
};

class CommandWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(CommandWord, GivesItsReply) {
    const WordCase& c = GetParam();
    Site s(Config().with_tail(c.tail));
    if (c.help_file)
        s.write("KESOTECH.REP", crlf({"help text"}));
    InProcessRun r = s.run("!TECH @USER1 <USER1> *" + c.command);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), c.reply);
}

INSTANTIATE_TEST_SUITE_P(Words, CommandWord, ::testing::ValuesIn(kWordCases));

TEST(CommandDispatch, MissingConfigurationGivesNotConfigured) {
    Site s;
    s.remove("QUELVAN.CFG");
    s.write("USER1.OUT", "old");
    InProcessRun r = s.run("!TECH @USER1 <USER1> *HELP");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), crlf({"This program has not been configured by the sysop"}));
    EXPECT_EQ(r.console, std::vector<std::string>{
                             "*** Quelvan ERROR *** Can't find setup file, have "
                             "you edited QUELVAN.CFG ? "});
}

const RequestCase kCommandDispatchCases[] = {
    // READ with nothing to read still opens the reply once for its closing.
    {"OldReplyIsDeletedBeforeTheCommandRuns",
     {},
     {{"USER1.OUT", "earlier reply\r\n"}},
     "!TECH @USER1 <USER1> *READ 0",
     {{"USER1.OUT", ""}}},
    {"ReadWithNoNumbersWritesOnlyTheTail",
     Config().with_tail("  Tail Text  "),
     {{"KESOTECH.TRL", "TRAILER\r\n"}},
     "!TECH @USER1 <USER1> *READ",
     {{"USER1.OUT", crlf({"TRAILER", "TECH Tail Text"})}}},
    {"UnrecognisedCommandGivesWhatHintAndTail",
     Config().with_tail("Join us on 145.500"),
     {{"KESOTECH.TRL", "73 de sysop\r\n"}},
     "!TECH @USER1 <USER1> *ALL",
     {{"USER1.OUT", crlf({"*** What?", "TECH ? for help", "73 de sysop",
                          "TECH Join us on 145.500"})}}},
    {"EmptyCommandWordGivesWhat",
     {},
     {},
     "!TECH @USER1 <USER1> *",
     {{"USER1.OUT", what_reply("TECH")}}},
    {"EmptyDatabaseNameGivesBareHint",
     {},
     {{"USER1.BAT", door_file("TECH", {record("TECH", "1", "", "")})}},
     "@USER1 <USER1> *FROB",
     {{"USER1.OUT", crlf({"*** What?", " ? for help"})}}},
    {"EmptyDatabaseNameGivesBareHintAndBareTail",
     Config().with_tail("Enjoy the data"),
     {},
     "@USER1 <USER1> *FOO",
     {{"USER1.OUT", crlf({"*** What?", " ? for help", " Enjoy the data"})}}},
    // The state files are checked only after the door file was read.
    {"MissingDoorFileGivesOnlyNoDoorLine",
     Config().with_tail("tail"),
     {{"KESOTECH.TRL", "TRAILER\r\n"},
      {"USER1.BAT", kMissing},
      {"USER1.NXT", crlf({"OTHER", "TECH"})},
      {"USER1.OUT", "old"}},
     "!TECH @USER1 <USER1> *HELP",
     {{"USER1.OUT", crlf({"No door is open"})}, {"USER1.NXT", crlf({"OTHER", "TECH"})}}},
    {"DoorNameWithoutADoorFileGivesNoDoorLine",
     {},
     {},
     "!TECH @USER1 <NOBODY> *HELP",
     {{"USER1.OUT", crlf({"No door is open"})}}},
    {"LowerCaseConfigurationFileIsFound",
     {},
     {{"QUELVAN.CFG", kMissing}, {"quelvan.cfg", config_text(Config())}},
     "!TECH @USER1 <USER1> *FROB",
     {{"USER1.OUT", what_reply("TECH")}}},
    {"ConfigurationThatIsADirectoryCountsAsMissing",
     {},
     {{"QUELVAN.CFG", kMissing}, {"QUELVAN.CFG", kDirectory}},
     "!TECH @USER1 <USER1> *HELP",
     {{"USER1.OUT", crlf({"This program has not been configured by the sysop"})}}},
    {"DoorFileThatIsADirectoryCountsAsMissing",
     {},
     {{"USER1.BAT", kMissing}, {"USER1.BAT", kDirectory}},
     "!TECH @USER1 <USER1> *HELP",
     {{"USER1.OUT", crlf({"No door is open"})}}},
};

class CommandDispatch : public ::testing::TestWithParam<RequestCase> {};

TEST_P(CommandDispatch, GivesItsReplyAndFiles) {
    check(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandDispatch,
                         ::testing::ValuesIn(kCommandDispatchCases), case_name);

}  // namespace
}  // namespace quelvan::test::requests
