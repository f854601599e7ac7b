// Where a directory named in a configuration file is on this machine.
// The configuration files give DOS-style prefixes ("DB\TECH\", upper-cased
// when read); the programs find them case-insensitively, and so does the
// sysop tool when it tests, locks or lists what is inside them. What the
// sysop types as a path to make (dbfile init DIR, create --dir) is made
// exactly as typed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/files.h"

namespace quelvan::filer {

// The prefix with backslashes as "/" and a drive letter ("C:") dropped; ""
// stays "" (the current directory). dos_names::plain_path.
std::string plain_prefix(std::string_view prefix);

// The real path of a directory prefix ("" gives "."), found by the
// programs' own rule (FileSystem::real_path: exactly first, then each
// component without regard to ASCII case), without "." components or a
// trailing "/"; nothing when it is missing or is not a directory.
std::optional<std::string> real_directory(FileSystem& files, std::string_view prefix);

// Makes the directory `path` and every missing one on the way, each under
// the name exactly as written (no other spelling of one is used), like
// `mkdir -p`. 0 when the directory is there afterwards, else the errno
// value (ENOTDIR when what stands in the way is not a directory).
int make_directories_as_written(Disk& disk, const std::string& path);

// The path of `name` in the directory `dir` as real_directory gives it:
// the bare name in "." (the site directory), else "dir/name".
std::string in_directory(const std::string& dir, const std::string& name);

// Writes `bytes` as the whole file `path`, opened by `mode` (Replace when
// nothing may see a half-written file). Throws ExecutionError.
void write_whole_file(FileSystem& files, const std::string& path,
                      const std::string& bytes, WriteMode mode);

}  // namespace quelvan::filer
