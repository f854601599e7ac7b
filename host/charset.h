// The code page of the site's texts against the user's UTF-8 terminal.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quelvan::host {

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
