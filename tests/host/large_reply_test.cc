// Replies of many blocks, end to end: bbshost reads a reply file in
// blocks as it sends it, and the user gets the same bytes as when it was
// split into lines and sent line by line, whatever the line end, telnet or
// code page; the reply is gone from the site before it is sent, so neither
// a killed bbshost nor the user's next command can leave or spoil one.
// The replies are sent in this process from a site in memory; a user's
// second connection and a bbshost killed while sending are real
// processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

#include "host_in_process.h"
#include "host_site.h"
#include "live_bbshost.h"
#include "reply_layout.h"

namespace quelvan::test {
namespace {

using namespace host_site;
using Lines = std::vector<std::string>;

// The whole transcript of a session of N0CALL that asks for one reply.
std::string around(const std::string& reply, std::string_view eol = "\r\n") {
    return transcript({{welcome("N0CALL"), "R>"}}, eol) + reply +
           transcript({{"R>", bye("N0CALL")}}, eol);
}

// A site where the door file of N0CALL and K1ABC runs REPLIER, which
// copies NAME.reply (NAME the first word typed after the command word) as
// the user's reply. Its prompt is "R>". `Site` is a HostSite in memory, or
// a TempDir with REPLIER a script on PATH.
template <typename Site>
class RepliesOn : public ::testing::Test {
  protected:
    RepliesOn() {
        if constexpr (std::is_same_v<Site, TempDir>)
            build(site_);
        for (const char* call : {"N0CALL", "K1ABC"})
            site_.write(std::string("doors/") + call + ".BAT",
                        crlf({"@GOTO R", ":R", "REPLIER %1 %4", "EXIT"}));
    }

    void reply(const std::string& name, const ReplyLayout& layout) {
        site_.write(name + ".reply", layout.stored());
    }

    RunResult command(const std::string& word, Lines extra = {},
                      const std::string& call = "N0CALL") {
        Lines args = {"command", "--site", site_.path(), "--call", call};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"WHAT", word});
        return bbshost(site_, args);
    }

    Site site_;
};

class LargeReplies : public RepliesOn<HostSite> {
  protected:
    LargeReplies() {
        site_.programs.add("replier", [](const FakeRun& run) {
            auto words = run.words();
            if (words.size() < 2)
                return exited(1);
            run.write(words[0] + ".OUT", run.files.read_bytes(words[1] + ".reply"));
            return exited(0);
        });
    }
};

class LargeRepliesOnDisk : public RepliesOn<TempDir> {
  protected:
    LargeRepliesOnDisk() : path_(bin_.path()) {
        write_script(bin_, "replier", "set -- $1\ncp \"$2.reply\" \"$1.OUT\"\n");
    }

    TempDir bin_;
    PathPrefix path_;
};

std::string as_is(char c) {
    return std::string(1, c);
}

struct Eol {
    const char* option;
    const char* bytes;
};

class LargeReplyLineEnds : public LargeReplies,
                           public ::testing::WithParamInterface<Eol> {};

TEST_P(LargeReplyLineEnds, CommandModeSendsTheLinesOfTheWholeReply) {
    ReplyLayout layout = reply_across_blocks();
    reply("ONE", layout);
    RunResult run = command("ONE", {"--eol", GetParam().option});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(difference(run.out, layout.sent(GetParam().bytes)), "");
    EXPECT_FALSE(site_.exists("N0CALL.OUT"));
}

TEST_P(LargeReplyLineEnds, SessionSendsTheLinesOfTheWholeReply) {
    ReplyLayout layout = reply_across_blocks();
    reply("ONE", layout);
    RunResult run = session(site_, "WHAT ONE\rBYE\r",
                            {"--call", "N0CALL", "--eol", GetParam().option});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        difference(run.out, around(layout.sent(GetParam().bytes), GetParam().bytes)), "");
}

INSTANTIATE_TEST_SUITE_P(Eol, LargeReplyLineEnds,
                         ::testing::Values(Eol{"crlf", "\r\n"}, Eol{"lf", "\n"},
                                           Eol{"cr", "\r"}),
                         [](const auto& info) { return std::string(info.param.option); });

TEST_F(LargeReplies, TelnetDoublesEveryFFAlsoAtBlockEdges) {
    // 0xFF as the last byte of a block and as the first of the next.
    ReplyLayout layout = reply_across_blocks("\xff\xff");
    reply("ONE", layout);
    RunResult telnet = session(site_, "WHAT ONE\rBYE\r", {"--call", "N0CALL"});
    std::string doubled = around(layout.sent("\r\n", [](char c) {
        return c == '\xff' ? std::string("\xff\xff") : std::string(1, c);
    }));
    EXPECT_EQ(difference(telnet.out, doubled), "");
    RunResult raw = session(site_, "WHAT ONE\rBYE\r", {"--call", "N0CALL", "--raw"});
    EXPECT_EQ(difference(raw.out, around(layout.sent("\r\n", as_is))), "");
}

TEST_F(LargeReplies, Cp437BoxCharactersAtABlockEdgeArriveAsUtf8) {
    // A corner and a line character either side of a block edge.
    ReplyLayout layout = reply_across_blocks("\xda\xc4");
    reply("ONE", layout);
    RunResult run =
        session(site_, "WHAT ONE\rBYE\r", {"--call", "N0CALL", "--charset", "CP437"});
    std::string utf8 = around(layout.sent("\r\n", [](char c) {
        if (c == '\xda')
            return std::string("\xe2\x94\x8c");
        if (c == '\xc4')
            return std::string("\xe2\x94\x80");
        return std::string(1, c);
    }));
    EXPECT_EQ(difference(run.out, utf8), "");
}

// A session of `call` that asks for reply ONE and then reads nothing
// more once its first line has come: bbshost is left in the middle of
// sending, the reply taken from the site, the user's lock free.
std::unique_ptr<LiveBbshost> stuck_in_a_reply(const TempDir& site,
                                              const std::string& call,
                                              const std::string& first_line) {
    auto host = std::make_unique<LiveBbshost>(
        Lines{"session", "--site", site.path(), "--call", call, "--idle", "60"},
        site.path());
    EXPECT_TRUE(host->read_until("R>", 10));
    host->send("WHAT ONE\r");
    EXPECT_TRUE(host->read_until(first_line, 10));
    return host;
}

// Many blocks more than a pipe holds, so that a reader who stops holds
// bbshost in the middle of sending.
ReplyLayout long_reply(const std::string& first_line) {
    ReplyLayout layout;
    layout.text(first_line).end().lines_to(40 * kBlock);
    return layout;
}

TEST_F(LargeRepliesOnDisk, TheUsersNextCommandLeavesAReplyBeingSentWhole) {
    ReplyLayout one = long_reply("The first reply");
    ReplyLayout two;
    two.text("The second reply").end();
    reply("ONE", one);
    reply("TWO", two);
    auto first = stuck_in_a_reply(site_, "N0CALL", "The first reply");
    EXPECT_FALSE(site_.exists("N0CALL.OUT"));

    // The same user on a second connection, meanwhile: its command runs
    // (the lock is free), writes a new N0CALL.OUT and gets that reply.
    LiveBbshost second({"session", "--site", site_.path(), "--call", "N0CALL"},
                       site_.path());
    second.send("WHAT TWO\rBYE\r");
    ASSERT_TRUE(second.read_until(bye("N0CALL"), 20)) << second.out();
    EXPECT_EQ(second.out(), around(two.sent("\r\n")));

    // The first connection reads on and gets its own reply, every byte.
    first->send("BYE\r");
    ASSERT_TRUE(first->read_until(bye("N0CALL"), 30));
    EXPECT_EQ(difference(first->out(), around(one.sent("\r\n"))), "");
    EXPECT_EQ(first->wait(10), 0);
}

TEST_F(LargeRepliesOnDisk, ABbshostKilledWhileSendingLeavesNothingInTheSite) {
    ReplyLayout mine = long_reply("N0CALL's reply");
    ReplyLayout two;
    two.text("After the kill").end();
    reply("ONE", mine);
    reply("TWO", two);
    // Both users have run a command before, so their lock files are there.
    ASSERT_EQ(command("ONE").status, 0);
    ASSERT_EQ(command("ONE", {}, "K1ABC").status, 0);
    const Lines before = site_.list();

    // K1ABC is in the middle of a reply of its own, with the same bytes.
    auto other = stuck_in_a_reply(site_, "K1ABC", "N0CALL's reply");
    auto killed = stuck_in_a_reply(site_, "N0CALL", "N0CALL's reply");
    ::kill(killed->pid(), SIGKILL);
    EXPECT_EQ(killed->wait(10), 128 + SIGKILL);
    EXPECT_EQ(site_.list(), before);
    // The command had ended cleanly before its reply was sent: no mark of
    // a run under way was left for the next command to act on.
    EXPECT_EQ(site_.read("N0CALL.LCK"), "");

    // The killed user's next command works; the other user's reply goes
    // on to its end.
    RunResult next = command("TWO");
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.out, two.sent("\r\n"));
    other->send("BYE\r");
    ASSERT_TRUE(other->read_until(bye("K1ABC"), 30));
    EXPECT_EQ(difference(other->out(), transcript({{welcome("K1ABC"), "R>"}}) +
                                           mine.sent("\r\n") +
                                           transcript({{"R>", bye("K1ABC")}})),
              "");
    EXPECT_EQ(site_.list(), before);
}

}  // namespace
}  // namespace quelvan::test
