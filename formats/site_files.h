// Every file that the programs read or write in a site, in one table: its
// name (or the pattern of its names), its folder, whether there is one for
// each user, who writes it and what it holds. The names come from the
// modules of the files themselves; README.md's table of site files and
// the FILES section of quelvan-site(5) name every entry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelvan::formats {

// In a pattern, these words stand for the part of the name that varies.
inline constexpr std::string_view kCallWord = "CALL";  // a user's call sign
inline constexpr std::string_view kNameWord = "NAME";  // a database's name
inline constexpr std::string_view kFileWord = "FILE";  // the file a rewrite replaces
// (A data file's three digits stand as "nnn", an index file's digit as "d",
// the letters or digits of a temporary file as "XXXXXX".)

// Where a file is.
enum class SiteFolder {
    Site,      // the site directory, where the programs run
    Text,      // the text directory (QUELVAN.CFG line 2)
    Door,      // the door directory (line 3, and VORLEN.CFG line 2)
    Database,  // the database's directory (its key line in QUELVAN.CFG)
    Beside,    // the folder of the file it belongs to
    Pending,   // the folder pending/ of the site directory (pending_texts.h)
};

// Who writes a file, as bits.
enum SiteWriter : unsigned {
    kBySysop = 1u << 0,  // by hand
    kByServer = 1u << 1,
    kByDoorManager = 1u << 2,
    kByHost = 1u << 3,
    kByFiler = 1u << 4,
};

struct SiteFile {
    std::string name;  // the name, or its pattern
    SiteFolder folder;
    bool per_user;  // one for each user, named after the call
    // For a file of one user: the name without the call (".OUT"); "".
    std::string user_suffix;
    // A lock: locked with flock by whoever writes it, and never deleted.
    bool lock;
    unsigned writers;  // SiteWriter bits
    std::string description;
};

// The table, in the order README.md shows it.
const std::vector<SiteFile>& site_files();

// The name ending of each file of one user in `folder` that holds only
// what the user's sessions left (the door file, the reply and the state
// files, not the lock): what dbfile doctor --fix removes of a user not
// seen for long.
std::vector<std::string> user_session_suffixes(SiteFolder folder);

}  // namespace quelvan::formats
