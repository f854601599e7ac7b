// The telnet handler on its own: what reaches the session, what goes back.
#include "host/telnet.h"

#include <gtest/gtest.h>

#include <string>

namespace quelvan::test {
namespace {

using host::Telnet;

// IAC, the commands and the options that the cases use.
const std::string iac = "\xff";
const std::string will = iac + "\xfb", wont = iac + "\xfc";
const std::string do_ = iac + "\xfd", dont = iac + "\xfe";
const std::string sb = iac + "\xfa", se = iac + "\xf0";

// What a real telnet client (inetutils) sends before the user types
// anything: ENCRYPT both ways, SGA, TTYPE, NAWS, TSPEED, LFLOW, LINEMODE,
// NEW-ENVIRON, STATUS.
const std::string client_opening = do_ + "&" + will + "&" + do_ + "\x03" + will + "\x18" +
                                   will + "\x1f" + will + " " + will + "!" + will + "\"" +
                                   will + "'" + do_ + "\x05";
// Each one refused: WONT for DO, DONT for WILL.
const std::string refusals = wont + "&" + dont + "&" + wont + "\x03" + dont + "\x18" +
                             dont + "\x1f" + dont + " " + dont + "!" + dont + "\"" +
                             dont + "'" + wont + "\x05";

struct InputCase {
    const char* name;
    std::string in;
    std::string user;       // what the session gets
    std::string to_client;  // the answers
};

class TelnetInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(TelnetInput, GivesTheUsersBytesAndRefusesEveryOption) {
    Telnet telnet;
    EXPECT_EQ(telnet.receive(GetParam().in), GetParam().user);
    EXPECT_EQ(telnet.to_client(), GetParam().to_client);
    // Taken once: nothing waits any more.
    EXPECT_EQ(telnet.to_client(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetInput,
    ::testing::Values(
        InputCase{"plain", "N0TST-7\r\nHELP\r\n", "N0TST-7\r\nHELP\r\n", ""},
        InputCase{"opening", client_opening + "N0TST-7\r\n", "N0TST-7\r\n", refusals},
        InputCase{"mid_line", "HE" + do_ + "\x01" + "LP\r\n", "HELP\r\n", wont + "\x01"},
        InputCase{"before_command", will + "\x01" + do_ + "\x03" + "READ 1\r\n",
                  "READ 1\r\n", dont + "\x01" + wont + "\x03"},
        InputCase{"iac_iac", "A" + iac + iac + "B\r\n",
                  "A\xff"
                  "B\r\n",
                  ""},
        InputCase{"cr_nul", std::string("HELP\r\0BYE\r\0", 11), "HELP\rBYE\r", ""},
        InputCase{"nul_not_after_cr", std::string("A\0B\r\n", 5),
                  std::string("A\0B\r\n", 5), ""},
        InputCase{"subnegotiation", "AB" + sb + "\x18\x00xterm" + se + "C\r\n", "ABC\r\n",
                  ""},
        InputCase{"refusals_not_answered", wont + "\x01" + dont + "\x03" + "X\r", "X\r",
                  ""},
        InputCase{"other_commands", iac + "\xf1" + iac + "\xf6" + "Y\r", "Y\r", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Telnet, NegotiationSplitOverReadsIsStillTakenWhole) {
    Telnet telnet;
    std::string in = client_opening + std::string("N0TST-7\r\0HELP\r\0", 15);
    std::string user;
    for (char c : in)
        user += telnet.receive(std::string(1, c));
    EXPECT_EQ(user, "N0TST-7\rHELP\r");
    EXPECT_EQ(telnet.to_client(), refusals);
}

TEST(Telnet, SameOptionAskedTwiceIsRefusedEachTime) {
    Telnet telnet;
    telnet.receive(do_ + "\x03");
    EXPECT_EQ(telnet.to_client(), wont + "\x03");
    telnet.receive(do_ + "\x03");
    EXPECT_EQ(telnet.to_client(), wont + "\x03");
}

TEST(Telnet, ByteFFInAReplyIsDoubled) {
    Telnet telnet;
    EXPECT_EQ(telnet.send("plain\r\n"), "plain\r\n");
    EXPECT_EQ(telnet.send("a\xff"
                          "b\xff\xff\r\n"),
              "a\xff\xff"
              "b\xff\xff\xff\xff\r\n");
    // Answers still waiting go out in front of the reply.
    telnet.receive(do_ + "\x01");
    EXPECT_EQ(telnet.send("x"), wont + "\x01" + "x");
}

}  // namespace
}  // namespace quelvan::test
