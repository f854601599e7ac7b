// The one code-page converter: the site's bytes to UTF-8 and back, as
// bbshost uses it ("?" for what does not convert, a reply in pieces) and
// as the web view does (U+FFFD, a search that must convert exactly).
#include "common/code_page.h"

#include <gtest/gtest.h>

namespace quelvan {
namespace {

const std::string kQuestionMark = "?";
const std::string kReplacement = "\xef\xbf\xbd";  // U+FFFD

// A code page by the short name bbshost's --charset takes.
CodePage named(const char* name, const std::string& mark = kQuestionMark) {
    return CodePage(named_code_page(name).value(), mark);
}

TEST(CodePage, NonePassesTheBytesAsStored) {
    CodePage none("", kQuestionMark);
    std::string bytes = "\xc4\xb3\x90\xff\r\n";
    EXPECT_EQ(none.to_utf8(bytes), bytes);
    EXPECT_EQ(none.from_utf8("\xc3\x89"), "\xc3\x89");
    EXPECT_EQ(none.from_utf8_exact("\xe2\x82\xac"), "\xe2\x82\xac");
    EXPECT_EQ(none.to_utf8_piece("\xda\xff"), "\xda\xff");
    EXPECT_EQ(none.to_utf8_end(), "");
}

struct Conversion {
    const char* name;
    std::string stored;
    std::string utf8;
};

class ConvertsBothWays : public ::testing::TestWithParam<Conversion> {};

TEST_P(ConvertsBothWays, StoredToUtf8AndBack) {
    CodePage page = named(GetParam().name);
    EXPECT_EQ(page.to_utf8(GetParam().stored), GetParam().utf8);
    EXPECT_EQ(page.from_utf8(GetParam().utf8), GetParam().stored);
    EXPECT_EQ(page.from_utf8_exact(GetParam().utf8), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertsBothWays,
    ::testing::Values(
        // A box drawn with CP437's line characters: ┌─┐ │ └─┘
        Conversion{"CP437", "\xda\xc4\xbf\xb3\xc0\xc4\xd9",
                   "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\xe2\x94\x82\xe2\x94\x94"
                   "\xe2\x94\x80\xe2\x94\x98"},
        // É, é, ü, the pound sign and ASCII with its line end.
        Conversion{"CP437",
                   "\x90\x82\x81\x9c"
                   "ABC\r\n",
                   "\xc3\x89\xc3\xa9\xc3\xbc\xc2\xa3"
                   "ABC\r\n"},
        Conversion{"cp437", "\xdb\xb0", "\xe2\x96\x88\xe2\x96\x91"},
        Conversion{"LATIN1", "\xc9t\xe9", "\xc3\x89t\xc3\xa9"},
        Conversion{"latin1", "\xff", "\xc3\xbf"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(CodePage, WhatTheCodePageLacksBecomesTheMark) {
    CodePage page = named("CP437");
    // The euro sign is not in CP437; 0xFF alone is no UTF-8; the last
    // character is cut off.
    EXPECT_EQ(page.from_utf8("A\xe2\x82\xac"
                             "B"),
              "A?B");
    EXPECT_EQ(page.from_utf8("A\xff"
                             "B"),
              "A?B");
    EXPECT_EQ(page.from_utf8("A\xc3"), "A?");
}

TEST(CodePage, LongTextConvertsWhole) {
    CodePage page = named("CP437");
    std::string stored(5000, '\xc4');
    std::string utf8;
    for (int i = 0; i < 5000; ++i)
        utf8 += "\xe2\x94\x80";
    EXPECT_EQ(page.to_utf8(stored), utf8);
}

TEST(CodePage, OnlyTheTwoShortNamesAreKnown) {
    EXPECT_EQ(named_code_page("CP437"), "CP437");
    EXPECT_EQ(named_code_page("Latin1"), "ISO-8859-1");
    for (const char* name : {"UTF-8", "CP850", "437", "LATIN-1", ""})
        EXPECT_FALSE(named_code_page(name).has_value()) << name;
}

TEST(CodePage, AReplyInPiecesConvertsAsTheWholeReply) {
    CodePage page = named("CP437");
    const std::string stored = "\xda\xc4\xbf\r\n\xb3 \x90t\x82 \xb3\r\n\xc0\xc4\xd9";
    for (std::size_t cut = 0; cut <= stored.size(); ++cut) {
        std::string out = page.to_utf8_piece(std::string_view(stored).substr(0, cut));
        out += page.to_utf8_piece(std::string_view(stored).substr(cut));
        out += page.to_utf8_end();
        EXPECT_EQ(out, page.to_utf8(stored)) << "cut at " << cut;
    }
}

// As the web view takes the site's code page: any name iconv knows, U+FFFD
// for a byte that is no character.
TEST(CodePage, Cp437ToUtf8) {
    CodePage cp437("CP437", kReplacement);
    EXPECT_EQ(cp437.to_utf8("plain <ascii>"), "plain <ascii>");
    // u-umlaut, U-umlaut, sharp s, box corner, degree sign.
    EXPECT_EQ(cp437.to_utf8("\x81\x9a\xe1\xc9\xf8"),
              "\xc3\xbc\xc3\x9c\xc3\x9f\xe2\x95\x94\xc2\xb0");
    EXPECT_EQ(cp437.to_utf8("12\xf8"
                            "C"),
              "12\xc2\xb0"
              "C");
}

TEST(CodePage, Utf8BackToTheCodePageExactly) {
    CodePage cp437("CP437", kReplacement);
    EXPECT_EQ(cp437.from_utf8_exact("dipole"), "dipole");
    EXPECT_EQ(cp437.from_utf8_exact("Gr\xc3\xb6\xc3\x9f"
                                    "e"),
              "Gr\x94\xe1"
              "e");
    EXPECT_EQ(cp437.from_utf8_exact("\xe2\x82\xac"), std::nullopt);  // no euro sign
}

TEST(CodePage, OtherCodePagesAndUnmappedBytes) {
    CodePage latin1("ISO-8859-1", kReplacement);
    EXPECT_EQ(latin1.to_utf8("\xfc"), "\xc3\xbc");
    // CP1252 leaves 0x81 unmapped: it becomes the replacement character.
    CodePage cp1252("CP1252", kReplacement);
    EXPECT_EQ(cp1252.to_utf8("a\x81"
                             "b\x80"),
              "a\xef\xbf\xbd"
              "b\xe2\x82\xac");
    // UTF-8 as the site's code page: broken bytes are replaced too, one
    // mark for each byte.
    CodePage utf8("UTF-8", kReplacement);
    EXPECT_EQ(utf8.to_utf8("\xc3\xbc\xff"), "\xc3\xbc\xef\xbf\xbd");
    EXPECT_EQ(utf8.to_utf8("\xc0\xbc"), kReplacement + kReplacement);
}

TEST(CodePage, UnknownCodePage) {
    EXPECT_THROW(CodePage("NO-SUCH-CODE-PAGE-42", kReplacement), UnknownConversion);
    try {
        Converter converter("UTF-8", "NO-SUCH-CODE-PAGE-42");
        ADD_FAILURE() << "no conversion was refused";
    } catch (const UnknownConversion& failure) {
        EXPECT_STREQ(failure.what(), "cannot convert from NO-SUCH-CODE-PAGE-42 to UTF-8");
    }
}

// A whole text marks each byte it cannot convert, or, from UTF-8 when it is
// asked to, each broken sequence once.
TEST(Converter, AWholeTextSkipsAByteOrAWholeSequence) {
    Converter from_utf8("CP437", "UTF-8");
    const std::string overlong =
        "A\xc0\xbc"
        "B";
    EXPECT_EQ(from_utf8.whole(overlong, "?", Converter::Skip::Byte), "A??B");
    EXPECT_EQ(from_utf8.whole(overlong, "?", Converter::Skip::Utf8Sequence), "A?B");
    EXPECT_EQ(from_utf8.exact(overlong), std::nullopt);
    EXPECT_EQ(from_utf8.exact("AB"), "AB");
}

// A text of several bytes a character, cut into two pieces at every byte:
// the converter gives the same bytes as for the whole text, also when the
// cut falls inside a character.
TEST(Converter, ACharacterCutBetweenTwoPiecesIsConvertedWhole) {
    // "A", the euro sign (3 bytes), a G clef (4 bytes), "B" in UTF-8.
    const std::string utf8 =
        "A\xe2\x82\xac\xf0\x9d\x84\x9e"
        "B";
    const std::string utf16 = std::string(
        "A\0\xac\x20\x34\xd8\x1e\xdd"
        "B\0",
        10);
    Converter converter("UTF-16LE", "UTF-8");
    for (std::size_t cut = 0; cut <= utf8.size(); ++cut) {
        std::string out = converter.piece(std::string_view(utf8).substr(0, cut), "?");
        out += converter.piece(std::string_view(utf8).substr(cut), "?");
        out += converter.end("?");
        EXPECT_EQ(out, utf16) << "cut at " << cut;
    }
}

TEST(Converter, ACharacterCutOffForGoodIsMarkedAndTheNextTextStartsClean) {
    Converter converter("UTF-16LE", "UTF-8");
    EXPECT_EQ(converter.piece("A\xe2\x82", "?"), std::string("A\0", 2));
    EXPECT_EQ(converter.end("?"), "??");
    EXPECT_EQ(converter.piece("B", "?"), std::string("B\0", 2));
    EXPECT_EQ(converter.piece("\xff"
                              "C",
                              "?"),
              std::string("?C\0", 3));
    EXPECT_EQ(converter.end("?"), "");
}

}  // namespace
}  // namespace quelvan
