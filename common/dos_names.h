// DOS file-name rules on names alone, without touching any file system:
// the separators and drive letter of a path, the comparison that ignores
// ASCII case, the "*" and "?" pattern of a directory search, which of a
// directory's entries a name stands for, and the upper-case bare name that
// a directory search returns. dos_files.h applies them to a disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvan::dos_names {

// A path with its backslashes as "/": DOS separates with either.
std::string with_slashes(std::string_view path);

// The path as it is looked for on disk: backslashes as "/", and a leading
// drive letter ("C:") dropped, since it means nothing here. Names from a
// request hold neither (they are refused unless plain), so both can only
// come from the directory prefixes and paths the sysop configured.
std::string plain_path(std::string_view path);

// True when the names are the same without regard to ASCII case.
bool same_name(std::string_view a, std::string_view b);

// The DOS pattern match: "*" any run of characters, "?" any one, every
// other character compared without regard to ASCII case.
bool matches_pattern(std::string_view pattern, std::string_view name);

// The bare name as a directory search returns it: in upper case.
std::string bare_name(std::string_view entry);

// True when the name holds both an upper-case and a lower-case letter.
bool has_both_cases(std::string_view name);

// Of a directory's entry names, the ones that `name` stands for, best
// first: the exact spelling, then the name in upper case, then in lower
// case (the spellings programs and sysops write), then the other spellings
// in ascending byte order.
std::vector<std::string> matching_entries(const std::vector<std::string>& entries,
                                          std::string_view name);

// The best of matching_entries, or nothing when no entry matches.
std::optional<std::string> pick_entry(const std::vector<std::string>& entries,
                                      std::string_view name);

}  // namespace quelvan::dos_names
