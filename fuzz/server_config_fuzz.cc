// The QUELVAN.CFG reader on any bytes, for a database name taken from the
// input's first byte. The only failure the server's reading may raise is
// the read past the end of the file; what it returns keeps its bounds.
// The sysop tool's reading of the same bytes never fails and agrees with
// it on the settings, and a database added by the editor keeps every
// other byte and is found by the server.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/execution_error.h"
#include "common/files.h"
#include "common/text.h"
#include "formats/quelvan_config.h"
#include "formats/site_config_edit.h"
#include "fuzz/check.h"
#include "server/startup.h"

namespace {

const char* const kNames[] = {"TECH", "GEN", "WX", "A", "TECHNICAL", "NONE", "EOF", ""};

bool has_lower(std::string_view text) {
    for (char c : text) {
        if (c >= 'a' && c <= 'z')
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string database = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto lines = quelvan::FileSystem::split_lines(bytes);

    const quelvan::formats::ServerSettings settings =
        quelvan::formats::read_server_settings(lines);
    std::size_t previous = 0;
    for (const auto& section : settings.sections) {
        FUZZ_CHECK(section.line_no > previous && section.line_no <= lines.size());
        FUZZ_CHECK(section.key.size() == quelvan::formats::kNameField);
        previous = section.line_no;
    }

    quelvan::formats::QuelvanConfig config;
    try {
        quelvan::formats::parse_quelvan_config(lines, database, config);
    } catch (const quelvan::ExecutionError& failure) {
        FUZZ_CHECK(failure.number() == quelvan::error::input_past_end);
        return 0;
    }
    FUZZ_CHECK(settings.complete);
    FUZZ_CHECK(quelvan::upper(settings.site_name) == config.site_name &&
               quelvan::upper(settings.text_dir) == config.text_dir &&
               quelvan::upper(settings.door_dir) == config.door_dir);

    const std::string edited =
        quelvan::formats::with_server_section(bytes, "ZZ", "db/zz/", "100");
    FUZZ_CHECK(kept_around_one_insertion(bytes, edited));
    quelvan::formats::QuelvanConfig added;
    quelvan::formats::parse_quelvan_config(quelvan::FileSystem::split_lines(edited), "ZZ",
                                           added);
    FUZZ_CHECK(added.found_section);
    FUZZ_CHECK(config.search_max >= 5);
    FUZZ_CHECK(config.top_block >= 0 && config.top_block <= 900);
    FUZZ_CHECK(!has_lower(config.site_name) && !has_lower(config.text_dir) &&
               !has_lower(config.door_dir));
    FUZZ_CHECK(quelvan::trim(config.site_name).size() == config.site_name.size());
    FUZZ_CHECK(quelvan::trim(config.tail_line).size() == config.tail_line.size());
    FUZZ_CHECK(quelvan::upper(config.tail_line) != quelvan::formats::kNoTailLine);

    // The trailer rule on the same bytes: no final line end survives, and
    // every line end inside is CR LF.
    std::string tail =
        quelvan::server::reply_tail(bytes, database, config.tail_line, config.has_tail);
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (tail[i] == '\n')
            FUZZ_CHECK(i > 0 && tail[i - 1] == '\r');
        if (tail[i] == '\r')
            FUZZ_CHECK(i + 1 < tail.size() && tail[i + 1] == '\n');
    }
    return 0;
}
