// Index lines as a producer outside the system may write them. The input
// is one index file: every line goes through the derived forms (tag, shown
// line, list entries, From and subject parts), which must keep their
// shapes, and then WHAT, FROM, LIST and FIND run over it as TECH0.IDX.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/files.h"
#include "common/text.h"
#include "formats/index_file.h"
#include "formats/index_line.h"
#include "fuzz/check.h"
#include "fakes/memory_files.h"
#include "fuzz/memory_site.h"

namespace {

const char* const kCommands[] = {"WHAT ANTENNA", "WHAT A", "FROM N0CALL", "LIST 200",
                                 "FIND TUNER",   "WHAT",   "MINE N0CALL", "FROM ,"};

void check_forms(std::string_view line) {
    using namespace quelvan::formats;
    FUZZ_CHECK(tag_of(line) == quelvan::left(line, 4));
    std::string shown = shown_line(line);
    std::string_view rest = quelvan::from_column(line, 5);
    FUZZ_CHECK(shown.size() >= 4 + rest.size());
    FUZZ_CHECK(shown.compare(shown.size() - rest.size(), rest.size(), rest) == 0);
    for (const std::string& entry : {search_entry(line), listing_entry(line)}) {
        FUZZ_CHECK(entry.size() == 4 && entry[0] == '.');
    }
    std::size_t comma = first_comma(line);
    std::string_view from = from_part(line);
    std::string_view subject = subject_part(line);
    if (comma == 0) {
        FUZZ_CHECK(from.empty());
        FUZZ_CHECK(subject == line);
    } else {
        FUZZ_CHECK(line[comma - 1] == ',');
        FUZZ_CHECK(from.size() == comma && from.back() == ',');
        FUZZ_CHECK(subject.size() == line.size() - comma + 1 && subject[0] == ',');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (const auto& line : quelvan::FileSystem::split_lines(bytes))
        check_forms(line);

    quelvan::fakes::MemoryFiles files;
    quelvan::fuzz::fill_site(files);
    files.files["DB/TECH0.IDX"] = std::string(bytes);
    quelvan::fakes::MemoryFiles before = files;
    std::string command = kCommands[data[0] % (sizeof kCommands / sizeof kCommands[0])];
    int status = quelvan::fuzz::run_request(files, "!TECH @U <U> *" + command);
    quelvan::fuzz::check_site_after(files, before, status);
    return 0;
}
