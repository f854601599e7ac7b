// The door-file interpreter's second half: carrying out the steps.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/execution_error.h"
#include "common/files.h"
#include "host/batch.h"
#include "host/files_maker.h"
#include "host/host_error.h"
#include "host/process.h"
#include "host/programs.h"

namespace quelvan::host {

// How long a door run, and so each command of a user, may take at most
// unless the sysop gives --time-limit: a minute, in seconds.
constexpr double kDefaultTimeLimit = 60;

struct DoorRunSettings {
    FileSystemMaker files;                  // for COPY and the door file
    Programs* programs = nullptr;           // what the door file's lines start
    double time_limit = kDefaultTimeLimit;  // seconds, for the whole run
    ChildOutput output;  // the programs' output; also the console of COPY
};

struct DoorRunResult {
    int status = 0;  // that of the last program run, or 0
    bool timed_out = false;
    bool stopped = false;  // a stop signal ended the run
};

// Carries out `steps` in the working directory, one after the other, all
// of them within the time limit; a run past it is ended where it stands.
// A failed COPY makes the status 1 (unless a later program sets it).
// Throws HostError with status 127 for a program that is not found (the
// message names its line), and as run_child does for one that cannot be
// started.
DoorRunResult run_steps(const std::vector<Step>& steps, const DoorRunSettings& settings);

// Reads the door file at `path` (found without regard to case), works out
// its steps for `args` (%1 to %9) and carries them out. Throws HostError
// for a door file that cannot be read, that holds a line outside the
// door-file subset, or whose steps run_steps cannot carry out; the
// message names the file, and the line where a line is at fault.
DoorRunResult run_door_file(const std::string& path, const std::vector<std::string>& args,
                            const DoorRunSettings& settings);

// The error of a door file at `path` that cannot be read, as run_door_file
// throws it.
HostError unreadable_door_file(const std::string& path, const ExecutionError& failure);

// The same as run_door_file for a door file already read: `lines` are those of the door
// file at `path`, which only the messages name.
DoorRunResult run_door_lines(const std::string& path,
                             const std::vector<std::string>& lines,
                             const std::vector<std::string>& args,
                             const DoorRunSettings& settings);

}  // namespace quelvan::host
