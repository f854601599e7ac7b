// A text followed as its blocks arrive, so that filing a text of any size
// holds one block of it: the checks of text_problem, the subject of
// first_line_subject and the bytes of its data file, all in one pass. The
// data file holds the text whole: lines of any length pass through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/input.h"
#include "common/lines.h"

namespace quelvan::filer {

// The bytes of a data file, as they are written: its length and a 64-bit
// FNV-1a hash, so that two texts that differ are told apart without
// holding either, and only texts that agree on both are compared byte for
// byte.
struct Fingerprint {
    std::uint64_t size = 0;
    std::uint64_t hash = 14695981039346656037ull;

    void add(std::string_view bytes) {
        size += bytes.size();
        std::uint64_t h = hash;
        for (char c : bytes) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        hash = h;
    }
    bool operator==(const Fingerprint& other) const {
        return size == other.size && hash == other.hash;
    }
    bool operator!=(const Fingerprint& other) const { return !(*this == other); }
};

class TextStream {
  public:
    // Takes the next block of the text and hands the data-file bytes it
    // gives to `write` (called with string_views valid only during the
    // call): every line of the text whole, however long, each ending in
    // CR LF (the line rule of lines.h, copied by CrLfCopier of input.h), up
    // to the first Ctrl-Z. A text is copied, never read as values, so no
    // line of it is cut. The bytes after a Ctrl-Z are still checked.
    template <typename Write>
    void feed(std::string_view block, Write write) {
        check(block);
        if (!has_subject_)
            subject_lines_.feed(block,
                                [&](std::string_view line) { take_subject(line); });
        copier_.feed(block, [&](std::string_view bytes) { take_bytes(bytes, write); });
    }

    // Ends the text: the line end of its last line, when it had none.
    template <typename Write>
    void finish(Write write) {
        if (!has_subject_)
            subject_lines_.finish([&](std::string_view line) { take_subject(line); });
        copier_.finish([&](std::string_view bytes) { take_bytes(bytes, write); });
    }

    // Feeds the whole of `bytes` and finishes, writing nowhere.
    void feed_all(std::string_view bytes);

    // After finish: why the text cannot be filed, or "" (see text_problem).
    std::string problem() const;
    // Its first line that holds more than blanks, without surrounding
    // blanks and tabs; "" when none. The subject is a value: a line longer
    // than kLongestLine is taken as its first kLongestLine bytes.
    const std::string& subject() const { return subject_; }
    // Of the data-file bytes handed on so far.
    const Fingerprint& fingerprint() const { return fingerprint_; }

  private:
    void check(std::string_view block);

    template <typename Write>
    void take_bytes(std::string_view bytes, Write& write) {
        fingerprint_.add(bytes);
        write(bytes);
    }
    void take_subject(std::string_view line);

    LineSplitter subject_lines_;  // the lines up to the subject
    CrLfCopier copier_;
    Fingerprint fingerprint_;
    std::string subject_;
    bool has_subject_ = false;
    bool nul_ = false;        // a NUL byte anywhere
    bool ended_ = false;      // a Ctrl-Z was seen
    bool after_end_ = false;  // something other than Ctrl-Z and line ends after it
    bool not_blank_ = false;  // something other than blanks before the end
};

}  // namespace quelvan::filer
