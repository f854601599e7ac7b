// The listing state file (reply name + ".MOR"): where the last listing of
// this user and database stopped, so that MORE can go on from there.
// Five lines: the door name, the database name, the position number, the
// resume line and the banner state, the numbers in the state-file form
// (" 457 ").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/files.h"

namespace quelvan::formats {

// The listing state file of a reply base: base + ".MOR".
std::string listing_state_file_name(std::string_view base);

struct ListingState {
    float position = 0;
    float start_line = 0;  // the resume line of the listing that wrote it
    float banner = 0;      // 0 not written, 1 due, 2 written
};

// The state when the file passes the exists test and its owner lines are
// `door` and `database`. A file that lacks the position or the resume line
// gives nothing, since there is no place to go on from; a missing banner
// state counts as 0.
std::optional<ListingState> load_listing_state(FileSystem& files, const std::string& path,
                                               const std::string& door,
                                               const std::string& database);

// The file's five lines.
std::string listing_state_text(const std::string& door, const std::string& database,
                               const ListingState& state);

// Writes the file anew (safe rewrite).
void save_listing_state(FileSystem& files, const std::string& path,
                        const std::string& door, const std::string& database,
                        const ListingState& state);

// Deletes the file when it exists.
void drop_listing_state(FileSystem& files, const std::string& path);

}  // namespace quelvan::formats
