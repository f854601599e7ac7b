/*
 * Pins down the text helpers that turn strings into numbers and back, make keys, check names, pad,
 * join and change case. Most checks are tables of input and expected result, run in a loop that
 * prints the failing input where one is named. The tests share no state and can run in any order.
 * A recurring rule is that only ASCII counts: bytes above 127 are neither letters nor controls and
 * pass through unchanged.
 */
#include "common/text.h"

#include <gtest/gtest.h>

namespace quelvan {
namespace {

// The longest prefix that forms a number counts. "1E2" is 100, but the exponent in "1E" has no
// digits, so the result is 1. Text with no number at all gives 0 and not an error.
TEST(Text, NumericValueStopsAtTheFirstCharacterThatCannotContinue) {
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"457", 457}, {"  42", 42}, {"2.5", 2.5f}, {"-3", -3},  {"ABC", 0},
        {"", 0},      {"12AB", 12}, {"1 2", 1},    {"042", 42}, {"+7", 7},
        {".5", 0.5f}, {"1E2", 100}, {"1E", 1},     {"5-", 5},   {"-", 0},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(numeric_value(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(Text, NumberTextHasASignCharacter) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {457, " 457"}, {0, " 0"}, {-3, "-3"}, {2.5f, " 2.5"}, {-43, "-43"}, {900, " 900"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(number_text(c.value), c.text);
        // The line form adds one blank after the number, so 457 becomes " 457 " and -3 becomes "-3
        // ".
        EXPECT_EQ(number_line(c.value), std::string(c.text) + " ");
    }
    EXPECT_EQ(plain_decimal(457), "457");
    EXPECT_EQ(plain_decimal(-43), "-43");
}

TEST(Text, DatabaseKeyIsFourCharacters) {
    EXPECT_EQ(db_key("TECHNICAL"), "TECH");
    EXPECT_EQ(db_key("WX"), "WX  ");
    EXPECT_EQ(db_key(""), "    ");
}

// Letters and digits are ASCII's alone: no byte above 127, none of the
// signs between the digits and the two alphabets.
TEST(Text, LetterOrDigitIsAsciiOnly) {
    const std::string expected =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string taken;
    // The counter is an int because a char could never reach 256 and the loop would not end.
    for (int c = 0; c < 256; ++c)
        if (is_letter_or_digit(static_cast<char>(c)))
            taken += static_cast<char>(c);
    EXPECT_EQ(taken, expected);
}

// Argument words and a typed search become one search string alike: the
// words that are not empty, single blanks between them.
TEST(Text, JoinWordsKeepsTheWordsWithSingleBlanks) {
    const std::string args[] = {"", "DIPOLE", "", "40M", "ANTENNA", ""};
    EXPECT_EQ(join_words(args, 6), "DIPOLE 40M ANTENNA");
    // The count is of array elements looked at, not of words kept: the first two are "" and
    // "DIPOLE".
    EXPECT_EQ(join_words(args, 2), "DIPOLE");
    EXPECT_EQ(join_words(args, 0), "");
    const std::pair<const char*, const char*> typed[] = {
        {"dipole 40m", "dipole 40m"},
        {"  dipole   40m  ", "dipole 40m"},
        {"one", "one"},
        {"", ""},
        {"   ", ""},
        {"tab\there", "tab\there"},
    };
    for (const auto& [text, joined] : typed)
        EXPECT_EQ(join_words(text), joined) << '"' << text << '"';
}

TEST(Text, PlainNames) {
    for (const char* good : {"USER1", "TECH.042", ".BAT", "A-B_C", "N0CALL.OUT"}) {
        EXPECT_TRUE(is_plain_name(good)) << good;
    }
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "C:N0CALL", "N0CALL:", "*.IDX",
                            "A?", "A\tB", "A\x7f"}) {
        EXPECT_FALSE(is_plain_name(bad)) << bad;
    }
    // The explicit length keeps the NUL in the name; as a plain literal it would end there and
    // read as "A".
    EXPECT_FALSE(is_plain_name(std::string("A\0B", 3)));
}

TEST(Text, ColumnsAndPadding) {
    // Columns count from 1, so column 5 of "ABCDEF" is E; a start past the end gives an empty
    // string.
    EXPECT_EQ(from_column("ABCDEF", 5), "EF");
    EXPECT_EQ(from_column("ABC", 5), "");
    EXPECT_EQ(pad_right("AB", 5), "AB   ");
    EXPECT_EQ(pad_right("ABCDEF", 5), "ABCDE");
    EXPECT_EQ(trim("  A B  "), "A B");
    EXPECT_EQ(upper("abc1z"), "ABC1Z");
    EXPECT_EQ(lower("TECH"), "tech");
}

}  // namespace
}  // namespace quelvan

namespace quelvan {
namespace {

TEST(Text, UpperCaseChangesOnlyAsciiLetters) {
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    all += all.substr(3, 77);  // lengths that are not a multiple of eight
    std::string expected = all;
    for (char& c : expected) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
    EXPECT_EQ(upper(all), expected);
    EXPECT_EQ(upper("antenna notes 40m"), "ANTENNA NOTES 40M");
}

TEST(Text, ControlsAsBlanks) {
    // Each control byte becomes one blank, so CR LF gives two. The literal is split because
    // "\x7fd" would be read as a single escape.
    EXPECT_EQ(controls_as_blanks("a\tb\r\nc\x7f"
                                 "d\x01"),
              "a b  c d ");
    EXPECT_EQ(controls_as_blanks("caf\x82 ok"), "caf\x82 ok");
    EXPECT_EQ(controls_as_blanks(""), "");
}

TEST(Text, AsOneLine) {
    EXPECT_EQ(as_one_line("  Dipole\r\nfor 40 m\t "), "Dipole  for 40 m");
    EXPECT_EQ(as_one_line("\r\n"), "");
}

TEST(Text, AllAscii) {
    EXPECT_TRUE(all_ascii(""));
    EXPECT_TRUE(all_ascii(std::string("a\x7f\0z", 4)));
    EXPECT_FALSE(all_ascii("caf\x82"));
    EXPECT_FALSE(all_ascii("\xff"));
}

TEST(Text, HexValue) {
    // The refused characters are the direct neighbours of the three accepted ranges.
    const std::pair<char, int> cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'A', 10},
                                          {'f', 15}, {'F', 15}, {'g', -1}, {'G', -1},
                                          {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}};
    for (auto [c, value] : cases)
        EXPECT_EQ(hex_value(c), value) << c;
}

}  // namespace
}  // namespace quelvan
