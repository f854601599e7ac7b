// A file system that fails its Nth operation (counted from 1 over every
// call, including writes and closes of output files) with the error number
// that `errno_value` stands for, and every operation after it too when
// `sticky` is set. Directory searches count but never fail, as a real
// search never does. Every other call goes to the inner file system.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"

namespace quelvan::fakes {

class FaultyFileSystem : public FileSystemWrapper {
  public:
    FaultyFileSystem(FileSystem& inner, long fail_at, int errno_value,
                     bool sticky = false);

    bool exists(std::string_view prefix, std::string_view bare) override;
    std::vector<std::string> find(std::string_view prefix,
                                  std::string_view pattern) override;
    std::string read_bytes(const std::string& path) override;
    std::unique_ptr<InputFile> open_input(const std::string& path) override;
    std::vector<std::string> read_lines(const std::string& path) override;
    std::string read_or_create(const std::string& path) override;
    std::unique_ptr<OutputFile> open_output(const std::string& path,
                                            WriteMode mode) override;
    void remove(const std::string& path) override;
    const std::string& last_opened() const override { return last_opened_; }

    // From now on every replacement without fsync reaches the disk as the
    // rename alone, its contents lost: a power cut before they were
    // written out.
    void lose_unsynced_contents() { lose_unsynced_ = true; }

    long operations() const { return count_; }
    bool fired() const { return fired_; }

    // Counts one operation; throws when it is the one to fail.
    void step();

  private:
    long fail_at_;
    int errno_value_;
    bool sticky_;
    long count_ = 0;
    bool fired_ = false;
    bool lose_unsynced_ = false;
    std::string last_opened_;
};

}  // namespace quelvan::fakes
