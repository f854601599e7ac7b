// The door file's reader and its two writers as a round trip. The input is
// VORLEN.CFG, a NUL, the door file, a NUL and a request line whose first
// argument word names the database to open. After EXIT the records read
// back are exactly the records kept; after GOTO every record of a
// database still in the table is still there, in its order, and the
// opened database has its record with the use count the reply shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/execution_error.h"
#include "common/files.h"
#include "common/request_line.h"
#include "common/text.h"
#include "door/door_slots.h"
#include "fakes/memory_files.h"
#include "formats/door_file.h"
#include "formats/vorlen_config.h"
#include "fuzz/check.h"

namespace {

using quelvan::door::DoorFile;
using quelvan::formats::OfferedDatabase;

bool is_live(std::string_view record, const std::vector<OfferedDatabase>& table) {
    for (const auto& database : table) {
        if (quelvan::formats::is_record_of(record,
                                           quelvan::formats::database_name(database)))
            return true;
    }
    return false;
}

std::vector<std::string> records_of(const DoorFile& door) {
    std::vector<std::string> out;
    for (const auto& record : door.records) {
        if (!record.empty())
            out.push_back(record);
    }
    return out;
}

// Writes the text through the file layer and reads it back as the
// programs do.
DoorFile write_and_read(const std::string& text,
                        const std::vector<OfferedDatabase>& table) {
    quelvan::fakes::MemoryFiles files;
    files.dirs.insert("DOORS");  // as on a real site, the door directory is there
    quelvan::formats::write_door_file(files, "DOORS/U.BAT", text);
    DoorFile door = quelvan::door::read_door_file(files, "DOORS/", "U", table);
    FUZZ_CHECK(door.present);
    return door;
}

void check_exit(const DoorFile& door, const std::vector<OfferedDatabase>& table) {
    std::string text = quelvan::door::closed_door_text(door, table).text;
    FUZZ_CHECK(text.size() >= 5 && text.compare(text.size() - 5, 5, "@EXIT") == 0);
    DoorFile back = write_and_read(text, table);
    FUZZ_CHECK(back.open_door == quelvan::formats::kNoDoor);
    // Every live record, and the stale ones of slots 2 to n + 1; while more
    // than the slots can hold remain, the last stale record goes first.
    std::vector<std::string> kept;
    std::vector<bool> live;
    for (std::size_t slot = 2; slot <= door.records.size() + 1; ++slot) {
        const std::string& record = door.slot(slot);
        if (!record.empty() && (slot <= table.size() + 1 || is_live(record, table))) {
            kept.push_back(record);
            live.push_back(is_live(record, table));
        }
    }
    for (std::size_t at = kept.size();
         kept.size() > quelvan::door::max_records && at > 0;) {
        --at;
        if (!live[at]) {
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(at));
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    FUZZ_CHECK(records_of(back) == kept);
}

void check_goto(const DoorFile& door, const std::vector<OfferedDatabase>& table,
                const quelvan::Request& request) {
    std::size_t position = quelvan::formats::find_database(table, request.args[0]);
    if (position == 0)
        return;
    std::string name = quelvan::formats::database_name(table[position - 1]);
    auto opened = quelvan::door::open_door_text(door, table, position, request.args[0],
                                                request.args);
    FUZZ_CHECK(opened.use_count.size() == 4);
    DoorFile back = write_and_read(opened.text, table);
    FUZZ_CHECK(back.open_door == name);

    std::vector<std::string> after = records_of(back);
    // More records than slots only when live records alone fill them: a
    // live record is never dropped.
    std::size_t live_after = 0;
    for (const auto& record : after)
        live_after += is_live(record, table) ? 1 : 0;
    FUZZ_CHECK(after.size() <= quelvan::door::max_records || after.size() == live_after);
    // The reply shows the count of the last record of the database.
    const std::string* own = nullptr;
    for (const auto& record : after) {
        if (quelvan::db_key(record) == name)
            own = &record;
    }
    bool has_own = own != nullptr;
    if (own)
        FUZZ_CHECK(quelvan::pad_right(quelvan::from_column(*own, 6), 4) ==
                   opened.use_count);
    bool had_free = false;
    bool had_own = false;
    for (const auto& record : door.records) {
        had_free = had_free || record.empty();
        had_own = had_own || quelvan::db_key(record) == name;
    }
    FUZZ_CHECK(has_own || (!had_own && !had_free));

    // Every other live record survives, trimmed, in its order; nothing
    // appears that was not there before.
    std::size_t at = 0;
    for (const auto& record : door.records) {
        std::string trimmed(quelvan::trim_right(record));
        if (trimmed.empty() || quelvan::db_key(record) == name || !is_live(record, table))
            continue;
        while (at < after.size() && after[at] != trimmed)
            ++at;
        FUZZ_CHECK(at < after.size());
        ++at;
    }
    for (const auto& record : after) {
        if (quelvan::db_key(record) == name)
            continue;
        bool was_there = false;
        for (const auto& old : door.records)
            was_there = was_there || std::string(quelvan::trim_right(old)) == record;
        FUZZ_CHECK(was_there);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t first = input.find('\0');
    if (first == std::string_view::npos)
        return 0;
    std::size_t second = input.find('\0', first + 1);
    std::string_view config_bytes = input.substr(0, first);
    std::string_view door_bytes =
        input.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                 : second - first - 1);
    std::string_view tail =
        second == std::string_view::npos ? std::string_view() : input.substr(second + 1);

    quelvan::formats::VorlenConfig config;
    try {
        config = quelvan::formats::parse_vorlen_config(
            quelvan::FileSystem::split_lines(config_bytes));
    } catch (const quelvan::ExecutionError&) {
        return 0;
    }
    // A database whose name begins with ":" would write a record that reads
    // as a label; such a table is the sysop's mistake and is not explored.
    for (const auto& database : config.databases) {
        if (database.line[0] == ':')
            return 0;
    }

    DoorFile door = quelvan::door::parse_door_file(
        quelvan::FileSystem::split_lines(door_bytes), config.databases);
    FUZZ_CHECK(door.present);
    check_exit(door, config.databases);
    quelvan::Request request = quelvan::parse_request(tail, quelvan::Form::DoorManager);
    check_goto(door, config.databases, request);
    return 0;
}
