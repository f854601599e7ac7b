// Making HTML safely: every byte that comes from a file or a request goes
// through escape() (text and attribute values) or url_part() (inside a
// link) before it is written into a page.
#pragma once

#include <string>
#include <string_view>

namespace quelvan::web {

// U+FFFD in UTF-8: what a page shows for a byte it cannot show.
inline constexpr std::string_view kReplacementCharacter = "\xef\xbf\xbd";

// UTF-8 text as HTML text or a quoted attribute value: & < > " ' become
// character references; control characters other than tab and line feed,
// DEL and bytes that are not well-formed UTF-8 become U+FFFD.
std::string escape(std::string_view utf8);
void append_escaped(std::string& out, std::string_view utf8);

// Percent-encodes everything but the unreserved characters, for one path
// segment or one query value.
std::string url_part(std::string_view bytes);

// The start of every page: doctype, language, title, viewport, style
// sheet, then `head_links` (markup already made safe: the feeds'
// <link rel="alternate">), up to the opening <body>. `title` is plain text
// (escaped here).
std::string page_start(std::string_view title, std::string_view head_links = "");

// The end of every page.
std::string page_end();

}  // namespace quelvan::web
