// The site's code page to UTF-8 and back, through iconv.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelvan::web {

inline constexpr std::string_view kDefaultCharset = "CP437";

class Charset {
  public:
    // Throws ExecutionError 5 when iconv does not know the code page.
    explicit Charset(std::string name);
    ~Charset();
    Charset(const Charset&) = delete;
    Charset& operator=(const Charset&) = delete;

    // Bytes of the site's code page as UTF-8. Text that is all ASCII is
    // taken as it is; a byte the code page does not map becomes U+FFFD.
    std::string to_utf8(std::string_view bytes);

    // UTF-8 (well-formed) in the site's code page, or nothing when a
    // character has no place in it.
    std::optional<std::string> from_utf8(std::string_view utf8);

  private:
    std::string name_;
    void* to_ = nullptr;  // iconv_t, opened when first needed
    void* from_ = nullptr;
};

}  // namespace quelvan::web
