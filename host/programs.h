// The programs bbshost starts (quelvan, vorlen, whatever a door file
// names): found by name and run with a time limit. The real ones are
// files found as program_lookup.h says and started as processes
// (process.h); a test hands in programs of its own that run in its process.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/files_maker.h"
#include "host/process.h"

namespace quelvan::host {

class Programs {
  public:
    virtual ~Programs() = default;

    // The program that `name` stands for, as a path to hand to run(), or
    // nothing when there is none.
    virtual std::optional<std::string> find(std::string_view name) = 0;

    // Runs the program at `path` (found by find) with `args` in the
    // working directory, its output where `output` says, for at most
    // `time_limit` seconds, as run_child does. Throws HostError with status
    // 126 when it cannot be started.
    virtual ChildResult run(const std::string& path, const std::vector<std::string>& args,
                            const ChildOutput& output, double time_limit) = 0;
};

// The real programs: executable files looked up by find_program in `dirs`
// (see program_directories) on the disk of `files`, run by run_child.
class SystemPrograms : public Programs {
  public:
    SystemPrograms(FileSystemMaker files, std::vector<std::string> dirs)
        : files_(std::move(files)), dirs_(std::move(dirs)) {}

    std::optional<std::string> find(std::string_view name) override;
    ChildResult run(const std::string& path, const std::vector<std::string>& args,
                    const ChildOutput& output, double time_limit) override;

  private:
    FileSystemMaker files_;
    std::vector<std::string> dirs_;
};

}  // namespace quelvan::host
