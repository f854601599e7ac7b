// dbfile import: the texts of a folder, read and checked before any of
// them is filed.
#pragma once

#include <string>
#include <vector>

#include "filer/database.h"
#include "filer/filing.h"
#include "filer/text_stream.h"

namespace quelvan {
class Disk;
class FileSystem;
}  // namespace quelvan

namespace quelvan::filer {

// A file of the folder, checked: only what filing it needs is kept, and it
// is read again when it is filed.
struct Source {
    std::string name;  // the file's name in the folder, as it is there
    std::string path;  // the folder as given and the name
    std::string call;
    std::string subject;
    Fingerprint print;  // of the data file it gives
};

struct ImportPlan {
    std::vector<Source> sources;        // in name order
    std::vector<std::string> problems;  // one line each; nothing is filed when any
    std::vector<std::string> notes;     // entries left out, one line each
    std::string folder;                 // the folder as given, ending in "/"
};

// Reads every regular file of the folder `dir` (on `disk`, exactly as
// typed) in name order (names that
// begin with "." are left out, and so are subdirectories; links, FIFOs and
// devices are left out with a note), one block at a time, and makes each
// a text from `call` with `subject`, or, when `subject` is null, the
// text's first line that holds more than blanks.
ImportPlan plan_import(Disk& disk, const std::string& dir, const std::string& call,
                       const std::string* subject);

// Leaves out of the plan every text that is the same, line for line, as a
// text already filed in the database, with a note naming the number it is
// filed under, so that importing a folder again files nothing twice. Two
// equal files in one folder are both filed: the sysop put both there.
// Texts are compared by their fingerprints, and those that agree block by
// block. Run it under the lock.
void leave_out_filed(FileSystem& files, const Target& target, ImportPlan& plan);

// The source as a text to file: read again from `disk` as it is copied,
// and found unfit when it is no longer the text that was checked.
Text text_of(Disk& disk, const Source& source);

}  // namespace quelvan::filer
