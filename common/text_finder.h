// The one search without regard to ASCII case, for every program: WHAT
// and MINE over an index line, the web view over subjects and whole texts,
// and FIND and TEXT over a data file that arrives in blocks (TextFinder).
//
// Bytes are searched where they lie, without being copied or upper-cased:
// candidates are the places where the string's first and last bytes both
// match (sixteen places at a time), and only those are compared in full.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quelvan {

// contains(upper(text), upper(part)), without making either: an ASCII
// letter of either matches either case of it, every other byte only
// itself, and the empty part is in every text.
bool contains_ignoring_case(std::string_view text, std::string_view part);

// The same search over a data file's text as FIND and TEXT read it: the
// text ends at its first Ctrl-Z (or at the end of the file), its last byte
// included. The last bytes of a block (one fewer than the string's length)
// are kept and searched together with the start of the next one, so that a
// string that straddles two blocks is found.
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
    std::string wanted_;
    std::string tail_;    // the text's last bytes so far, fewer than wanted_
    std::string edge_;    // the tail and the start of the next block
    bool never_ = false;  // a lower-case letter in wanted_: nothing upper-cases to it
    bool found_ = false;
    bool ended_ = false;
};

}  // namespace quelvan
