// A reply read in blocks reaches the user as the same bytes as the reply
// split into lines and sent line by line.
#include "host/reply_blocks.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/execution_error.h"
#include "host/user_command.h"
#include "reply_layout.h"

namespace quelvan::test {
namespace {

using host::ReplyText;
using host::send_reply_blocks;

// Everything handed to send, and the size of each piece.
struct Sent {
    // The pieces joined in the order they came, so a test can compare content without regard to
    // where the pieces were cut.
    std::string bytes;
    std::vector<std::size_t> pieces;
    // The returned function holds a pointer to this object, so the Sent must stay in place and
    // alive for as long as the sink may be called.
    std::function<void(std::string_view)> sink() {
        return [this](std::string_view piece) {
            bytes.append(piece);
            pieces.push_back(piece.size());
        };
    }
};

std::string send_all(const std::string& stored, const std::string& eol) {
    BytesInput in(stored);
    Sent sent;
    send_reply_blocks(in, eol, sent.sink());
    return sent.bytes;
}

class EveryLineEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryLineEnd, ReplyOfSeveralBlocksIsSentAsItsLines) {
    ReplyLayout reply = reply_across_blocks();
    BytesInput in(reply.stored());
    Sent sent;
    send_reply_blocks(in, GetParam(), sent.sink());
    EXPECT_EQ(sent.bytes, reply.sent(GetParam()));
    // Block by block: never the whole reply at once.
    EXPECT_GE(sent.pieces.size(), 7u);
    // With CR LF as the line end, a stored end of one byte grows to two, so a piece may be larger
    // than the block it came from; the bound allows for that doubling.
    for (std::size_t size : sent.pieces)
        EXPECT_LE(size, 2 * kBlock);
}

INSTANTIATE_TEST_SUITE_P(Eol, EveryLineEnd, ::testing::Values("\r\n", "\n", "\r"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so each
                             // line end needs a spelled-out name.
                             return info.param == "\r\n" ? std::string("crlf")
                                    : info.param == "\n" ? std::string("lf")
                                                         : std::string("cr");
                         });

struct Case {
    const char* name;
    std::string stored;
    std::string sent;  // with LF as the line end
};

class LineRules : public ::testing::TestWithParam<Case> {};

TEST_P(LineRules, AsTheLineByLineSender) {
    EXPECT_EQ(send_all(GetParam().stored, "\n"), GetParam().sent);
}

// In "mixed_ends", CR LF, a lone CR and a lone LF each end one line: after "gh" the first CR ends
// that line, the CR LF an empty one and the last LF another, hence three line ends in a row. A
// last line without an end, "ij", is given one. Ctrl-Z acts as the end of the text, so "abc"
// before it is still completed, while nothing is added when it comes first or right after a line
// end. The literals are split after \x1a because the letters that follow would be read as more hex
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineRules,
    ::testing::Values(
        Case{"empty", "", ""}, Case{"one_empty_line", "\r\n", "\n"},
        Case{"no_line_end", "abc", "abc\n"}, Case{"lone_cr_last", "a\r", "a\n"},
        Case{"mixed_ends", "ab\r\ncd\ref\ngh\r\r\n\nij", "ab\ncd\nef\ngh\n\n\nij\n"},
        Case{"ctrl_z_ends_the_reply", std::string("abc\x1a") + "def\r\n", "abc\n"},
        Case{"ctrl_z_first", std::string("\x1a") + "abc", ""},
        Case{"ctrl_z_after_a_line_end", "a\n\x1a\r\nb", "a\n"},
        Case{"blank_lines_and_blanks", "  \r\n\r\n x ", "  \n\n x \n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplyText, EverySplitIntoTwoPiecesGivesTheSameBytes) {
    const std::string stored = "ab\r\ncd\ref\ngh\r\r\n\nij";
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        std::string whole;
        ReplyText one(eol);
        one.feed(stored, whole);
        one.finish(whole);
        // Both ends are included, so the first or the second piece may be empty. Cuts at 3 and 14
        // fall between a CR and its LF: the LF that opens the second piece must not count as
        // another line end.
        for (std::size_t cut = 0; cut <= stored.size(); ++cut) {
            std::string split;
            ReplyText two(eol);
            two.feed(std::string_view(stored).substr(0, cut), split);
            two.feed(std::string_view(stored).substr(cut), split);
            // Called once, after the last piece, since only then is it known that "ij" has no line
            // end of its own.
            two.finish(split);
            EXPECT_EQ(split, whole) << "cut at " << cut;
        }
    }
}

// Counts the reads, so that a test sees where reading stopped.
class CountingInput : public InputFile {
  public:
    explicit CountingInput(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t read(char* buffer, std::size_t size) override {
        ++reads;
        return bytes_.read(buffer, size);
    }
    int reads = 0;

  private:
    BytesInput bytes_;
};

TEST(ReplyBlocks, CtrlZAtABlockEdgeEndsTheReplyAndTheReading) {
    // The Ctrl-Z is either the last byte of the first block or the first byte of the second.
    for (std::size_t at : {kBlock - 1, kBlock}) {
        ReplyLayout before;
        before.lines_to(at - 100).fill_to(at, 'x');
        std::string stored = before.stored() + "\x1a" + "never sent\r\n";
        // Enough text after the Ctrl-Z that reading to the end would take more than the two reads
        // allowed below.
        stored += std::string(5 * kBlock, 'y');
        CountingInput in(stored);
        Sent sent;
        send_reply_blocks(in, "\r\n", sent.sink());
        EXPECT_EQ(sent.bytes, before.sent("\r\n")) << "Ctrl-Z at " << at;
        EXPECT_LE(in.reads, 2) << "read on past the Ctrl-Z at " << at;
    }
}

TEST(ReplyBlocks, ALineOfAnyLengthIsSentWhole) {
    // Longer than the longest line kept of the site's own files: a reply
    // is the program's text for the user, and nothing of it is cut.
    std::string line(100'000, 'w');
    // The first byte past the limit is made distinct, so a cut or a shift at that point shows in
    // the comparison. The index has to stay below the line's length.
    line[kLongestLine] = 'X';
    EXPECT_EQ(send_all(line + "\r\nnext\r\n", "\n"), line + "\nnext\n");
}

// Gives `good` blocks of a reply, then fails as a disk does.
class FailingInput : public InputFile {
  public:
    explicit FailingInput(int good) : good_(good) {}
    std::size_t read(char* buffer, std::size_t size) override {
        // The count is tested before it drops: with 2, two calls succeed and the third throws, as
        // does any later one. No call reports an end of input by itself.
        if (good_-- <= 0)
            throw ExecutionError(error::device_io_error);
        std::string line = "a line of the reply\r\n";
        // A good read gives one line of 21 bytes, far less than a large buffer holds, so a short
        // read must not be taken for the end. With a smaller buffer the rest of the line is
        // dropped, not kept for the next call.
        std::size_t n = std::min(size, line.size());
        std::copy(line.begin(), line.begin() + static_cast<long>(n), buffer);
        return n;
    }

  private:
    int good_;
};

TEST(ReplyBlocks, AReadFailureComesAfterTheBlocksBeforeIt) {
    FailingInput in(2);
    Sent sent;
    // The error passes through to the caller, and what was read before it has already been sent.
    EXPECT_THROW(send_reply_blocks(in, "\n", sent.sink()), ExecutionError);
    EXPECT_EQ(sent.bytes, "a line of the reply\na line of the reply\n");
}

TEST(SendAnswer, AReplyCutShortByAFailureEndsWithALineSayingSo) {
    host::Answer answer;
    answer.command = "\"READ 1\"";
    answer.reply_name = "N0CALL.OUT";
    answer.reply = std::make_unique<FailingInput>(1);
    Sent sent;
    // Here the read error does not reach the caller: it becomes a last line for the user, with the
    // same line end as the reply.
    host::send_answer(answer, "\r\n", sent.sink());
    EXPECT_EQ(sent.bytes,
              "a line of the reply\r\n"
              "*** The reply could not be read; the sysop has been told.\r\n");
    // The input is released from the answer once sending is over, even after a failure.
    EXPECT_EQ(answer.reply, nullptr);
}

TEST(SendAnswer, OwnLinesGoWithTheLineEndAndAReplyAlone) {
    host::Answer own;
    own.lines = {"one", "two"};
    Sent lines;
    host::send_answer(own, "\r", lines.sink());
    EXPECT_EQ(lines.bytes, "one\rtwo\r");

    host::Answer reply;
    reply.reply = std::make_unique<BytesInput>("first\nsecond");
    Sent replied;
    host::send_answer(reply, "\r\n", replied.sink());
    EXPECT_EQ(replied.bytes, "first\r\nsecond\r\n");

    host::Answer empty;
    empty.reply = std::make_unique<BytesInput>("");
    Sent nothing;
    host::send_answer(empty, "\r\n", nothing.sink());
    // The pieces are checked, not the bytes, because a call with an empty piece would leave the
    // bytes empty too.
    EXPECT_TRUE(nothing.pieces.empty());
}

}  // namespace
}  // namespace quelvan::test
