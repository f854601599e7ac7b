// Escaping what comes from files and requests, and turning the site's code
// page into UTF-8.
#include "web/html.h"

#include <gtest/gtest.h>

#include "common/execution_error.h"
#include "web/charset.h"

namespace quelvan::web {
namespace {

TEST(WebEscape, MarkupCharacters) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"&amp;", "&amp;amp;"},
        {"say \"73\"", "say &quot;73&quot;"},
        {"it's", "it&#39;s"},
        {"\" onmouseover=\"x", "&quot; onmouseover=&quot;x"},
        {"a\tb\nc", "a\tb\nc"},
        {"bell\x07", "bell\xef\xbf\xbd"},
        {std::string("nul\0x", 5), "nul\xef\xbf\xbdx"},
        {"cr\r", "cr\xef\xbf\xbd"},
        {"del\x7f", "del\xef\xbf\xbd"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escape(c.in), c.out) << c.in;
}

TEST(WebEscape, BytesAbove127) {
    // Well-formed UTF-8 passes; every byte of a broken sequence is replaced.
    EXPECT_EQ(escape("Gr\xc3\xb6\xc3\x9f"
                     "e"),
              "Gr\xc3\xb6\xc3\x9f"
              "e");
    EXPECT_EQ(escape("\xe2\x82\xac 5"), "\xe2\x82\xac 5");
    EXPECT_EQ(escape("\x81"), "\xef\xbf\xbd");
    EXPECT_EQ(escape("\xc3<"), "\xef\xbf\xbd&lt;");
    EXPECT_EQ(escape("\xc0\xbc"), "\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(escape("\xed\xa0\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(escape("\xf0\x9f\x93"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(WebEscape, UrlParts) {
    EXPECT_EQ(url_part("TECH"), "TECH");
    EXPECT_EQ(url_part("a b&c=d/e?f#g"), "a%20b%26c%3Dd%2Fe%3Ff%23g");
    EXPECT_EQ(url_part("<\"'>"), "%3C%22%27%3E");
    EXPECT_EQ(url_part("\xc3\xbc~-._"), "%C3%BC~-._");
    EXPECT_EQ(url_part("%"), "%25");
}

TEST(WebEscape, PageStartEscapesTheTitle) {
    std::string start = page_start("<b>&");
    EXPECT_NE(start.find("<title>&lt;b&gt;&amp;</title>"), std::string::npos);
    EXPECT_NE(start.find("name=\"viewport\""), std::string::npos);
    EXPECT_NE(start.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_EQ(start.find("<script"), std::string::npos);
}

TEST(WebCharset, Cp437ToUtf8) {
    Charset cp437("CP437");
    EXPECT_EQ(cp437.to_utf8("plain <ascii>"), "plain <ascii>");
    // u-umlaut, U-umlaut, sharp s, box corner, degree sign.
    EXPECT_EQ(cp437.to_utf8("\x81\x9a\xe1\xc9\xf8"),
              "\xc3\xbc\xc3\x9c\xc3\x9f\xe2\x95\x94\xc2\xb0");
    EXPECT_EQ(cp437.to_utf8("12\xf8"
                            "C"),
              "12\xc2\xb0"
              "C");
}

TEST(WebCharset, Utf8BackToTheCodePage) {
    Charset cp437("CP437");
    EXPECT_EQ(cp437.from_utf8("dipole"), "dipole");
    EXPECT_EQ(cp437.from_utf8("Gr\xc3\xb6\xc3\x9f"
                              "e"),
              "Gr\x94\xe1"
              "e");
    EXPECT_EQ(cp437.from_utf8("\xe2\x82\xac"), std::nullopt);  // no euro sign in CP437
}

TEST(WebCharset, OtherCodePagesAndUnmappedBytes) {
    Charset latin1("ISO-8859-1");
    EXPECT_EQ(latin1.to_utf8("\xfc"), "\xc3\xbc");
    // CP1252 leaves 0x81 unmapped: it becomes the replacement character.
    Charset cp1252("CP1252");
    EXPECT_EQ(cp1252.to_utf8("a\x81"
                             "b\x80"),
              "a\xef\xbf\xbd"
              "b\xe2\x82\xac");
    // UTF-8 as the site's code page: broken bytes are replaced too.
    Charset utf8("UTF-8");
    EXPECT_EQ(utf8.to_utf8("\xc3\xbc\xff"), "\xc3\xbc\xef\xbf\xbd");
}

TEST(WebCharset, UnknownCodePage) {
    EXPECT_THROW(Charset("NO-SUCH-CODE-PAGE-42"), ExecutionError);
}

}  // namespace
}  // namespace quelvan::web
