// The request line as the server reads it: the database, reply and door
// names, the command word and its argument words, and the requests it
// refuses. Each run is in this process on the site of request_site.h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/request_site.h"

namespace quelvan::test::requests {
namespace {

// The four bracket forms of the door name open the same door.
class DoorNameBrackets : public ::testing::TestWithParam<const char*> {};

TEST_P(DoorNameBrackets, OpenTheSameDoor) {
    Site s(Config().with_tail("tail"));
    InProcessRun r = s.run(std::string("!TECH @R1 ") + GetParam() + " *FROB");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply("R1.OUT"), what_reply("TECH") + crlf({"TECH tail"}));
}

INSTANTIATE_TEST_SUITE_P(Forms, DoorNameBrackets,
                         ::testing::Values("[USER1]", "<USER1]", "[USER1>", "<USER1>"));

TEST(RequestLine, ReadTakesOnlyFiveArgumentWords) {
    Site s;
    for (int i = 1; i <= 7; ++i) {
        s.write("DB/TECH.00" + std::to_string(i), crlf({"text " + std::to_string(i)}));
    }
    InProcessRun r = s.run("!TECH @USER1 <USER1> *READ 1 2 3 4 5 6 7 8");
    EXPECT_EQ(r.status, 0);
    std::string expected;
    for (int i = 1; i <= 5; ++i) {
        expected += crlf({"text " + std::to_string(i)}) +
                    eof_block("TECH", ".00" + std::to_string(i));
    }
    EXPECT_EQ(s.reply(), expected);
}

// A request whose reply, door or database name is not a plain file name is
// refused: exit status 2, a line on the console, and no file written,
// removed or created (no reply, no trailer, nothing in SUB/).
struct RefusedCase {
    const char* name;
    FileList before;
    std::string request;
};

const RefusedCase kRefusedCases[] = {
    {"ReplyNameWithPathPartIsRefused",
     {{"SUB", kDirectory}},
     "!TECH @SUB/X <USER1> *HELP"},
    {"DoorNameWithWildcardIsRefused",
     {{"USER1.OUT", "earlier reply"}},
     "!TECH @USER1 <US*> *HELP"},
    {"ReplyNameWithControlCharacterIsRefused", {}, "!TECH @US\tER <USER1> *HELP"},
};

class RefusedRequest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedRequest, EndsWithStatusTwoAndTouchesNoFile) {
    const RefusedCase& c = GetParam();
    Site s;
    for (const auto& [path, bytes] : c.before)
        s.put(path, bytes);
    const FileMap before = s.files();
    InProcessRun r = s.run(c.request);
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(r.console.empty());
    EXPECT_EQ(s.files(), before);
}

TEST(RequestLine, RefusedRequestLeavesOnlyTheSiteFiles) {
    Site s;
    s.run("!TECH @US\tER <USER1> *HELP");
    EXPECT_EQ(s.list(), (std::vector<std::string>{"DB", "QUELVAN.CFG", "USER1.BAT"}));
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedRequest, ::testing::ValuesIn(kRefusedCases),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                             return std::string(info.param.name);
                         });

const RequestCase kRequestLineCases[] = {
    {"LowerCaseRequestIsUpperCasedAndFieldsAreFound",
     {},
     {{"DB/TECH.007", crlf({"seven"})}},
     " !tech @user1 <user1> *read 7",
     {{"USER1.OUT", crlf({"seven"}) + eof_block("TECH", ".007")},
      {"user1.OUT", kMissing}}},
    // The door name runs to the end of the line, so the command word is empty.
    {"DoorNameWithoutClosingCharacterSwallowsTheCommand",
     {},
     {{"KESOTECH.REP", crlf({"help text"})}},
     "!TECH @R1 *HELP <USER1",
     {{"R1.OUT", what_reply("TECH")}}},
    {"AtSignStopsTheDatabaseNameAndIsKept",
     Config().with_tail("tail"),
     {},
     "!TECH@USER1 <USER1> *FROB",
     {{"USER1.OUT", what_reply("TECH@") + crlf({"TECH@ tail"})}}},
    {"BangInsideTheDatabaseNameIsDropped",
     {},
     {},
     "!TE!CH @USER1 <USER1> *FROB",
     {{"USER1.OUT", what_reply("TECH")}}},
    {"BlankAfterAtGivesTheEmptyReplyName",
     {},
     {{"LO.OUT", "old"}},
     "!TECH @ <USER1> *FROB",
     {{"LO.OUT", what_reply("TECH")}}},
    {"EmptyReplyNameUsesLoStateFiles",
     {},
     {{"DB/TECH.001", crlf({"one"})},
      {"LO.NXT", crlf({"USER1", "TECH", ".001", ".002"})}},
     "!TECH @ <USER1> *NEXT",
     {{"LO.OUT", crlf({"one"}) + eof_block("TECH", ".001") +
                     crlf({"Enter NEXT to obtain TECH.002"})},
      {"LO.NXT", crlf({"USER1", "TECH", ".002"})}}},
    {"SecondAtInsideTheReplyNameIsDropped",
     {},
     {},
     "!TECH @US@ER <USER1> *FROB",
     {{"USER.OUT", what_reply("TECH")}}},
    {"BlankAfterStarGivesAnEmptyCommandWord",
     {},
     {{"KESOTECH.REP", crlf({"help text"})}},
     "!TECH @USER1 <USER1> * HELP",
     {{"USER1.OUT", what_reply("TECH")}}},
    {"StarBeforeTheDoorNameIsPassedOver",
     {},
     {{"A.BAT", door_file("TECH", {record("TECH", "1", "", "")})},
      {"KESOTECH.REP", crlf({"help text"})}},
     "!TECH @USER1 *HELP <A>",
     {{"USER1.OUT", what_reply("TECH")}}},
    {"SecondStarInsideTheCommandWordIsDropped",
     {},
     {{"KESOTECH.REP", crlf({"help text"})}},
     "!TECH @USER1 <USER1> *HE*LP",
     {{"USER1.OUT", crlf({"help text", ""})}}},
    {"ArgumentWordsAreSplitOnBlanksAndTabsAreDropped",
     {},
     {},
     "!TECH @USER1 <USER1> *MINE   ANT\tENNA    TUNER  ",
     {{"USER1.BAT", door_file("TECH", {record("TECH", "1", "", "ANTENNA TUNER")})}}},
    {"MineStoresSixWordsAndIgnoresTheSeventh",
     {},
     {},
     "!TECH @USER1 <USER1> *MINE a b c d e f g h",
     {{"USER1.BAT", door_file("TECH", {record("TECH", "1", "", "A B C D E F")})}}},
    {"LineWithoutStarEndsSilentlyAndTouchesNothing",
     {},
     {{"USER1.OUT", "earlier reply"}, {"USER1.NXT", crlf({"OTHER", "TECH"})}},
     "!TECH @USER1 <USER1> HELP",
     {{"USER1.OUT", "earlier reply"},
      {"USER1.NXT", crlf({"OTHER", "TECH"})},
      {"KESOTECH.TRL", kMissing}},
     2},
    {"LineWithoutAtEndsSilentlyAndTouchesNothing",
     {},
     {{"LO.OUT", "earlier reply"}},
     "!TECH USER1 <USER1> *HELP",
     {{"LO.OUT", "earlier reply"}, {"KESOTECH.TRL", kMissing}, {"ERROR.LOG", kMissing}},
     2},
    {"TabInsideTheCommandWordIsKept",
     {},
     {{"KESOTECH.REP", crlf({"help text"})}},
     "!TECH @USER1 <USER1> *HE\tLP",
     {{"USER1.OUT", what_reply("TECH")}}},
    {"TrailingBlanksOfTheRequestLineDoNotMakeAnArgument",
     {},
     {{"KESOTECH.REP", crlf({"help text"})}},
     "   !TECH   @USER1   <USER1>   *HELP      ",
     {{"USER1.OUT", crlf({"help text", ""})}}},
    // The door scan starts behind the reply name and finds no opening character, so the
    // door name is empty and its file ".BAT" is missing.
    {"ReplyNameRunsOverADoorMarkerUpToTheBlank",
     Config().with_tail("tail"),
     {},
     "!TECH @USER1<USER1> *HELP",
     {{"USER1<USER1>.OUT", crlf({"No door is open"})}, {"USER1.OUT", kMissing}}},
    {"BytesAboveAsciiArePartOfAWordAndKeepTheirCase",
     {},
     {},
     "!TECH @USER1 <USER1> *MINE caf\xe9 \xc3\xa9t\xc3\xa9",
     {{"USER1.BAT",
       door_file("TECH", {record("TECH", "1", "", "CAF\xe9 \xc3\xa9T\xc3\xa9")})}}},
};

class RequestLine : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestLine, GivesItsReplyAndFiles) {
    check(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, RequestLine, ::testing::ValuesIn(kRequestLineCases),
                         case_name);

}  // namespace
}  // namespace quelvan::test::requests
