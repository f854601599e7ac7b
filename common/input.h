// Reading a file in fixed-size blocks, so that no run holds a whole file:
// READ copies a text block by block, FIND searches it block by block, and
// the site's own files are split into lines as the blocks come.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/lines.h"

namespace quelvan {

// The size of the blocks a file is read in.
constexpr std::size_t kBlockSize = 64 * 1024;

// A file open for reading.
class InputFile {
  public:
    virtual ~InputFile() = default;
    // Up to `size` bytes into `buffer`; 0 only at the end of the file.
    // A failure is thrown as an ExecutionError.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

// The file's bytes as they stand in memory, for file systems that hold
// them there.
class BytesInput : public InputFile {
  public:
    explicit BytesInput(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t read(char* buffer, std::size_t size) override;

  private:
    std::string bytes_;
    std::size_t at_ = 0;
};

// Hands the file's blocks, in order, to `visit` (a string_view valid only
// during the call) until the file ends or `visit` returns false.
template <typename Visit>
void for_each_block(InputFile& in, Visit visit) {
    // Left unfilled: only the bytes read are ever looked at.
    std::unique_ptr<char[]> buffer(new char[kBlockSize]);
    for (;;) {
        std::size_t got = in.read(buffer.get(), kBlockSize);
        if (got == 0 || !visit(std::string_view(buffer.get(), got)))
            return;
    }
}

// Hands the file's lines (the rule of lines.h) to `visit`, each a
// string_view valid only during the call, block by block.
template <typename Visit>
void for_each_line(InputFile& in, Visit visit) {
    LineSplitter splitter;
    for_each_block(in,
                   [&](std::string_view block) { return splitter.feed(block, visit); });
    splitter.finish(visit);
}

// The file's lines, kept whole.
std::vector<std::string> lines_of(InputFile& in);

// True when every CR and LF in `bytes` is one of a CR LF pair, whole
// within it: such bytes already are what the copy below writes.
bool only_whole_crlf_pairs(std::string_view bytes);

// Copies a text as it arrives in pieces with every line end (CR LF, LF or a
// lone CR) written as CR LF, up to its first Ctrl-Z; a last line without a
// line end gets one. Only the bytes of one piece are ever held, however
// long a line is: this is how a text reaches a reply, the same bytes as
// splitting it into lines and writing each with CR LF.
class CrLfCopier {
  public:
    // Writes the converted `piece` through `write` (called with
    // string_views). Returns false once the text has ended at a Ctrl-Z.
    template <typename Write>
    bool feed(std::string_view piece, Write write) {
        if (ended_)
            return false;
        std::size_t eof = piece.find('\x1a');
        if (eof != std::string_view::npos) {
            piece = piece.substr(0, eof);
            ended_ = true;
        }
        std::size_t start = 0;
        if (after_cr_ && !piece.empty() && piece.front() == '\n')
            start = 1;  // the LF of a CR LF split between two pieces
        if (only_whole_crlf_pairs(piece.substr(start))) {
            // The usual text, all CR LF: the piece goes out in one write.
            if (start < piece.size())
                write(piece.substr(start));
            start = piece.size();
        }
        // The next CR and the next LF, each looked for again only once
        // passed, so that every byte is scanned twice at most.
        std::size_t cr = piece.find('\r', start), lf = piece.find('\n', start);
        while (start < piece.size()) {
            if (cr < start)
                cr = piece.find('\r', start);
            if (lf < start)
                lf = piece.find('\n', start);
            const std::size_t stop = std::min(cr, lf);
            if (stop == std::string_view::npos)
                break;
            if (stop > start)
                write(piece.substr(start, stop - start));
            write(std::string_view("\r\n"));
            start = stop + (stop == cr && lf == cr + 1 ? 2 : 1);
        }
        if (start < piece.size())
            write(piece.substr(start));
        if (!piece.empty()) {
            const char last = piece.back();
            after_cr_ = last == '\r';
            open_line_ = last != '\r' && last != '\n';
        }
        return !ended_;
    }

    // Ends the text: the line end of a last line that had none.
    template <typename Write>
    void finish(Write write) {
        if (open_line_)
            write(std::string_view("\r\n"));
        open_line_ = false;
    }

  private:
    bool after_cr_ = false;   // the last piece ended in CR
    bool open_line_ = false;  // bytes written since the last line end
    bool ended_ = false;
};

}  // namespace quelvan
