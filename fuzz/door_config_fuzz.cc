// The VORLEN.CFG reader on any bytes. The door manager's reading may fail
// only with the read past the end of the file (62) or a database line of
// blanks (5); the table it builds keeps its bounds and its letter-case
// rules. The sysop tool's and bbshost's readings never fail and agree with
// it on the settings and the table, and a database added by the editor
// keeps every other byte and is listed by the tool.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/execution_error.h"
#include "common/files.h"
#include "common/text.h"
#include "formats/site_config_edit.h"
#include "formats/vorlen_config.h"
#include "fuzz/check.h"

namespace {

bool has_lower(std::string_view text) {
    for (char c : text) {
        if (c >= 'a' && c <= 'z')
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto lines = quelvan::FileSystem::split_lines(bytes);
    using quelvan::formats::DoorSettings;
    const DoorSettings settings = quelvan::formats::read_door_settings(lines);
    const auto host_dir = quelvan::formats::host_door_directory(lines);
    FUZZ_CHECK(host_dir.has_value() == settings.complete);
    bool launches = true;
    for (const auto& entry : settings.entries)
        launches = launches && entry.has_launch;
    const std::string edited =
        quelvan::formats::with_door_entry(bytes, "ZZ", "Fuzz", "QUELVAN");
    FUZZ_CHECK(kept_around_one_insertion(bytes, edited));
    if (settings.complete && launches) {
        const DoorSettings added = quelvan::formats::read_door_settings(
            quelvan::FileSystem::split_lines(edited));
        FUZZ_CHECK(quelvan::formats::find_entry(added, "ZZ") != nullptr);
    }

    quelvan::formats::VorlenConfig config;
    try {
        config = quelvan::formats::parse_vorlen_config(lines);
    } catch (const quelvan::ExecutionError& failure) {
        FUZZ_CHECK(failure.number() == quelvan::error::input_past_end ||
                   failure.number() == quelvan::error::illegal_function_call);
        return 0;
    }
    FUZZ_CHECK(config.databases.size() <= quelvan::formats::kMaxDatabases);
    FUZZ_CHECK(settings.complete);
    FUZZ_CHECK(quelvan::upper(settings.bbs_name) == config.bbs_name &&
               quelvan::upper(settings.door_dir) == config.door_dir);
    // The door manager's table is the head of the tool's list.
    FUZZ_CHECK(config.databases.size() <= settings.entries.size());
    for (std::size_t i = 0; i < config.databases.size(); ++i) {
        FUZZ_CHECK(config.databases[i].line == settings.entries[i].text);
        FUZZ_CHECK(config.databases[i].launch == settings.entries[i].launch);
    }
    FUZZ_CHECK(!has_lower(config.bbs_name) && !has_lower(config.door_dir));
    for (const auto& database : config.databases) {
        FUZZ_CHECK(!database.line.empty() && database.line[0] != ' ');
        FUZZ_CHECK(!has_lower(quelvan::left(database.line, 4)));
        FUZZ_CHECK(!has_lower(database.launch));
        std::string name = quelvan::formats::database_name(database);
        FUZZ_CHECK(name.size() == 4);
        std::size_t position = quelvan::formats::find_database(config.databases, name);
        FUZZ_CHECK(position >= 1 && position <= config.databases.size());
        FUZZ_CHECK(quelvan::formats::database_name(config.databases[position - 1]) ==
                   name);
    }
    return 0;
}
