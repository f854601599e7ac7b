// Looking for a string in a text that arrives in blocks, without regard to
// ASCII case, as FIND and TEXT search a data file: the text ends at its
// first Ctrl-Z (or at the end of the file), its last byte included.
//
// The blocks are searched where they lie, without being copied or
// upper-cased: candidates are the places where the string's first and last
// bytes both match (sixteen places at a time), and only those are compared
// in full. The last bytes of a block (one fewer than the string's length)
// are kept and searched together with the start of the next one, so that a
// string that straddles two blocks is found.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quelvan {

// Whether the `size` bytes at `bytes` hold `wanted`, an ASCII letter in
// either matching either case of it (the empty string is everywhere).
bool holds_ignoring_case(const char* bytes, std::size_t size, std::string_view wanted);

class TextFinder {
  public:
    // `wanted` is upper case, as every search string is: a letter in it
    // matches either case of the letter, every other byte only itself.
    explicit TextFinder(std::string_view wanted);

    // Takes the next block of the text. Returns true while more of the
    // text is wanted: false once the string has been found or the text
    // has ended at a Ctrl-Z.
    bool feed(std::string_view block);

    bool found() const { return found_; }

  private:
    // Whether the string lies wholly within `bytes`.
    bool search(const char* bytes, std::size_t size) const;

    std::string wanted_;
    std::string tail_;    // the text's last bytes so far, fewer than wanted_
    std::string edge_;    // the tail and the start of the next block
    bool never_ = false;  // a lower-case letter in wanted_: nothing upper-cases to it
    bool found_ = false;
    bool ended_ = false;
};

}  // namespace quelvan
