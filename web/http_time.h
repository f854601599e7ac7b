// Times as HTTP and Atom write them, all in UTC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelvan::web {

// "Sun, 06 Nov 1994 08:49:37 GMT" (the IMF-fixdate of HTTP).
std::string http_date(std::int64_t seconds);

// The seconds of an HTTP date in any of its three forms (IMF-fixdate,
// the obsolete RFC 850 and asctime forms), or nothing when `text` is none.
std::optional<std::int64_t> parse_http_date(std::string_view text);

// "1994-11-06T08:49:37Z", as Atom's dates are written.
std::string rfc3339_time(std::int64_t seconds);

}  // namespace quelvan::web
