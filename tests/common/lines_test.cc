// Line splitting as files are read in blocks: a line longer than the
// longest kept is cut to its first kLongestLine bytes, the rest of it
// skipped, and the lines after it come as usual.
#include "common/lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quelvan {
namespace {

std::vector<std::string> lines_in_pieces(const std::string& text, std::size_t piece) {
    std::vector<std::string> lines;
    LineSplitter splitter;
    auto keep = [&](std::string_view line) { lines.emplace_back(line); };
    for (std::size_t at = 0; at < text.size(); at += piece) {
        if (!splitter.feed(std::string_view(text).substr(at, piece), keep))
            break;
    }
    splitter.finish(keep);
    return lines;
}

TEST(LineSplitter, ALineLongerThanTheLongestIsCutAndTheNextLinesFollow) {
    const std::string longest(kLongestLine, 'a');
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"exactly the longest", longest + "\r\nnext", {longest, "next"}},
        {"one byte over", longest + "b\r\nnext", {longest, "next"}},
        {"far over, LF ends",
         longest + std::string(100000, 'c') + "\nnext\n",
         {longest, "next"}},
        {"far over, no line end", longest + std::string(70000, 'd'), {longest}},
        {"over, then a Ctrl-Z",
         longest + "tail\x1a"
                   "after\r\n",
         {longest}},
        {"short lines untouched", "one\r\ntwo\rthree\n", {"one", "two", "three"}},
    };
    for (const auto& c : cases) {
        for (std::size_t piece :
             {std::size_t{1000}, std::size_t{32767}, std::size_t{65536}, c.text.size()}) {
            EXPECT_EQ(lines_in_pieces(c.text, piece), c.lines)
                << c.what << ", pieces of " << piece;
        }
    }
}

TEST(LineSplitter, AWholeTextIsCutTheSameWay) {
    const std::string text = std::string(kLongestLine + 5, 'x') + "\r\nend";
    EXPECT_EQ(split_lines(text),
              (std::vector<std::string>{std::string(kLongestLine, 'x'), "end"}));
}

}  // namespace
}  // namespace quelvan
