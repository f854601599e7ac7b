// The code page of the site's texts against the user's UTF-8 terminal.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quelvan::host {

// Converts text that arrives in pieces (the blocks of a file) with iconv,
// from one of its encodings to another: the bytes of a character that a
// piece cuts off wait for the next piece, so that it is converted whole,
// and the converter keeps its state from one piece to the next.
class PieceConverter {
  public:
    // Throws HostError when iconv has no such conversion.
    PieceConverter(const char* to, const char* from);
    ~PieceConverter();
    PieceConverter(const PieceConverter&) = delete;
    PieceConverter& operator=(const PieceConverter&) = delete;

    // The converted bytes of the next piece. A byte that cannot be
    // converted becomes "?".
    std::string piece(std::string_view bytes);

    // Ends the text: a character still cut off becomes "?" (one for each
    // of its bytes), and the next piece starts a new text.
    std::string end();

  private:
    void* converter_;      // the iconv_t
    std::string waiting_;  // the start of a character cut off by the last piece
};

// Converts between a single-byte code page (CP437, LATIN1) and UTF-8 with
// iconv. Without a code page both directions pass the bytes as stored.
class Charset {
  public:
    // `name` is "" (bytes as stored), "CP437" or "LATIN1", in any case.
    // Throws HostError for another name.
    explicit Charset(const std::string& name = "");
    ~Charset();
    Charset(const Charset&) = delete;
    Charset& operator=(const Charset&) = delete;

    // A reply's bytes, from the code page to UTF-8.
    std::string to_user(std::string_view stored) const;

    // The same for a reply that arrives in pieces, with a PieceConverter of
    // its own; to_user_end() after the last piece.
    std::string to_user_piece(std::string_view stored);
    std::string to_user_end();

    // An input line, from UTF-8 to the code page. A character the code page
    // lacks, or a byte that is no UTF-8, becomes "?".
    std::string from_user(std::string_view typed) const;

  private:
    struct Converters;
    std::unique_ptr<Converters> converters_;
};

// True for the names --charset takes.
bool known_charset(const std::string& name);

}  // namespace quelvan::host
