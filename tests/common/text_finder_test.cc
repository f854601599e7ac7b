// The block search of FIND and TEXT: a string is found wherever the block
// edges fall, without regard to case, up to the first Ctrl-Z.
#include "common/text_finder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/input.h"

namespace quelvan {
namespace {

// Feeds `text` in blocks of `block` bytes, as a file read in blocks would
// arrive; stops when the finder wants no more.
bool find_in_blocks(const std::string& wanted, const std::string& text,
                    std::size_t block) {
    TextFinder finder(wanted);
    for (std::size_t at = 0; at < text.size(); at += block) {
        if (!finder.feed(std::string_view(text).substr(at, block)))
            break;
    }
    return finder.found();
}

struct Case {
    const char* what;
    std::string wanted;
    std::string text;
    bool found;
};

TEST(TextFinder, FindsTheStringWhereverTheBlockEdgesFall) {
    const std::vector<Case> cases = {
        {"in the middle", "DIPOLE", "a long dipole antenna", true},
        {"at the start", "A LONG", "a long dipole antenna", true},
        {"ending on the last byte", "ANTENNA", "a long dipole antenna", true},
        {"the last byte alone", "X", "abcx", true},
        {"absent", "YAGI", "a long dipole antenna", false},
        {"longer than the text", "ANTENNAS", "antenna", false},
        {"only its start at the end", "ANTENNAX", "a long antenna", false},
        {"mixed case in the text", "COAX", "Thick cOaX feeder", true},
        {"bytes above 127 kept as they are", "\xe9T\xe9", "\xe9t\xe9 radio", true},
        {"high byte is not a case of a letter", "\xc9T", "\xe9t", false},
        {"after a Ctrl-Z is not the text", "BALUN", "a tuner\x1a and a balun", false},
        {"straddling the Ctrl-Z is not found", "TUNER",
         "a tun\x1a"
         "er",
         false},
        {"just before a Ctrl-Z", "TUNER", "a tuner\x1a", true},
        {"empty string in any text", "", "anything", true},
        {"repeated start bytes", "AAB", "aaaaaaaaaaab", true},
    };
    for (const Case& c : cases) {
        for (std::size_t block = 1; block <= c.text.size() + 1; ++block) {
            EXPECT_EQ(find_in_blocks(c.wanted, c.text, block), c.found)
                << c.what << ", blocks of " << block;
        }
    }
}

TEST(TextFinder, AStringStraddlingTwoLargeBlocksIsFound) {
    const std::size_t block = kBlockSize;  // the blocks FIND reads
    std::string text(3 * block, 'x');
    const std::string wanted = "ENDMARK";
    for (std::size_t shift = 1; shift < wanted.size(); ++shift) {
        std::string t = text;
        t.replace(block - shift, wanted.size(), "endmark");
        EXPECT_TRUE(find_in_blocks(wanted, t, block)) << "shift " << shift;
    }
    EXPECT_FALSE(find_in_blocks(wanted, text, block));
}

TEST(TextFinder, ACtrlZInsideABlockEndsTheText) {
    TextFinder finder("RADIAL");
    EXPECT_TRUE(finder.feed("ground "));
    EXPECT_FALSE(finder.feed("wire\x1a radial"));
    // Nothing fed after the end can be found.
    EXPECT_FALSE(finder.feed("radial"));
    EXPECT_FALSE(finder.found());
}

TEST(TextFinder, WantsNoMoreOnceFound) {
    TextFinder finder("BEAM");
    EXPECT_FALSE(finder.feed("a beam"));
    EXPECT_TRUE(finder.found());
    EXPECT_FALSE(finder.feed("more"));
    EXPECT_TRUE(finder.found());
}

}  // namespace
}  // namespace quelvan
