// The file layer: every file the programs touch goes through FileSystem.
//
// Names follow DOS semantics on a case-sensitive file system: a path is
// tried exactly first and then matched component by component without
// regard to ASCII case; a directory search returns bare names in upper
// case, in ascending order. Every failure is thrown as an ExecutionError
// carrying the program's own error number, and every open records the
// file's name as the last file opened, for ERROR.LOG.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/input.h"

namespace quelvan {

// A file being written. Writes are buffered; close() completes the file
// and reports a failure. A file destroyed without close() is completed
// quietly, so that what a failing run wrote before its failure stays
// written (the "close all files" of the error handler).
class OutputFile {
  public:
    virtual ~OutputFile() = default;
    virtual void write(std::string_view bytes) = 0;
    virtual void close() = 0;
    // Gives the file up after a failure: a safe rewrite leaves the old file
    // as it was; other files keep what reached the disk.
    virtual void abandon() = 0;
    // `text` followed by CR LF.
    void line(std::string_view text) {
        write(text);
        write("\r\n");
    }
};

enum class WriteMode {
    Append,    // create when missing, write at the end
    Truncate,  // create anew, old content lost
    Replace,   // safe rewrite: temporary file, fsync, rename over the old one
    // The same without the fsync, for what a user can make again (the read
    // list, the listing state): a reader still sees a whole old file or a
    // whole new one, but after a power cut the new one may have lost its
    // contents, which its owner-line check then refuses.
    ReplaceNoSync,
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // The directory search of the exists test: true when a search for
    // prefix + bare returns exactly `bare` (upper case, a regular file).
    // A bare name that is not a plain name (path parts, wildcards) is never
    // found. Never fails.
    virtual bool exists(std::string_view prefix, std::string_view bare) = 0;

    // Bare upper-case names of the regular files in directory `prefix`
    // ("" is the current directory) that match the DOS pattern (`*` and `?`,
    // without regard to case), in ascending byte order. A missing directory
    // holds no files.
    virtual std::vector<std::string> find(std::string_view prefix,
                                          std::string_view pattern) = 0;

    // The whole file as bytes.
    virtual std::string read_bytes(const std::string& path) = 0;

    // The file opened for reading in blocks (see input.h).
    virtual std::unique_ptr<InputFile> open_input(const std::string& path) {
        return std::make_unique<BytesInput>(read_bytes(path));
    }

    // The file's bytes, creating it empty when it is missing (the DOS
    // open for byte-wise reading and writing).
    virtual std::string read_or_create(const std::string& path) = 0;

    virtual std::unique_ptr<OutputFile> open_output(const std::string& path,
                                                    WriteMode mode) = 0;

    // Deletes the file; a missing file is no error.
    virtual void remove(const std::string& path) = 0;

    // The name of the file opened last ("" before the first open).
    virtual const std::string& last_opened() const = 0;

    // Names in the current directory that this run's program creates for
    // its user (the reply and state files), always in upper case as built.
    // They are looked up by exactly that name: no other program writes
    // them, and proving that no other spelling exists would mean reading a
    // directory that holds the files of every user on every run.
    virtual void own_exactly(std::vector<std::string> names) { (void)names; }

    // The lines of a text file (see split_lines).
    std::vector<std::string> read_lines(const std::string& path) {
        return split_lines(read_bytes(path));
    }

    // Replaces the whole file safely with `lines`, each ending CR LF.
    void replace_lines(const std::string& path, const std::vector<std::string>& lines);

    // Splits text into lines: a line ends at CR LF, LF or a lone CR; a
    // Ctrl-Z ends the text; a last line without a line end is a line.
    static std::vector<std::string> split_lines(std::string_view bytes);

    // The same rule, handing each line to `visit` without copying it.
    template <typename Visit>
    static void for_each_line(std::string_view bytes, Visit visit) {
        std::size_t end = bytes.find('\x1a');
        if (end != std::string_view::npos)
            bytes = bytes.substr(0, end);
        // The next CR and the next LF, each looked for again only once
        // passed, so that every byte is scanned twice at most.
        std::size_t cr = bytes.find('\r'), lf = bytes.find('\n');
        std::size_t start = 0;
        while (start < bytes.size()) {
            if (cr < start)
                cr = bytes.find('\r', start);
            if (lf < start)
                lf = bytes.find('\n', start);
            std::size_t stop = std::min(cr, lf);
            if (stop == std::string_view::npos) {
                visit(bytes.substr(start));
                return;
            }
            visit(bytes.substr(start, stop - start));
            start = stop + (stop == cr && lf == cr + 1 ? 2 : 1);
        }
    }
};

// The real file system, with the DOS name semantics above.
std::unique_ptr<FileSystem> make_posix_file_system();

// A file system that fails its Nth operation (counted from 1 over every
// call, including writes and closes of output files) with the error number
// that `errno_value` stands for, and every operation after it too when
// `sticky` is set. For fault-injection tests.
class FaultyFileSystem : public FileSystem {
  public:
    FaultyFileSystem(FileSystem& inner, long fail_at, int errno_value,
                     bool sticky = false);

    bool exists(std::string_view prefix, std::string_view bare) override;
    std::vector<std::string> find(std::string_view prefix,
                                  std::string_view pattern) override;
    std::string read_bytes(const std::string& path) override;
    std::string read_or_create(const std::string& path) override;
    std::unique_ptr<OutputFile> open_output(const std::string& path,
                                            WriteMode mode) override;
    void remove(const std::string& path) override;
    const std::string& last_opened() const override { return last_opened_; }
    void own_exactly(std::vector<std::string> names) override {
        inner_.own_exactly(std::move(names));
    }

    // From now on every replacement without fsync reaches the disk as the
    // rename alone, its contents lost: a power cut before they were
    // written out.
    void lose_unsynced_contents() { lose_unsynced_ = true; }
    bool losing_unsynced() const { return lose_unsynced_; }

    long operations() const { return count_; }
    bool fired() const { return fired_; }

    // Counts one operation; throws when it is the one to fail.
    void step();

  private:
    FileSystem& inner_;
    long fail_at_;
    int errno_value_;
    bool sticky_;
    long count_ = 0;
    bool fired_ = false;
    bool lose_unsynced_ = false;
    std::string last_opened_;
};

}  // namespace quelvan
