// The command-line table on its own: how a tool's grammar tells options
// from words, how the texts of mistakes are filled in, and the ranges of
// numbers. (dbfile's and bbshost's tables are tested with their programs.)
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quelvan::command_line {
namespace {

// The check handed to text() for --ok. When it returns false the option's own text becomes the
// error, so "--ok no" gives: --ok says yes, not "no".
bool is_yes(const std::string& value) {
    return value == "yes";
}

// Options and words may come in any order here, and a single dash starts an option, though "-"
// alone is a word. With the last text empty, a switch given a value is reported by the
// unknown-option text, as "--loud=1" shows.
const Grammar kMixed{true, false, "{command}: what is {arg} ({flag})?", false, ""};
// Here the first word ends the options, and "-x" counts as a word. An unknown option with nothing
// after it is reported as lacking a value, before its name is called unknown.
const Grammar kFirst{false, true, "{command} has no {flag}", true, "{flag} stands alone"};

// A table lives as long as what is parsed by it points into it.
const Tool& tool() {
    // A command without a grammar, like "plain", has no options: whatever follows its name is a
    // word and counts towards its limit.
    static const Tool table{
        "say something",
        "no {command} here",
        {{{"mix", "m"},
          1,
          &kMixed,
          {text("--name"), switch_flag("--loud"),
           number("--count", {1, false, 5}, "counts from 1 to 5, not"),
           text("--ok", is_yes, "says yes, not")},
          1,
          2,
          "{command} wants a word",
          "{command} has {word} too many"},
         {{"first"},
          2,
          &kFirst,
          {switch_flag("--loud"), number("--gap", {0, true, 9}, "is above 0, not")},
          0,
          kAnyNumber,
          "",
          ""},
         {{"plain"}, 3, nullptr, {}, 0, 1, "", "plain takes one {word}"}}};
    return table;
}

TEST(CommandLine, MistakesAreNamedInTheToolsOwnWords) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Parsing stops at the first mistake, so "--ok no --bad" names --ok. {word} is the first word
    // over the limit: "mix" takes two, so "a b c" reports c.
    const Case cases[] = {
        {{}, "say something"},
        {{"mux"}, "no mux here"},
        {{"m"}, "m wants a word"},
        {{"mix", "a", "b", "c"}, "mix has c too many"},
        {{"mix", "a", "-v=2"}, "mix: what is -v=2 (-v)?"},
        {{"mix", "a", "--loud=1"}, "mix: what is --loud=1 (--loud)?"},
        {{"mix", "a", "--name"}, "--name needs a value"},
        {{"mix", "a", "--count", "6"}, "--count counts from 1 to 5, not \"6\""},
        {{"mix", "a", "--count=0.5"}, "--count counts from 1 to 5, not \"0.5\""},
        {{"mix", "--ok", "no", "--bad"}, "--ok says yes, not \"no\""},
        // A value is put in as it is, never read for a placeholder.
        {{"mix", "{flag}", "-{word}"}, "mix: what is -{word} (-{word})?"},
        {{"first", "--gap", "0"}, "--gap is above 0, not \"0\""},
        {{"first", "--bad"}, "--bad needs a value"},
        {{"first", "--bad", "x"}, "first has no --bad"},
        {{"first", "--loud=no"}, "--loud stands alone"},
        {{"plain", "a", "--b"}, "plain takes one --b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(tool(), c.args).error, c.error);
}

TEST(CommandLine, ValuesSwitchesNumbersAndWords) {
    // The first "--name" takes the next argument as its value, even "--loud", so only the second
    // "--loud" sets the switch. "--name=last" then replaces that value.
    Parsed mixed = parse(tool(), {"m", "-", "--count=2", "--name", "--loud", "--loud",
                                  "w", "--name=last", "--ok=yes"});
    ASSERT_EQ(mixed.error, "");
    EXPECT_EQ(mixed.command->id, 1);
    EXPECT_EQ(mixed.words, (std::vector<std::string>{"-", "w"}));
    EXPECT_EQ(mixed.value("--name"), "last");
    EXPECT_TRUE(mixed.switches.count("--loud"));
    // has() does not report switches; they are looked up in their own set.
    EXPECT_FALSE(mixed.has("--loud"));
    EXPECT_EQ(mixed.number("--count", 0), 2);
    // "mix" has no --gap, so the caller's fallback comes back.
    EXPECT_EQ(mixed.number("--gap", 7), 7);
    EXPECT_EQ(mixed.value("--ok"), "yes");

    // Options first: the first word, or "--", ends them.
    Parsed first = parse(tool(), {"first", "--gap", "9", "--", "--loud", "-x"});
    ASSERT_EQ(first.error, "");
    EXPECT_EQ(first.number("--gap", 0), 9);
    EXPECT_TRUE(first.switches.empty());
    EXPECT_EQ(first.words, (std::vector<std::string>{"--loud", "-x"}));
    // "-x" has already ended the options, so the later "--" is kept as a word instead of being
    // dropped.
    first = parse(tool(), {"first", "-x", "--loud", "--"});
    EXPECT_EQ(first.words, (std::vector<std::string>{"-x", "--loud", "--"}));

    Parsed plain = parse(tool(), {"plain", "--x"});
    EXPECT_EQ(plain.error, "");
    EXPECT_EQ(plain.words, (std::vector<std::string>{"--x"}));
}

TEST(CommandLine, RangesAndNumbers) {
    Range closed{0, false, 3600};
    for (double inside : {0.0, 1.5, 3600.0})
        EXPECT_TRUE(closed.holds(inside)) << inside;
    // The flag excludes only the lower bound; the upper one still belongs to the range.
    Range open{0, true, 1e7};
    EXPECT_FALSE(open.holds(0));
    EXPECT_TRUE(open.holds(1e-9));
    EXPECT_TRUE(open.holds(1e7));
    // NaN compares false with any bound, so holds() must require its comparisons to succeed rather
    // than look for one that fails.
    for (const Range& range : {closed, open}) {
        for (double outside : {-1.0, 2e7, HUGE_VAL, -HUGE_VAL, std::nan("")})
            EXPECT_FALSE(range.holds(outside)) << outside;
    }
    EXPECT_EQ(number_text(10), "10");
    EXPECT_EQ(number_text(600), "600");
    EXPECT_EQ(number_text(2.5), "2.5");
    // Default stream formatting would give 1e+07 here.
    EXPECT_EQ(number_text(1e7), "10000000");
}

}  // namespace
}  // namespace quelvan::command_line
