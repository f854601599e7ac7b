// What dbfile accepts as a call sign, a subject and a text, so that the
// index line it writes stays one line that WHAT, FROM and the listings
// read the way the sysop meant.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/index_line.h"

namespace quelvan::filer {

// The width an index line stays within, and the subject's share of it.
using formats::kMaxLineWidth;
using formats::kMaxSubjectLength;

// Each check returns why the value cannot be filed, or "" when it can.
//
// A call sign is one word of printable characters without a comma (FROM
// finds it by the comma written right after it), short enough that its
// comma stands before the subject column.
std::string call_sign_problem(std::string_view call);
// A subject is one line of printable characters, not empty, and short
// enough to keep the index line within kMaxLineWidth columns. Commas are
// fine: only the first comma of the line, the one after the call sign,
// separates From and subject.
std::string subject_problem(std::string_view subject);
// A text holds no NUL byte, nothing after a Ctrl-Z (the end of a DOS
// text, where the server stops reading) and at least one character that
// is not blank. TextStream makes the same checks on a text in blocks.
std::string text_problem(std::string_view bytes);

// The call sign as the index line holds it: upper case, since FROM
// compares the upper-cased search word with the line as it stands.
std::string filed_call(std::string_view call);
// The subject as the index line holds it: without surrounding blanks.
std::string filed_subject(std::string_view subject);

// The subject that import takes from a text: its first line that holds
// more than blanks, without surrounding blanks and tabs; "" when none.
std::string first_line_subject(std::string_view bytes);

}  // namespace quelvan::filer
