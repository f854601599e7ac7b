// Every field that comes from a file, escaped on every kind of page and in
// the feed: a site whose name, description, sender, subject and text each
// hold < & " ' and a byte above 127, each field marked with its own letter
// so that a field printed unescaped anywhere is named by the failure.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/memory_files.h"
#include "formats/index_line.h"
#include "page_text.h"
#include "support/site_builder.h"
#include "web/cgi.h"
#include "web/request.h"

namespace quelvan::web {
namespace {

// Each field: its letter, then < & " ' and CP437 0x81 (u with diaeresis).
std::string hostile(char letter) {
    return std::string(1, letter) + "<&\"'\x81";
}

// The same as a page must show it: escaped, converted to UTF-8.
std::string shown(char letter) {
    return std::string(1, letter) + "&lt;&amp;&quot;&#39;\xc3\xbc";
}

enum Field { Site, Description, Sender, Subject, Text };
const char kLetter[] = {'N', 'D', 'S', 'J', 'T'};
const char* const kField[] = {"site name", "description", "sender", "subject", "text"};

class WebEscaping : public ::testing::Test {
  protected:
    void SetUp() override {
        test::SiteBuilder site;
        site.quelvan_cfg({hostile('N'), "text/", "doors/", "20", "NONE", "TECH db/tech/",
                          "100", "EOF"});
        site.vorlen_cfg(
            {hostile('N'), "doors/", "TECH  " + hostile('D'), "QUELVAN", "EOF"});
        test::DatabaseFiles tech("db/tech/", "TECH");
        tech.add(0, formats::index_line(0, "W1AW", "Plain"), "plain\r\n");
        tech.add(1, formats::index_line(1, hostile('S'), hostile('J')),
                 hostile('T') + "\r\nsecond line\r\n");
        tech.write_into(site);
        site.newest("TECH", "1");
        site.put_into(files_);
    }

    Response get(const std::string& path, const std::string& query) {
        CgiEnvironment environment;
        environment.server_name = "bbs.example.org";
        environment.server_port = "80";
        return respond(CgiInput{"GET", query, path, "/bbs"}, files_, WebSettings{},
                       environment);
    }

    fakes::MemoryFiles files_;
};

TEST_F(WebEscaping, EveryFieldOnEveryPage) {
    const struct {
        const char* path;
        const char* query;
        int status;
        std::vector<Field> fields;
    } pages[] = {
        {"/", "", 200, {Site, Description}},
        {"/TECH", "", 200, {Site, Description, Sender, Subject}},
        {"/TECH/search", "q=J%3C%26%22%27%C3%BC", 200, {Site, Sender, Subject}},
        {"/TECH/search", "q=S%3C%26%22%27%C3%BC&in=from", 200, {Site, Sender, Subject}},
        {"/TECH/search", "q=T%3C%26%22%27%C3%BC&in=text", 200, {Site, Sender, Subject}},
        {"/TECH/1", "", 200, {Site, Sender, Subject, Text}},
        {"/TECH/1", "q=T%3C%26%22%27%C3%BC&in=text", 200, {Site, Sender, Subject, Text}},
        {"/TECH/99", "", 404, {Site}},
        {"/TECH", "start=x", 400, {Site}},
        {"/TECH/feed", "", 200, {Site, Description, Sender, Subject, Text}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(std::string(page.path) + "?" + page.query);
        Response r = get(page.path, page.query);
        ASSERT_EQ(r.status, page.status) << r.log_line;
        // Nothing unescaped, nothing that is not UTF-8.
        EXPECT_FALSE(has(r.body, "<&")) << r.body;
        EXPECT_FALSE(has(r.body, "\"'"));
        EXPECT_TRUE(is_utf8(r.body));
        for (Field field : page.fields)
            EXPECT_TRUE(has(r.body, shown(kLetter[field]))) << kField[field];
    }
    // The search words come back escaped in the form and in the links.
    Response search = get("/TECH/search", "q=J%3C%26%22%27%C3%BC");
    EXPECT_TRUE(has(search.body, "value=\"" + shown('J') + "\""));
    EXPECT_TRUE(
        has(search.body, "href=\"/bbs/TECH/1?q=J%3C%26%22%27%C3%BC&amp;in=subject\""));
    // The quote in the words opens a phrase: two parts, each escaped.
    EXPECT_TRUE(has(search.body, "<q>J&lt;&amp;</q> and <q>&#39;\xc3\xbc</q>"));
}

}  // namespace
}  // namespace quelvan::web
