// What closes a reply: the database's trailer file (created empty when
// missing) and the tail line built from line five of QUELVAN.CFG.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/request_site.h"

namespace quelvan::test::requests {
namespace {

// Line five reading "none" in any case, blanks around it, means no tail.
class TailNone : public ::testing::TestWithParam<const char*> {};

TEST_P(TailNone, MeansNoTail) {
    Site s(Config().with_tail(GetParam()));
    // FROB is no command, so the reply starts with the fixed what_reply() lines and whatever
    // follows them comes from the closing of the reply.
    InProcessRun r = s.run("!TECH @USER1 <USER1> *FROB");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), what_reply("TECH"));
}

INSTANTIATE_TEST_SUITE_P(Spellings, TailNone,
                         ::testing::Values("none", "NONE", "None", "  nOnE  "));

// The trailer's bytes and the lines they give between the reply and the
// tail line; the trailer itself is left as it was.
struct TrailerCase {
    // Written as they stand, so the empty string gives an existing trailer of no bytes, not a
    // missing one.
    std::string bytes;
    std::vector<std::string> tail_lines;
};

// A trailer shorter than four bytes, line ends included, gives no lines: "A\r\n" has three and is
// passed over, "AB\r\n" has four and gives AB. LF and CR LF both end a line, a single CR at the
// very end is dropped, and the last line needs no end.
const TrailerCase kTrailerCases[] = {
    {"", {"TECH tail"}},
    {"AB\r", {"TECH tail"}},
    {"A\r\n", {"TECH tail"}},
    {"ABC", {"TECH tail"}},
    {"AB\r\n", {"AB", "TECH tail"}},
    {"ABCD", {"ABCD", "TECH tail"}},
    {"ABCDEFGH\r\n", {"ABCDEFGH", "TECH tail"}},
    {"ABCDEFGHIJ", {"ABCDEFGHIJ", "TECH tail"}},
    {"ABCDEFGH\n", {"ABCDEFGH", "TECH tail"}},
    {"ABCDEFGH\r", {"ABCDEFGH", "TECH tail"}},
    {"AB\nCD\r\nEF\n", {"AB", "CD", "EF", "TECH tail"}},
    {"Line one\nLine two\n", {"Line one", "Line two", "TECH tail"}},
    {"No final end", {"No final end", "TECH tail"}},
};

class TrailerText : public ::testing::TestWithParam<TrailerCase> {};

TEST_P(TrailerText, GivesTheLinesBeforeTheTail) {
    const TrailerCase& c = GetParam();
    Site s(Config().with_tail("tail"));
    s.write("KESOTECH.TRL", c.bytes);
    InProcessRun r = s.run("!TECH @USER1 <USER1> *FROB");
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> lines = {"*** What?", "TECH ? for help"};
    lines.insert(lines.end(), c.tail_lines.begin(), c.tail_lines.end());
    EXPECT_EQ(s.reply(), crlf(lines));
    // The trailer is compared byte for byte, since the line ends made uniform in the reply must
    // not be written back to it.
    EXPECT_EQ(s.read("KESOTECH.TRL"), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Trailers, TrailerText, ::testing::ValuesIn(kTrailerCases));

TEST(ReplyTail, MissingTrailerIsCreatedEmptyInTheTextDirectory) {
    Site s;
    s.cfg.text_dir = "texts/";
    // The directory was changed after the site was built, so the configuration has to be written
    // again before the run.
    s.write_config();
    s.mkdir("texts");
    InProcessRun r = s.run("!TECH @USER1 <USER1> *FROB");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.reply(), what_reply("TECH"));
    // The full listing shows that the trailer is the one file created. ASSERT stops here if it is
    // missing, before its content is read.
    ASSERT_EQ(s.list("texts"), std::vector<std::string>{"KESOTECH.TRL"});
    EXPECT_EQ(s.read("texts/KESOTECH.TRL"), "");
}

// A blank line five is not "none": the tail is still written, as the database name and one blank.
// In "Mixed Case None" the outer blanks go, and the word None inside a longer text does not switch
// the tail off. Without a tail, a trailer that gave lines is followed by an empty line.
const RequestCase kReplyTailCases[] = {
    {"BlankLineFiveGivesATailOfNameAndBlank",
     Config().with_tail("    "),
     {{"KESOTECH.TRL", "73\r\n"}},
     "!TECH @USER1 <USER1> *FROB",
     {{"USER1.OUT", what_reply("TECH") + crlf({"73", "TECH "})}}},
    {"TailTextKeepsItsCase",
     Config().with_tail("  Mixed Case None "),
     {},
     "!TECH @USER1 <USER1> *FROB",
     {{"USER1.OUT", what_reply("TECH") + crlf({"TECH Mixed Case None"})}}},
    {"TrailerWithoutTailLineEndsWithAnEmptyLine",
     {},
     {{"KESOTECH.TRL", "ABCDEFGH\r\n"}},
     "!TECH @USER1 <USER1> *FROB",
     {{"USER1.OUT", what_reply("TECH") + crlf({"ABCDEFGH", ""})}}},
};

class ReplyTail : public ::testing::TestWithParam<RequestCase> {};

TEST_P(ReplyTail, GivesItsReplyAndFiles) {
    check(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplyTail, ::testing::ValuesIn(kReplyTailCases),
                         case_name);

}  // namespace
}  // namespace quelvan::test::requests
