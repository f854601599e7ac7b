// Finding the program that a door file names, the way DOS would: without
// regard to case, in bbshost's own directory first and then along PATH.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/disk.h"

namespace quelvan::host {

// The directory that the running bbshost lives in ("" when unknown), as
// the kernel names the running program (/proc/self/exe): a fact of the
// process, not of the disk.
std::string own_directory();

// The directories searched for a program: `own_dir` first (when not
// empty), then the entries of `path_variable` in order. Empty entries are
// left out: the working directory is the site directory, which holds user
// files, not programs.
std::vector<std::string> program_directories(const std::string& own_dir,
                                             const char* path_variable);

// The executable regular file for `name`. A bare name is looked for in
// each of `dirs` in turn; within one directory the entries are tried in
// the order of dos_names::matching_entries (the exact spelling first).
// A name with "/" or "\" (a backslash counts as "/", a drive letter means
// nothing) is a path: its components are matched without regard to case.
// A directory is read only when no file of the first three spellings (the
// name as given, in upper case, in lower case) is a program there. Every
// directory is read, and every file looked at, on `disk`: the paths
// are those of the system, not of the site, so no DOS name rule of the
// file layer applies to them.
std::optional<std::string> find_program(Disk& disk, std::string_view name,
                                        const std::vector<std::string>& dirs);

}  // namespace quelvan::host
