// The server's command table, the list of command words that bbshost
// reads, and the manual page name the same commands.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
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

// The words set in bold in the COMMANDS section of quelvan(1): the
// arguments of .B, .BR and .BI lines, split at blanks, quotes and commas.
std::set<std::string> manual_command_words() {
    std::ifstream in(std::string(QUELVAN_SOURCE_DIR) + "/docs/quelvan.1");
    EXPECT_TRUE(in) << "docs/quelvan.1 cannot be read";
    std::set<std::string> words;
    bool in_commands = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SH", 0) == 0) {
            in_commands = line == ".SH COMMANDS";
            continue;
        }
        if (!in_commands || line.rfind(".B", 0) != 0)
            continue;
        for (char& c : line)
            if (c == '"' || c == ',')
                c = ' ';
        std::istringstream parts(line);
        std::string word;
        parts >> word;  // the macro itself
        while (parts >> word)
            words.insert(word);
    }
    return words;
}

TEST(ServerCommandWords, TheManualPageDescribesEveryCommand) {
    const std::set<std::string> described = manual_command_words();
    for (std::string_view word : kServerCommands)
        EXPECT_TRUE(described.count(std::string(word)) > 0)
            << "docs/quelvan.1 has no entry for " << word << " under COMMANDS";
}

}  // namespace
}  // namespace quelvan
