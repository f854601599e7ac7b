// The FileSystem of files.h over a Disk: the one implementation of the DOS
// name rule (see dos_names.h for the rule on names alone) and of the output
// files (buffering, fsync, safe replacement, abandon, the error numbers of
// failures). The real file system is this over PosixDisk
// (make_posix_file_system); the tests' MemoryFiles is this over a disk in
// memory, so that the two cannot differ in the rule.
//
// How a name is found: the path with backslashes as "/" and no drive
// letter stands exactly as built when it is there; otherwise each component
// is looked for in its directory, from the top, by the spellings programs
// and sysops write, each with one look: the name as given, in upper case,
// in lower case; only then is the directory read for the names in mixed
// case, the first in byte order winning (dos_names::pick_entry makes the
// same choice on a list of names). The directory is found before the name
// in it, once per run: a site's folders usually stand in lower case while
// the programs build their names in upper case, and a path can stand
// exactly as built only in a directory that does. A file opened for
// reading is opened by its exact name at once, the look being the open
// itself. Components that match nothing are kept as given, so that a new
// file gets the name the program built. The names given to own_exactly are
// only ever tried exactly, and one that the run has seen missing or has
// removed is made anew by an exclusive create, without a look first.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/disk.h"
#include "common/files.h"

namespace quelvan {

class DosFileSystem : public FileSystem {
  public:
    // What the file system remembers of its look-ups.
    enum class Lookups {
        // For one run: a path found is not looked for again, a directory is
        // resolved and read at most once. The files of one run do not
        // change under it except through it, and the run's own removals
        // and creations are noted. The real file system.
        RememberForRun,
        // Nothing from one call to the next, so that changes made on the
        // disk behind the file system's back (a test editing its files
        // between calls) are always seen. The same rule, the same look-ups;
        // only the memory is dropped when a call begins.
        ForgetEachCall,
    };

    explicit DosFileSystem(Disk& disk, Lookups lookups = Lookups::RememberForRun)
        : disk_(&disk), remember_(lookups == Lookups::RememberForRun) {}
    DosFileSystem(const DosFileSystem&) = delete;
    DosFileSystem& operator=(const DosFileSystem&) = delete;

    bool exists(std::string_view prefix, std::string_view bare) override;
    std::unique_ptr<InputFile> open_existing(std::string_view prefix,
                                             std::string_view bare) override;
    std::vector<std::string> find(std::string_view prefix,
                                  std::string_view pattern) override;
    std::string read_bytes(const std::string& path) override;
    std::unique_ptr<InputFile> open_input(const std::string& path) override;
    std::vector<std::string> read_lines(const std::string& path) override;
    std::string read_or_create(const std::string& path) override;
    std::unique_ptr<OutputFile> open_output(const std::string& path,
                                            WriteMode mode) override;
    void remove(const std::string& path) override;
    const std::string& last_opened() const override { return opened_.last(); }
    void taken_up(const std::string& path) override;
    void rewrite_skipped(const std::string& path) override;
    void own_exactly(std::vector<std::string> names) override;

    FileInfo info(const std::string& path, Links links = Links::Follow) override;
    int list_directory(std::string_view prefix, std::vector<DirEntry>& entries) override;
    int make_directories(const std::string& path) override;
    int remove_directory(const std::string& path) override;
    TakenLock take_lock(const std::string& path, const LockWait& wait,
                        Links links = Links::Follow, unsigned mode = 0666) override;
    bool may_write_into(std::string_view prefix) override;
    bool may_execute(const std::string& path) override;
    std::unique_ptr<InputFile> open_input_no_link(const std::string& path) override;
    std::string real_path(const std::string& path) override;
    Disk& disk() override { return *disk_; }

  protected:
    // For a file system that is its own disk and is copied with it (the
    // tests' MemoryFiles): the state of `other` that is not look-up memory
    // (the files opened, the names owned), on `disk`.
    DosFileSystem(Disk& disk, const DosFileSystem& other);
    void take_state(const DosFileSystem& other);
    const std::vector<std::string>& owned() const { return owned_; }

  private:
    // A call begins: without memory between calls, the memory goes.
    void begin() {
        if (!remember_)
            forget();
    }
    void forget();

    bool is_owned(const std::string& path) const;
    bool searched_name(std::string_view prefix, std::string_view bare, std::string& dir,
                       std::string& name) const;
    std::string resolve(const std::string& path);
    const std::string& resolve_dir(const std::string& dir);
    std::string match_case(const std::string& dir, const std::string& part,
                           bool* regular = nullptr, bool exact_tried = false);
    const std::unordered_map<std::string, std::string>& mixed_case_names(
        const std::string& dir);
    void note_created(const std::string& real);
    int open_found(const std::string& normal, Links links,
                   std::unique_ptr<DiskFile>& file, std::string& real);
    std::unique_ptr<DiskFile> open_to_read(const std::string& path, Links links);
    std::unique_ptr<OutputFile> open_replacement(const std::string& path,
                                                 const std::string& real, bool sync);
    [[noreturn]] void fail_open(const std::string& real, int error);
    bool is_regular(const std::string& path);
    bool exists_at_all(const std::string& path);
    // The real directory of a prefix, without a trailing "/".
    std::string real_dir_of(std::string_view prefix);

    Disk* disk_;
    bool remember_;
    OpenedFiles opened_;
    std::vector<std::string> owned_;
    // Paths found, as built, with their names on disk: a file is looked up
    // once, however often it is tested and opened. A removed file is
    // forgotten, so that a new one gets the name the program made.
    std::unordered_map<std::string, std::string> resolved_;
    // Directories as built, with their real paths: each resolved once.
    std::map<std::string, std::string> dirs_;
    // Per directory, read at most once: see mixed_case_names.
    std::map<std::string, std::unordered_map<std::string, std::string>> folded_;
    // Owned names this run has seen missing or removed: a write makes them
    // anew without looking first.
    std::set<std::string> gone_;
};

}  // namespace quelvan
