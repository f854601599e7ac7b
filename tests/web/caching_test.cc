// HTTP caching in-process: the dates, the entity tags, and what a page
// answers to a conditional request before and after the database changes.

#include <gtest/gtest.h>

#include <string>

#include "memory_site.h"
#include "page_text.h"
#include "web/caching.h"
#include "web/http_time.h"

namespace quelvan::web {
namespace {

// Works from the inside out: tables of inputs check the date, tag and setting helpers, then whole
// pages are asked for through the WebPages fixture, and the last test looks at the text that
// cgi_output() makes of a 304. The fixture's files_ and settings_ are the shared state, so a page
// test sets file times, bytes or the maximum age before it calls get(). A conditional request
// needs a full reply first: header() reads the validator off it, and if_none_match() or
// if_modified_since() wraps that value for the next get().
TEST(WebHttpTime, DatesBothWays) {
    EXPECT_EQ(http_date(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(http_date(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(rfc3339_time(784111777), "1994-11-06T08:49:37Z");
    // The last second of a year, so a slip of one in the day or month arithmetic would print a
    // date in 2026.
    EXPECT_EQ(rfc3339_time(1767225599), "2025-12-31T23:59:59Z");
    // The first three rows are one instant in the three forms an HTTP date may take; the asctime
    // form pads its day with a space. Most refused rows spoil a single part of a good date: the
    // zone UTC, the month Foo, the hour 25, a one-digit day, the day 00.
    const struct {
        const char* text;
        // Empty for text that is not a date. The row for 1970 gives 0, so 0 is a real result and
        // cannot double as the sign of failure.
        std::optional<std::int64_t> seconds;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
        {"Sun Nov  6 08:49:37 1994", 784111777},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"Wed, 31 Dec 2025 23:59:59 GMT", 1767225599},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
        {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 25:49:37 GMT", std::nullopt},
        {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 00 Nov 1994 08:49:37 GMT", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_http_date(c.text), c.seconds) << c.text;
}

TEST(WebEntityTags, StrongTagsOfTheBytesAndHowIfNoneMatchNamesThem) {
    const std::string tag = entity_tag("text/html", "<p>a</p>");
    // Equal input must give an equal tag on a later call, or a client's copy could not be
    // confirmed. The media type counts as well as the bytes: the same body served as Atom is a
    // different answer.
    EXPECT_EQ(tag, entity_tag("text/html", "<p>a</p>"));
    EXPECT_NE(tag, entity_tag("text/html", "<p>b</p>"));
    EXPECT_NE(tag, entity_tag("application/atom+xml", "<p>a</p>"));
    EXPECT_EQ(tag.front(), '"');
    EXPECT_EQ(tag.back(), '"');
    // "<p>a</p>" is 8 bytes, so the tag opens with a quote, 8 and a dash. rfind() from position 0
    // can match at the start and nowhere else.
    EXPECT_EQ(tag.rfind("\"8-", 0), 0u);  // the length first
    // The header is a list, and one matching member is enough, with or without spaces around the
    // commas. A leading W/ is ignored, because If-None-Match compares weakly. A tag that has lost
    // its opening quote names nothing.
    const struct {
        std::string header;
        bool names;
    } cases[] = {
        {tag, true},
        {"*", true},
        {" * ", true},
        {"W/" + tag, true},
        {"\"x\", " + tag, true},
        {"\"x\",W/" + tag + " ,\"y\"", true},
        {"\"x\"", false},
        {"", false},
        {tag.substr(1), false},
        {"W/\"x\"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names_tag(c.header, tag), c.names) << c.header;
}

TEST(WebSettingsRead, MaxAgeAndTheFeedsOrigin) {
    // The range is 0 to 86400, one day in seconds, with both ends allowed; 86401 is the first
    // value past it. Digits followed by something else are refused whole: "60s" is not read as 60.
    EXPECT_EQ(max_age_setting("0"), 0);
    EXPECT_EQ(max_age_setting("300"), 300);
    EXPECT_EQ(max_age_setting("86400"), 86400);
    for (const char* bad : {"", "-1", "86401", "1e3", "60s", " 60", "9999999"})
        EXPECT_FALSE(max_age_setting(bad)) << bad;

    const struct {
        std::string origin;
        // Rows fill this by position. "on" in the third place or "https" in the fourth makes the
        // scheme https; the last two places are the host name and the port.
        CgiEnvironment environment;
        // A scheme's own port is left out, 80 for http and 443 for https, while 8443 stays. A port
        // that is not a number is dropped, and a name that could break out of an attribute gives
        // way to localhost. A configured origin comes back as it is, whatever host the request
        // names.
        std::string expected;
    } cases[] = {
        {"", {"", "", "", "", "bbs.example.org", "80"}, "http://bbs.example.org"},
        {"", {"", "", "", "", "bbs.example.org", "8437"}, "http://bbs.example.org:8437"},
        {"", {"", "", "on", "", "bbs.example.org", "443"}, "https://bbs.example.org"},
        {"",
         {"", "", "", "https", "bbs.example.org", "8443"},
         "https://bbs.example.org:8443"},
        {"", {"", "", "", "", "127.0.0.1", "8080"}, "http://127.0.0.1:8080"},
        {"", {"", "", "", "", "[::1]", "80"}, "http://[::1]"},
        {"", {"", "", "", "", "evil\"><x", "80"}, "http://localhost"},
        {"", {"", "", "", "", "", ""}, "http://localhost"},
        {"", {"", "", "", "", "host", "80/x"}, "http://host"},
        {"https://bbs.example.org",
         {"", "", "", "", "internal", "8080"},
         "https://bbs.example.org"},
    };
    for (const auto& c : cases) {
        WebSettings settings;
        settings.origin = c.origin;
        EXPECT_EQ(link_origin(settings, c.environment), c.expected)
            << c.environment.server_name;
    }
}

// Compares names exactly, letter case included, and gives the first match. An absent header reads
// as "", which the tests use to assert that a header was not sent.
std::string header(const Response& r, const std::string& name) {
    for (const auto& [key, value] : r.headers)
        if (key == name)
            return value;
    return "";
}

CgiEnvironment if_none_match(const std::string& tag) {
    CgiEnvironment environment;
    environment.if_none_match = tag;
    return environment;
}

// The text goes in unchecked, so a test can also send something that is not a date.
CgiEnvironment if_modified_since(const std::string& date) {
    CgiEnvironment environment;
    environment.if_modified_since = date;
    return environment;
}

TEST_F(WebPages, PagesCarryValidatorsAndAnswerConditionalRequests) {
    // Times of the files each page reads: the newest is Last-Modified.
    files_.times["QUELVAN.CFG"] = 1000;
    files_.times["VORLEN.CFG"] = 2000;
    files_.times["LASTTECH"] = 3000;
    files_.times["db/tech/TECH0.IDX"] = 5000;
    files_.times["db/tech/TECH.005"] = 7000;
    files_.times["db/tech"] = 4000;
    // The times differ so that a wrong choice of files shows up as a wrong number. "/" gives 2000,
    // the newer of the two configuration files; the list gives 5000 from its index file, although
    // text 5 is at 7000; the page of text 5 and the feed, which holds that text, give 7000.
    const struct {
        const char* path;
        const char* query;
        std::int64_t modified;
    } pages[] = {
        {"/", "", 2000},
        {"/TECH", "", 5000},
        {"/TECH/5", "", 7000},
        {"/TECH/search", "q=note", 5000},
        {"/TECH/search", "q=note&in=text", 5000},  // the folder, not each text
        {"/TECH/feed", "", 7000},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(std::string(page.path) + "?" + page.query);
        Response full = get(page.path, page.query);
        ASSERT_EQ(full.status, 200);
        const std::string tag = header(full, "ETag");
        // Recomputing the tag from the reply ties the header to the very type and bytes that were
        // served.
        EXPECT_EQ(tag, entity_tag(full.content_type, full.body));
        EXPECT_EQ(header(full, "Last-Modified"), http_date(page.modified));
        EXPECT_EQ(header(full, "Cache-Control"), "max-age=60");

        // Four ways to hold a current copy: the tag itself, its weak form inside a list, the exact
        // date, and a later date. The last one shows that dates are compared by order and not for
        // equality.
        for (const CgiEnvironment& current :
             {if_none_match(tag), if_none_match("\"old\", W/" + tag),
              if_modified_since(http_date(page.modified)),
              if_modified_since(http_date(page.modified + 100))}) {
            Response again = get(page.path, page.query, current);
            EXPECT_EQ(again.status, 304);
            EXPECT_TRUE(again.body.empty());
            // The 304 repeats the validators and the lifetime, so that a client can renew the copy
            // it kept.
            EXPECT_EQ(header(again, "ETag"), tag);
            EXPECT_EQ(header(again, "Last-Modified"), header(full, "Last-Modified"));
            EXPECT_EQ(header(again, "Cache-Control"), "max-age=60");
        }
        // Stale copies, and If-None-Match before If-Modified-Since.
        CgiEnvironment both = if_none_match("\"old\"");
        // Sent alone, this date would earn a 304. Next to a tag that does not match it has to be
        // ignored.
        both.if_modified_since = http_date(page.modified);
        // One second before the newest file is already stale, and a date that cannot be parsed
        // counts as no condition at all.
        for (const CgiEnvironment& stale :
             {if_none_match("\"old\""), if_modified_since(http_date(page.modified - 1)),
              if_modified_since("not a date"), both}) {
            Response again = get(page.path, page.query, stale);
            EXPECT_EQ(again.status, 200);
            EXPECT_EQ(again.body, full.body);
        }
    }
}

TEST_F(WebPages, AChangeToTheDatabaseChangesTheValidators) {
    files_.times["db/tech/TECH0.IDX"] = 5000;
    Response before = get("/TECH");
    const std::string tag = header(before, "ETag");
    // A new entry 25, filed as dbfile files it: data file, index line,
    // newest number.
    files_.files["db/tech/TECH.025"] = "new text\r\n";
    files_.files["db/tech/TECH0.IDX"] +=
        formats::index_line(25, "N0NEW", "Brand new") + "\r\n";
    // Bytes and times are kept apart in files_, so adding the index line does not move its time;
    // the test has to.
    files_.times["db/tech/TECH0.IDX"] = 6000;
    files_.files["LASTTECH"] = "25\r\n";
    Response after = get("/TECH", "", if_none_match(tag));
    EXPECT_EQ(after.status, 200);
    EXPECT_NE(header(after, "ETag"), tag);
    EXPECT_EQ(header(after, "Last-Modified"), http_date(6000));
    EXPECT_TRUE(has(after.body, "Brand new"));
    // The date by itself must notice the change too: 6000 is later than 5000.
    EXPECT_EQ(get("/TECH", "", if_modified_since(http_date(5000))).status, 200);
    // The same bytes, the same tag, though a file's time moved.
    files_.times["db/tech/TECH0.IDX"] = 9000;
    Response touched = get("/TECH", "", if_none_match(header(after, "ETag")));
    EXPECT_EQ(touched.status, 304);
    // A 304 granted by the tag still reports the file's new time.
    EXPECT_EQ(header(touched, "Last-Modified"), http_date(9000));
}

TEST_F(WebPages, TheSysopSetsTheMaxAgeAndErrorsAreNotKept) {
    settings_.max_age = 0;
    // Zero becomes no-cache: a copy may be kept but has to be confirmed before each use.
    EXPECT_EQ(header(get("/TECH"), "Cache-Control"), "no-cache");
    settings_.max_age = 300;
    EXPECT_EQ(header(get("/TECH"), "Cache-Control"), "max-age=300");
    for (const auto& [path, query] : std::vector<std::pair<std::string, std::string>>{
             {"/NOPE", ""}, {"/TECH/99", ""}, {"/TECH", "start=x"}}) {
        // The star matches whatever the server holds, so an error page that took part in the
        // conditional logic would come out as a 304.
        Response refused = get(path, query, if_none_match("*"));
        EXPECT_GE(refused.status, 400) << path;
        EXPECT_EQ(header(refused, "Cache-Control"), "no-store") << path;
        EXPECT_EQ(header(refused, "ETag"), "") << path;
        EXPECT_FALSE(refused.body.empty());
    }
    // Done last, because without this configuration file the fixture's pages answer 500.
    files_.files.erase("QUELVAN.CFG");
    Response failed = get("/TECH");
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(header(failed, "Cache-Control"), "no-store");
}

TEST(WebCgiOutput, ANotModifiedResponseHasNoBodyTypeOrLength) {
    Response r;
    r.status = 304;
    r.headers.emplace_back("ETag", "\"1-x\"");
    std::string out = cgi_output(r, false);
    EXPECT_EQ(out.rfind("Status: 304 Not Modified\r\n", 0), 0u);
    EXPECT_TRUE(has(out, "ETag: \"1-x\"\r\n"));
    // The line break in front ties the match to the start of a header line.
    EXPECT_FALSE(has(out, "\r\nContent-Type:"));
    EXPECT_FALSE(has(out, "\r\nContent-Length:"));
    // The output stops at the blank line that closes the headers, so no body follows.
    EXPECT_EQ(out.substr(out.size() - 4), "\r\n\r\n");
    // The counterpart: a reply with a body does state its type and length, here the 7 bytes of
    // <feed/>.
    Response feed;
    feed.body = "<feed/>";
    feed.content_type = "application/atom+xml; charset=utf-8";
    out = cgi_output(feed, false);
    EXPECT_TRUE(has(out, "Content-Type: application/atom+xml; charset=utf-8\r\n"));
    EXPECT_TRUE(has(out, "Content-Length: 7\r\n"));
    EXPECT_EQ(out.substr(out.size() - 7), "<feed/>");
}

}  // namespace
}  // namespace quelvan::web
