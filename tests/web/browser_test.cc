// The pages in a real browser: headless Chromium loads the index, a search
// result and a text page from lighttpd at a phone's width and a desktop's,
// renders them (a screenshot of the requested width that is not blank),
// holds the expected text in its DOM, and logs no error of the page. Then
// one browser, driven over its DevTools pipe, lays out every kind of page
// at 360 and 1280 pixels: nothing is wider than the screen but what scrolls
// inside <pre>, and every page has the site's header and a way back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <regex>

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

// Chromium driven over --remote-debugging-pipe: DevTools messages as JSON,
// each ended by a NUL, written to its descriptor 3 and read from its 4.
class DevTools {
  public:
    DevTools(const std::string& chromium, const std::string& profile) {
        int commands[2], replies[2];
        if (pipe(commands) != 0 || pipe(replies) != 0)
            return;
        std::vector<std::string> args = {chromium,
                                         "--headless",
                                         "--no-sandbox",
                                         "--disable-gpu",
                                         "--no-first-run",
                                         "--remote-debugging-pipe",
                                         "--user-data-dir=" + profile,
                                         "about:blank"};
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            int in = dup(commands[0]), out = dup(replies[1]);
            dup2(in, 3);
            dup2(out, 4);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(commands[0]);
        close(replies[1]);
        to_ = commands[1];
        from_ = replies[0];
    }
    ~DevTools() {
        if (pid_ > 0) {
            call("Browser.close", "{}");
            close(to_);
            int status = 0;
            for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
                usleep(50000);
            if (waitpid(pid_, &status, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
            close(from_);
        }
    }
    bool running() const { return pid_ > 0; }

    // Sends a command (to the page's session once attached) and returns
    // its reply; events that arrive meanwhile are kept.
    std::string call(const std::string& method, const std::string& params) {
        const int id = ++last_id_;
        std::string message = "{\"id\":" + std::to_string(id) + ",\"method\":\"" +
                              method + "\",\"params\":" + params;
        if (!session_.empty())
            message += ",\"sessionId\":\"" + session_ + "\"";
        message += "}";
        message += '\0';
        if (write(to_, message.data(), message.size()) !=
            static_cast<ssize_t>(message.size()))
            return "";
        const std::string start = "{\"id\":" + std::to_string(id) + ",";
        for (;;) {
            std::string reply = next();
            if (reply.empty() || reply.rfind(start, 0) == 0)
                return reply;
            events_.push_back(reply);
        }
    }

    // Waits for an event named `method` (kept ones first).
    bool wait_for(const std::string& method) {
        const std::string name = "\"method\":\"" + method + "\"";
        for (;;) {
            for (auto it = events_.begin(); it != events_.end(); ++it)
                if (has(*it, name)) {
                    events_.erase(it);
                    return true;
                }
            std::string event = next();
            if (event.empty())
                return false;
            events_.push_back(event);
        }
    }

    // Opens a page target and attaches to it.
    bool open_page() {
        std::smatch m;
        std::string created = call("Target.createTarget", "{\"url\":\"about:blank\"}");
        if (!std::regex_search(created, m, std::regex("\"targetId\":\"([^\"]+)\"")))
            return false;
        std::string attached =
            call("Target.attachToTarget",
                 "{\"targetId\":\"" + m[1].str() + "\",\"flatten\":true}");
        if (!std::regex_search(attached, m, std::regex("\"sessionId\":\"([^\"]+)\"")))
            return false;
        session_ = m[1];
        return true;
    }

    // The page's errors logged so far: exceptions, console errors, log
    // entries of level error (blocked content, failed loads), but the
    // status of the page `own_url` itself (a 404 page is logged as a
    // failed load).
    std::string errors(const std::string& own_url) {
        std::string found;
        for (;;) {
            pollfd ready{from_, POLLIN, 0};
            if (poll(&ready, 1, 0) != 1)
                break;
            std::string event = next();
            if (event.empty())
                break;
            events_.push_back(event);
        }
        for (const auto& event : events_) {
            const bool own_status = has(event, "\"source\":\"network\"") &&
                                    has(event, "\"url\":\"" + own_url + "\"");
            const bool error = has(event, "\"method\":\"Runtime.exceptionThrown\"") ||
                               (has(event, "\"method\":\"Runtime.consoleAPICalled\"") &&
                                has(event, "\"type\":\"error\"")) ||
                               (has(event, "\"method\":\"Log.entryAdded\"") &&
                                has(event, "\"level\":\"error\""));
            if (error && !own_status)
                found += event + "\n";
        }
        events_.clear();
        return found;
    }

  private:
    // The next message, "" when the browser is gone or takes too long.
    std::string next() {
        for (;;) {
            std::size_t end = buffer_.find('\0');
            if (end != std::string::npos) {
                std::string message = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return message;
            }
            pollfd ready{from_, POLLIN, 0};
            if (poll(&ready, 1, 30000) != 1)
                return "";
            char block[65536];
            ssize_t got = read(from_, block, sizeof block);
            if (got <= 0)
                return "";
            buffer_.append(block, static_cast<std::size_t>(got));
        }
    }

    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    int last_id_ = 0;
    std::string session_;
    std::string buffer_;
    std::vector<std::string> events_;
};

// The string value of `key` in a JSON text (the first one), its escapes
// \" and \\ undone; "?" when there is none. Scanned by hand: a screenshot's
// value is too long for a regular expression.
std::string json_text(const std::string& json, const std::string& key) {
    const std::string start = "\"" + key + "\":\"";
    std::size_t at = json.find(start);
    if (at == std::string::npos)
        return "?";
    std::string out;
    for (at += start.size(); at < json.size() && json[at] != '"'; ++at)
        out += json[at] == '\\' && at + 1 < json.size() ? json[++at] : json[at];
    return out;
}

// What the layout check reports of a page, as a JSON text.
const char* const kLayout =
    "JSON.stringify((() => {"
    " const w = document.documentElement.clientWidth;"
    " const wide = [...document.querySelectorAll('body *')]"
    "   .filter(e => !e.parentElement.closest('pre') && e.getBoundingClientRect().right "
    "> w + 1)"
    "   .map(e => e.tagName);"
    " const pre = document.querySelector('pre');"
    " const header = document.querySelector('header');"
    " return {width: w, page: document.documentElement.scrollWidth, wide: wide.join(' '),"
    "  header: !!header && !!header.querySelector('a[href]') &&"
    "   !!header.querySelector('nav[aria-label=\"Where you are\"]'),"
    "  pre: pre ? (pre.scrollWidth > pre.clientWidth ? 'scrolls' : 'fits') : 'none',"
    "  text: document.body.innerText.length};"
    "})())";

int json_number(const std::string& json, const std::string& key) {
    const std::string start = "\"" + key + "\":";
    std::size_t at = json.find(start);
    if (at == std::string::npos || at + start.size() >= json.size() ||
        !std::isdigit(static_cast<unsigned char>(json[at + start.size()])))
        return -1;
    return std::atoi(json.c_str() + at + start.size());
}

TEST_F(WebInBrowser, NoPageIsWiderThanTheScreenAndEveryPageLeadsBack) {
    // A text with a line far wider than any screen.
    std::string line(3000, '\xc4');
    site_.write("site/db/tech/TECH.012", "Table\r\n" + line + "\r\nend\r\n");
    test::TempDir profile;
    DevTools browser(chromium_, profile.path());
    ASSERT_TRUE(browser.running());
    ASSERT_TRUE(browser.open_page());
    browser.call("Page.enable", "{}");
    browser.call("Runtime.enable", "{}");
    browser.call("Log.enable", "{}");
    const struct {
        const char* target;
        const char* pre;  // what its <pre> does at 360 pixels
    } pages[] = {
        {"/bbs/", "none"},
        {"/bbs/TECH", "none"},
        {"/bbs/TECH?start=140", "none"},
        {"/bbs/WX", "none"},
        {"/bbs/TECH/search?q=dipole+40", "none"},
        {"/bbs/TECH/search?q=%22coax+loss%22+westflex&in=text", "none"},
        {"/bbs/TECH/search?q=g0fed&in=from", "none"},
        {"/bbs/TECH/12", "scrolls"},
        {"/bbs/TECH/13?q=dipole+40&in=subject", "scrolls"},
        {"/bbs/NETS/1", "scrolls"},
        {"/bbs/TECH/999", "none"},
        {"/bbs/NOPE", "none"},
        {"/bbs/TECH?start=x", "none"},
    };
    for (int width : {360, 1280}) {
        browser.call("Emulation.setDeviceMetricsOverride",
                     "{\"width\":" + std::to_string(width) +
                         ",\"height\":800,\"deviceScaleFactor\":1,\"mobile\":" +
                         (width < 500 ? "true" : "false") + "}");
        for (const auto& page : pages) {
            SCOPED_TRACE(std::string(page.target) + " at " + std::to_string(width) +
                         " pixels");
            browser.call("Page.navigate",
                         "{\"url\":\"" + server_->url(page.target) + "\"}");
            ASSERT_TRUE(browser.wait_for("Page.loadEventFired"));
            std::string layout = json_text(
                browser.call("Runtime.evaluate",
                             std::string("{\"returnByValue\":true,\"expression\":\"") +
                                 std::regex_replace(kLayout, std::regex("\""), "\\\"") +
                                 "\"}"),
                "value");
            ASSERT_FALSE(layout.empty());
            // The screen's width, less a desktop's scroll bar.
            EXPECT_LE(json_number(layout, "width"), width) << layout;
            EXPECT_GE(json_number(layout, "width"), width - 20) << layout;
            EXPECT_LE(json_number(layout, "page"), json_number(layout, "width"))
                << layout;
            EXPECT_EQ(json_text(layout, "wide"), "") << layout;
            EXPECT_TRUE(has(layout, "\"header\":true")) << layout;
            EXPECT_GT(json_number(layout, "text"), 100) << layout;
            if (width == 360) {
                EXPECT_EQ(json_text(layout, "pre"), page.pre) << layout;
            }
            std::string shot =
                browser.call("Page.captureScreenshot", "{\"format\":\"png\"}");
            // A blank page compresses to little; a page of text to far more
            // (base64 of more than 8000 bytes).
            EXPECT_GT(json_text(shot, "data").size(), 10000u);
            EXPECT_EQ(browser.errors(server_->url(page.target)), "");
        }
    }
}

}  // namespace
}  // namespace quelvan::web
