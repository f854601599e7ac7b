// Splitting text into lines, the one rule for every file the programs
// read: a line ends at CR LF, LF or a lone CR; a Ctrl-Z ends the text; a
// last line without a line end is a line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quelvan {

// The longest line kept. A line longer than this (the longest string of the
// DOS-era language) is taken as its first kLongestLine bytes and the rest
// of it is skipped: nothing legitimate comes near it in any file the
// programs read line by line, and so a line of any length costs no more
// than this in memory.
constexpr std::size_t kLongestLine = 32767;

// Splits text that arrives in pieces, such as the blocks of a file, into
// lines. A line end may fall between two pieces.
class LineSplitter {
  public:
    // Hands each line completed by `piece` to `visit` (as a string_view
    // valid only during the call). Returns false once the text has ended
    // at a Ctrl-Z: later pieces are ignored.
    template <typename Visit>
    bool feed(std::string_view piece, Visit visit) {
        if (ended_)
            return false;
        std::size_t stop_at = piece.find('\x1a');
        if (stop_at != std::string_view::npos) {
            piece = piece.substr(0, stop_at);
            ended_ = true;
        }
        if (after_cr_ && !piece.empty()) {
            after_cr_ = false;
            if (piece.front() == '\n')
                piece.remove_prefix(1);
        }
        // The next CR and the next LF, each looked for again only once
        // passed, so that every byte is scanned twice at most.
        std::size_t cr = piece.find('\r'), lf = piece.find('\n');
        std::size_t start = 0;
        while (start < piece.size()) {
            if (cr < start)
                cr = piece.find('\r', start);
            if (lf < start)
                lf = piece.find('\n', start);
            std::size_t stop = std::min(cr, lf);
            if (stop == std::string_view::npos) {
                keep(piece.substr(start));
                break;
            }
            std::string_view line = piece.substr(start, stop - start);
            if (open_) {
                keep(line);
                visit(std::string_view(partial_));
                partial_.clear();
                open_ = false;
            } else {
                visit(line.substr(0, kLongestLine));
            }
            start = stop + 1;
            if (stop == cr) {
                if (stop + 1 < piece.size() && piece[stop + 1] == '\n')
                    start = stop + 2;
                else if (stop + 1 == piece.size())
                    after_cr_ = true;
            }
        }
        return !ended_;
    }

    // The last line, when the text ended without a line end.
    template <typename Visit>
    void finish(Visit visit) {
        if (open_)
            visit(std::string_view(partial_));
        partial_.clear();
        open_ = false;
    }

  private:
    void keep(std::string_view bytes) {
        if (bytes.empty())
            return;
        open_ = true;
        // Past the longest line, the rest of the line is skipped.
        if (partial_.size() < kLongestLine)
            partial_.append(bytes.substr(0, kLongestLine - partial_.size()));
    }

    std::string partial_;    // the line begun but not yet ended
    bool open_ = false;      // a line has begun: partial_ holds its start
    bool after_cr_ = false;  // the last piece ended in CR: an LF next is its pair
    bool ended_ = false;
};

// The lines of a whole text, kept whole.
std::vector<std::string> split_lines(std::string_view bytes);

// The same rule, handing each line to `visit` without copying it.
template <typename Visit>
void for_each_line(std::string_view bytes, Visit visit) {
    LineSplitter splitter;
    splitter.feed(bytes, visit);
    splitter.finish(visit);
}

}  // namespace quelvan
