// The read and listing state files, and the door file and newest-number
// file that the listings read, as a user could leave them or a broken disk
// could hand them back. The first byte picks the command, the second the
// file that the rest of the input replaces. The readers must keep their
// bounds, and the whole request must end normally or through the error
// handler, leaving whole files behind.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text.h"
#include "formats/listing_state.h"
#include "formats/read_state.h"
#include "fuzz/check.h"
#include "fakes/memory_files.h"
#include "fuzz/memory_site.h"

namespace {

const char* const kCommands[] = {
    "NEXT",         "NEXT ALL",     "READ ALL",     "FIND ANTENNA", "TEXT TUNER",
    "MORE",         "MORE 3",       "LIST",         "LIST 2",       "MINE",
    "MINE ANTENNA", "WHAT ANTENNA", "READ 1 2 100", "LAST 50",
};
const char* const kTargets[] = {"U.NXT",    "U.MOR",        "DOORS/U.BAT",
                                "LASTTECH", "DB/TECH0.IDX", "DB/TECH.001"};

template <typename T, std::size_t N>
constexpr std::size_t count(const T (&)[N]) {
    return N;
}

void check_readers(quelvan::fakes::MemoryFiles& files) {
    using namespace quelvan::formats;
    if (auto list = load_read_list(files, "U.NXT", "U", "TECH")) {
        FUZZ_CHECK(list->entries.size() <= kMaxReadEntries);
        FUZZ_CHECK(!list->reached_max || list->entries.size() == kMaxReadEntries);
        for (const auto& entry : list->entries) {
            FUZZ_CHECK(quelvan::contains(entry, "."));
            FUZZ_CHECK(quelvan::trim_right(entry).size() == entry.size());
        }
        // Written back, the list reads the same.
        quelvan::fakes::MemoryFiles copy;
        ReadListWriter writer(copy, "C.NXT", "U", "TECH");
        for (const auto& entry : list->entries)
            writer.add(entry);
        writer.close();
        auto back = load_read_list(copy, "C.NXT", "U", "TECH");
        FUZZ_CHECK(back && back->entries == list->entries);
    }
    if (auto state = load_listing_state(files, "U.MOR", "U", "TECH")) {
        quelvan::fakes::MemoryFiles copy;
        save_listing_state(copy, "C.MOR", "U", "TECH", *state);
        auto back = load_listing_state(copy, "C.MOR", "U", "TECH");
        FUZZ_CHECK(back.has_value());
        // Whole numbers of up to seven digits are written exactly.
        for (auto [was, now] : {std::pair{state->position, back->position},
                                std::pair{state->start_line, back->start_line},
                                std::pair{state->banner, back->banner}}) {
            if (was > -1e7f && was < 1e7f && was == std::floor(was))
                FUZZ_CHECK(was == now);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    std::string command = kCommands[data[0] % count(kCommands)];
    std::string target = kTargets[data[1] % count(kTargets)];
    quelvan::fakes::MemoryFiles files;
    quelvan::fuzz::fill_site(files);
    files.files[target] = std::string(reinterpret_cast<const char*>(data) + 2, size - 2);

    check_readers(files);
    quelvan::fakes::MemoryFiles before = files;
    int status = quelvan::fuzz::run_request(files, "!TECH @U <U> *" + command);
    quelvan::fuzz::check_site_after(files, before, status);
    return 0;
}
