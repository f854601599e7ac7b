// How a member finds the way on the small site in memory: the site's
// header and where each page stands, headings with the range and total,
// a text reached from a search leading back to it, refusal pages that say
// what was wrong and link on; and what a text page and the full-text
// search make of long lines and of data files that cannot be read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/faulty_files.h"
#include "memory_site.h"
#include "page_text.h"
#include "web/request.h"

namespace quelvan::web {
namespace {

// The steps of a page's "where you are" line, as written.
std::string where(const std::string& body) {
    const std::string open = "<nav aria-label=\"Where you are\"><ol>";
    std::size_t start = body.find(open);
    std::size_t end = body.find("</ol></nav></header>", start);
    if (start == std::string::npos || end == std::string::npos)
        return "(none)";
    return body.substr(start + open.size(), end - start - open.size());
}

TEST_F(WebPages, EveryPageHasTheSiteHeaderAndWhereItStands) {
    const std::string home = "<li><a href=\"/cgi-bin/bbs/\">Databases</a></li>";
    const std::string tech = "<li><a href=\"/cgi-bin/bbs/TECH\">TECH</a></li>";
    const struct {
        const char* path;
        const char* query;
        int status;
        std::string steps;
    } cases[] = {
        {"/", "", 200, "<li aria-current=\"page\">Databases</li>"},
        {"/TECH", "", 200, home + "<li aria-current=\"page\">TECH</li>"},
        {"/TECH", "start=20", 200, home + "<li aria-current=\"page\">TECH</li>"},
        {"/TECH/search", "q=note", 200,
         home + tech + "<li aria-current=\"page\">Search</li>"},
        {"/TECH/5", "", 200, home + tech + "<li aria-current=\"page\">Text 5</li>"},
        {"/TECH/5", "q=dl1abc&in=from&at=20", 200,
         home + tech +
             "<li><a href=\"/cgi-bin/bbs/TECH/search?q=dl1abc&amp;in=from&amp;start=20\">"
             "Search</a></li><li aria-current=\"page\">Text 5</li>"},
        {"/TECH/99", "", 404, home + tech + "<li aria-current=\"page\">Not found</li>"},
        {"/NOPE", "", 404, home + "<li aria-current=\"page\">Not found</li>"},
        {"/TECH/1/2", "", 404, home + tech + "<li aria-current=\"page\">Not found</li>"},
        {"/TECH", "start=x", 400,
         home + tech + "<li aria-current=\"page\">Not taken</li>"},
        {"/", "start=20", 400, home + "<li aria-current=\"page\">Not taken</li>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + "?" + c.query);
        Response r = get(c.path, c.query);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body.find("<header><p><a href=\"/cgi-bin/bbs/\">TEST BBS</a></p>"),
                  r.body.find("<header>"));
        EXPECT_NE(r.body.find("<header>"), std::string::npos);
        EXPECT_EQ(where(r.body), c.steps);
        EXPECT_TRUE(has(r.body, "<title>")) << r.body.substr(0, 400);
    }
}

TEST_F(WebPages, HeadingsGiveTheRangeAndTheTotal) {
    EXPECT_TRUE(has(get("/TECH").body, "<h1>TECH: entries 1-20 of 24</h1>"));
    EXPECT_TRUE(has(get("/TECH", "start=20").body, "<h1>TECH: entries 21-24 of 24</h1>"));
    EXPECT_TRUE(
        has(get("/TECH", "start=400").body, "<h1>TECH: no entries this far back</h1>"));
    EXPECT_TRUE(has(get("/RING", "start=40").body, "<h1>RING: entries 41-56 of 56</h1>"));
    // Searches of the index count every match; the full-text search stops
    // once its page is full and gives the range alone.
    EXPECT_TRUE(has(get("/TECH/search", "q=note").body, "<h2>Matches 1-20 of 21</h2>"));
    EXPECT_TRUE(
        has(get("/TECH/search", "q=note&start=20").body, "<h2>Matches 21-21 of 21</h2>"));
    EXPECT_TRUE(
        has(get("/TECH/search", "q=k0rfq&in=from").body, "<h2>Matches 1-7 of 7</h2>"));
    EXPECT_TRUE(has(get("/TECH/search", "q=body&in=text").body, "<h2>Matches 1-20</h2>"));
    EXPECT_TRUE(has(get("/TECH/search", "q=zzz&in=text").body, "<h2>No matches</h2>"));
}

TEST_F(WebPages, ATextReachedFromASearchLeadsBackToIt) {
    Response search = get("/TECH/search", "q=note+1&start=0");
    EXPECT_TRUE(
        has(search.body, "href=\"/cgi-bin/bbs/TECH/19?q=note%201&amp;in=subject\""));
    Response second = get("/TECH/search", "q=body&in=text&start=20");
    EXPECT_TRUE(
        has(second.body, "href=\"/cgi-bin/bbs/TECH/0?q=body&amp;in=text&amp;at=20\""));

    Response text = get("/TECH/0", "q=body&in=text&at=20");
    EXPECT_EQ(text.status, 200);
    EXPECT_TRUE(
        has(text.body,
            "<a href=\"/cgi-bin/bbs/TECH/search?q=body&amp;in=text&amp;start=20\">"
            "Back to the search</a>"));
    EXPECT_TRUE(has(text.body, "Back to the list</a>"));
    // The neighbours keep the way back.
    EXPECT_TRUE(has(text.body,
                    "href=\"/cgi-bin/bbs/TECH/1?q=body&amp;in=text&amp;at=20\">"
                    "Newer text (1)"));
    // Reached from the list, a text has no way back to a search.
    EXPECT_FALSE(has(get("/TECH/0").body, "Back to the search"));
    // Search results lead back to the list.
    EXPECT_TRUE(has(search.body,
                    "<a href=\"/cgi-bin/bbs/TECH\">Back to the newest entries "
                    "of TECH</a>"));
}

TEST_F(WebPages, RefusalsSayWhatWasWrongAndLinkToWhatExists) {
    const struct {
        const char* path;
        const char* query;
        int status;
        const char* told;
        bool links_tech;
    } cases[] = {
        {"/TECH/99", "", 404, "<p>TECH has no text 99.</p>", true},
        {"/RING/250", "", 404, "<p>RING has no text 250.</p>", false},
        {"/NOPE", "", 404, "<p>There is no database NOPE here.</p>", false},
        {"/TECH/1/2", "", 404, "<p>There is no page /TECH/1/2 in this view.</p>", true},
        {"/TECH", "start=x", 400,
         "<p>The entry to start from is not a number from 0 to 999.</p>", true},
        {"/TECH/search", "q=a&in=body", 400,
         "<p>A search looks in the subjects, the senders or the full texts "
         "(in=subject, from or text).</p>",
         true},
        {"/TECH", "colour=red", 400,
         "<p>This page takes no parameter \xe2\x80\x9c"
         "colour\xe2\x80\x9d.</p>",
         true},
        {"/TECH", "q=%3Cb%3E", 400,
         "This page takes no parameter \xe2\x80\x9cq\xe2\x80\x9d.", true},
        {"/TECH", "%3Cb%3E=1", 400, "no parameter \xe2\x80\x9c&lt;b&gt;\xe2\x80\x9d",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + "?" + c.query);
        Response r = get(c.path, c.query);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(has(r.body, c.told)) << r.body;
        EXPECT_TRUE(has(r.body, "<li><a href=\"/cgi-bin/bbs/\">The databases</a></li>"));
        EXPECT_EQ(
            has(r.body, "<li><a href=\"/cgi-bin/bbs/TECH\">The newest entries of TECH"),
            c.links_tech);
        EXPECT_FALSE(has(r.body, "<b>"));
        EXPECT_FALSE(r.log_line.empty());
    }
    // RING 250 leads to RING, which is offered.
    EXPECT_TRUE(has(get("/RING/250").body, "The newest entries of RING"));
    // A refusal for a site that cannot be read still has a header and a
    // way to the databases.
    files_.files.erase("QUELVAN.CFG");
    Response bare = get("/TECH", "start=x");
    EXPECT_EQ(bare.status, 400);
    EXPECT_TRUE(has(bare.body, "<header><p><a href=\"/cgi-bin/bbs/\">The databases</a>"));
    EXPECT_TRUE(has(bare.body, "The entry to start from is not a number"));
}

TEST_F(WebPages, TablesKeepTheirColumnWidths) {
    for (const auto& [path, query] : std::vector<std::pair<std::string, std::string>>{
             {"/TECH", ""},
             {"/TECH", "start=20"},
             {"/TECH/search", "q=note"},
             {"/TECH/search", "q=body&in=text"}}) {
        Response r = get(path, query);
        EXPECT_TRUE(
            has(r.body, "<colgroup><col class=\"n\"><col class=\"f\"><col></colgroup>"))
            << path << "?" << query;
        EXPECT_TRUE(has(r.body, "table-layout:fixed"));
        EXPECT_TRUE(has(r.body, "col.n{width:3.2rem}col.f{width:7.5rem}"));
    }
}

// A text of one line of 70,000 bytes: `word` placed to straddle the first
// block edge (64 KB), and `deep` past the first 32,767 bytes of the line.
std::string long_line_text(const std::string& word, const std::string& deep) {
    std::string text(70000, 'x');
    const std::size_t edge = 64 * 1024;
    text.replace(edge - word.size() / 2, word.size(), word);
    text.replace(40000, deep.size(), deep);
    return "Title\r\n" + text + "\r\nlast line\r\n";
}

TEST_F(WebPages, TheFullTextSearchFindsWordsAcrossABlockEdgeAndPastTheLineCut) {
    files_.files["db/tech/TECH.011"] = long_line_text("ZEPPELIN", "Quagmire");
    files_.files["db/tech/TECH.012"] = long_line_text("Ab", "Cd");
    const struct {
        const char* query;
        std::vector<int> found;
    } cases[] = {
        {"q=zeppelin&in=text", {11}},           // across the block edge
        {"q=QUAGMIRE&in=text", {11}},           // at 40,000 of the line
        {"q=quagmire+zeppelin&in=text", {11}},  // both words, either order
        {"q=%22xxxxZEPPELINxxxx%22&in=text", {11}},
        {"q=ab+cd+last&in=text", {12}},
        {"q=zeppelin+cd&in=text", {}},
        {"q=%22line+last%22&in=text", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbers(get("/TECH/search", c.query).body), c.found) << c.query;
}

TEST_F(WebPages, ATextPageShowsEveryByteOfALongLineOfBoxCharacters) {
    // CP437 0xC4 is U+2500 (three bytes in UTF-8), 0xB3 U+2502.
    std::string line(100000, '\xc4');
    line[0] = '\xb3';
    line[line.size() - 1] = '\xb3';
    files_.files["db/tech/TECH.011"] = "Table\r\n" + line + "\r\nend\r\n";
    Response r = get("/TECH/11");
    ASSERT_EQ(r.status, 200);
    EXPECT_TRUE(is_utf8(r.body));
    EXPECT_FALSE(has(r.body, "\xef\xbf\xbd"));  // no U+FFFD
    std::string shown = "\xe2\x94\x82";
    for (int i = 0; i < 99998; ++i)
        shown += "\xe2\x94\x80";
    shown += "\xe2\x94\x82";
    EXPECT_TRUE(has(r.body, "<pre>Table\n" + shown + "\nend\n</pre>"));
    // Sideways scrolling instead of wrapping.
    EXPECT_TRUE(has(r.body,
                    "pre{font-family:ui-monospace,monospace;font-size:.9rem;"
                    "white-space:pre;overflow-x:auto;"));
}

TEST_F(WebPages, DataFilesThatCannotBeReadArePassedOverAndNamedOnce) {
    // A folder where a data file should be is no data file: passed over.
    files_.files.erase("db/tech/TECH.011");
    files_.dirs.insert("db/tech/TECH.011");
    files_.files["db/tech/TECH.013"] = "ZEPPELIN here too\r\n";
    files_.files["db/tech/TECH.015"] = "and a ZEPPELIN\r\n";
    fakes::FaultyFileSystem faulty(files_);
    faulty.fail_reading("DB/TECH/TECH.015");
    Response r =
        respond(CgiInput{"GET", "q=zeppelin&in=text", "/TECH/search", "/cgi-bin/bbs"},
                faulty, settings_);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(numbers(r.body), (std::vector<int>{13}));
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(
        r.notes[0],
        "the search passed over DB/TECH/TECH.015 (error 57 Device I/O error), which "
        "cannot be read (/TECH/search?q=zeppelin&in=text)");
    EXPECT_TRUE(r.log_line.empty());
    // The text page of the folder is not found.
    EXPECT_EQ(get("/TECH/11").status, 404);
}

}  // namespace
}  // namespace quelvan::web
