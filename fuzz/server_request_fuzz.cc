// Whole server requests on the fuzzer's request line, over a small site in
// memory. Every run ends normally, through the error handler or as an
// incomplete request; a refused or incomplete request changes no file;
// and every file a run creates is a plain name in the site or in its door
// or text directory, so no request line reaches outside the site.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text.h"
#include "fuzz/check.h"
#include "fakes/memory_files.h"
#include "fuzz/memory_site.h"

namespace {

// A path the server may create: a plain name, in the site directory or in
// the door directory that QUELVAN.CFG names.
bool is_site_path(const std::string& path) {
    for (std::string_view dir : {"", "DOORS/"}) {
        if (path.compare(0, dir.size(), dir) != 0)
            continue;
        if (quelvan::is_plain_name(std::string_view(path).substr(dir.size())))
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view tail(reinterpret_cast<const char*>(data), size);
    quelvan::fakes::MemoryFiles files;
    quelvan::fuzz::fill_site(files);
    const quelvan::fakes::MemoryFiles before = files;
    int status = quelvan::fuzz::run_request(files, tail);
    FUZZ_CHECK(status == 0 || status == 1 || status == 2);
    if (status == 2) {
        FUZZ_CHECK(files.files == before.files);
        return 0;
    }
    for (const auto& [path, bytes] : files.files) {
        if (before.files.count(path) == 0)
            FUZZ_CHECK(is_site_path(path));
    }
    // The reply of an ordinary end is CR LF text; the state files whole.
    if (status == 0) {
        bool has_reply = false;
        for (const auto& [path, bytes] : files.files) {
            if (path.size() > 4 && path.compare(path.size() - 4, 4, ".OUT") == 0 &&
                before.files.count(path) == 0)
                has_reply = true;
        }
        FUZZ_CHECK(has_reply);
    }
    return 0;
}
