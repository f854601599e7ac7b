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

}  // namespace
}  // namespace quelvan::test
