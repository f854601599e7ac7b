// dbfile import: the texts of a directory, read and checked before any of
// them is filed.
#pragma once

#include <string>
#include <vector>

#include "filer/filing.h"

namespace quelvan {
class FileSystem;
}

namespace quelvan::filer {

struct Source {
    std::string name;  // the file's name in the directory
    Text text;
};

struct ImportPlan {
    std::vector<Source> sources;        // in name order
    std::vector<std::string> problems;  // one line each; nothing is filed when any
};

// Reads every file of `dir` in name order (names that begin with "." are
// left out), and makes each a text from `call` with `subject`, or, when
// `subject` is null, the text's first line that holds more than blanks.
ImportPlan plan_import(FileSystem& files, const std::string& dir, const std::string& call,
                       const std::string* subject);

}  // namespace quelvan::filer
