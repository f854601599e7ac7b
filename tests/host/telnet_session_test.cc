// bbshost session with telnet clients: negotiation bytes on the way in,
// IAC IAC on the way out, the callsign prompt, in this process on a site
// in memory; and the real telnet client against the real program on a
// socket.
#include <regex>

#include "host_in_process.h"
#include "host_site.h"
#include "live_bbshost.h"
#include "support/needs.h"

namespace quelvan::test {
namespace {

using namespace host_site;
using Lines = std::vector<std::string>;

const std::string iac = "\xff";
const std::string will = iac + "\xfb", wont = iac + "\xfc";
const std::string do_ = iac + "\xfd", dont = iac + "\xfe";

// inetutils telnet's opening negotiation, as it reaches the server.
const std::string client_opening = do_ + "&" + will + "&" + do_ + "\x03" + will + "\x18" +
                                   will + "\x1f" + will + " " + will + "!" + will + "\"" +
                                   will + "'" + do_ + "\x05";

// `out` split into the refusals of options it holds and the rest.
struct Split {
    std::string text;
    std::vector<std::string> refusals;
};

Split split_negotiation(const std::string& out) {
    Split split;
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char next =
            i + 1 < out.size() ? static_cast<unsigned char>(out[i + 1]) : 0;
        if (out[i] == '\xff' && next >= 0xfb && next <= 0xfe && i + 2 < out.size()) {
            split.refusals.push_back(out.substr(i, 3));
            i += 2;
        } else if (out[i] == '\xff' && next == 0xff) {
            split.text += out[i];  // IAC IAC: one 0xFF byte of the reply
            ++i;
        } else {
            split.text += out[i];
        }
    }
    return split;
}

TEST(TelnetSession, OpeningNegotiationBeforeTheCallsignIsRefusedAndDropped) {
    HostSite site;
    RunResult run = session(site, client_opening + "N0TST-7\r\n" + "HELP\r\nBYE\r\n");
    EXPECT_EQ(run.status, 0) << run.err;
    Split out = split_negotiation(run.out);
    EXPECT_EQ(
        out.text,
        transcript(
            {{welcome("N0TST")}, {"NONE>"}, never_opened, {"NONE>"}, {bye("N0TST")}}));
    EXPECT_EQ(out.refusals,
              (Lines{wont + "&", dont + "&", wont + "\x03", dont + "\x18", dont + "\x1f",
                     dont + " ", dont + "!", dont + "\"", dont + "'", wont + "\x05"}));
    EXPECT_EQ(log_events(run.err), quiet_session("N0TST"));
}

TEST(TelnetSession, NegotiationMidSessionIAC_IACAndCrNul) {
    HostSite site;
    door_command(site, "N0TST", "GOTO TECH");
    // "mode character" in front of a command; IAC IAC inside a line (a
    // 0xFF byte of the user's, which a search word may hold); CR NUL line
    // ends as telnet sends them.
    std::string input = std::string("N0TST\r\0", 7) + do_ + "\x01" + will + "\x03" +
                        "HELP\r\n" + "WHAT AN" + iac + iac + "T\r\n" +
                        std::string("WHAT DIPOLE\r\0", 13) + "BYE\r\n";
    RunResult run = session(site, input);
    EXPECT_EQ(run.status, 0) << run.err;
    // The same session without telnet on a link that never sends IAC.
    HostSite plain_site;
    door_command(plain_site, "N0TST", "GOTO TECH");
    RunResult plain =
        session(plain_site, "N0TST\rHELP\rWHAT AN\xffT\rWHAT DIPOLE\rBYE\r", {"--raw"});
    Split out = split_negotiation(run.out);
    EXPECT_EQ(out.refusals, (Lines{wont + "\x01", dont + "\x03"}));
    EXPECT_EQ(mask_clock(out.text), mask_clock(plain.out));
    EXPECT_EQ(out.text.find("What?"), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("Dipole antenna for 40m"), std::string::npos) << out.text;
}

TEST(TelnetSession, RawTakesTheBytesAsTheyCome) {
    HostSite site;
    RunResult run = session(site, client_opening + "N0TST-7\r\n", {"--raw"});
    EXPECT_EQ(run.status, 125);
    // The line as any line: control bytes dropped, the rest kept.
    std::string typed;
    for (char c : client_opening + "N0TST-7")
        if (static_cast<unsigned char>(c) >= 32)
            typed += c;
    EXPECT_EQ(run.out, "*** \"" + typed + "\" is not a callsign: letters " +
                           "and digits, then an SSID such as -7\r\n");
    // The log shows the bytes escaped, never raw.
    auto events = log_events(run.err);
    ASSERT_EQ(events.size(), 1u) << run.err;
    EXPECT_EQ(events[0].rfind("- bbshost: session refused: \"\\xFF\xfd&\\xFF\xfb&", 0),
              0u)
        << events[0];
    EXPECT_EQ(run.err.find('\xff'), std::string::npos);
}

TEST(TelnetSession, ByteFFInAReplyGoesOutDoubled) {
    HostSite site;
    site.write("db/tech/TECH.002", "Power \xff text\r\n");
    door_command(site, "N0CALL", "GOTO TECH");
    RunResult telnet = session(site, "READ 2\rBYE\r", {"--call", "N0CALL"});
    RunResult raw = session(site, "READ 2\rBYE\r", {"--call", "N0CALL", "--raw"});
    EXPECT_NE(telnet.out.find("Power \xff\xff text\r\n"), std::string::npos)
        << telnet.out;
    EXPECT_NE(raw.out.find("Power \xff text\r\n"), std::string::npos) << raw.out;
    std::string undoubled = telnet.out;
    undoubled.replace(undoubled.find("\xff\xff"), 2, "\xff");
    EXPECT_EQ(undoubled, raw.out);
}

TEST(TelnetSession, AskCallPromptsFirstAndOnlyWithTheOption) {
    HostSite site;
    RunResult asked = session(site, "N0TST\rBYE\r", {"--ask-call"});
    EXPECT_EQ(asked.out, "Please enter your callsign: " +
                             transcript({{welcome("N0TST")}, {"NONE>"}, {bye("N0TST")}}));
    RunResult node = session(site, "N0TST\rBYE\r");
    EXPECT_EQ(node.out, transcript({{welcome("N0TST")}, {"NONE>"}, {bye("N0TST")}}));
    // With --call there is nothing to ask.
    RunResult given = session(site, "BYE\r", {"--call", "N0TST", "--ask-call"});
    EXPECT_EQ(given.out, transcript({{welcome("N0TST")}, {"NONE>"}, {bye("N0TST")}}));
}

// The real telnet client against a session on a loopback socket, as a
// user of a direct telnet port would meet it: the client negotiates
// first, then the user types line by line.
TEST(TelnetSession, RealTelnetClientGetsCleanRepliesOnASocket) {
    SKIP_UNLESS_AVAILABLE(runnable("/usr/bin/inetutils-telnet"),
                          "the telnet client /usr/bin/inetutils-telnet (Debian's "
                          "inetutils-telnet)");
    TempDir site;
    build(site);
    door_command(site, "N0TST", "GOTO TECH");
    Listener listener;
    ASSERT_GT(listener.port, 0);

    // The client: its input a pipe the test writes, its output a pipe the
    // test reads.
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    pid_t client = start_program(
        "/usr/bin/inetutils-telnet", {"127.0.0.1", std::to_string(listener.port)},
        site.path(), in[0], out[1], out[1], {in[0], in[1], out[0], out[1], listener.fd});
    ::close(in[0]);
    ::close(out[1]);
    ::signal(SIGPIPE, SIG_IGN);

    int connection = listener.accept_one(20);
    ASSERT_GE(connection, 0) << "the telnet client never connected";
    int log = ::open(site.file("HOST.LOG").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    pid_t host =
        start_program(program_path("bbshost"),
                      {"session", "--site", site.path(), "--ask-call", "--idle", "30"},
                      site.path(), connection, connection, log, {connection, log});
    ::close(connection);
    ::close(log);

    std::string seen;
    auto type = [&](const std::string& line) {
        std::string text = line + "\n";
        ASSERT_EQ(::write(in[1], text.data(), text.size()),
                  static_cast<ssize_t>(text.size()));
    };
    EXPECT_TRUE(read_until(out[0], seen, "Please enter your callsign:", 20)) << seen;
    type("n0tst-7");
    EXPECT_TRUE(read_until(out[0], seen, "TECH>", 20)) << seen;
    type("TECH ?");
    EXPECT_TRUE(read_until(out[0], seen, "Enter WHAT word to search", 20)) << seen;
    type("WHAT DIPOLE");
    EXPECT_TRUE(read_until(out[0], seen, "Dipole antenna for 40m", 20)) << seen;
    type("BYE");
    EXPECT_TRUE(read_until(out[0], seen, "73 N0TST, goodbye.", 20)) << seen;
    std::optional<int> host_status = wait_for(host, 20);
    if (!host_status)
        ::kill(host, SIGKILL);
    EXPECT_EQ(host_status, std::optional<int>(0));
    ::close(in[1]);
    if (!wait_for(client, 10)) {
        ::kill(client, SIGKILL);
        wait_for(client, 10);
    }
    ::close(out[0]);

    EXPECT_NE(seen.find(welcome("N0TST")), std::string::npos) << seen;
    EXPECT_EQ(seen.find("not a callsign"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("What?"), std::string::npos) << seen;
    auto events = log_events(site.read("HOST.LOG"));
    ASSERT_EQ(events.size(), 2u) << site.read("HOST.LOG");
    EXPECT_TRUE(std::regex_match(
        events[0],
        std::regex("N0TST bbshost: session started from 127\\.0\\.0\\.1 port [0-9]+")))
        << events[0];
    EXPECT_EQ(events[1], "N0TST bbshost: session ended: BYE");
}

}  // namespace
}  // namespace quelvan::test
