// The block search of FIND and TEXT: a string is found wherever the block
// edges fall, without regard to case, up to the first Ctrl-Z.
#include "common/text_finder.h"

#include <gtest/gtest.h>

#include "common/text.h"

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

// The index search's rule: a part is in a text when the upper-case forms
// hold one another; nothing but ASCII letters changes case.
TEST(ContainsIgnoringCase, IsContainsOfTheUpperCaseForms) {
    struct Case {
        const char* text;
        const char* part;
        bool held;
    };
    const Case cases[] = {
        {"Dipole antenna", "ANTENNA", true},
        {"Dipole antenna", "dipOLE", true},
        {"Dipole antenna", "", true},
        {"", "", true},
        {"", "A", false},
        {"ant", "ANTENNA", false},
        {"antenn", "ANTENNA", false},
        {"aaab", "AAB", true},
        {"\xe9t\xe9", "\xe9T", true},
        {"\xe9t", "\xc9T", false},
        {"a[b", "A{B", false},
        {"A@", "a`", false},
        {"coax run", "X R", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.part);
        EXPECT_EQ(contains_ignoring_case(c.text, c.part), c.held);
        EXPECT_EQ(contains(upper(c.text), upper(c.part)), c.held);
    }
}

// The same rule over texts long enough to be compared many bytes at a
// time: the part at every place, in either case, and near misses whose
// first and last bytes match but not the middle.
TEST(ContainsIgnoringCase, FindsThePartAnywhereInALongText) {
    const std::string filler(70, '.');
    const char* parts[] = {"QSO", "qso", "Q[O", "QsZ", "Q", "Qz", "QQQQ", "a`A"};
    for (std::size_t at = 0; at <= filler.size(); ++at) {
        for (const char* placed : {"QSO", "qsO", "Q{O", "QSq"}) {
            const std::string text = filler.substr(0, at) + placed + filler.substr(at);
            for (const char* part : parts) {
                ASSERT_EQ(contains_ignoring_case(text, part),
                          contains(upper(text), upper(part)))
                    << placed << " at " << at << ", looking for " << part;
            }
        }
    }
}

// The one search in both its forms, the whole buffer at once (WHAT, MINE,
// the web view) and block by block (FIND, TEXT), against the plain rule:
// upper-case both, then std::string::find. The block form reads the text
// up to its first Ctrl-Z and takes its search string in upper case, as
// FIND hands it over.
TEST(ContainsIgnoringCase, AgreesWithFindOverTheUpperCaseForms) {
    const std::string dots(40, '.');
    const struct {
        const char* what;
        std::string text;
        std::string part;
    } cases[] = {
        {"across the first sixteen-byte edge", dots.substr(0, 14) + "cOax" + dots,
         "COAX"},
        {"across the second edge", dots.substr(0, 30) + "coax" + dots.substr(0, 5),
         "coax"},
        {"first byte before an edge, last after", dots.substr(0, 15) + "ab", "AB"},
        {"at the very end", dots + "yagI", "YAGI"},
        {"at the very end, one byte", dots + "q", "Q"},
        {"only its start at the very end", dots + "yag", "YAGI"},
        {"at the very start", "Balun" + dots, "BALUN"},
        {"the whole text", "dipole", "DIPOLE"},
        {"longer than the text", "dipol", "DIPOLE"},
        {"empty part", dots, ""},
        {"empty part, empty text", "", ""},
        {"empty text", "", "A"},
        {"lower-case part", "Long Wire", "g w"},
        {"bytes above 127 match only themselves", dots + "\xe9t\xe9", "\xe9T\xe9"},
        {"a high byte is no case of a letter", dots + "\xe9t", "\xc9T"},
        {"a letter's code with the top bit set", dots + "\xc1\xe1", "AA"},
        {"the case bit outside the letters", "a[b A@ x", "A{B"},
        {"the case bit outside the letters, other way", "A@ a`", "a`A"},
        {"the last byte matches, the middle not", dots + "qxo" + dots, "QSO"},
        {"repeated start bytes", "aaaaaaaaaaaaaaaaaab", "AAB"},
        {"NUL bytes in the text", std::string("a\0b\0c", 5), std::string("\0B\0", 3)},
        {"after a Ctrl-Z", "tuner\x1a balun", "BALUN"},
        {"straddling a Ctrl-Z",
         "tun\x1a"
         "er",
         "TUN\x1a"
         "ER"},
    };
    for (const auto& c : cases) {
        const std::string wanted = upper(c.part);
        const bool anywhere = upper(c.text).find(wanted) != std::string::npos;
        EXPECT_EQ(contains_ignoring_case(c.text, c.part), anywhere) << c.what;
        const std::string read = std::string(text_before_eof(c.text));
        const bool before_eof = upper(read).find(wanted) != std::string::npos;
        for (std::size_t block = 1; block <= c.text.size() + 1; ++block)
            EXPECT_EQ(find_in_blocks(wanted, c.text, block), before_eof)
                << c.what << ", blocks of " << block;
    }
}

}  // namespace
}  // namespace quelvan
