// Replies laid out byte by byte against the blocks bbshost reads a reply
// in, with the lines a line-by-line sender would have sent for them, so
// that a test can build the bytes the user must get.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/reply_blocks.h"

namespace quelvan::test {

constexpr std::size_t kBlock = host::kReplyBlock;

// A reply file as it is stored, and its lines without their line ends.
class ReplyLayout {
  public:
    // Adds `text` to the line being written.
    ReplyLayout& text(std::string_view text) {
        stored_ += text;
        line_ += text;
        return *this;
    }
    // Fills the line being written with `fill` until the file holds
    // `offset` bytes, so that what comes next starts at that offset.
    ReplyLayout& fill_to(std::size_t offset, char fill = '.') {
        if (stored_.size() < offset)
            text(std::string(offset - stored_.size(), fill));
        return *this;
    }
    // Ends the line with `end` (CR LF, LF or CR).
    ReplyLayout& end(std::string_view end = "\r\n") {
        stored_ += end;
        lines_.push_back(line_);
        line_.clear();
        return *this;
    }
    // Ordinary lines, their line ends taking turns, until the file holds
    // at least `offset` bytes.
    ReplyLayout& lines_to(std::size_t offset) {
        static const char* const ends[] = {"\r\n", "\n", "\r"};
        for (int i = 0; stored_.size() < offset; ++i)
            text("Line " + std::to_string(i) + " of a long reply about antennas")
                .end(ends[i % 3]);
        return *this;
    }

    // The file's bytes.
    const std::string& stored() const { return stored_; }

    // The lines the old sender sent: every line ended, and a last line
    // without a line end as a line of its own.
    std::vector<std::string> lines() const {
        std::vector<std::string> all = lines_;
        if (!line_.empty())
            all.push_back(line_);
        return all;
    }

    // What the user gets: every line followed by `eol`, each byte of the
    // lines through `byte` (for doubled 0xFF, or a code page).
    template <typename Byte>
    std::string sent(std::string_view eol, Byte byte) const {
        std::string out;
        for (const auto& line : lines()) {
            for (char c : line)
                out += byte(c);
            out += eol;
        }
        return out;
    }
    std::string sent(std::string_view eol) const {
        return sent(eol, [](char c) { return std::string(1, c); });
    }

  private:
    std::string stored_;
    std::vector<std::string> lines_;
    std::string line_;
};

// A reply of seven blocks with a line end at each kind of place a block
// edge can cut: a CR LF split between two blocks, a lone CR as the last
// byte of a block, a line longer than a block, `edge_bytes` straddling the
// third block edge (so that the edge falls between its bytes), and a last
// line without a line end.
inline ReplyLayout reply_across_blocks(std::string_view edge_bytes = "<>") {
    ReplyLayout reply;
    reply.fill_to(kBlock - 1).end("\r\n");
    reply.text("The line after a CR LF cut in two").end("\n");
    reply.fill_to(2 * kBlock - 1).end("\r");
    reply.text("The line after a lone CR at a block edge").end("\r\n");
    reply.fill_to(3 * kBlock - edge_bytes.size() / 2)
        .text(edge_bytes)
        .text(" ends")
        .end();
    reply.text(std::string(kBlock + 100, 'L')).end("\n");
    reply.lines_to(6 * kBlock + 500);
    reply.text("The last line, without a line end");
    return reply;
}

// "" when `got` is `want`; else their sizes and where they first differ,
// with a few bytes of each from there (a reply of many blocks is too long
// to show whole).
inline std::string difference(const std::string& got, const std::string& want) {
    if (got == want)
        return "";
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    return "got " + std::to_string(got.size()) + " bytes, want " +
           std::to_string(want.size()) + "; first difference at " + std::to_string(at) +
           ": got \"" + got.substr(at, 40) + "\", want \"" + want.substr(at, 40) + "\"";
}

}  // namespace quelvan::test
