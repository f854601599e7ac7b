// dbfile check: what in a database would make the server misbehave.
#pragma once

#include <string>
#include <vector>

#include "filer/database.h"

namespace quelvan {
class FileSystem;
}

namespace quelvan::filer {

struct CheckResult {
    std::vector<std::string> faults;  // one line each, naming the file
    std::size_t entries = 0;          // index lines that describe a data file
};

// Looks at every index file of the database, its data files and its
// newest-number file:
// - an index line whose columns 1-4 are not a file tag, or whose tag names
//   a file that belongs at another line or in another index file, or that
//   stands past the hundred lines of an index file;
// - an index line without a comma (WHAT answers "Bad search format");
// - an index line whose data file is missing, and a data file that no
//   index line at its position describes;
// - a newest-number file that is empty, or whose first line makes the
//   listings start at a line that does not describe that file, and a
//   missing one in a database that holds texts.
CheckResult check_database(FileSystem& files, const Target& target);

}  // namespace quelvan::filer
