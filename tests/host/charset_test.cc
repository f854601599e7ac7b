// Code pages: the site's bytes to the user's UTF-8 and back.
#include "host/charset.h"

#include <gtest/gtest.h>

#include "host/host_error.h"

namespace quelvan::test {
namespace {

using host::Charset;

TEST(Charset, DefaultPassesTheBytesAsStored) {
    Charset none;
    std::string bytes = "\xc4\xb3\x90\xff\r\n";
    EXPECT_EQ(none.to_user(bytes), bytes);
    EXPECT_EQ(none.from_user("\xc3\x89"), "\xc3\x89");
}

struct Conversion {
    const char* charset;
    std::string stored;
    std::string utf8;
};

class ConvertsBothWays : public ::testing::TestWithParam<Conversion> {};

TEST_P(ConvertsBothWays, StoredToUtf8AndBack) {
    Charset page(GetParam().charset);
    EXPECT_EQ(page.to_user(GetParam().stored), GetParam().utf8);
    EXPECT_EQ(page.from_user(GetParam().utf8), GetParam().stored);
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

TEST(Charset, WhatTheCodePageLacksBecomesAQuestionMark) {
    Charset page("CP437");
    // The euro sign is not in CP437; 0xFF alone is no UTF-8; the last
    // character is cut off.
    EXPECT_EQ(page.from_user("A\xe2\x82\xac"
                             "B"),
              "A?B");
    EXPECT_EQ(page.from_user("A\xff"
                             "B"),
              "A?B");
    EXPECT_EQ(page.from_user("A\xc3"), "A?");
}

TEST(Charset, LongTextConvertsWhole) {
    Charset page("CP437");
    std::string stored(5000, '\xc4');
    std::string utf8;
    for (int i = 0; i < 5000; ++i)
        utf8 += "\xe2\x94\x80";
    EXPECT_EQ(page.to_user(stored), utf8);
}

TEST(Charset, OtherNamesAreRefused) {
    EXPECT_TRUE(host::known_charset("CP437"));
    EXPECT_TRUE(host::known_charset("Latin1"));
    for (const char* name : {"UTF-8", "CP850", "437", "LATIN-1"}) {
        EXPECT_FALSE(host::known_charset(name)) << name;
        EXPECT_THROW(Charset{name}, host::HostError) << name;
    }
}

// A text of several bytes a character, cut into two pieces at every byte:
// the converter gives the same bytes as for the whole text, also when the
// cut falls inside a character.
TEST(PieceConverter, ACharacterCutBetweenTwoPiecesIsConvertedWhole) {
    // "A", the euro sign (3 bytes), a G clef (4 bytes), "B" in UTF-8.
    const std::string utf8 =
        "A\xe2\x82\xac\xf0\x9d\x84\x9e"
        "B";
    const std::string utf16 = std::string(
        "A\0\xac\x20\x34\xd8\x1e\xdd"
        "B\0",
        10);
    host::PieceConverter converter("UTF-16LE", "UTF-8");
    for (std::size_t cut = 0; cut <= utf8.size(); ++cut) {
        std::string out = converter.piece(std::string_view(utf8).substr(0, cut));
        out += converter.piece(std::string_view(utf8).substr(cut));
        out += converter.end();
        EXPECT_EQ(out, utf16) << "cut at " << cut;
    }
}

TEST(PieceConverter, ACharacterCutOffForGoodIsMarkedAndTheNextTextStartsClean) {
    host::PieceConverter converter("UTF-16LE", "UTF-8");
    EXPECT_EQ(converter.piece("A\xe2\x82"), std::string("A\0", 2));
    EXPECT_EQ(converter.end(), "??");
    EXPECT_EQ(converter.piece("B"), std::string("B\0", 2));
    EXPECT_EQ(converter.piece("\xff"
                              "C"),
              std::string("?C\0", 3));
    EXPECT_EQ(converter.end(), "");
}

TEST(Charset, AReplyInPiecesConvertsAsTheWholeReply) {
    Charset page("CP437");
    const std::string stored = "\xda\xc4\xbf\r\n\xb3 \x90t\x82 \xb3\r\n\xc0\xc4\xd9";
    for (std::size_t cut = 0; cut <= stored.size(); ++cut) {
        std::string out = page.to_user_piece(std::string_view(stored).substr(0, cut));
        out += page.to_user_piece(std::string_view(stored).substr(cut));
        out += page.to_user_end();
        EXPECT_EQ(out, page.to_user(stored)) << "cut at " << cut;
    }
    Charset none;
    EXPECT_EQ(none.to_user_piece("\xda\xff"), "\xda\xff");
    EXPECT_EQ(none.to_user_end(), "");
}

}  // namespace
}  // namespace quelvan::test
