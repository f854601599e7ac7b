// The server's command table and the list of command words that bbshost
// reads name the same words in the same order.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "common/request_line.h"
#include "server/dispatch.h"

namespace quelvan {
namespace {

TEST(ServerCommandWords, TheTableNamesExactlyTheSharedList) {
    const std::vector<std::string_view> shared(kServerCommands.begin(),
                                               kServerCommands.end());
    EXPECT_EQ(server::command_words(), shared);
}

}  // namespace
}  // namespace quelvan
