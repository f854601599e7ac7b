// A text followed in pieces gives what it gives whole: the same data-file
// bytes, the same verdict and the same subject wherever its pieces end;
// and two texts compare equal exactly when their lines are equal.
#include <gtest/gtest.h>

#include <string>

#include "common/input.h"
#include "filer/text_copy.h"
#include "filer/text_rules.h"
#include "filer/text_stream.h"

namespace quelvan::filer {
namespace {

// Feeds texts to TextStream and same_text and checks that the way the bytes arrive makes no
// difference. follow cuts a text into pieces, passes them through one stream and gathers what
// comes out in a Followed; the tests compare those results with each other, with fixed values and
// with the functions that judge a whole text at once. The comparison tests build texts of several
// blocks, so that differences fall in different reads.
struct Followed {
    std::string data;
    std::string problem;
    std::string subject;
    Fingerprint print;
};

// The last piece may be shorter, since substr stops at the end of the text. piece must be at least
// 1, or the loop would not advance. A piece longer than the text gives it whole.
Followed follow(const std::string& text, std::size_t piece) {
    TextStream stream;
    Followed result;
    auto keep = [&](std::string_view bytes) { result.data.append(bytes); };
    for (std::size_t at = 0; at < text.size(); at += piece)
        stream.feed(std::string_view(text).substr(at, piece), keep);
    // Must follow the last feed and needs the same sink: that a last line lacks its line end is
    // known only now, so "four" gets its CR LF here. The results are read after it.
    stream.finish(keep);
    result.problem = stream.problem();
    result.subject = stream.subject();
    result.print = stream.fingerprint();
    return result;
}

TEST(TextStream, PiecesOfEverySizeGiveWhatTheWholeTextGives) {
    struct Case {
        const char* what;
        std::string text;
        std::string data;  // the data file, when the text can be filed
        const char* problem;
        std::string subject;
    };
    // CR LF, a lone CR and a lone LF each end one line and are filed as CR LF. The subject is the
    // first line that is not blank, without the blanks around it, while the data keeps them. Texts
    // with a NUL give their length, because a plain literal would stop at it. A form feed counts
    // as blank when judging whether a text is empty, yet stays in the subject.
    const Case cases[] = {
        {"mixed line ends", "\r\n  Title \t\rtwo\nthree\r\n\rfour",
         "\r\n  Title \t\r\ntwo\r\n"
         "three\r\n\r\nfour\r\n",
         "", "Title"},
        {"a mark and line ends after it", "text\r\n\x1a\r\n\x1a\n", "text\r\n", "",
         "text"},
        {"a mark in the middle of a line", "one\r\ntw\x1a", "one\r\ntw\r\n", "", "one"},
        {"text after the mark", "one\n\x1a\r\nx", "",
         "it holds a Ctrl-Z before its end; the server would stop reading there", "one"},
        {"a NUL after the mark", std::string("one\n\x1a\0", 7), "",
         "it holds NUL bytes, so it is not text", "one"},
        {"a NUL in a line", std::string("o\0ne\n", 5), "",
         "it holds NUL bytes, so it is not text", std::string("o\0ne", 4)},
        {"blanks only", " \t\r\n\f\n", "", "it is empty", "\f"},
        {"blanks, then a mark and text",
         " \n\x1a"
         "x",
         "", "it holds a Ctrl-Z before its end; the server would stop reading there", ""},
        {"nothing", "", "", "it is empty", ""},
    };
    for (const auto& c : cases) {
        // One more than the size, so that the empty text also gets a piece size of at least 1.
        Followed whole = follow(c.text, c.text.size() + 1);
        EXPECT_EQ(whole.problem, c.problem) << c.what;
        EXPECT_EQ(whole.problem, text_problem(c.text)) << c.what;
        EXPECT_EQ(whole.subject, c.subject) << c.what;
        EXPECT_EQ(whole.subject, first_line_subject(c.text)) << c.what;
        // A refused text has no data file, so its bytes are not held against a fixed value; the
        // split runs are still compared with the whole one below.
        if (whole.problem.empty()) {
            EXPECT_EQ(whole.data, c.data) << c.what;
        }
        // Goes through every cut. With pieces of 1 a CR and its LF always arrive apart, and must
        // still count as one line end.
        for (std::size_t piece = 1; piece <= c.text.size(); ++piece) {
            Followed split = follow(c.text, piece);
            EXPECT_EQ(split.data, whole.data) << c.what << ", pieces of " << piece;
            EXPECT_EQ(split.problem, whole.problem) << c.what << ", pieces of " << piece;
            EXPECT_EQ(split.subject, whole.subject) << c.what << ", pieces of " << piece;
            EXPECT_TRUE(split.print == whole.print) << c.what << ", pieces of " << piece;
        }
    }
}

TEST(TextStream, TheFingerprintIsOfTheDataFileBytes) {
    Followed unix_ends = follow("one\ntwo\n", 3);
    Followed dos_ends = follow("one\r\ntwo\r\n", 100);
    // The input has 8 bytes; the two LFs become CR LF, which makes 10.
    EXPECT_EQ(unix_ends.print.size, 10u);
    EXPECT_TRUE(unix_ends.print == dos_ends.print);
    // One byte other, same size: another hash.
    Followed other = follow("one\r\ntwp\r\n", 100);
    // Equal sizes make sure that the difference found next comes from the hash.
    EXPECT_EQ(other.print.size, 10u);
    EXPECT_TRUE(other.print != dos_ends.print);
}

// Makes new inputs for each call, so both texts are read from their start.
bool same(const std::string& a, const std::string& b) {
    BytesInput left(a), right(b);
    return same_text(left, right);
}

TEST(TextStream, TextsAreTheSameWhenTheirLinesAre) {
    const std::size_t block = kBlockSize;
    // Counts 99 letters and a single LF per line, the shorter of the two line ends used: 200000
    // bytes. A block size above 66666 would stop the build here, as the text would no longer span
    // three blocks.
    static_assert(2000 * 100 > 3 * kBlockSize);
    // Three blocks and more of short lines: a line longer than the
    // longest kept would hide a change past its cut.
    auto lines = [&](const char* end) {
        std::string text;
        for (int i = 0; i < 2000; ++i)
            text += std::string(99, static_cast<char>('a' + i % 26)) + end;
        return text;
    };
    const std::string big = lines("\r\n");
    struct Case {
        const char* what;
        std::string a, b;
        bool same;
    };
    // The last-block case swaps the final LF for a "c": the CR left there still ends the line, and
    // "c" becomes one line more. The prefix case cuts the CR LF and 8 letters, leaving a last line
    // of 91. An empty line more counts as a difference, whereas line ends after a mark do not.
    const Case cases[] = {
        {"equal bytes", big, big, true},
        {"other line ends", big, lines("\n"), true},
        {"a mark and a line end after the end", big, big + "\x1a\r\n", true},
        {"an empty line more", big, big + "\r\n", false},
        {"a byte of the last block", big, big.substr(0, big.size() - 1) + "c", false},
        {"a byte of the first block", big, "c" + big.substr(1), false},
        {"one a prefix of the other", big, big.substr(0, big.size() - 10), false},
        {"a longer one", big, big + "\nmore", false},
        {"both empty", "", "\x1a", true},
        {"one empty", "", "x", false},
        // Each block of one gives more bytes than a block of the other.
        {"lone CRs against CR LF", std::string(block, '\r'),
         [&] {
             std::string pairs;
             for (std::size_t i = 0; i < block; ++i)
                 pairs += "\r\n";
             return pairs;
         }(),
         true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(same(c.a, c.b), c.same) << c.what;
        // The two sides can run out or get ahead at different moments, so the answer must not
        // depend on which one comes first.
        EXPECT_EQ(same(c.b, c.a), c.same) << c.what << ", the other way";
    }
}

}  // namespace
}  // namespace quelvan::filer
