// The manual pages name the version the programs are built as: the first
// line of each (.TH) carries "quelvan VERSION", and a new version in
// CMakeLists.txt makes this test fail until the pages follow.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/version.h"

namespace {

TEST(ManualVersions, EveryPageNamesTheBuiltVersion) {
    const std::string wanted = "\"quelvan " QUELVAN_VERSION "\"";
    int pages = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(QUELVAN_SOURCE_DIR) + "/docs")) {
        const std::string page = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        if (ext != ".1" && ext != ".5")
            continue;
        ++pages;
        std::ifstream in(entry.path());
        std::string first;
        ASSERT_TRUE(std::getline(in, first)) << page << " cannot be read";
        EXPECT_EQ(first.rfind(".TH ", 0), 0u) << page << ": " << first;
        EXPECT_NE(first.find(wanted), std::string::npos)
            << page << " does not name " << wanted << ": " << first;
    }
    EXPECT_GT(pages, 0) << "no manual page found in docs/";
}

}  // namespace
