// How a data file is described in its index file, as the producer writes
// it and the server reads it: the position of a file number in the index
// files, the ring of file numbers a database keeps, and the columns of the
// index line that the search heading "File   From           Subject"
// stands over.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quelvan::server {

// The call sign starts in this column and ends in the first comma of the
// line; the subject starts in the column after the From field.
constexpr std::size_t kFromColumn = 8;
constexpr std::size_t kSubjectColumn = 23;

// The longest call sign whose comma still stands before the subject column.
constexpr std::size_t kMaxCallLength = kSubjectColumn - kFromColumn - 1;

// Where the line of a file number stands: index file `digit` (the hundreds
// digit of the number), line `line` counted from 1 (the last two digits
// plus one). File 457 stands on line 58 of index file 4.
struct IndexPosition {
    char digit;
    std::size_t line;
};

IndexPosition position_of(int number);

// The file number whose line stands at line `line` (1 to 100) of index
// file `digit`: digit * 100 + line - 1.
int number_at(char digit, std::size_t line);

// The number of a well-formed file tag ("." and three digits), or nothing.
std::optional<int> tag_number(std::string_view tag);

// The index line of file `number`: its tag in columns 1-4, blanks, the
// call sign from column 8 directly followed by a comma, blanks up to
// column 23 and then the subject. The call sign is at most
// kMaxCallLength characters and holds no comma.
std::string index_line(int number, std::string_view call, std::string_view subject);

// The highest file number of the ring that a database keeps: the listing
// walk goes down from the newest file to file 000 and then on from the
// file of the top block, so the ring runs from 000 to the last file of
// the top block's hundred (top block 900: 999; top block 400: 499).
int last_in_ring(float top_block);

}  // namespace quelvan::server
