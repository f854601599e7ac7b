// Taking a CGI request apart: which page, which parameters, and what is
// refused with which status before any file is read.
#include "web/request.h"

#include <gtest/gtest.h>

namespace quelvan::web {
namespace {

// Takes the path first, since most cases vary it, while CgiInput wants method, query, path and
// script name in that order.
CgiInput get(std::string path, std::string query = "") {
    return CgiInput{"GET", std::move(query), std::move(path), "/bbs"};
}

TEST(WebRequest, PagesNamedByThePath) {
    struct Case {
        std::string path, query;
        PageKind kind;
        std::string database;
        // Both are 0 where the request names none, so a text number 0 is told from no number by
        // the kind alone.
        int number, start;
    };
    // The database name comes back in capitals and one trailing slash is dropped, so "/tech/"
    // gives TECH. Leading zeros are plain decimal: "042" is 42 and "0999" is 999, the highest
    // start taken.
    const Case cases[] = {
        {"", "", PageKind::Index, "", 0, 0},
        {"/", "", PageKind::Index, "", 0, 0},
        {"/TECH", "", PageKind::List, "TECH", 0, 0},
        {"/tech/", "", PageKind::List, "TECH", 0, 0},
        {"/WX", "start=40", PageKind::List, "WX", 0, 40},
        {"/WX", "start=0999", PageKind::List, "WX", 0, 999},
        {"/TECH/42", "", PageKind::Text, "TECH", 42, 0},
        {"/TECH/042/", "", PageKind::Text, "TECH", 42, 0},
        {"/TECH/0", "", PageKind::Text, "TECH", 0, 0},
        {"/TECH/search", "", PageKind::Search, "TECH", 0, 0},
        {"/TECH/search", "q=a&in=from&start=20", PageKind::Search, "TECH", 0, 20},
    };
    for (const auto& c : cases) {
        ParsedRequest parsed = parse_request(get(c.path, c.query));
        // An assertion, because the checks below dereference the page; a missing one ends the test
        // here instead of reading an empty optional.
        ASSERT_TRUE(parsed.page) << c.path << "?" << c.query;
        EXPECT_FALSE(parsed.refusal);
        EXPECT_EQ(parsed.page->kind, c.kind) << c.path;
        EXPECT_EQ(parsed.page->database, c.database) << c.path;
        EXPECT_EQ(parsed.page->number, c.number) << c.path;
        EXPECT_EQ(parsed.page->start, c.start) << c.path;
        EXPECT_FALSE(parsed.page->head_only);
    }
}

TEST(WebRequest, SearchWordsAndScope) {
    struct Case {
        std::string query;
        // Empty words and no words are different results: "q=" and a bare "q" give an empty
        // string, while "in=text" without q gives nullopt.
        std::optional<std::string> words;
        Scope scope;
    };
    // The scope is Subject when "in" is absent, and the order of the parameters makes no
    // difference. The expected UTF-8 literal is split before its last "e" because a hex escape
    // would otherwise take that letter as a further digit.
    const Case cases[] = {
        {"q=dipole", "dipole", Scope::Subject},
        {"q=dipole+for+40&in=subject", "dipole for 40", Scope::Subject},
        {"in=from&q=N0CALL", "N0CALL", Scope::From},
        {"q=%3Cscript%3E%26%22&in=text", "<script>&\"", Scope::FullText},
        {"q=Gr%C3%B6%C3%9Fe",
         "Gr\xc3\xb6\xc3\x9f"
         "e",
         Scope::Subject},
        {"q=", "", Scope::Subject},
        {"q", "", Scope::Subject},
        {"in=text", std::nullopt, Scope::FullText},
    };
    for (const auto& c : cases) {
        ParsedRequest parsed = parse_request(get("/TECH/search", c.query));
        ASSERT_TRUE(parsed.page) << c.query;
        EXPECT_EQ(parsed.page->words, c.words) << c.query;
        EXPECT_EQ(parsed.page->scope, c.scope) << c.query;
    }
}

TEST(WebRequest, RefusedRequests) {
    struct Case {
        std::string method, path, query;
        int status;
    };
    // Both lengths are built from the limits, so they follow a change of them: the query is two
    // bytes over its limit, counting "q=", and the words are one byte over theirs.
    const std::string long_query = "q=" + std::string(kMaxQueryLength, 'a');
    const std::string long_words = "q=" + std::string(kMaxWordsLength + 1, 'a');
    // The status tells the kind of refusal: 404 for a path that names no page, 400 for a known
    // page with bad parameters, 405 for a method other than GET and HEAD. Several cases sit just
    // past a limit, such as text 1000 and start 1000 where 999 is the last. Escapes are judged by
    // what they decode to, so "%00", a carriage return and bytes that are not UTF-8 are refused
    // although the escapes themselves are well formed.
    const Case cases[] = {
        // Not a page of the view.
        {"GET", "/TECH/43a", "", 404},
        {"GET", "/TECH/1000", "", 404},
        {"GET", "/TECH/-1", "", 404},
        {"GET", "/TECH/42/x", "", 404},
        {"GET", "/TECH//", "", 404},
        {"GET", "//", "", 404},
        {"GET", "TECH", "", 404},
        {"GET", "/TE CH", "", 404},
        {"GET", "/TECH/SEARCH", "", 404},
        {"GET", "/../QUELVAN.CFG", "", 404},
        {"GET", "/TECH/../../etc/passwd", "", 404},
        {"GET", "/\x01TECH", "", 404},
        {"GET", "/" + std::string(kMaxPathLength, 'A'), "", 404},
        // Parameters the page does not take, or not well formed.
        {"GET", "/", "start=20", 400},
        {"GET", "/TECH/42", "start=20", 400},
        {"GET", "/TECH", "q=x", 400},
        {"GET", "/TECH", "start=abc", 400},
        {"GET", "/TECH", "start=-1", 400},
        {"GET", "/TECH", "start=1000", 400},
        {"GET", "/TECH", "start=", 400},
        {"GET", "/TECH", "start=20&start=40", 400},
        {"GET", "/TECH", "=20", 400},
        {"GET", "/TECH/search", "q=%zz", 400},
        {"GET", "/TECH/search", "q=%4", 400},
        {"GET", "/TECH/search", "q=a%", 400},
        {"GET", "/TECH/search", "q=a&in=body", 400},
        {"GET", "/TECH/search", "q=%00", 400},
        {"GET", "/TECH/search", "q=a%0Db", 400},
        {"GET", "/TECH/search", "q=%FF", 400},
        {"GET", "/TECH/search", "q=%C0%AF", 400},
        {"GET", "/TECH/search", long_words, 400},
        {"GET", "/TECH/search", long_query, 400},
        // Only pages are shown.
        {"POST", "/TECH", "", 405},
        {"PUT", "/", "", 405},
        {"", "/", "", 405},
    };
    for (const auto& c : cases) {
        ParsedRequest parsed = parse_request(CgiInput{c.method, c.query, c.path, ""});
        ASSERT_TRUE(parsed.refusal) << c.method << " " << c.path << "?" << c.query;
        // A result holds either a page or a refusal, not both; the accepted cases above check the
        // other half.
        EXPECT_FALSE(parsed.page);
        EXPECT_EQ(parsed.refusal->status, c.status)
            << c.method << " " << c.path << "?" << c.query;
        EXPECT_FALSE(parsed.refusal->reason.empty());
    }
}

TEST(WebRequest, HeadIsAPageWithoutBody) {
    // HEAD is parsed like GET, parameters included, and differs only in the flag.
    ParsedRequest parsed = parse_request(CgiInput{"HEAD", "start=20", "/TECH", ""});
    ASSERT_TRUE(parsed.page);
    EXPECT_TRUE(parsed.page->head_only);
    EXPECT_EQ(parsed.page->start, 20);
}

TEST(WebRequest, QueryStringDecoding) {
    // The string is split at "&" and "=" before the escapes are decoded, so "x%3Dy%26z" stays one
    // value and becomes "x=y&z". A name without "=" is kept with an empty value.
    auto pairs = parse_query("a=1+2&b=%41%62&c=&d&e=x%3Dy%26z");
    ASSERT_TRUE(pairs);
    EXPECT_EQ(pairs->at("a"), "1 2");
    EXPECT_EQ(pairs->at("b"), "Ab");
    EXPECT_EQ(pairs->at("c"), "");
    EXPECT_EQ(pairs->at("d"), "");
    EXPECT_EQ(pairs->at("e"), "x=y&z");
    EXPECT_EQ(pairs->size(), 5u);
    // An empty query is a success with no pairs, unlike the failures below, which give no map at
    // all: a repeated name, an empty pair between two "&", and an escape with a digit that is not
    // hexadecimal.
    EXPECT_TRUE(parse_query("")->empty());
    EXPECT_FALSE(parse_query("a=1&a=2"));
    EXPECT_FALSE(parse_query("a=1&&b=2"));
    EXPECT_FALSE(parse_query("a=%g1"));
}

TEST(WebRequest, Utf8Check) {
    EXPECT_TRUE(is_utf8("plain"));
    EXPECT_TRUE(is_utf8("\xc3\xbc"));           // u with diaeresis
    EXPECT_TRUE(is_utf8("\xe2\x82\xac"));       // euro sign
    EXPECT_TRUE(is_utf8("\xf0\x9f\x93\xbb"));   // radio
    EXPECT_FALSE(is_utf8("\x81"));              // a CP437 byte
    EXPECT_FALSE(is_utf8("\xc3"));              // cut short
    // These two bytes would decode to 0x2F, the slash, which must be written as one byte; the
    // three-byte form on the next line gives the same value.
    EXPECT_FALSE(is_utf8("\xc0\xaf"));          // overlong
    EXPECT_FALSE(is_utf8("\xe0\x80\xaf"));      // overlong
    // The bits give 0xD800, the first of the surrogates, which UTF-8 does not allow.
    EXPECT_FALSE(is_utf8("\xed\xa0\x80"));      // surrogate
    // The bits give 0x110000, one past the last code point.
    EXPECT_FALSE(is_utf8("\xf4\x90\x80\x80"));  // above U+10FFFF
    // A continuation byte must begin with the bits 10, and 0x28 begins with 00.
    EXPECT_FALSE(is_utf8("\xc3\x28"));          // no continuation
}

}  // namespace
}  // namespace quelvan::web
