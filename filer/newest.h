// The newest-number file ("LAST" + database name): its first line is the
// number of the newest text, which the listings start from and dbfile
// counts on from.
#pragma once

#include <string>
#include <vector>

#include "filer/database.h"

namespace quelvan {
class FileSystem;
}

namespace quelvan::filer {

struct Newest {
    bool present = false;
    int number = -1;                 // the newest file number, when present
    std::vector<std::string> after;  // lines after the first, kept as they are
    std::string problem;             // why the file cannot be counted on
};

// Reads the newest-number file. Its first line must be a file number in
// plain digits (blanks around it are allowed) from 0 to 999.
Newest read_newest(FileSystem& files, const Target& target);

// True when the database has a data file or an index line that holds
// anything.
bool holds_texts(FileSystem& files, const formats::Database& db);

// Why numbering cannot go on from `newest`, or "": the file cannot be
// read as a number, or it is missing while the database holds texts (the
// next text would then be filed over 000 whatever it holds).
std::string numbering_problem(FileSystem& files, const Target& target,
                              const Newest& newest);

// The number the next text gets: one after the newest, back to 000 after
// the last number of the ring, and 000 for a database without a
// newest-number file.
int next_number(const Newest& newest, const Target& target);

// Rewrites the newest-number file safely with `number` in plain digits as
// its first line, followed by the lines it held after its first.
void write_newest(FileSystem& files, const Target& target, int number,
                  const std::vector<std::string>& after);

}  // namespace quelvan::filer
