// The small text rules that every program shares, each in one place.
#pragma once

#include <string>
#include <string_view>

namespace quelvan {

// ASCII upper case; other bytes are left alone.
std::string upper(std::string_view text);
// The same, from `size` bytes at `from` into as many at `to` (which may be
// `from` itself).
void upper_into(const char* from, std::size_t size, char* to);
std::string lower(std::string_view text);

// An ASCII letter (either case) or digit: what a call sign, a database
// name and the random part of a temporary file name are made of.
bool is_letter_or_digit(char c);

// Blanks are the space character only, as on the request line.
std::string_view trim_left(std::string_view text);
std::string_view trim_right(std::string_view text);
std::string_view trim(std::string_view text);

// `text` cut or filled with blanks to exactly `width` characters.
std::string pad_right(std::string_view text, std::size_t width);

// The first `count` characters of `text` (all of it when shorter).
std::string_view left(std::string_view text, std::size_t count);

// Characters from 1-based column `column` to the end ("" past the end).
std::string_view from_column(std::string_view text, std::size_t column);

// The four characters that identify a database: the first four of the
// name, filled with blanks to four.
std::string db_key(std::string_view name);

// The numeric value of a text: leading blanks skipped, reading stops at the
// first character that cannot continue a decimal number, no digits gives 0.
float numeric_value(std::string_view text);

// A number as a message shows it: a sign character (blank or "-") and up
// to seven significant digits, no decimal point for a whole number.
// 457 gives " 457", -3 gives "-3", 2.5 gives " 2.5".
std::string number_text(float value);

// A number as a line of a state file holds it: number_text and one blank.
std::string number_line(float value);

// A whole number in plain decimal: digits, "-" in front when negative.
std::string plain_decimal(float value);

// A plain file name: not empty, not "." or "..", no "/" or "\", no ":" (a
// drive letter would be dropped and reach another file), no "*" or "?",
// no NUL or other control character.
bool is_plain_name(std::string_view name);

// `text` with every control character (below 32, and 127) made a blank:
// a value that must stay on one line of a file or a message.
std::string controls_as_blanks(std::string_view text);

// A value kept to one line: control characters as blanks (as
// controls_as_blanks), blanks around it taken away.
std::string as_one_line(std::string_view text);

// Whether every byte of `bytes` is below 128.
bool all_ascii(std::string_view bytes);

// The value of a hexadecimal digit in either case; -1 for any other
// character.
int hex_value(char c);

// A file's text as a reader sees it: everything before its first Ctrl-Z
// (the DOS end-of-file mark), or all of it when it holds none.
std::string_view text_before_eof(std::string_view bytes);

// The non-empty words among `count` words from `words`, joined by single
// blanks: how argument words become one search string.
std::string join_words(const std::string* words, std::size_t count);
// The same for the blank-separated words of one text.
std::string join_words(std::string_view text);

// True when `text` holds `part` anywhere (an empty part is always held).
// The search without regard to case is contains_ignoring_case, with the
// block search in common/text_finder.h.
bool contains(std::string_view text, std::string_view part);

}  // namespace quelvan
