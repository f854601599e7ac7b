// The folder that dbfile import reads: its regular files only. A symbolic
// link, FIFO, socket or device in it is skipped with a line naming it, so
// that a link to a private file elsewhere is never filed as a public text
// and a FIFO never makes the run wait.
#pragma once

#include <string>
#include <vector>

namespace quelvan::filer {

struct FolderFile {
    std::string name;   // as the folder holds it
    std::string bytes;  // its content
};

struct FolderScan {
    bool found = false;                   // the folder exists and can be read
    std::string problem;                  // why not, when it cannot
    std::vector<FolderFile> files;        // regular files, in byte order of name
    std::vector<std::string> skipped;     // one line for each entry left out
    std::vector<std::string> unreadable;  // regular files that cannot be read
};

// Reads one regular file into `bytes`, never following a link nor waiting
// on a FIFO; false with `problem` set when it cannot.
bool read_regular_file(const std::string& path, std::string& bytes, std::string& problem);

// Reads the folder `dir` as the sysop wrote it. Names beginning with "."
// and subdirectories are left out without a word.
FolderScan scan_folder(const std::string& dir);

}  // namespace quelvan::filer
