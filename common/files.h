// The file layer: every file the programs touch goes through FileSystem.
//
// Names follow DOS semantics on a case-sensitive file system: a path is
// tried exactly first and then matched component by component without
// regard to ASCII case; a directory search returns bare names in upper
// case, in ascending order. Every failure of the calls that read and write
// files is thrown as an ExecutionError carrying the program's own error
// number, and every open records the file's name as the last file opened,
// for ERROR.LOG. The calls on directories, locks and permissions (from
// info() on) report instead of throwing, since their callers word their
// own messages.
//
// There is one implementation of the name rule, DosFileSystem
// (dos_files.h), over a Disk (disk.h): the real file system is it over the
// real disk (posix_files.h), the tests' is it over a disk in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/disk.h"
#include "common/input.h"
#include "common/lines.h"

namespace quelvan {

// A file being written. Writes are buffered; close() completes the file
// and reports a failure. A file destroyed without close() is completed
// quietly, so that what a failing run wrote before its failure stays
// written (the "close all files" of the error handler).
class OutputFile {
  public:
    virtual ~OutputFile() = default;
    virtual void write(std::string_view bytes) = 0;
    // Hands what is buffered to the disk now and keeps the file open for
    // more: the writes of a close, reporting a failure as close does, and
    // nothing for a file already given up.
    virtual void flush() = 0;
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

// An entry of a directory, as the directory holds it.
struct DirEntry {
    std::string name;  // as on disk
    FileKind kind;     // as the directory tells it (see Disk::list)
    bool operator==(const DirEntry& other) const {
        return name == other.name && kind == other.kind;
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

    // The whole file as bytes. Only a regular file is read: anything else
    // is a missing file.
    virtual std::string read_bytes(const std::string& path) = 0;

    // The file opened once for reading in blocks (see input.h), so that a
    // file of any size costs one block of memory. A file system that holds
    // its files in memory may keep this default.
    virtual std::unique_ptr<InputFile> open_input(const std::string& path) {
        return std::make_unique<BytesInput>(read_bytes(path));
    }

    // The exists test and the open in one look-up: the file prefix + bare
    // opened for reading when exists(prefix, bare) holds, nullptr when it
    // does not. A caller that tests a file and then reads it finds and
    // opens it once. The default is made of the two calls.
    virtual std::unique_ptr<InputFile> open_existing(std::string_view prefix,
                                                     std::string_view bare);

    // The lines of prefix + bare when exists(prefix, bare) holds.
    std::optional<std::vector<std::string>> read_lines_if_exists(std::string_view prefix,
                                                                 std::string_view bare);

    // The lines of a text file (see lines.h). The file is the last one
    // opened before any of it is read, so that running out of memory on it
    // names it.
    virtual std::vector<std::string> read_lines(const std::string& path);

    // The file's bytes, creating it empty when it is missing (the DOS
    // open for byte-wise reading and writing). What is there but is not a
    // regular file reads as empty and is left alone.
    virtual std::string read_or_create(const std::string& path) = 0;

    // Opens a file for writing. What is there but is not a regular file
    // (a FIFO, socket or device) is a file error: no open ever waits.
    virtual std::unique_ptr<OutputFile> open_output(const std::string& path,
                                                    WriteMode mode) = 0;

    // Deletes the file; a missing file is no error.
    virtual void remove(const std::string& path) = 0;

    // The name of the file opened last ("" before the first open).
    virtual const std::string& last_opened() const = 0;

    // A file kept open between two parts of a run that each used it (the
    // reply) is taken up again: it becomes the last file opened, as opening
    // it anew would make it, so that a failure names the same file.
    virtual void taken_up(const std::string& path) = 0;

    // A safe rewrite of `path` left undone because it would have written
    // the very bytes the file holds (see file_rewrite.h): the last file
    // opened goes back as after a completed rewrite.
    virtual void rewrite_skipped(const std::string& path) = 0;

    // Names in the current directory that this run's program creates for
    // its user (the reply and state files), always in upper case as built.
    // They are looked up by exactly that name: no other program writes
    // them, and proving that no other spelling exists would mean reading a
    // directory that holds the files of every user on every run.
    virtual void own_exactly(std::vector<std::string> names) { (void)names; }

    // -- Directories, locks and permissions. Every path below is found by
    // the same rule as above (backslashes are separators, a drive letter
    // means nothing, the exact spelling first, then each component without
    // regard to case), so that a path the sysop gives exactly keeps
    // working. None of them throws.

    // What stands at `path`: kind, size, modification time, mode. Kind
    // None when nothing is there, a directory on the way is missing, or it
    // cannot be reached.
    virtual FileInfo info(const std::string& path, Links links = Links::Follow) = 0;

    // The entries of the directory `prefix` ("" is the current directory),
    // with their names as on disk (not only regular files), in ascending
    // byte order. 0, or the errno value of the failure (ENOENT for a
    // missing directory, ENOTDIR for what is not one), with `entries` then
    // left empty.
    virtual int list_directory(std::string_view prefix,
                               std::vector<DirEntry>& entries) = 0;

    // Makes the directory `path` and every missing one on the way, like
    // `mkdir -p`: a component that is there in some spelling is used, a
    // missing one is made under the name as given. 0 when the directory
    // is there afterwards, else the errno value (ENOTDIR when a component
    // is not a directory).
    virtual int make_directories(const std::string& path) = 0;

    // Removes the empty directory `path`: 0, or the errno value (ENOENT
    // when missing, ENOTEMPTY when it holds entries).
    virtual int remove_directory(const std::string& path) = 0;

    // Takes an exclusive lock on the file `path`, created with `mode`
    // (before the umask) when missing, waiting as `wait` says (see
    // TakenLock in disk.h for what a failure tells). A FIFO or device in
    // its place is refused (ENXIO) without waiting on it, and so is a
    // final link with Links::NoFollow (ELOOP).
    virtual TakenLock take_lock(const std::string& path, const LockWait& wait,
                                Links links = Links::Follow, unsigned mode = 0666) = 0;

    // Whether the running user may make and remove entries in the
    // directory `prefix` / run the file `path` (access(2)); false for what
    // is missing.
    virtual bool may_write_into(std::string_view prefix) = 0;
    virtual bool may_execute(const std::string& path) = 0;

    // open_input, except that a final symbolic link is refused as what is
    // not a regular file: a file access error. Throws as open_input does.
    virtual std::unique_ptr<InputFile> open_input_no_link(const std::string& path) = 0;

    // The path on disk that `path` stands for, for messages and for the
    // disk below: components found as they are spelled on disk, the ones
    // that match nothing kept as given (so a new file's path is the one
    // it will be made under).
    virtual std::string real_path(const std::string& path) = 0;

    // The disk underneath, for what must take a path exactly as it is
    // typed, without the name rule (a folder the sysop names to import).
    virtual Disk& disk() = 0;

    // Replaces the whole file safely with `lines`, each ending CR LF.
    void replace_lines(const std::string& path, const std::vector<std::string>& lines);

    // The line rule of lines.h, kept here for the callers that read bytes.
    static std::vector<std::string> split_lines(std::string_view bytes) {
        return quelvan::split_lines(bytes);
    }
    template <typename Visit>
    static void for_each_line(std::string_view bytes, Visit visit) {
        quelvan::for_each_line(bytes, visit);
    }
};

// What "Last file opened" names, for the file systems to keep: the file
// opened last, except that a file read and then rewritten whole is done
// with once its rewrite is complete, and the name goes back to the file
// opened before it. A run that updates the door file in the middle of a
// listing and then runs out of memory on the index lines it holds names
// the index file, not the door file it has finished with.
class OpenedFiles {
  public:
    void opened(const std::string& path);
    void rewritten(const std::string& path);
    const std::string& last() const;

  private:
    std::vector<std::string> paths_;  // newest last, a few at most
};

// A file system that hands every call to another one (open_existing
// excepted, see below). A file system that
// changes a few calls (a fault injector, a test's failing files) derives
// from it and overrides only those, so that no call can be forgotten.
class FileSystemWrapper : public FileSystem {
  public:
    explicit FileSystemWrapper(FileSystem& inner) : inner_(inner) {}

    FileSystem& inner() { return inner_; }

    bool exists(std::string_view prefix, std::string_view bare) override {
        return inner_.exists(prefix, bare);
    }
    std::vector<std::string> find(std::string_view prefix,
                                  std::string_view pattern) override {
        return inner_.find(prefix, pattern);
    }
    std::string read_bytes(const std::string& path) override {
        return inner_.read_bytes(path);
    }
    std::unique_ptr<InputFile> open_input(const std::string& path) override {
        return inner_.open_input(path);
    }
    // open_existing is not forwarded: the default, made of this wrapper's
    // exists and open_input, keeps what a derived wrapper changes in them.
    std::vector<std::string> read_lines(const std::string& path) override {
        return inner_.read_lines(path);
    }
    std::string read_or_create(const std::string& path) override {
        return inner_.read_or_create(path);
    }
    std::unique_ptr<OutputFile> open_output(const std::string& path,
                                            WriteMode mode) override {
        return inner_.open_output(path, mode);
    }
    void remove(const std::string& path) override { inner_.remove(path); }
    const std::string& last_opened() const override { return inner_.last_opened(); }
    void taken_up(const std::string& path) override { inner_.taken_up(path); }
    void rewrite_skipped(const std::string& path) override {
        inner_.rewrite_skipped(path);
    }
    void own_exactly(std::vector<std::string> names) override {
        inner_.own_exactly(std::move(names));
    }
    FileInfo info(const std::string& path, Links links = Links::Follow) override {
        return inner_.info(path, links);
    }
    int list_directory(std::string_view prefix, std::vector<DirEntry>& entries) override {
        return inner_.list_directory(prefix, entries);
    }
    int make_directories(const std::string& path) override {
        return inner_.make_directories(path);
    }
    int remove_directory(const std::string& path) override {
        return inner_.remove_directory(path);
    }
    TakenLock take_lock(const std::string& path, const LockWait& wait,
                        Links links = Links::Follow, unsigned mode = 0666) override {
        return inner_.take_lock(path, wait, links, mode);
    }
    bool may_write_into(std::string_view prefix) override {
        return inner_.may_write_into(prefix);
    }
    bool may_execute(const std::string& path) override {
        return inner_.may_execute(path);
    }
    std::unique_ptr<InputFile> open_input_no_link(const std::string& path) override {
        return inner_.open_input_no_link(path);
    }
    std::string real_path(const std::string& path) override {
        return inner_.real_path(path);
    }
    Disk& disk() override { return inner_.disk(); }

  private:
    FileSystem& inner_;
};

}  // namespace quelvan
