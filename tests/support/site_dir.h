// Helpers for tests that work on real files: a temporary site directory,
// running the built programs in it, and building CR LF texts.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "fakes/site_text.h"

namespace quelvan::test {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // `name` is relative to the directory; parent directories are created.
    std::string file(std::string_view name) const;
    void write(std::string_view name, std::string_view content) const;
    std::string read(std::string_view name) const;  // fails the test when missing
    bool exists(std::string_view name) const;
    void mkdir(std::string_view name) const;
    void remove(std::string_view name) const;
    // Bare names of the entries of a subdirectory ("" for the top), sorted.
    std::vector<std::string> list(std::string_view subdir = "") const;

  private:
    std::string path_;
};

// Makes `dir` the current directory for the life of the object: the
// programs reach a site's files by names relative to it.
class ScopedCurrentDir {
  public:
    explicit ScopedCurrentDir(const std::string& dir);
    ~ScopedCurrentDir();
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

  private:
    std::string old_;
};

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// The path of a built program ("quelvan", "vorlen", "bbshost", "dbfile").
std::string program_path(std::string_view name);

// Runs a program directly (no shell) in `cwd`, feeding `input` on its
// standard input, and collects its exit status and output.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, std::string_view input = "");

// The user a program runs as (unprivileged.h).
struct Identity {
    bool drop = false;  // false: the program runs as the test's own user
    uid_t uid = 0;
    gid_t gid = 0;
};

// run_program, the program becoming `as` before it enters `cwd`.
RunResult run_program_as(const Identity& as, const std::string& program,
                         const std::vector<std::string>& args, const std::string& cwd,
                         std::string_view input = "");

// Runs a built program by name with one argument: the whole request line.
RunResult run_request(std::string_view program, std::string_view request_line,
                      const std::string& cwd);

// Each line followed by CR LF: the one crlf of the tests and fuzz targets.
using fakes::crlf;

// Replaces every date MM-DD-YYYY by "MM-DD-YYYY" and every time HH:MM:SS
// by "HH:MM:SS", so that replies holding the clock compare exactly.
std::string mask_clock(std::string text);

// Reads a whole file; "" when missing.
std::string slurp(const std::string& path);

}  // namespace quelvan::test
