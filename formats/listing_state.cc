/*
 * Stores where a listing stands as five text lines: door, database, position, start line and
 * banner. listing_state_text fixes that order and load_listing_state reads the numbers back by
 * line index, so the two must change together. A state is handed back only when owned_by accepts
 * the file for the given door and database.
 */
#include "formats/listing_state.h"

#include "common/text.h"
#include "formats/read_state.h"

namespace quelvan::formats {

namespace {
constexpr std::size_t kPositionLine = 2;  // 0-based
constexpr std::size_t kResumeLine = 3;
constexpr std::size_t kBannerLine = 4;
}  // namespace

std::string listing_state_file_name(std::string_view base) {
    return std::string(base) + ".MOR";
}

std::optional<ListingState> load_listing_state(FileSystem& files, const std::string& path,
                                               const std::string& door,
                                               const std::string& database) {
    auto found = files.read_lines_if_exists("", path);
    if (!found)
        return std::nullopt;
    const std::vector<std::string>& lines = *found;
    // The size test guards the two indexes read below. A missing file, a short one and one of
    // another owner look the same to the caller.
    if (lines.size() <= kResumeLine || !owned_by(lines, door, database))
        return std::nullopt;
    ListingState state;
    state.position = numeric_value(lines[kPositionLine]);
    state.start_line = numeric_value(lines[kResumeLine]);
    // The banner line may be absent: a file of four lines still loads, with the banner as a new
    // ListingState has it.
    if (lines.size() > kBannerLine)
        state.banner = numeric_value(lines[kBannerLine]);
    return state;
}

std::string listing_state_text(const std::string& door, const std::string& database,
                               const ListingState& state) {
    std::string text;
    for (const std::string& line :
         {door, database, number_line(state.position), number_line(state.start_line),
          number_line(state.banner)}) {
        text += line + "\r\n";
    }
    return text;
}

void save_listing_state(FileSystem& files, const std::string& path,
                        const std::string& door, const std::string& database,
                        const ListingState& state) {
    auto out = files.open_output(path, WriteMode::ReplaceNoSync);
    out->write(listing_state_text(door, database, state));
    out->close();
}

void drop_listing_state(FileSystem& files, const std::string& path) {
    // Dropping a state that was never saved does nothing.
    if (files.exists("", path))
        files.remove(path);
}

}  // namespace quelvan::formats
