// The index line: how a data file is described in its index file, as the
// producer writes it and the server reads it, and the forms derived from it
// for result lists, listings and read lists. Columns 1-4 hold the file's
// tag (".042"), the call sign starts in column 8 and ends in the first
// comma, the subject starts in the column after the From field.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quelvan::formats {

// The columns that the search heading "File   From           Subject"
// stands over.
constexpr std::size_t kFromColumn = 8;
constexpr std::size_t kSubjectColumn = 23;

// The longest call sign whose comma still stands before the subject column.
constexpr std::size_t kMaxCallLength = kSubjectColumn - kFromColumn - 1;

// The widest index line dbfile writes, so that it shows on one line of an
// 80-column screen under the search heading, and the longest subject that
// keeps it so.
constexpr std::size_t kMaxLineWidth = 79;
constexpr std::size_t kMaxSubjectLength = kMaxLineWidth - (kSubjectColumn - 1);

// Lines up to this long (a tag and the start of a From field at most) are
// examined by the listings but never listed.
constexpr std::size_t kLongestUnlistedLine = 14;

// Whether a listing shows the line: longer than kLongestUnlistedLine.
bool is_listed_line(std::string_view line);

// "." and three digits, with leading zeros: 42 gives ".042".
std::string file_tag(int number);

// Columns 1-4 of an index line: the tag of the file it describes.
std::string_view tag_of(std::string_view line);

// The number of a well-formed file tag ("." and three digits), or nothing.
std::optional<int> tag_number(std::string_view tag);

// The number of the file an index line describes: the number of its tag.
std::optional<int> line_number(std::string_view line);

// The index line of file `number`: its tag in columns 1-4, blanks, the
// call sign from column 8 directly followed by a comma, blanks up to
// column 23 and then the subject. The call sign is at most
// kMaxCallLength characters and holds no comma.
std::string index_line(int number, std::string_view call, std::string_view subject);

// The numeric value of columns 2-4 (".042" gives 42).
float shown_value(std::string_view line);

// The same in plain decimal (".042" gives "42").
std::string shown_number(std::string_view line);

// The shown number filled with blanks to four, then columns 5 on.
std::string shown_line(std::string_view line);

// The tag that a word typed as a file number names: "." and the last three
// characters of "000" + the word ("42" gives ".042").
std::string typed_tag(std::string_view word);

// The read-list entry of a line as the search commands make it: "." and
// the last three characters of "000" + columns 1-4 without trailing blanks.
std::string search_entry(std::string_view line);

// The read-list entry as the listing commands make it: "." and the last
// three characters of "000" + the shown number.
std::string listing_entry(std::string_view line);

// 1-based column of the first comma, 0 when there is none.
std::size_t first_comma(std::string_view line);

// Columns 1 up to and including the first comma ("" without a comma).
std::string_view from_part(std::string_view line);

// From the first comma to the end (the whole line without a comma).
std::string_view subject_part(std::string_view line);

// The call sign as a list of entries shows it: the From part from column 5
// up to its comma, without the comma and surrounding blanks ("" without a
// comma).
std::string_view shown_call(std::string_view line);

// The subject as a list of entries shows it: after the first comma (columns
// 5 on without one), without surrounding blanks.
std::string_view shown_subject(std::string_view line);

// How a subject search (WHAT) and a sender search (FROM) read one index
// line, for the server and the web view alike.
enum class LineMatch { No, Yes, BadFormat };

// The subject part (from the first comma on), upper-cased, holds the
// upper-cased search string. An empty line never matches; a line without a
// comma is not an index line the subject search can read.
LineMatch subject_match(std::string_view line, std::string_view search);

// The From part as written (up to and including the first comma) holds the
// upper-cased search string directly followed by a comma, so the call sign
// has to stand right before the comma.
bool from_match(std::string_view line, std::string_view search);

}  // namespace quelvan::formats
