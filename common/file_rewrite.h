// A safe rewrite that leaves a file alone when it would write the very
// bytes the file holds: no temporary file, no flush, no rename, and the
// file keeps its inode and its modification time.
//
// The old file is read through the rewrite (old()), and what the caller
// writes (out()) is compared with it as both arrive, so that neither file
// is held whole: a rewrite that reads a line and writes what becomes of it
// keeps about one block and one line of each. Nothing reaches the disk
// while the two agree; at the first difference the replacement is opened
// (open_output with the rewrite's mode) and given what was written so far.
// Past a block of agreeing bytes the replacement is opened all the same,
// and given up at close() if the two still agree to the end. close() reads
// whatever the caller left unread of the old file, to know that it ends
// where the new contents do.
//
// Errors come as those of the safe rewrite itself, from the same calls:
// opening the replacement and writing to it fail in out()'s write or in
// close(). A failure while reading what the caller did not read is no
// failure of the rewrite: the file is then written, as it would have been
// without the comparison.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/files.h"

namespace quelvan {

class FileRewrite {
  public:
    // `old` is the file at `path` opened for reading, or nullptr when there
    // is none (the new file is then always written).
    FileRewrite(FileSystem& files, std::string path, WriteMode mode,
                std::unique_ptr<InputFile> old);
    ~FileRewrite();
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;

    // The old file, read through the comparison; nullptr when there is none.
    InputFile* old();
    // The new contents. Its close() is this rewrite's close().
    OutputFile& out();
    // Completes the rewrite; true when the file was written, false when it
    // was left as it is.
    bool close();
    // Gives up: the file stays as it was. Also what destruction without
    // close() does.
    void abandon();

    // How many bytes of agreeing contents are held before the replacement
    // is opened all the same, and how far either side may run ahead of the
    // other before the two are taken as different (a block read ahead and
    // a line not yet written are the most a line-by-line rewrite makes).
    static constexpr std::size_t kHeldMost = kBlockSize;
    static constexpr std::size_t kAheadMost = 2 * kBlockSize + kLongestLine;

  private:
    class Input;
    class Output;

    void old_bytes(std::string_view bytes);
    void new_bytes(std::string_view bytes);
    void compare();
    void differ();
    void open_replacement();

    FileSystem& files_;
    std::string path_;
    WriteMode mode_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Output> output_;
    std::unique_ptr<OutputFile> replacement_;
    bool same_;               // the two agree so far
    bool old_ended_ = false;  // the old file has been read to its end
    bool done_ = false;       // closed or given up
    std::string old_ahead_;   // old bytes not yet met by new ones
    std::string new_ahead_;   // new bytes not yet met by old ones
    std::string held_;        // new bytes not yet given to a replacement
};

}  // namespace quelvan
