// Looking for a string in a text that arrives in blocks, without regard to
// ASCII case, as FIND and TEXT search a data file: the text ends at its
// first Ctrl-Z (or at the end of the file), its last byte included.
//
// Each block is upper-cased behind the last bytes of the one before (one
// fewer than the string's length), so that a string that straddles two
// blocks is found, and only a block and that tail are ever held.
#pragma once

#include <string>
#include <string_view>

namespace quelvan {

class TextFinder {
  public:
    // `wanted` is upper case, as every search string is.
    explicit TextFinder(std::string_view wanted);

    // Takes the next block of the text. Returns true while more of the
    // text is wanted: false once the string has been found or the text
    // has ended at a Ctrl-Z.
    bool feed(std::string_view block);

    bool found() const { return found_; }

  private:
    std::string wanted_;
    std::string window_;  // the kept tail, then the block, upper-cased
    bool found_ = false;
    bool ended_ = false;
};

}  // namespace quelvan
