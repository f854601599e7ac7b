/*
 * Puts texts through TextStream, which decides what their data-file bytes are. copy_text passes
 * these bytes on to an output as they come, and fingerprint_of is the same pass without an output.
 * same_text needs two texts side by side, so DataBytes keeps what the stream hands out and gives
 * it back in pieces of the size asked for. Each of these reads its input to the end or to the
 * first difference, and does not rewind it.
 */
#include "filer/text_copy.h"

#include <algorithm>

#include <cstring>
#include <memory>

#include "common/console.h"
#include "common/files.h"

namespace quelvan::filer {

namespace {

// The data-file bytes of a text, handed out as they are asked for. Each
// block read gives at most twice its size (a lone CR becomes CR LF).
class DataBytes {
  public:
    explicit DataBytes(InputFile& in) : in_(in), block_(new char[kBlockSize]) {}

    // Up to `size` bytes into `buffer`, fewer only at the end.
    std::size_t read(char* buffer, std::size_t size) {
        std::size_t given = 0;
        while (given < size) {
            if (at_ == pending_.size()) {
                // A refill can succeed and still add nothing, as with a block that lies wholly
                // after a Ctrl-Z, so the loop asks again and stops only when refill says the text
                // is over.
                if (!refill())
                    break;
                continue;
            }
            std::size_t n = std::min(size - given, pending_.size() - at_);
            std::memcpy(buffer + given, pending_.data() + at_, n);
            at_ += n;
            given += n;
        }
        return given;
    }

  private:
    bool refill() {
        pending_.clear();
        at_ = 0;
        if (done_)
            return false;
        auto keep = [&](std::string_view bytes) { pending_.append(bytes); };
        std::size_t got = in_.read(block_.get(), kBlockSize);
        // The end of the input may still give bytes, the line end of an unfinished last line;
        // done_ keeps finish from running twice.
        if (got == 0) {
            stream_.finish(keep);
            done_ = true;
        } else {
            stream_.feed(std::string_view(block_.get(), got), keep);
        }
        return true;
    }

    InputFile& in_;
    std::unique_ptr<char[]> block_;
    TextStream stream_;
    std::string pending_;
    std::size_t at_ = 0;
    bool done_ = false;
};

}  // namespace

TextStream copy_text(InputFile& in, OutputFile* out) {
    TextStream stream;
    auto write = [&](std::string_view bytes) {
        if (out)
            out->write(bytes);
    };
    for_each_block(in, [&](std::string_view block) {
        stream.feed(block, write);
        return true;
    });
    stream.finish(write);
    return stream;
}

Fingerprint fingerprint_of(InputFile& in) {
    return copy_text(in, nullptr).fingerprint();
}

bool same_text(InputFile& a, InputFile& b) {
    DataBytes left(a), right(b);
    std::unique_ptr<char[]> one(new char[kBlockSize]), other(new char[kBlockSize]);
    for (;;) {
        // DataBytes comes up short only at the end, so equal counts keep both sides in step
        // however their inputs split into blocks. A text of exactly kBlockSize bytes takes a
        // second round, where both give 0 and compare equal.
        std::size_t got = left.read(one.get(), kBlockSize);
        if (right.read(other.get(), kBlockSize) != got ||
            std::memcmp(one.get(), other.get(), got) != 0)
            return false;
        if (got < kBlockSize)
            return true;
    }
}

std::size_t ConsoleInput::read(char* buffer, std::size_t size) {
    return console_.read_input(buffer, size);
}

}  // namespace quelvan::filer
