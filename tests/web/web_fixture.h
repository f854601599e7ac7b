// A copy of the demo site served by a real lighttpd, for the tests that go
// through a web server.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "page_text.h"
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

    test::TempDir site_, work_;
    std::unique_ptr<test::Lighttpd> server_;
};

}  // namespace quelvan::web
