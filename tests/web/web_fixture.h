// A copy of the demo site served by a real lighttpd, for the tests that go
// through a web server.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "support/site_dir.h"
#include "support/web_server.h"

namespace quelvan::web {

class DemoSiteServer : public ::testing::Test {
  protected:
    void SetUp() override {
        site_.mkdir("site");
        test::RunResult copy = test::run_program(
            "/bin/cp",
            {"-R", std::string(QUELVAN_SOURCE_DIR) + "/examples/demo-site/.",
             site_.file("site")},
            site_.path());
        ASSERT_EQ(copy.status, 0) << copy.err;
        server_ = std::make_unique<test::Lighttpd>(work_.path(), site_.file("site"));
        ASSERT_TRUE(server_->running());
    }

    test::HttpReply get(const std::string& target, const std::string& method = "GET") {
        return test::http_request(server_->port(), method, target);
    }

    // The file numbers of a page's table rows, in order.
    static std::vector<int> numbers(const std::string& body) {
        std::vector<int> found;
        std::regex row("<tr><td class=\"n\">([0-9]+)</td>");
        for (auto it = std::sregex_iterator(body.begin(), body.end(), row);
             it != std::sregex_iterator(); ++it)
            found.push_back(std::stoi((*it)[1]));
        return found;
    }

    static bool has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    test::TempDir site_, work_;
    std::unique_ptr<test::Lighttpd> server_;
};

}  // namespace quelvan::web
