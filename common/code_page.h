// The site's texts are stored in a single-byte code page of the sysop's
// choosing (CP437 on most radio BBSes); a terminal or a browser speaks
// UTF-8. This is the one converter between them, for bbshost and the web
// view alike, through glibc's iconv.
//
// Every conversion goes through one loop, which differs only in what it
// does with input it cannot convert: mark it and go on (a whole text), give
// up (a text that must convert exactly), or, for a sequence that the end
// of the input cuts off, keep it for the next piece (a text that arrives
// in pieces, such as a reply read in blocks).
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quelvan {

// Thrown when iconv has no conversion between the two encodings named.
class UnknownConversion : public std::runtime_error {
  public:
    // what() is "cannot convert from FROM to TO".
    UnknownConversion(const std::string& to, const std::string& from);
};

// iconv's name for a code page known by its short name, as bbshost's
// --charset takes it: "CP437" or "LATIN1", in any letter case. Nothing for
// another name.
std::optional<std::string> named_code_page(std::string_view name);

// Converts text from one encoding to another, each as iconv names it
// ("UTF-8", "CP437", "UTF-16LE", ...).
class Converter {
  public:
    // What a whole-text conversion passes over where input cannot be
    // converted: one byte, or (for UTF-8 input) the whole sequence that
    // starts there when it is one.
    enum class Skip { Byte, Utf8Sequence };

    // Throws UnknownConversion.
    Converter(const std::string& to, const std::string& from);
    ~Converter();
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // All of `bytes` as one text, from a clean state: what cannot be
    // converted (also a sequence cut off at the end) becomes `mark`, once
    // for each skip.
    std::string whole(std::string_view bytes, std::string_view mark, Skip skip);

    // All of `bytes`, or nothing when any of it cannot be converted.
    std::optional<std::string> exact(std::string_view bytes);

    // The next piece of a text that arrives in pieces: the bytes of a
    // character that the piece cuts off wait for the next piece, so that
    // it is converted whole, and the state carries over. A byte that
    // cannot be converted becomes `mark`.
    std::string piece(std::string_view bytes, std::string_view mark);

    // Ends the text: a character still cut off becomes `mark` for each of
    // its bytes, and the next piece starts a new text.
    std::string end(std::string_view mark);

  private:
    void* converter_;      // the iconv_t
    std::string waiting_;  // the start of a character cut off by the last piece
};

// A site's code page against UTF-8, both ways.
class CodePage {
  public:
    // `iconv_name` names the code page as iconv knows it; "" is none, and
    // the bytes pass as stored both ways. `mark` stands for each byte of a
    // text that is no character of the code page, and each character of
    // UTF-8 that it lacks. Throws UnknownConversion when iconv cannot
    // convert the code page to UTF-8.
    CodePage(std::string iconv_name, std::string mark);
    ~CodePage();
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    // Stored bytes as UTF-8. A text all in ASCII is taken as it is.
    std::string to_utf8(std::string_view stored);

    // The same for a text that arrives in pieces (Converter::piece);
    // to_utf8_end() after the last piece.
    std::string to_utf8_piece(std::string_view stored);
    std::string to_utf8_end();

    // UTF-8 in the code page. A character the code page lacks, and a byte
    // that is no UTF-8, becomes the mark. A text all in ASCII is taken as
    // it is.
    std::string from_utf8(std::string_view utf8);

    // The same, or nothing when a character has no place in the code page.
    std::optional<std::string> from_utf8_exact(std::string_view utf8);

  private:
    Converter& from_utf8_converter();

    std::string name_;
    std::string mark_;
    std::unique_ptr<Converter> to_utf8_;  // opened at once: an unknown name shows
    std::unique_ptr<Converter> from_utf8_;
    std::unique_ptr<Converter> pieces_;
};

}  // namespace quelvan
