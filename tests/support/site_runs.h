// The server and the door manager run in this process, through their
// entry points, on a file system the test hands in, with a fixed clock and
// a recording console (run_in_process, InProcessSite). The other way, a
// real process of the built program, is in site_dir.h and site_builder.h
// (run_request, run_program, DiskSite), for what only a real run shows:
// the exit status of a whole program, the names files get on disk,
// ERROR.LOG and runs one after the other.
//
// This part of the test support is a library of its own, test_runs, that
// links the server and the door manager: only the suites that run them in
// this process link it. A change to an entry point's signature touches
// run_in_process only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/console.h"
#include "common/files.h"
#include "fakes/memory_files.h"
#include "support/site_builder.h"
#include "support/site_dir.h"

namespace quelvan::test {

// The clock of every in-process run unless a test sets another.
inline constexpr LocalTime kTestTime{2024, 5, 17, 14, 3, 9};

enum class Program { quelvan, vorlen };

// "quelvan" or "vorlen".
Program program_named(std::string_view name);

struct InProcessRun {
    int status = -1;
    std::vector<std::string> console;  // the lines the sysop's console got
    int bells = 0;
};

// One run of `program` on `tail` (the request line), its files reached
// through `files` from the current directory.
InProcessRun run_in_process(Program program, std::string_view tail, FileSystem& files,
                            LocalTime at = kTestTime);

// A site run in this process, its files held in memory with the DOS name
// rules of the real file layer.
class InProcessSite {
  public:
    explicit InProcessSite(const SiteBuilder& site);

    InProcessRun run(Program program, std::string_view tail, LocalTime at = kTestTime);
    InProcessRun quelvan(std::string_view tail) { return run(Program::quelvan, tail); }
    InProcessRun vorlen(std::string_view tail) { return run(Program::vorlen, tail); }

    // A file's bytes, or nothing when it is missing.
    std::optional<std::string> read(std::string_view path) const;
    bool exists(std::string_view path) const { return read(path).has_value(); }
    void write(std::string_view path, std::string_view bytes);
    void remove(std::string_view path);
    // Every file, and every directory that holds no file as "name/".
    FileMap files() const;
    fakes::MemoryFiles& file_system() { return files_; }
    // Writes every file (and empty directory) under `root`, for a run on
    // the real file layer of a site built here.
    void lay_out(const TempDir& root) const;

  private:
    fakes::MemoryFiles files_;
};

// The files of an InProcessSite seen through the calls a TempDir offers,
// so that a fixture written for a site on disk reads the same in memory:
// read fails the test when the file is missing, write makes its parent
// directories, list gives the bare names in a directory.
class MemoryDir {
  public:
    explicit MemoryDir(InProcessSite& site) : site_(site) {}

    void write(std::string_view path, std::string_view bytes) const {
        site_.write(path, bytes);
    }
    std::string read(std::string_view path) const;
    bool exists(std::string_view path) const;
    void mkdir(std::string_view path) const;
    // Removes a file or a directory that holds no file.
    void remove(std::string_view path) const;
    // Bare names of the files and directories directly in `dir` ("" for
    // the top), sorted.
    std::vector<std::string> list(std::string_view dir = "") const;

  private:
    InProcessSite& site_;
};

}  // namespace quelvan::test
