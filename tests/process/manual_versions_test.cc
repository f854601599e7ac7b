// The manual pages name the version the programs are built as: the first
// line of each (.TH) carries "quelvan VERSION", and a new version in
// CMakeLists.txt makes this test fail until the pages follow.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/version.h"

namespace {

TEST(ManualVersions, EveryPageNamesTheBuiltVersion) {
    const std::string wanted = "\"quelvan " QUELVAN_VERSION "\"";
    for (const char* page : {"bbshost.1", "dbfile.1", "quelvan.1", "quelvan-web.1",
                             "vorlen.1", "quelvan-site.5"}) {
        std::ifstream in(std::string(QUELVAN_SOURCE_DIR) + "/docs/" + page);
        std::string first;
        ASSERT_TRUE(std::getline(in, first)) << page << " cannot be read";
        EXPECT_EQ(first.rfind(".TH ", 0), 0u) << page << ": " << first;
        EXPECT_NE(first.find(wanted), std::string::npos)
            << page << " does not name " << wanted << ": " << first;
    }
}

}  // namespace
