// A file system held in memory, with the DOS name semantics of the real
// one, so that a program run in-process on it behaves as a real run does:
// a path is tried exactly first and then matched component by component
// without regard to case (dos_names::pick_entry), a directory search
// returns bare names in upper case in ascending order, a new file gets
// the name as built, "Last file opened" follows OpenedFiles, and the names given to
// own_exactly are looked up by that exact name only.
//
// `files` maps each file's path (as it stands "on disk") to its bytes; a
// directory exists when it is in `dirs` or holds a file. Backslashes are
// separators and a leading drive letter is dropped, as on the real file
// system.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"

namespace quelvan::fakes {

class MemoryFiles : public FileSystem {
  public:
    std::map<std::string, std::string> files;
    std::set<std::string> dirs;  // directories that hold no file yet ("A/B")

    bool exists(std::string_view prefix, std::string_view bare) override;
    std::vector<std::string> find(std::string_view prefix,
                                  std::string_view pattern) override;
    std::string read_bytes(const std::string& path) override;
    std::string read_or_create(const std::string& path) override;
    std::unique_ptr<OutputFile> open_output(const std::string& path,
                                            WriteMode mode) override;
    void remove(const std::string& path) override;
    const std::string& last_opened() const override { return opened_.last(); }
    void own_exactly(std::vector<std::string> names) override {
        owned_ = std::move(names);
    }

    // The stored path that `path` stands for, or nothing when no file
    // matches it.
    std::optional<std::string> resolve_file(const std::string& path) const;

  private:
    bool dir_exists(const std::string& dir) const;
    // The stored directory that `dir` stands for ("" is the current one).
    std::optional<std::string> resolve_dir(const std::string& dir) const;
    // Bare names of the files (or, with `want_dirs`, the directories)
    // directly in the stored directory `dir`.
    std::vector<std::string> entries(const std::string& dir, bool want_dirs) const;
    // The stored path for opening `path`: the matching file, or the name
    // as built inside the matching directory. Throws "Path not found"
    // when the directory is missing.
    std::string path_for_writing(const std::string& path) const;

    OpenedFiles opened_;
    std::vector<std::string> owned_;
};

}  // namespace quelvan::fakes
