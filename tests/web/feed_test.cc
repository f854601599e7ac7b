// The Atom feed of a database, made in-process: the newest 20 entries with
// their links, senders and summaries, linked from the index and the list,
// and read without complaint by a real feed parser.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "feed_check.h"
#include "memory_site.h"
#include "page_text.h"
#include "web/http_time.h"

namespace quelvan::web {
namespace {

// Compares feeds and pages from the WebPages fixture with exact pieces of markup, then gives the
// feeds to parse_feed() for an independent reading. server() supplies the host and port that the
// feed's absolute links are built from; the requests for HTML pages do without it, as the links
// checked there start with a slash. File times come from files_, so a test that expects a certain
// date sets it before get(). The parser test is skipped where the parser is not installed.
CgiEnvironment server(const std::string& name, const std::string& port) {
    CgiEnvironment environment;
    environment.server_name = name;
    environment.server_port = port;
    return environment;
}

TEST_F(WebPages, TheFeedHoldsTheNewestTwentyEntries) {
    files_.times["db/tech/TECH.024"] = 1767225599;  // 2025-12-31T23:59:59Z
    // 599 seconds before entry 24, which leaves entry 24 with the later time of the two.
    files_.times["db/tech/TECH.023"] = 1767225000;
    Response r = get("/TECH/feed", "", server("bbs.example.org", "8437"));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.content_type, "application/atom+xml; charset=utf-8");
    EXPECT_EQ(r.body.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed "
                           "xmlns=\"http://www.w3.org/2005/Atom\">\n",
                           0),
              0u);
    // 8437 is not the default port of http, so it has to appear in the links.
    EXPECT_TRUE(has(r.body,
                    "<link rel=\"self\" type=\"application/atom+xml\" "
                    "href=\"http://bbs.example.org:8437/cgi-bin/bbs/TECH/feed\"/>"));
    EXPECT_TRUE(has(r.body, "<updated>2025-12-31T23:59:59Z</updated>\n<author>"));
    // The id is the entry's link with the file's time after a #. Should the number be used again
    // for a later text, the new time makes it a new id, and a reader does not take it for the old
    // entry.
    EXPECT_TRUE(has(r.body,
                    "<entry>\n<title>Note 24</title>\n<link rel=\"alternate\" "
                    "type=\"text/html\" href=\"http://bbs.example.org:8437/cgi-bin/"
                    "bbs/TECH/24\"/>\n<id>http://bbs.example.org:8437/cgi-bin/bbs/"
                    "TECH/24#1767225599</id>\n<updated>2025-12-31T23:59:59Z</updated>\n"
                    "<author><name>W1AW</name></author>\n<summary type=\"text\">Note "
                    "24\nbody of note 24</summary>\n</entry>"));
    // The same twenty as the list page, in its order.
    std::vector<int> listed = numbers(get("/TECH").body);
    std::vector<int> fed;
    // Takes the number from each entry's alternate link. Stopping the title at the first < is
    // enough, because a < inside a title is escaped.
    const std::regex link(
        "<entry>\n<title>[^<]*</title>\n<link rel=\"alternate\" "
        "type=\"text/html\" href=\"[^\"]*/TECH/([0-9]+)\"/>");
    // The iterator refers to the pattern and does not copy it, so the pattern is a named object
    // that outlives the loop.
    for (auto it = std::sregex_iterator(r.body.begin(), r.body.end(), link);
         it != std::sregex_iterator(); ++it)
        fed.push_back(std::stoi((*it)[1]));
    EXPECT_EQ(fed, listed);
    // Converted from the code page.
    EXPECT_TRUE(has(r.body,
                    "<summary type=\"text\">\xc3\xbc"
                    "ber die Antenne: 12\xc2\xb0"
                    "C\nline two\nline three\nend</summary>"));
}

TEST_F(WebPages, TheIndexAndTheListLinkTheFeeds) {
    Response index = get("/");
    EXPECT_TRUE(has(index.body,
                    "<link rel=\"alternate\" type=\"application/atom+xml\" "
                    "title=\"TECH: newest entries\" href=\"/cgi-bin/bbs/TECH/feed\">"));
    EXPECT_TRUE(has(index.body,
                    "<link rel=\"alternate\" type=\"application/atom+xml\" "
                    "title=\"RING: newest entries\" href=\"/cgi-bin/bbs/RING/feed\">"));
    EXPECT_TRUE(has(index.body,
                    "<dd><a type=\"application/atom+xml\" "
                    "href=\"/cgi-bin/bbs/TECH/feed\">Feed of the newest entries</a>"));
    Response list = get("/TECH");
    EXPECT_TRUE(has(list.body,
                    "<link rel=\"alternate\" type=\"application/atom+xml\" "
                    "title=\"TECH: newest entries\" href=\"/cgi-bin/bbs/TECH/feed\">"));
    // Feed readers look for this link in the head. Were it missing, find() would give npos, the
    // largest value, and the comparison would fail as well.
    EXPECT_LT(list.body.find("<link rel=\"alternate\""), list.body.find("</head>"));
    EXPECT_TRUE(
        has(list.body, "href=\"/cgi-bin/bbs/TECH/feed\">Follow TECH in a feed reader"));
    EXPECT_EQ(get("/HIDE/feed").status, 404);
    // The feed has no further pages, so start is refused and not silently ignored.
    EXPECT_EQ(get("/TECH/feed", "start=20").status, 400);
}

TEST_F(WebPages, AFeedParserReadsTheFeedsWithoutComplaint) {
    SKIP_UNLESS_AVAILABLE(
        feed_parser_available(),
        "Debian's python3-feedparser (apt-get install python3-feedparser)");
    for (const char* db : {"TECH", "RING"}) {
        SCOPED_TRACE(db);
        Response r = get(std::string("/") + db + "/feed", "", server("127.0.0.1", "80"));
        ASSERT_EQ(r.status, 200);
        ParsedFeed feed = parse_feed(r.body);
        // Tells a parser that failed to run from a feed that it found fault with.
        ASSERT_TRUE(feed.ran) << feed.error;
        EXPECT_FALSE(feed.bozo) << feed.bozo_exception;
        EXPECT_EQ(feed.version, "atom10");
        EXPECT_EQ(feed.title, std::string(db) + " - TEST BBS");
        ASSERT_EQ(feed.entries.size(), 20u);
    }
    ParsedFeed tech = parse_feed(get("/TECH/feed", "", server("127.0.0.1", "80")).body);
    // Has to stop the test on failure, because the lines below index up to entry 19.
    ASSERT_EQ(tech.entries.size(), 20u);
    EXPECT_EQ(tech.entries[0].title, "Note 24");
    // Port 80 is left out of the link, being the default of http.
    EXPECT_EQ(tech.entries[0].link, "http://127.0.0.1/cgi-bin/bbs/TECH/24");
    EXPECT_EQ(tech.entries[0].author, "W1AW");
    EXPECT_EQ(tech.entries[0].summary, "Note 24\nbody of note 24");
    // This test sets no file time, and the entry then carries the epoch.
    EXPECT_EQ(tech.entries[0].updated, "1970-01-01T00:00:00Z");
    // The hostile subject of entry 3 is not on the first page of TECH; the
    // text of entry 5 is converted.
    EXPECT_EQ(tech.entries[19].title, "Note 4");
    // Without a gap, index 18 would be entry 6, as 24 - 18 = 6. One number in between has no
    // entry, so entry 5 stands here and entry 4 is the last of the twenty.
    EXPECT_EQ(tech.entries[18].title, "Antenna Notes for 40 m");
    EXPECT_EQ(tech.entries[18].summary,
              "\xc3\xbc"
              "ber die Antenne: 12\xc2\xb0"
              "C\nline two\nline three\nend");
}

}  // namespace
}  // namespace quelvan::web
