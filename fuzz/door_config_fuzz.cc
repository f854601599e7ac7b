// The VORLEN.CFG reader on any bytes. It may fail only with the read past
// the end of the file (62) or a database line of blanks (5); the table it
// builds keeps its bounds and its letter-case rules.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/execution_error.h"
#include "common/files.h"
#include "common/text.h"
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
    quelvan::formats::VorlenConfig config;
    try {
        config = quelvan::formats::parse_vorlen_config(lines);
    } catch (const quelvan::ExecutionError& failure) {
        FUZZ_CHECK(failure.number() == quelvan::error::input_past_end ||
                   failure.number() == quelvan::error::illegal_function_call);
        return 0;
    }
    FUZZ_CHECK(config.databases.size() <= quelvan::formats::kMaxDatabases);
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
