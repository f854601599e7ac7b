// Sending a reply file in blocks, so that a reply of any size costs a
// block of memory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "common/input.h"

namespace quelvan::host {

// The size of the blocks a reply file is read in. The user's link is slow
// and each block goes out at once, so a small block costs nothing; what
// it becomes on the way (line ends, UTF-8, doubled 0xFF) is a few times
// larger.
constexpr std::size_t kReplyBlock = 16 * 1024;

// Turns a reply file's bytes, as they arrive in pieces, into the bytes the
// user gets, the same as splitting the reply into lines and sending each
// with `eol`: every line end (CR LF, LF or a lone CR, also when it falls
// between two pieces) becomes `eol`, the reply ends at its first Ctrl-Z,
// and a last line without a line end gets one. A line is passed whole
// however long it is: the reply is what the program wrote for the user,
// often a text it copied whole, and nothing in it is cut.
class ReplyText {
  public:
    explicit ReplyText(std::string eol) : eol_(std::move(eol)) {}

    // Appends the user's bytes for `piece` to `out`. Returns false once the
    // reply has ended at a Ctrl-Z: later pieces are ignored.
    bool feed(std::string_view piece, std::string& out);

    // Appends the line end of a last line that had none.
    void finish(std::string& out);

  private:
    std::string eol_;
    CrLfCopier lines_;
};

// Reads the reply in blocks of kReplyBlock up to its end (or its Ctrl-Z)
// and hands the user's bytes of each block, converted by ReplyText, to
// `send`; nothing is handed on for a block that gives no bytes. A read
// failure is thrown (ExecutionError) after the blocks before it were sent.
void send_reply_blocks(InputFile& reply, const std::string& eol,
                       const std::function<void(std::string_view)>& send);

}  // namespace quelvan::host
