// The pages made in-process on a small site held in memory: what
// each page shows, in which order, how it links on, what it refuses, and
// that it writes nothing.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <new>
#include <regex>
#include <stdexcept>
#include <tuple>

#include "common/execution_error.h"
#include "common/files.h"
#include "common/text.h"
#include "fakes/faulty_files.h"
#include "fakes/memory_files.h"
#include "formats/index_line.h"
#include "memory_site.h"
#include "page_text.h"
#include "support/site_builder.h"
#include "web/cgi.h"

namespace quelvan::web {
namespace {

std::vector<int> range_down(int from, int to) {
    std::vector<int> out;
    for (int n = from; n >= to; --n)
        out.push_back(n);
    return out;
}

TEST_F(WebPages, IndexShowsTheDatabasesOfTheDoorManager) {
    Response r = get("/");
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.log_line.empty());
    EXPECT_TRUE(has(r.body, "<h1>Databases</h1>"));
    EXPECT_TRUE(has(r.body, "<a href=\"/cgi-bin/bbs/TECH\">TECH</a>"));
    EXPECT_TRUE(has(r.body, "<dd>Technical &lt;notes&gt; &amp; &quot;more&quot;</dd>"));
    EXPECT_TRUE(has(r.body, "<a href=\"/cgi-bin/bbs/RING\">RING</a>"));
    EXPECT_LT(r.body.find("/TECH\""), r.body.find("/RING\""));
    // GONE has no section in QUELVAN.CFG, HIDE is not offered by the door manager.
    EXPECT_FALSE(has(r.body, "GONE"));
    EXPECT_FALSE(has(r.body, "HIDE"));
    EXPECT_EQ(get("/HIDE").status, 404);
    EXPECT_EQ(get("/GONE").status, 404);
}

TEST_F(WebPages, TheSysopChoosesTheDatabases) {
    settings_.databases = "hide, RING,ring";
    Response r = get("");
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(has(r.body, "/HIDE\">HIDE</a>"));
    EXPECT_TRUE(has(r.body, "<dd>Wrapped ring</dd>"));
    EXPECT_LT(r.body.find("/HIDE\""), r.body.find("/RING\""));
    EXPECT_FALSE(has(r.body, "TECH"));
    EXPECT_EQ(get("/TECH").status, 404);
    EXPECT_EQ(get("/TECH/1").status, 404);
    EXPECT_EQ(get("/HIDE/0").status, 200);
    // Without VORLEN.CFG the list alone decides.
    files_.files.erase("VORLEN.CFG");
    r = get("/");
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(has(r.body, "/HIDE\">HIDE</a>"));
}

TEST_F(WebPages, ListPagesNewestFirstTwentyAtATime) {
    Response first = get("/TECH");
    EXPECT_EQ(first.status, 200);
    std::vector<int> expected = range_down(24, 8);
    expected.insert(expected.end(), {6, 5, 4});  // 7 is no entry
    EXPECT_EQ(numbers(first.body), expected);
    EXPECT_TRUE(has(first.body, "<caption>Entries 1 to 20, newest first</caption>"));
    EXPECT_TRUE(
        has(first.body,
            "<a rel=\"next\" href=\"/cgi-bin/bbs/TECH?start=20\">Older entries</a>"));
    EXPECT_FALSE(has(first.body, "Newer entries"));
    EXPECT_TRUE(has(first.body,
                    "<td class=\"n\">24</td><td>W1AW</td><td class=\"s\">"
                    "<a href=\"/cgi-bin/bbs/TECH/24\">Note 24</a>"));

    Response second = get("/TECH", "start=20");
    EXPECT_EQ(numbers(second.body), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_TRUE(
        has(second.body, "<a rel=\"prev\" href=\"/cgi-bin/bbs/TECH\">Newer entries</a>"));
    EXPECT_FALSE(has(second.body, "Older entries"));

    Response beyond = get("/TECH", "start=400");
    EXPECT_EQ(beyond.status, 200);
    EXPECT_TRUE(numbers(beyond.body).empty());
    EXPECT_TRUE(has(beyond.body, "No entries this far back."));
}

TEST_F(WebPages, ListFollowsTheRingPastFileZero) {
    std::vector<int> expected = range_down(5, 0);
    for (int n : range_down(199, 186))
        expected.push_back(n);
    EXPECT_EQ(numbers(get("/RING").body), expected);
    EXPECT_EQ(numbers(get("/RING", "start=20").body), range_down(185, 166));
    // Without a newest-number file the walk starts at the top of the ring.
    files_.files.erase("LASTRING");
    EXPECT_EQ(numbers(get("/RING").body), range_down(199, 180));
}

TEST_F(WebPages, EveryByteFromAFileIsEscaped) {
    Response list = get("/TECH", "start=20");
    EXPECT_FALSE(has(list.body, "<script>"));
    EXPECT_TRUE(
        has(list.body,
            "&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot; &#39;y&#39;"));
    Response text = get("/TECH/3");
    EXPECT_EQ(text.status, 200);
    EXPECT_FALSE(has(text.body, "<script>"));
    EXPECT_FALSE(has(text.body, "<b>"));
    EXPECT_TRUE(
        has(text.body, "<pre>A &lt;b&gt;bold&lt;/b&gt; &amp; plain text\n</pre>"));
}

TEST_F(WebPages, TextPageAsStoredInUtf8) {
    Response r = get("/TECH/5");
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(has(r.body, "<h1>TECH 5: Antenna Notes for 40 m</h1>"));
    EXPECT_TRUE(has(r.body, "<p>From DL1ABC</p>"));
    // CP437 to UTF-8, each line end a line feed, nothing after the Ctrl-Z.
    EXPECT_TRUE(has(r.body,
                    "<pre>\xc3\xbc"
                    "ber die Antenne: 12\xc2\xb0"
                    "C\nline two\n"
                    "line three\nend\n</pre>"));
    EXPECT_FALSE(has(r.body, "after"));
    EXPECT_TRUE(
        has(r.body, "<a rel=\"prev\" href=\"/cgi-bin/bbs/TECH/6\">Newer text (6)</a>"));
    EXPECT_TRUE(
        has(r.body, "<a rel=\"next\" href=\"/cgi-bin/bbs/TECH/4\">Older text (4)</a>"));
    // Text 5 is the 19th entry and 4 the 20th: on the first page; 3 on the second.
    EXPECT_TRUE(has(r.body, "<a href=\"/cgi-bin/bbs/TECH\">Back to the list</a>"));
    EXPECT_TRUE(has(get("/TECH/4").body, "<a href=\"/cgi-bin/bbs/TECH\">Back"));
    EXPECT_TRUE(has(get("/TECH/3").body, "<a href=\"/cgi-bin/bbs/TECH?start=20\">Back"));
    // The neighbours pass over file 7, which has no entry.
    EXPECT_TRUE(has(get("/TECH/8").body, "href=\"/cgi-bin/bbs/TECH/6\">Older text (6)"));
    // The newest has no newer text, the oldest no older one.
    EXPECT_FALSE(has(get("/TECH/24").body, "Newer text"));
    EXPECT_FALSE(has(get("/TECH/0").body, "Older text"));
    // Across the ring's wrap.
    EXPECT_TRUE(
        has(get("/RING/0").body, "href=\"/cgi-bin/bbs/RING/199\">Older text (199)"));
    EXPECT_TRUE(
        has(get("/RING/199").body, "href=\"/cgi-bin/bbs/RING/0\">Newer text (0)"));
}

TEST_F(WebPages, TextsOnlyByNumberWithinTheRing) {
    EXPECT_EQ(get("/RING/199").status, 200);
    Response outside = get("/RING/250");  // the data file exists, the ring ends at 199
    EXPECT_EQ(outside.status, 404);
    EXPECT_FALSE(has(outside.body, "outside the ring"));
    EXPECT_FALSE(outside.log_line.empty());
    EXPECT_EQ(get("/RING/100").status, 404);  // in the ring, no data file
    EXPECT_EQ(get("/TECH/99").status, 404);
    // A data file without an entry is still a text of the ring.
    Response bare = get("/TECH/7");
    EXPECT_EQ(bare.status, 200);
    EXPECT_TRUE(has(bare.body, "<h1>TECH 7</h1>"));
}

TEST_F(WebPages, SearchSubjectsAsWhat) {
    // Any letter case; from the first comma on; words joined by one blank.
    Response r = get("/TECH/search", "q=antenna++notes&in=subject");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(numbers(r.body), (std::vector<int>{5}));
    EXPECT_TRUE(has(r.body, "value=\"antenna notes\""));
    EXPECT_TRUE(has(r.body, "<option value=\"subject\" selected>"));
    // A call sign is in the From part only.
    EXPECT_TRUE(numbers(get("/TECH/search", "q=DL1ABC").body).empty());
    EXPECT_TRUE(has(get("/TECH/search", "q=DL1ABC").body,
                    "Nothing found for &ldquo;DL1ABC&rdquo; in the subjects."));
    // WHAT's one string is the phrase search; words are found each on its
    // own, in any order.
    EXPECT_EQ(numbers(get("/TECH/search", "q=%22note+1%22").body),
              (std::vector<int>{19, 18, 17, 16, 15, 14, 13, 12, 10, 1}));
    EXPECT_EQ(numbers(get("/TECH/search", "q=note+1").body),
              (std::vector<int>{21, 19, 18, 17, 16, 15, 14, 13, 12, 10, 1}));
    EXPECT_EQ(numbers(get("/TECH/search", "q=1+NOTE").body),
              (std::vector<int>{21, 19, 18, 17, 16, 15, 14, 13, 12, 10, 1}));
}

TEST_F(WebPages, SearchSendersAsFrom) {
    Response r = get("/TECH/search", "q=dl1abc&in=from");
    EXPECT_EQ(numbers(r.body), (std::vector<int>{5}));
    // The text's link leads back to this search.
    EXPECT_TRUE(has(r.body,
                    "<td class=\"n\">5</td><td>DL1ABC</td><td class=\"s\"><a "
                    "href=\"/cgi-bin/bbs/TECH/5?q=dl1abc&amp;in=from\">Antenna Notes for "
                    "40 m</a>"));
    // The call sign must end right at the comma: ABC matches DL1ABC, DL1 not.
    EXPECT_EQ(numbers(get("/TECH/search", "q=ABC&in=from").body), (std::vector<int>{5}));
    EXPECT_TRUE(numbers(get("/TECH/search", "q=DL1&in=from").body).empty());
    // As FROM: a call sign written in lower case in the index is not found.
    EXPECT_TRUE(numbers(get("/TECH/search", "q=n0low&in=from").body).empty());
}

TEST_F(WebPages, SearchFullTexts) {
    // In the text only, any letter case.
    EXPECT_EQ(numbers(get("/TECH/search", "q=zeppelin&in=text").body),
              (std::vector<int>{11}));
    EXPECT_TRUE(numbers(get("/TECH/search", "q=zeppelin").body).empty());
    // UTF-8 words are looked for in the site's code page; text after a
    // Ctrl-Z is not searched.
    EXPECT_EQ(numbers(get("/TECH/search", "q=%C3%BCber&in=text").body),
              (std::vector<int>{5}));
    EXPECT_TRUE(numbers(get("/TECH/search", "q=after&in=text").body).empty());
    // A text without an entry is found and shown by its number.
    files_.files["db/tech/TECH.007"] = "ZEPPELIN again\r\n";
    Response r = get("/TECH/search", "q=zeppelin&in=text");
    EXPECT_EQ(numbers(r.body), (std::vector<int>{11, 7}));
    EXPECT_TRUE(has(
        r.body, "<a href=\"/cgi-bin/bbs/TECH/7?q=zeppelin&amp;in=text\">(text 7)</a>"));
    // A character that the code page cannot hold is found nowhere.
    Response euro = get("/TECH/search", "q=%E2%82%AC&in=text");
    EXPECT_EQ(euro.status, 200);
    EXPECT_TRUE(has(euro.body, "Nothing found for &ldquo;\xe2\x82\xac&rdquo;"));
}

TEST_F(WebPages, SearchResultsPageByPage) {
    Response first = get("/TECH/search", "q=body&in=text");
    EXPECT_EQ(numbers(first.body).size(), 20u);
    EXPECT_TRUE(has(first.body,
                    "href=\"/cgi-bin/bbs/TECH/search?q=body&amp;in=text&amp;"
                    "start=20\">Older entries</a>"));
    Response second = get("/TECH/search", "q=body&in=text&start=20");
    EXPECT_EQ(numbers(second.body), (std::vector<int>{0}));
    EXPECT_TRUE(has(second.body,
                    "href=\"/cgi-bin/bbs/TECH/search?q=body&amp;in=text\">"
                    "Newer entries</a>"));
    // Words that need escaping in a link and in the form.
    Response odd = get("/TECH/search", "q=%22%3E%3Cscript%3E+%26&in=from");
    EXPECT_EQ(odd.status, 200);
    EXPECT_FALSE(has(odd.body, "<script>"));
    EXPECT_TRUE(has(odd.body, "value=\"&quot;&gt;&lt;script&gt; &amp;\""));
}

TEST_F(WebPages, SearchWithoutWords) {
    Response form = get("/TECH/search");
    EXPECT_EQ(form.status, 200);
    EXPECT_TRUE(has(form.body, "<label for=\"q\">Search TECH</label>"));
    EXPECT_FALSE(has(form.body, "<table>"));
    Response blank = get("/TECH/search", "q=+++&in=text");
    EXPECT_EQ(blank.status, 200);
    EXPECT_TRUE(has(blank.body, "Enter a word to search for."));
}

TEST_F(WebPages, ListPageOfTwentyLongEntriesIsSmall) {
    test::DatabaseFiles big("db/tech/", "TECH");
    for (int n = 0; n <= 24; ++n)
        add_entry(big, n, "VE3ABCDEFG", std::string(56, 'S'), "x\r\n");
    test::SiteBuilder site;
    big.write_into(site);
    site.put_into(files_);
    Response r = get("/TECH");
    EXPECT_EQ(numbers(r.body).size(), 20u);
    EXPECT_LT(r.body.size(), 10u * 1024);
}

TEST_F(WebPages, TheScriptNameIsEscapedInEveryLink) {
    Response r =
        respond(CgiInput{"GET", "", "/TECH", "/a\"><script>x&"}, files_, settings_);
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(has(r.body, "<script>"));
    EXPECT_TRUE(has(r.body, "href=\"/a&quot;&gt;&lt;script&gt;x&amp;/TECH/24\""));
    Response refused =
        respond(CgiInput{"GET", "", "/NOPE", "/a\"><script>"}, files_, settings_);
    EXPECT_EQ(refused.status, 404);
    EXPECT_FALSE(has(refused.body, "<script>"));
}

TEST_F(WebPages, FailuresGiveAnErrorPageAndALogLine) {
    // One line in the log, whatever the request held.
    Response forged = get("/TECH/1\nquelvan-web: 200 fine", "");
    EXPECT_EQ(forged.status, 404);
    EXPECT_EQ(forged.log_line.find('\n'), std::string::npos);
    EXPECT_NE(forged.log_line.find("?quelvan-web: 200 fine"), std::string::npos);

    Response refused = get("/TECH", "start=x");
    EXPECT_EQ(refused.status, 400);
    EXPECT_NE(refused.log_line.find("start"), std::string::npos);
    EXPECT_TRUE(has(refused.body, "<h1>400 Bad Request</h1>"));

    settings_.charset = "NO-SUCH-CODE-PAGE";
    Response charset = get("/");
    EXPECT_EQ(charset.status, 500);
    EXPECT_NE(charset.log_line.find("NO-SUCH-CODE-PAGE"), std::string::npos);
    settings_.charset = "CP437";

    files_.files.erase("QUELVAN.CFG");
    Response missing = get("/");
    EXPECT_EQ(missing.status, 500);
    EXPECT_NE(missing.log_line.find("File NOT found"), std::string::npos);
    EXPECT_TRUE(has(missing.body, "<h1>500 Internal Server Error</h1>"));
}

// The path of the first call that failed, of those that read a file: what
// the file system below threw at, seen from above it.
class FirstFailure : public FileSystemWrapper {
  public:
    using FileSystemWrapper::FileSystemWrapper;
    std::string path;

    std::string read_bytes(const std::string& p) override {
        return watch(p, [&] { return FileSystemWrapper::read_bytes(p); });
    }
    std::vector<std::string> read_lines(const std::string& p) override {
        return watch(p, [&] { return FileSystemWrapper::read_lines(p); });
    }
    std::unique_ptr<InputFile> open_input(const std::string& p) override {
        auto in = watch(p, [&] { return FileSystemWrapper::open_input(p); });
        return std::make_unique<Input>(*this, p, std::move(in));
    }

  private:
    template <typename Call>
    auto watch(const std::string& p, Call call) -> decltype(call()) {
        try {
            return call();
        } catch (...) {
            if (path.empty())
                path = p;
            throw;
        }
    }
    class Input : public InputFile {
      public:
        Input(FirstFailure& owner, std::string path, std::unique_ptr<InputFile> in)
            : owner_(owner), path_(std::move(path)), in_(std::move(in)) {}
        std::size_t read(char* buffer, std::size_t size) override {
            return owner_.watch(path_, [&] { return in_->read(buffer, size); });
        }

      private:
        FirstFailure& owner_;
        std::string path_;
        std::unique_ptr<InputFile> in_;
    };
};

// Whatever a read of the site throws, at whichever read of whichever page,
// the view answers with its 500 page and one log line that says what
// failed; nothing is thrown past respond(). The one exception: a data file
// that cannot be read (an error of the file layer) is passed over by the
// full-text search and the feed, which name it on standard error and show
// the rest.
TEST_F(WebPages, AnyFailureOfAReadIsA500PageWithALogLine) {
    const struct {
        const char* what;
        std::function<void()> fail;
        const char* logged;
    } failures[] = {
        {"a device error", [] { throw ExecutionError(error::device_io_error); },
         "error 57 Device I/O error"},
        {"memory", [] { throw std::bad_alloc(); }, "out of memory"},
        {"a standard exception",
         [] { throw std::runtime_error("disk on fire\nquelvan-web: 200 fine"); },
         "unexpected failure: disk on fire?quelvan-web: 200 fine"},
        {"something else", [] { throw 42; }, "unexpected failure of an unknown kind"},
    };
    const std::pair<const char*, const char*> pages[] = {
        {"/", ""},       {"/TECH", ""},      {"/TECH/search", "q=dipole&in=text"},
        {"/TECH/3", ""}, {"/TECH/feed", ""}, {"/TECH/search", "q=note+body&in=text"}};
    for (const auto& f : failures) {
        for (const auto& [path, query] : pages) {
            const CgiInput input{"GET", query, path, "/cgi-bin/bbs"};
            fakes::FaultyFileSystem counting(files_);
            ASSERT_EQ(respond(input, counting, settings_).status, 200);
            ASSERT_GT(counting.operations(), 2);  // the two configuration files at least
            for (long n = 1; n <= counting.operations(); ++n) {
                SCOPED_TRACE(std::string(f.what) + ", operation " + std::to_string(n) +
                             " of " + path + "?" + query);
                fakes::FaultyFileSystem failing(files_, n, f.fail);
                FirstFailure seen(failing);
                Response response = respond(input, seen, settings_);
                if (!failing.fired()) {
                    // A directory search, which never fails.
                    EXPECT_EQ(response.status, 200);
                    continue;
                }
                const bool data_file = upper(seen.path).rfind("DB/TECH/TECH.", 0) == 0;
                const bool passes_over = std::string(path) != "/TECH/3" &&
                                         std::string(f.what) == "a device error";
                if (data_file && passes_over) {
                    EXPECT_EQ(response.status, 200);
                    ASSERT_EQ(response.notes.size(), 1u);
                    EXPECT_TRUE(has(response.notes[0],
                                    seen.path + " (error 57 Device I/O error)"))
                        << response.notes[0];
                    EXPECT_TRUE(response.log_line.empty());
                    continue;
                }
                EXPECT_EQ(response.status, 500) << seen.path;
                EXPECT_TRUE(has(response.body, "<h1>500 Internal Server Error</h1>"));
                EXPECT_NE(response.log_line.find(f.logged), std::string::npos)
                    << response.log_line;
                EXPECT_EQ(response.log_line.find('\n'), std::string::npos);
            }
        }
    }
}

// Everything the memory disk holds: a write would change the bytes or the
// time of a file, or add one.
auto snapshot(const fakes::MemoryFiles& files) {
    return std::make_tuple(files.files, files.dirs, files.links, files.others,
                           files.times, files.modes);
}

TEST_F(WebPages, WritesNothingInTheSite) {
    files_.now = 1000000;  // every write would stamp its file with this time
    const auto before = snapshot(files_);
    for (const char* path : {"/", "/TECH", "/RING/0", "/TECH/5", "/NONE", "/TECH/99"})
        get(path);
    get("/TECH/search", "q=note&in=text");
    get("/TECH/search", "q=w1aw&in=from");
    get("/TECH", "bad=1");
    EXPECT_EQ(snapshot(files_), before);
}

}  // namespace
}  // namespace quelvan::web
