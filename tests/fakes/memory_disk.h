// A disk held in memory: the Disk of common/disk.h on a few maps, so that
// what the programs do to the disk can be run and looked at in a test.
//
// Paths are kept as the keys of `files` ("db/tech/TECH.001"): relative to
// the disk's starting directory unless they begin with "/", with "." and
// empty components dropped and ".." taken back, whatever spelling a call
// gives. A directory exists when it is in `dirs`, or when anything is
// stored under it: "db/tech/TECH.001" makes "db" and "db/tech". Removing
// the last entry of a directory keeps the directory (it goes into `dirs`),
// as on a real disk.
//
// A file open on a name that goes (unlinked, or replaced by a rename)
// keeps the bytes it had, as an open file on a real disk keeps its blocks
// until it is closed; a file open on a name that is renamed follows it.
//
// What it does not model: links anywhere but in the last component, the
// permissions of anyone but the owner (access() looks at the owner's bits,
// open() ignores them), and locks held by other processes (a test holds
// one by putting its path into `locked`).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/disk.h"

namespace quelvan::fakes {

class MemoryDisk : public Disk {
  public:
    // The regular files, by path, with their bytes.
    std::map<std::string, std::string> files;
    // The directories that hold nothing stored below them ("A/B").
    std::set<std::string> dirs;
    // Symbolic links, by path, with the path they point to (relative to
    // the link's directory unless it begins with "/").
    std::map<std::string, std::string> links;
    // Entries that are neither files nor directories: FIFOs, as stat tells.
    std::set<std::string> others;
    // Modification times and permission bits, where not the defaults
    // (time 0; 0644 for a file, 0755 for a directory).
    std::map<std::string, std::int64_t> times;
    std::map<std::string, unsigned> modes;
    // The clock: the modification time every write gives its file.
    std::int64_t now = 0;
    // Locks held, by path: taken through lock(), or put here by a test to
    // stand for another process that holds one.
    std::set<std::string> locked;
    // The umask of files and directories made.
    unsigned umask = 022;

    // The key of `path` in the maps above, from the working directory.
    std::string key_of(const std::string& path) const;
    // The working directory, as a key ("" at the start).
    const std::string& working_directory() const { return cwd_; }

    int stat(const std::string& path, FileInfo& info, Links links) override;
    int list(const std::string& dir,
             const std::function<void(const std::string& name, FileKind kind)>& visit)
        override;
    int open(const std::string& path, OpenFor how, std::unique_ptr<DiskFile>& file,
             Links links, unsigned mode) override;
    int make_temporary(std::string& path_template, const std::string& like,
                       std::unique_ptr<DiskFile>& file) override;
    int rename(const std::string& from, const std::string& to) override;
    int exchange(const std::string& a, const std::string& b) override;
    int unlink(const std::string& path) override;
    int mkdir(const std::string& path, unsigned mode) override;
    int rmdir(const std::string& path) override;
    TakenLock lock(const std::string& path, const LockWait& wait, Links links,
                   unsigned mode) override;
    int access(const std::string& path, Access what) override;
    int chdir(const std::string& path) override;

    // A file open on the disk, for the disk to tell when its name goes.
    class OpenFile {
      public:
        OpenFile(const OpenFile&) = delete;
        OpenFile& operator=(const OpenFile&) = delete;

      protected:
        OpenFile(MemoryDisk& disk, std::string key);
        ~OpenFile();
        // The bytes the file reads and writes: those stored under its
        // name, or its own once the name has gone. nullptr when neither.
        std::string* bytes();
        const std::string& key() const { return key_; }
        MemoryDisk& disk_;

      private:
        friend class MemoryDisk;
        std::string key_;
        std::optional<std::string> own_;
    };

  private:
    // The files open by key. A copy of the disk has none of them open.
    struct OpenFiles {
        std::multimap<std::string, OpenFile*> by_key;
        OpenFiles() = default;
        OpenFiles(const OpenFiles&) {}
        OpenFiles& operator=(const OpenFiles&) { return *this; }
    };
    // The name `key` goes: the files open on it keep its bytes.
    void name_gone(const std::string& key);
    // The name `from` is now `to`, for the files open on it.
    void name_moved(const std::string& from, const std::string& to);

    // What a key stands for, without following a link.
    FileKind kind_at(const std::string& key) const;
    bool is_directory(const std::string& key) const;
    bool holds_anything(const std::string& key) const;
    // The key a link at `key` leads to, following up to a few links; the
    // key itself when it is no link. ELOOP in `error` for a loop.
    std::string follow(const std::string& key, int& error) const;
    // 0 when `key` (or its parent) is a directory, else ENOENT or ENOTDIR.
    int directory_error(const std::string& key) const;
    int parent_error(const std::string& key) const;
    // An entry left: its directory stays, as on a real disk.
    void keep_parent(const std::string& key);
    void erase_entry(const std::string& key);

    std::string cwd_;
    long temporaries_ = 0;
    OpenFiles open_;
};

}  // namespace quelvan::fakes
