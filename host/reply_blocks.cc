#include "host/reply_blocks.h"

#include <memory>

namespace quelvan::host {

namespace {

// Appends `bytes`, whose only CR and LF bytes are CR LF pairs (what
// CrLfCopier writes), with each pair as `eol`.
void append_with_eol(std::string_view bytes, const std::string& eol, std::string& out) {
    if (eol == "\r\n") {
        out.append(bytes);
        return;
    }
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            out.append(bytes.substr(start));
            return;
        }
        out.append(bytes.substr(start, end - start));
        if (bytes[end] == '\n')
            out.append(eol);
        start = end + 1;
    }
}

}  // namespace

bool ReplyText::feed(std::string_view piece, std::string& out) {
    return lines_.feed(
        piece, [&](std::string_view bytes) { append_with_eol(bytes, eol_, out); });
}

void ReplyText::finish(std::string& out) {
    lines_.finish([&](std::string_view bytes) { append_with_eol(bytes, eol_, out); });
}

void send_reply_blocks(InputFile& reply, const std::string& eol,
                       const std::function<void(std::string_view)>& send) {
    ReplyText text(eol);
    // Left unfilled: only the bytes read are ever looked at.
    std::unique_ptr<char[]> block(new char[kReplyBlock]);
    std::string out;
    for (;;) {
        std::size_t got = reply.read(block.get(), kReplyBlock);
        if (got == 0)
            break;
        out.clear();
        bool more = text.feed(std::string_view(block.get(), got), out);
        if (!out.empty())
            send(out);
        if (!more)
            break;
    }
    out.clear();
    text.finish(out);
    if (!out.empty())
        send(out);
}

}  // namespace quelvan::host
