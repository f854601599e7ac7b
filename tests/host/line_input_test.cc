// Command lines from the bytes a node sends.
#include "host/line_input.h"

#include <gtest/gtest.h>

namespace quelvan::host {
namespace {

struct Lines {
    std::vector<std::string> texts;
    std::vector<bool> too_long;
};

// Feeds `bytes` in pieces of `piece` bytes (the pieces only matter for
// where a read ends; the assembler sees one byte at a time either way).
Lines assemble(std::string_view bytes, std::size_t limit = max_line_length) {
    LineAssembler assembler(limit);
    Lines lines;
    auto take = [&](std::optional<InputLine> line) {
        if (!line)
            return;
        lines.texts.push_back(line->text);
        lines.too_long.push_back(line->too_long);
    };
    for (char c : bytes)
        take(assembler.feed(c));
    take(assembler.finish());
    return lines;
}

struct Case {
    std::string input;
    std::vector<std::string> lines;
};

class LineEnds : public ::testing::TestWithParam<Case> {};

TEST_P(LineEnds, SplitAsANodeSendsThem) {
    EXPECT_EQ(assemble(GetParam().input).texts, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineEnds,
    ::testing::Values(Case{"HELP\r", {"HELP"}},    // a node's CR alone
                      Case{"HELP\n", {"HELP"}},    //
                      Case{"HELP\r\n", {"HELP"}},  // CR LF is one line end
                      Case{"A\rB\nC\r\nD",
                           {"A", "B", "C", "D"}},        // last line without an end
                      Case{"\r\n\r\n", {"", ""}},        // two empty lines
                      Case{"A\n\rB\r", {"A", "", "B"}},  // LF CR is two line ends
                      Case{"A\r\r\nB\r", {"A", "", "B"}}, Case{"", {}}));

TEST(LineInput, ControlCharactersAndNulAreDropped) {
    const char raw[] = "RE\0AD\t1\x07 2\x1b\x7f\r";
    std::string bytes(raw, sizeof raw - 1);
    EXPECT_EQ(assemble(bytes).texts, std::vector<std::string>{"READ1 2"});
    // Bytes above 127 are text.
    EXPECT_EQ(assemble("caf\xc3\xa9\r").texts, std::vector<std::string>{"caf\xc3\xa9"});
}

TEST(LineInput, LineOfControlCharactersOnlyIsStillALine) {
    Lines lines = assemble("\x01\x02\r");
    EXPECT_EQ(lines.texts, std::vector<std::string>{""});
}

TEST(LineInput, LimitCountsTheCharactersKept) {
    std::string at_limit(max_line_length, 'A');
    std::string over = at_limit + "B";
    Lines lines = assemble(at_limit + "\r" + over + "\r" + at_limit +
                           std::string("\0\x01", 2) + "\rNEXT\r");
    ASSERT_EQ(lines.texts.size(), 4u);
    EXPECT_EQ(lines.too_long, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(lines.texts[0], at_limit);
    EXPECT_EQ(lines.texts[1], at_limit);  // nothing kept past the limit
    EXPECT_EQ(lines.texts[3], "NEXT");    // the next line is whole again
}

TEST(LineInput, CrAndLfInSeparateReadsStayOneLineEnd) {
    LineAssembler assembler;
    for (char c : std::string("HELP"))
        EXPECT_FALSE(assembler.feed(c));
    auto line = assembler.feed('\r');
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, "HELP");
    EXPECT_FALSE(assembler.feed('\n'));  // arrives later, ends nothing
    EXPECT_FALSE(assembler.finish());
}

// Argument words as one command line: one blank between words that follow
// a non-empty one, control characters dropped (FBB's last word ends in
// CR; an empty line is a lone CR).
TEST(LineInput, WordsGivenAsArgumentsBecomeOneLine) {
    const struct {
        std::vector<std::string> words;
        const char* line;
    } cases[] = {
        {{"READ", "1", "2"}, "READ 1 2"},
        {{"LIST", "5\r"}, "LIST 5"},
        {{"\r"}, ""},
        {{}, ""},
        {{"", "HELP"}, "HELP"},
        {{"GOTO", "", "TECH"}, "GOTO  TECH"},
        {{"WH\x01"
          "AT",
          "\x7f"
          "ANT"},
         "WHAT ANT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(words_as_line(c.words), c.line);
}

}  // namespace
}  // namespace quelvan::host
