// Reading in blocks: the line-end copy of a text gives the same bytes as
// splitting the whole text into lines and writing each with CR LF, wherever
// the block edges fall.
#include "common/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files.h"

namespace quelvan {
namespace {

// The reply bytes of the whole-text rule: each line, then CR LF.
std::string by_lines(const std::string& text) {
    std::string out;
    FileSystem::for_each_line(text, [&](std::string_view line) {
        out.append(line);
        out.append("\r\n");
    });
    return out;
}

std::string copied_in_pieces(const std::string& text, std::size_t piece) {
    std::string out;
    CrLfCopier copier;
    auto write = [&](std::string_view bytes) { out.append(bytes); };
    for (std::size_t at = 0; at < text.size(); at += piece) {
        if (!copier.feed(std::string_view(text).substr(at, piece), write))
            break;
    }
    copier.finish(write);
    return out;
}

TEST(CrLfCopier, GivesTheBytesOfTheLineRuleWhereverThePiecesEnd) {
    const std::vector<std::string> texts = {
        "",
        "one line without an end",
        "dos\r\nlines\r\n",
        "unix\nlines\n",
        "old mac\rlines\r",
        "mixed\r\n\n\r\r\nends\n\r",
        "\r\n",
        "\n\n\n",
        "\r\r",
        "before\x1a after\r\n",
        "\x1a",
        "line\r\x1a\n",
        "a\r\nb\rc\nd",
    };
    for (const std::string& text : texts) {
        for (std::size_t piece = 1; piece <= text.size() + 1; ++piece) {
            EXPECT_EQ(copied_in_pieces(text, piece), by_lines(text))
                << "text \"" << text << "\" in pieces of " << piece;
        }
    }
}

// A CR LF text with one line end of another kind anywhere in it, or a
// Ctrl-Z: the pieces of plain CR LF pairs go out whole, and the stray end
// is still found wherever it stands among them.
TEST(CrLfCopier, FindsOneStrayLineEndAnywhereInACrLfText) {
    std::string text;
    for (int line = 0; text.size() < 300; ++line)
        text += "line " + std::to_string(line) + " of a text\r\n";
    EXPECT_EQ(copied_in_pieces(text, kBlockSize), text);
    for (std::size_t at = 0; at < text.size(); ++at) {
        for (const char* stray : {"\r", "\n", "\x1a", "\r\r", "\n\n"}) {
            const std::string changed = text.substr(0, at) + stray + text.substr(at);
            for (std::size_t piece : {kBlockSize, std::size_t{70}, std::size_t{129}}) {
                ASSERT_EQ(copied_in_pieces(changed, piece), by_lines(changed))
                    << "stray " << static_cast<int>(stray[0]) << " at " << at
                    << " in pieces of " << piece;
            }
        }
    }
}

// A text copied into a reply is not split into lines, so its long lines
// keep every byte: the longest-line cut is for the files read line by line.
TEST(CrLfCopier, ALineLongerThanABlockIsCopiedWhole) {
    const std::string line(3 * kBlockSize + 17, 'x');
    for (std::size_t piece : {kBlockSize, std::size_t{1000}}) {
        EXPECT_EQ(copied_in_pieces(line + "\nend", piece), line + "\r\nend\r\n");
    }
}

TEST(BytesInput, HandsOutTheBytesInBlocksAndThenNothing) {
    std::string bytes(kBlockSize + 5, 'q');
    BytesInput in(bytes);
    std::vector<std::size_t> sizes;
    std::string seen;
    for_each_block(in, [&](std::string_view block) {
        sizes.push_back(block.size());
        seen.append(block);
        return true;
    });
    EXPECT_EQ(sizes, (std::vector<std::size_t>{kBlockSize, 5}));
    EXPECT_EQ(seen, bytes);
    char c;
    EXPECT_EQ(in.read(&c, 1), 0u);
}

}  // namespace
}  // namespace quelvan
