// The pages in a real browser: headless Chromium loads the index, a search
// result and a text page from lighttpd at a phone's width and a desktop's,
// renders them (a screenshot of the requested width that is not blank),
// holds the expected text in its DOM, and logs no error of the page.
#include <gtest/gtest.h>

#include <cstdint>

#include "web_fixture.h"

namespace quelvan::web {
namespace {

struct Shown {
    std::string url;
    std::vector<std::string> dom_parts;  // each expected in the rendered DOM
};

class WebInBrowser : public DemoSiteServer {
  protected:
    void SetUp() override {
        DemoSiteServer::SetUp();
        chromium_ = test::find_tool({"chromium", "chromium-browser"});
        ASSERT_FALSE(chromium_.empty())
            << "Chromium is not installed: the browser tests need Debian's chromium "
               "package (.ci/run installs it: apt-get install chromium)";
    }

    test::RunResult browse(int width, const std::vector<std::string>& action,
                           const std::string& url) {
        test::TempDir profile;
        std::vector<std::string> args = {
            "--headless",
            "--no-sandbox",  // the tests may run as root
            "--disable-gpu",
            "--no-first-run",
            "--user-data-dir=" + profile.path(),
            "--window-size=" + std::to_string(width) + ",900",
            "--enable-logging=stderr",
            "--v=0"};
        args.insert(args.end(), action.begin(), action.end());
        args.push_back(url);
        return test::run_program(chromium_, args, work_.path());
    }

    // Lines of the browser's log that come from the page: console messages,
    // failed loads and blocked content are all logged as CONSOLE.
    static std::string page_errors(const std::string& log) {
        std::string errors;
        std::size_t at = 0;
        while (at < log.size()) {
            std::size_t end = log.find('\n', at);
            std::string line = log.substr(at, end - at);
            at = end == std::string::npos ? log.size() : end + 1;
            if (has(line, ":CONSOLE") || has(line, "Refused to") ||
                has(line, "net::ERR_"))
                errors += line + "\n";
        }
        return errors;
    }

    void check(const Shown& shown, int width) {
        SCOPED_TRACE(shown.url + " at " + std::to_string(width) + " pixels");
        std::string shot = work_.path() + "/shot-" + std::to_string(width) + ".png";
        test::RunResult picture = browse(width, {"--screenshot=" + shot}, shown.url);
        EXPECT_EQ(picture.status, 0) << picture.err;
        EXPECT_EQ(page_errors(picture.err), "");
        std::string png = test::slurp(shot);
        ASSERT_GT(png.size(), 24u) << "no screenshot";
        EXPECT_EQ(png.substr(1, 3), "PNG");
        auto be32 = [&](std::size_t at) {
            return static_cast<uint32_t>(static_cast<unsigned char>(png[at])) << 24 |
                   static_cast<uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16 |
                   static_cast<uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8 |
                   static_cast<uint32_t>(static_cast<unsigned char>(png[at + 3]));
        };
        EXPECT_EQ(be32(16), static_cast<uint32_t>(width));  // IHDR width
        // A blank page of this size compresses to a few hundred bytes; text
        // in several colours and lines takes far more.
        EXPECT_GT(png.size(), 8000u);

        test::RunResult dom = browse(width, {"--dump-dom"}, shown.url);
        EXPECT_EQ(dom.status, 0) << dom.err;
        EXPECT_EQ(page_errors(dom.err), "");
        EXPECT_TRUE(has(dom.out, "<main>"));
        for (const auto& part : shown.dom_parts)
            EXPECT_TRUE(has(dom.out, part)) << part << "\n" << dom.out.substr(0, 2000);
    }

    std::string chromium_;
};

TEST_F(WebInBrowser, PagesRenderAtPhoneAndDesktopWidths) {
    const Shown pages[] = {
        {server_->url("/bbs/"),
         {"<h1>Databases</h1>", "Technical notes: antennas, feeders, power",
          "Reports of the N0DEM-13 weather station"}},
        {server_->url("/bbs/TECH/search?q=dipole&in=subject"),
         {"<h1>Search TECH</h1>", "Matches 1 to",
          "Half-wave dipole for 30 m (10.126 MHz)",
          "<option value=\"subject\" selected=\"\">subjects</option>"}},
        {server_->url("/bbs/TECH/12"),
         {"<h1>TECH 12: Battery time for portable: 40 Ah, 4 A on transmit</h1>",
          "Lead-acid batteries give less in the cold", "Older text (11)"}},
    };
    for (const auto& shown : pages)
        for (int width : {360, 1280})
            check(shown, width);
    // Every request the browser made was answered with a page: no missing
    // icon or style sheet.
    std::string access = server_->access_log();
    EXPECT_FALSE(access.empty());
    EXPECT_FALSE(has(access, "\" 404 ")) << access;
    EXPECT_FALSE(has(access, "\" 400 ")) << access;
}

}  // namespace
}  // namespace quelvan::web
