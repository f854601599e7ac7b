// The folder that dbfile import reads: its regular files only. A symbolic
// link, FIFO, socket or device in it is skipped with a line naming it, so
// that a link to a private file elsewhere is never filed as a public text
// and a FIFO never makes the run wait.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/disk.h"
#include "common/input.h"

namespace quelvan::filer {

struct FolderFile {
    std::string name;  // as the folder holds it
    std::string path;  // the folder as given and the name
};

struct FolderScan {
    bool found = false;                // the folder exists and can be read
    std::string problem;               // why not, when it cannot
    std::vector<FolderFile> files;     // regular files, in byte order of name
    std::vector<std::string> skipped;  // one line for each entry left out
};

// A regular file of the disk opened for reading in blocks, by its path
// exactly as given, never through a link nor waiting on a FIFO. A failure
// to read ends the file early and is kept in problem(), so that it can be
// told to the sysop in words.
class RegularFileInput : public InputFile {
  public:
    explicit RegularFileInput(Disk& disk) : disk_(disk) {}

    // False with problem() set when `path` cannot be opened or is not a
    // regular file after all.
    bool open(const std::string& path);
    std::size_t read(char* buffer, std::size_t size) override;
    // Why the file could not be opened or read to its end; "" when it was.
    const std::string& problem() const { return problem_; }

  private:
    Disk& disk_;
    std::unique_ptr<DiskFile> file_;
    std::string problem_;
};

// Reads the folder `dir` of the disk exactly as the sysop wrote it (no
// other spelling is looked for). Names beginning with "." and
// subdirectories are left out without a word. The files themselves are
// read later, one at a time.
FolderScan scan_folder(Disk& disk, const std::string& dir);

}  // namespace quelvan::filer
