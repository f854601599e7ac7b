// Where a directory named in a configuration file is on this machine.
// The configuration files give DOS-style prefixes ("DB\TECH\", upper-cased
// when read); the programs find them case-insensitively, and so does the
// sysop tool when it tests, locks or lists what is inside them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelvan::filer {

// The prefix with backslashes as "/" and a drive letter ("C:") dropped; ""
// stays "" (the current directory). dos_names::plain_path.
std::string plain_prefix(std::string_view prefix);

// The real path of a directory prefix ("" gives "."), found by the
// programs' own rule (DosFileSystem::real_path: exactly first, then each
// component without regard to ASCII case), without "." components or a
// trailing "/"; nothing when it is missing or is not a directory.
std::optional<std::string> real_directory(std::string_view prefix);

// The real path of `bare` inside the real directory `dir`, found the same
// way; nothing when there is no such entry.
std::optional<std::string> real_entry(const std::string& dir, std::string_view bare);

}  // namespace quelvan::filer
