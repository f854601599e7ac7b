// Escaping what comes from files and requests. (The site's code page to
// UTF-8 is tested with the converter, in tests/common/code_page_test.cc.)
#include "web/html.h"

#include <gtest/gtest.h>

namespace quelvan::web {
namespace {

// Gives the string helpers of web/html.h fixed input and compares the exact output: escape() for
// text and attributes, url_part() for pieces of an address, page_start() for the head of a page.
// The tests share no state and need no order.
TEST(WebEscape, MarkupCharacters) {
    struct Case {
        std::string in, out;
    };
    // An & is escaped even where it seems to begin an entity, so text that reads &amp; is shown as
    // typed. Tab and newline pass, while other control characters, carriage return included,
    // become U+FFFD. The row with a zero byte states its length, 5, because a plain literal would
    // end at the zero.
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
    // The broken sequence must not swallow the < after it, which still has to be escaped.
    EXPECT_EQ(escape("\xc3<"), "\xef\xbf\xbd&lt;");
    // An overlong spelling of <, which UTF-8 forbids; below it come a surrogate and a four-byte
    // character cut after three.
    EXPECT_EQ(escape("\xc0\xbc"), "\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(escape("\xed\xa0\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(escape("\xf0\x9f\x93"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(WebEscape, UrlParts) {
    EXPECT_EQ(url_part("TECH"), "TECH");
    EXPECT_EQ(url_part("a b&c=d/e?f#g"), "a%20b%26c%3Dd%2Fe%3Ff%23g");
    EXPECT_EQ(url_part("<\"'>"), "%3C%22%27%3E");
    // Encoding goes byte by byte, so one two-byte character gives two escapes; the marks ~ - . _
    // stay as they are.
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

}  // namespace
}  // namespace quelvan::web
