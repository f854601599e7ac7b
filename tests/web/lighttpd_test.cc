// The web view behind a real lighttpd on a copy of the demo site: status
// codes, headers and content of every kind of page, checked against the
// site's own files and against what the server program answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "common/text.h"
#include "feed_check.h"
#include "support/needs.h"
#include "web/request.h"
#include "web_fixture.h"

namespace quelvan::web {
namespace {

// Sends HTTP requests to a running lighttpd and judges the replies against the site's files or
// against the server programs' own answers. get(), server_ and the copied site in site_ come from
// DemoSiteServer; page() adds the checks that a good HTML reply must pass, and all_results() calls
// it for one result page after another. server_search() works on a second copy, so its changed
// configuration does not reach the served site. Tests that change files write to site_, while the
// last test needs that copy still equal to its source.
class WebThroughLighttpd : public DemoSiteServer {
  protected:
    // A 200 HTML page whose Content-Length is its body's length.
    test::HttpReply page(const std::string& target) {
        test::HttpReply reply = get(target);
        EXPECT_EQ(reply.status, 200) << target << "\n" << reply.body;
        expect_html(reply, target);
        return reply;
    }
    // The ASSERT macros need a function that returns void, so these checks cannot stand in page()
    // itself. A failed ASSERT leaves this helper, but the test that called it runs on.
    void expect_html(const test::HttpReply& reply, const std::string& target) {
        // Looks before calling at(), which would throw on a missing header; this way the
        // comparison fails with the target named.
        EXPECT_EQ(
            reply.headers.count("content-type") ? reply.headers.at("content-type") : "",
            "text/html; charset=utf-8")
            << target;
        ASSERT_TRUE(reply.headers.count("content-length")) << target;
        EXPECT_EQ(reply.headers.at("content-length"), std::to_string(reply.body.size()))
            << target;
        auto policy = reply.headers.find("content-security-policy");
        ASSERT_NE(policy, reply.headers.end()) << target;
        // The policy forbids loading whatever it does not allow by name. The page must agree with
        // it and carry no script.
        EXPECT_TRUE(has(policy->second, "default-src 'none'"));
        EXPECT_EQ(reply.body.rfind("<!DOCTYPE html>", 0), 0u) << target;
        EXPECT_EQ(reply.body.find("<script"), std::string::npos) << target;
    }

    // The numbers that the server program shows for a search of TECH.
    std::vector<int> server_search(const std::string& command) {
        test::TempDir copy;
        // The /. at the end of the source copies what is in the folder, not the folder itself, so
        // QUELVAN.CFG lands at the top of the copy.
        test::RunResult cp = test::run_program(
            "/bin/cp",
            {"-R", std::string(QUELVAN_SOURCE_DIR) + "/examples/demo-site/.",
             copy.path()},
            copy.path());
        EXPECT_EQ(cp.status, 0);
        // A search maximum that lists every match.
        std::string config = copy.read("QUELVAN.CFG");
        // The line ends on both sides make sure that a whole line of 20 is replaced and not part
        // of another; together they are the 6 characters. If no such line were found, replace()
        // would throw at npos.
        config.replace(config.find("\r\n20\r\n"), 6, "\r\n999\r\n");
        copy.write("QUELVAN.CFG", config);
        EXPECT_EQ(test::run_request("vorlen", "@WT <WT> *GOTO TECH", copy.path()).status,
                  0);
        EXPECT_EQ(test::run_request("quelvan", "!TECH @WT <WT> *" + command, copy.path())
                      .status,
                  0);
        std::vector<int> shown;
        std::string reply = copy.read("WT.OUT");
        std::size_t at = 0;
        // Walks the reply line by line. A last line without a line end is taken up to the end of
        // the text, and at then moves to the size, which ends the loop.
        while (at < reply.size()) {
            std::size_t end = reply.find("\r\n", at);
            std::string line = reply.substr(at, end - at);
            at = end == std::string::npos ? reply.size() : end + 2;
            // A line counts when it opens with a digit, unless it has four characters or fewer or
            // a colon in the fifth place. The length test comes before line[4] is read. atoi()
            // then takes the leading digits and ignores the rest.
            if (!line.empty() && line[0] >= '0' && line[0] <= '9' && line.size() > 4 &&
                line[4] != ':')
                shown.push_back(std::atoi(line.c_str()));
        }
        return shown;
    }

    // Every result page of a search, the numbers in order.
    std::vector<int> all_results(const std::string& query) {
        std::vector<int> all;
        // Steps by the page size, 20, and stops at the first page without a link to older entries.
        // The limit of 1000 ends the loop even if that link never went away. The query goes into
        // the address as given, so callers encode it.
        for (int start = 0; start < 1000; start += 20) {
            test::HttpReply reply =
                page("/bbs/TECH/search?" + query + "&start=" + std::to_string(start));
            std::vector<int> part = numbers(reply.body);
            all.insert(all.end(), part.begin(), part.end());
            if (!has(reply.body, "Older entries"))
                break;
            // Reached when more pages follow, and such a page must be full; the last one may be
            // shorter.
            EXPECT_EQ(part.size(), 20u);
        }
        return all;
    }
};

TEST_F(WebThroughLighttpd, IndexOfDatabases) {
    test::HttpReply reply = page("/bbs/");
    EXPECT_TRUE(has(reply.body, "<h1>Databases</h1>"));
    for (const char* part :
         {"<a href=\"/bbs/TECH\">TECH</a>", "Technical notes: antennas, feeders, power",
          "<a href=\"/bbs/NETS\">NETS</a>", "Weekly bulletins of the local nets",
          "<a href=\"/bbs/WX\">WX</a>", "Reports of the N0DEM-13 weather station"})
        EXPECT_TRUE(has(reply.body, part)) << part;
    // The address without the final slash must give the same bytes, not a redirect.
    EXPECT_EQ(page("/bbs").body, reply.body);
}

TEST_F(WebThroughLighttpd, ListAndNextPage) {
    test::HttpReply first = page("/bbs/TECH");
    std::vector<int> expected;
    // 161 down to 142, twenty numbers; the second page then begins at 141.
    for (int n = 161; n > 141; --n)
        expected.push_back(n);
    EXPECT_EQ(numbers(first.body), expected);  // LASTTECH holds 161
    EXPECT_TRUE(has(first.body, "href=\"/bbs/TECH?start=20\">Older entries</a>"));
    EXPECT_LT(first.body.size(), 10u * 1024);

    test::HttpReply second = page("/bbs/TECH?start=20");
    EXPECT_EQ(numbers(second.body).front(), 141);
    EXPECT_EQ(numbers(second.body).size(), 20u);
    // The way back from start=20 is the plain address, without start=0, so the first page keeps a
    // single address.
    EXPECT_TRUE(has(second.body, "href=\"/bbs/TECH\">Newer entries</a>"));

    // WX has wrapped: after file 0 come the highest numbers of its ring.
    std::vector<int> wx = numbers(page("/bbs/WX?start=20").body);
    ASSERT_EQ(wx.size(), 20u);
    // The first page takes twenty entries, so with no number missing this one starts at 9. Index 8
    // is then 1, index 9 is 0, and index 10 has gone round to 199.
    EXPECT_EQ(std::vector<int>(wx.begin() + 8, wx.begin() + 12),
              (std::vector<int>{1, 0, 199, 198}));
}

TEST_F(WebThroughLighttpd, SubjectSearchShowsWhatWhatShows) {
    std::vector<int> web = all_results("q=dipole+for&in=subject");
    std::vector<int> server = server_search("WHAT DIPOLE FOR");
    // Two empty lists would be equal and prove nothing, so the server must find something first.
    ASSERT_FALSE(server.empty());
    // Sorting both sides compares which entries are found and leaves their order out.
    std::sort(web.begin(), web.end());
    std::sort(server.begin(), server.end());
    EXPECT_EQ(web, server);
    // WHAT's one string is the web view's phrase.
    std::vector<int> phrase = all_results("q=%22dipole+for+40%22&in=subject");
    std::vector<int> what = server_search("WHAT DIPOLE FOR 40");
    // A fixed count, so the comparison below cannot pass on two empty lists.
    ASSERT_EQ(what.size(), 4u);
    std::sort(phrase.begin(), phrase.end());
    std::sort(what.begin(), what.end());
    EXPECT_EQ(phrase, what);
}

TEST_F(WebThroughLighttpd, SenderSearchShowsWhatFromShows) {
    // Lower case here and capitals in the server's command: the sender is matched without regard
    // to case.
    std::vector<int> web = all_results("q=g0fed&in=from");
    std::vector<int> server = server_search("FROM G0FED");
    ASSERT_FALSE(server.empty());
    std::sort(web.begin(), web.end());
    std::sort(server.begin(), server.end());
    EXPECT_EQ(web, server);
    test::HttpReply reply = page("/bbs/TECH/search?q=G0FED&in=from");
    EXPECT_TRUE(has(reply.body, "<td>G0FED</td>"));
    // The form comes back with the searched field still chosen.
    EXPECT_TRUE(has(reply.body, "<option value=\"from\" selected>"));
}

TEST_F(WebThroughLighttpd, FullTextSearchFindsEveryTextThatHoldsTheWords) {
    // The texts that hold LEGS in any letter case, read straight from the
    // site, newest first from 161 around the ring.
    std::vector<int> expected;
    for (int i = 0; i < 1000; ++i) {
        // Adding 1000 keeps the value from going negative: i = 0 gives 161, i = 161 gives 0, and i
        // = 162 gives 999.
        int n = (161 - i + 1000) % 1000;
        char name[32];
        std::snprintf(name, sizeof name, "site/db/tech/TECH.%03d", n);
        std::string text = test::slurp(site_.file(name));
        // The byte 0x1A ends a DOS text, so words after it must not count. Without one, find()
        // gives npos and the whole text is kept.
        text = text.substr(0, text.find('\x1a'));
        if (contains(upper(text), "LEGS"))
            expected.push_back(n);
    }
    // More than one page of results, so all_results() has to follow the links to older entries.
    // The comparison below is not sorted: newest first is part of what is checked.
    ASSERT_GT(expected.size(), 20u);
    EXPECT_EQ(all_results("q=Legs&in=text"), expected);
}

TEST_F(WebThroughLighttpd, TextPage) {
    test::HttpReply reply = page("/bbs/TECH/12");
    EXPECT_TRUE(has(reply.body,
                    "<h1>TECH 12: Battery time for portable: 40 Ah, 4 A on "
                    "transmit</h1>"));
    EXPECT_TRUE(has(reply.body, "<p>From W0QRP</p>"));
    // The run of spaces must survive, since tables in the texts are lined up with it.
    EXPECT_TRUE(has(reply.body, "  Battery              40 Ah, of which 80 % usable\n"));
    EXPECT_TRUE(has(reply.body, "href=\"/bbs/TECH/13\">Newer text (13)</a>"));
    EXPECT_TRUE(has(reply.body, "href=\"/bbs/TECH/11\">Older text (11)</a>"));
    // The link leads to the list page that holds this text. With no number missing, text 12 is 161
    // - 12 = 149 places from the newest, and the page of twenty that covers place 149 starts at
    // 140.
    EXPECT_TRUE(has(reply.body, "href=\"/bbs/TECH?start=140\">Back to the list</a>"));
    EXPECT_FALSE(has(reply.body, "\r"));
}

TEST_F(WebThroughLighttpd, ALongLineOfBoxCharactersComesBackWholeAndValid) {
    // Text 12 rewritten with a 100,000-byte line of CP437 box characters
    // (0xC4, U+2500) between two of 0xB3 (U+2502).
    std::string line(100000, '\xc4');
    line.front() = line.back() = '\xb3';
    site_.write("site/db/tech/TECH.012", "Table\r\n" + line + "\r\nend\r\n");
    test::HttpReply reply = page("/bbs/TECH/12");
    EXPECT_TRUE(is_utf8(reply.body));
    // No replacement character: each byte of the line has a counterpart in Unicode.
    EXPECT_FALSE(has(reply.body, "\xef\xbf\xbd"));
    std::string shown = "\xe2\x94\x82";
    // 100,000 characters less the two at the ends. Each grows from one byte to three, so a
    // conversion that cut its output inside a character would leave invalid UTF-8 somewhere along
    // this line.
    for (int i = 0; i < 99998; ++i)
        shown += "\xe2\x94\x80";
    EXPECT_TRUE(has(reply.body, "<pre>Table\n" + shown + "\xe2\x94\x82\nend\n</pre>"));
}

TEST_F(WebThroughLighttpd, ADataFileInTheWayIsPassedOverNotA500) {
    // A folder where text 160 (which holds LEGS) should be.
    ASSERT_EQ(std::remove(site_.file("site/db/tech/TECH.160").c_str()), 0);
    // The name now exists but cannot be read as a text, which is a different failure from a
    // missing file.
    site_.mkdir("site/db/tech/TECH.160");
    std::vector<int> found = all_results("q=legs&in=text");
    ASSERT_FALSE(found.empty());
    // With 160 passed over, 149 is the newest match, so the search went on after the obstacle and
    // did not end there.
    EXPECT_EQ(found.front(), 149);
    EXPECT_EQ(get("/bbs/TECH/160").status, 404);
}

// A header of a reply, "" when it has none.
std::string header(const test::HttpReply& reply, const std::string& name) {
    // Uses find() because operator[] would add an entry and is not allowed on a const map. Names
    // are looked up in lower case.
    auto at = reply.headers.find(name);
    return at == reply.headers.end() ? "" : at->second;
}

TEST_F(WebThroughLighttpd, ConditionalRequestsGet304UntilTheDatabaseChanges) {
    for (const char* target : {"/bbs/", "/bbs/TECH", "/bbs/TECH/12",
                               "/bbs/TECH/search?q=legs&in=text", "/bbs/TECH/feed"}) {
        SCOPED_TRACE(target);
        test::HttpReply full = get(target);
        ASSERT_EQ(full.status, 200);
        const std::string tag = header(full, "etag");
        const std::string modified = header(full, "last-modified");
        ASSERT_EQ(tag.front(), '"');
        ASSERT_FALSE(modified.empty());
        EXPECT_EQ(header(full, "cache-control"), "max-age=60");
        // Each validator is sent alone, to show that either one is enough for a 304.
        for (const std::string& condition :
             {"If-None-Match: " + tag, "If-Modified-Since: " + modified}) {
            test::HttpReply again =
                test::http_request(server_->port(), "GET", target, {condition});
            EXPECT_EQ(again.status, 304) << condition;
            EXPECT_TRUE(again.body.empty());
            EXPECT_EQ(header(again, "etag"), tag);
            EXPECT_EQ(header(again, "last-modified"), modified);
        }
    }
    // dbfile adds a text: the list, the search and the feed change.
    test::HttpReply list = get("/bbs/TECH");
    // Both replies are taken before the text is added; their validators are the old state that the
    // loop below sends back.
    test::HttpReply feed = get("/bbs/TECH/feed");
    test::RunResult add = test::run_program(
        test::program_path("dbfile"),
        {"add", "TECH", "--from", "N0NEW", "--subject", "A new text about LEGS and more"},
        site_.file("site"), "About legs\r\nsecond line\r\n");
    ASSERT_EQ(add.status, 0) << add.out << add.err;
    for (const auto* before : {&list, &feed}) {
        const std::string target = before == &list ? "/bbs/TECH" : "/bbs/TECH/feed";
        // Both old validators go along. The tag decides when both are present, so the result does
        // not hang on whether a file's time moved to another second.
        test::HttpReply after = test::http_request(
            server_->port(), "GET", target,
            {"If-None-Match: " + header(*before, "etag"),
             "If-Modified-Since: " + header(*before, "last-modified")});
        EXPECT_EQ(after.status, 200) << target;
        EXPECT_NE(header(after, "etag"), header(*before, "etag")) << target;
        EXPECT_TRUE(has(after.body, "A new text about LEGS and more")) << target;
    }
}

TEST_F(WebThroughLighttpd, TheFeedThroughTheWebServerAndAFeedParser) {
    test::HttpReply reply = get("/bbs/TECH/feed");
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(header(reply, "content-type"), "application/atom+xml; charset=utf-8");
    EXPECT_EQ(header(reply, "content-length"), std::to_string(reply.body.size()));
    // Placed after the checks that need no parser, so those still run where it is missing.
    SKIP_UNLESS_AVAILABLE(
        feed_parser_available(),
        "Debian's python3-feedparser (apt-get install python3-feedparser)");
    ParsedFeed feed = parse_feed(reply.body);
    ASSERT_TRUE(feed.ran) << feed.error;
    EXPECT_FALSE(feed.bozo) << feed.bozo_exception;
    EXPECT_EQ(feed.version, "atom10");
    ASSERT_EQ(feed.entries.size(), 20u);
    // The port belongs to the running server, so the expected links are built from it.
    const std::string base =
        "http://127.0.0.1:" + std::to_string(server_->port()) + "/bbs/TECH/";
    EXPECT_EQ(feed.entries[0].link, base + "161");
    EXPECT_EQ(feed.entries[19].link, base + "142");
    EXPECT_EQ(feed.entries[0].title, "Battery time for portable: 12 Ah, 8 A on transmit");
    EXPECT_EQ(feed.entries[0].author, "PA0LOP");
    EXPECT_EQ(feed.entries[0].summary.rfind("Battery time for portable: 12 Ah", 0), 0u);
    // Each entry's link is a page of the view.
    EXPECT_EQ(get("/bbs/TECH/161").status, 200);
}

TEST_F(WebThroughLighttpd, HeadGivesTheHeadersAlone) {
    test::HttpReply full = page("/bbs/TECH");
    // The length must be that of the body a GET would bring, although none is sent.
    test::HttpReply head = get("/bbs/TECH", "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());
    EXPECT_EQ(head.headers["content-length"], std::to_string(full.body.size()));
}

TEST_F(WebThroughLighttpd, NotFound) {
    // lighttpd itself refuses a path that climbs out of /bbs.
    EXPECT_EQ(get("/bbs/..%2FQUELVAN.CFG").status, 404);
    // Near misses of valid addresses: a number past the ring of WX, whose highest is 199, a number
    // with a letter after it, one path part too many, and names of real files of the site that are
    // not databases or texts.
    for (const char* target :
         {"/bbs/NOPE", "/bbs/TECH/999", "/bbs/WX/200", "/bbs/TECH/12a", "/bbs/TECH/1/2",
          "/bbs/TECH/%2E%2E%2FQUELVAN.CFG", "/bbs/LASTTECH", "/bbs/TECH/TECH.012"}) {
        test::HttpReply reply = get(target);
        EXPECT_EQ(reply.status, 404) << target;
        expect_html(reply, target);
        EXPECT_TRUE(has(reply.body, "<h1>404 Not Found</h1>")) << target;
        // The site's header and a way on, and nothing of a file the path
        // names (QUELVAN.CFG's further lines, the newest number).
        EXPECT_TRUE(
            has(reply.body, "<header><p><a href=\"/bbs/\">N0DEM DEMONSTRATION BBS"))
            << target;
        EXPECT_TRUE(has(reply.body, "<li><a href=\"/bbs/\">The databases</a></li>"));
        EXPECT_FALSE(has(reply.body, "data server at N0DEM")) << target;
        EXPECT_FALSE(has(reply.body, "db/tech/")) << target;
    }
    // The message repeats what was asked for, so the reader can tell a wrong number from a wrong
    // database.
    EXPECT_TRUE(has(get("/bbs/TECH/999").body, "<p>TECH has no text 999.</p>"));
    EXPECT_TRUE(has(get("/bbs/NOPE").body, "<p>There is no database NOPE here.</p>"));
    // The refusal is logged by the web server, one line from the program.
    EXPECT_TRUE(has(server_->cgi_log(), "quelvan-web: 404 database not offered"))
        << server_->cgi_log();
}

TEST_F(WebThroughLighttpd, BadRequests) {
    // A value that is not a number, one out of range, an unknown parameter, an unknown field to
    // search, a parameter given twice, and start on a page that has no further pages. Each is
    // refused rather than ignored.
    for (std::string target : {"/bbs/TECH?start=abc", "/bbs/TECH?start=5000",
                               "/bbs/TECH?x=1", "/bbs/TECH/search?q=a&in=everything",
                               "/bbs/TECH/search?q=a&q=b", "/bbs/?start=20"}) {
        test::HttpReply reply = get(target);
        EXPECT_EQ(reply.status, 400) << target;
        expect_html(reply, target);
    }
    // With q= in front the query string is 402 characters. The log line checked below shows that
    // the program refused it, not lighttpd.
    test::HttpReply longer = get("/bbs/TECH/search?q=" + std::string(400, 'a'));
    EXPECT_EQ(longer.status, 400);
    EXPECT_TRUE(has(server_->cgi_log(), "quelvan-web: 400 query string longer"))
        << server_->cgi_log();
    // Bytes that are not UTF-8, and control characters, lighttpd refuses
    // itself.
    for (const char* target : {"/bbs/TECH/search?q=%FF%FE", "/bbs/TECH/search?q=%C0%AF",
                               "/bbs/TECH/search?q=a%01b"})
        EXPECT_EQ(get(target).status, 400) << target;
    EXPECT_EQ(get("/bbs/TECH", "POST").status, 405);
}

TEST_F(WebThroughLighttpd, TheSiteStaysAsItWas) {
    page("/bbs/");
    page("/bbs/TECH/12");
    page("/bbs/TECH/search?q=legs&in=text");
    // Runs after the requests, so a file that they changed, added or removed would show. diff -r
    // also reports names found on one side alone, and its status is 0 when it finds no difference.
    test::RunResult diff =
        test::run_program("/usr/bin/diff",
                          {"-r", std::string(QUELVAN_SOURCE_DIR) + "/examples/demo-site",
                           site_.file("site")},
                          site_.path());
    EXPECT_EQ(diff.status, 0) << diff.out;
}

}  // namespace
}  // namespace quelvan::web
