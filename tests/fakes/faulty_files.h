// A file system that fails on purpose, around another one. Every test
// that makes the programs' file calls fail uses it, with one or more of
// these faults:
//  - the Nth operation (counted from 1 over every call, including writes
//    and closes of output files) fails with the error number that
//    `errno_value` stands for (or with what a thrower of the test throws),
//    and every operation after it too when `sticky` is set; directory
//    searches count but never fail, as a real search never does;
//  - reading a named path, or opening it for output, fails with a given
//    error number;
//  - a named path reads as its first bytes and then a device error: a
//    file whose tail cannot be read, to show where a reader stops;
//  - reading a named path, or writing it once another named path has been
//    completed, runs out of memory (std::bad_alloc).
// Paths are named exactly as the program opens them. Every other call
// goes to the inner file system, and so does "last file opened", except
// that an open refused here names the file it was refused for, as the
// real file layer names a file it failed to open.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/execution_error.h"
#include "common/files.h"

namespace quelvan::fakes {

class FaultyFileSystem : public FileSystemWrapper {
  public:
    // Fails nothing until a fault is added below.
    explicit FaultyFileSystem(FileSystem& inner);
    // Fails the operation `fail_at` (never when it is 0 or less).
    FaultyFileSystem(FileSystem& inner, long fail_at, int errno_value,
                     bool sticky = false);
    // Fails the operation `fail_at` by calling `thrower`, which throws
    // whatever the test wants thrown (a standard exception, something
    // that is no exception at all).
    FaultyFileSystem(FileSystem& inner, long fail_at, std::function<void()> thrower);

    // --- Faults on named paths ---------------------------------------------
    // Reading `path` (read_bytes, open_input, read_lines) fails with the
    // program's error `number`.
    FaultyFileSystem& fail_reading(const std::string& path,
                                   int number = error::device_io_error);
    // Opening `path` for output fails with the program's error `number`.
    FaultyFileSystem& fail_writing(const std::string& path,
                                   int number = error::device_io_error);
    // How many calls fail_reading and fail_writing have failed.
    int path_failures() const { return path_failures_; }

    // Reading `path` in blocks gives its first `good` bytes (all of them
    // when not given) and then fails with a device error instead of an end.
    FaultyFileSystem& unreadable_tail(const std::string& path,
                                      std::size_t good = std::string::npos);

    // The first read of `path` in blocks runs out of memory; the open
    // itself succeeds, so the file is the last one opened.
    FaultyFileSystem& exhaust_reading(const std::string& path);
    // How many opens exhaust_reading has answered.
    int exhausted() const { return exhausted_; }
    // Writing to `path` runs out of memory once an output of `after` has
    // been closed, that is, completed.
    FaultyFileSystem& exhaust_writing_after(const std::string& path,
                                            const std::string& after);
    // True when an output of `path` has been closed.
    bool completed(const std::string& path) const { return closed_.count(path) != 0; }

    // From now on every replacement without fsync reaches the disk as the
    // rename alone, its contents lost: a power cut before they were
    // written out.
    void lose_unsynced_contents() { lose_unsynced_ = true; }

    long operations() const { return count_; }
    bool fired() const { return fired_; }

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
    const std::string& last_opened() const override;
    void taken_up(const std::string& path) override;

    // Counts one operation; throws when it is the one to fail.
    void step();
    // For the outputs handed out: writing `path` now runs out of memory;
    // an output of `path` was completed.
    bool writing_exhausted(const std::string& path) const;
    void closed(const std::string& path) { closed_.insert(path); }

  private:
    // An open of `path`: counted, and failed when a fault says so.
    void opening(const std::string& path, bool for_reading);

    long fail_at_ = 0;
    int errno_value_ = 0;
    std::function<void()> thrower_;
    bool sticky_ = false;
    long count_ = 0;
    bool fired_ = false;
    bool lose_unsynced_ = false;

    std::map<std::string, int> unreadable_;
    std::map<std::string, int> unwritable_;
    int path_failures_ = 0;
    std::map<std::string, std::size_t> tails_;
    std::set<std::string> exhausted_inputs_;
    int exhausted_ = 0;
    std::map<std::string, std::string> exhausted_outputs_;  // path: after
    std::set<std::string> closed_;

    // The file an open refused here was for, until an open reaches the
    // inner file system again.
    std::string refused_;
    bool refused_last_ = false;
};

}  // namespace quelvan::fakes
