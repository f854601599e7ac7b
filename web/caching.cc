/*
 * Turns a finished page into validators and settles whether the client's copy will do. While a
 * page is made, its reads pass through ReadTimes, whose overrides do the wrapped call and also
 * raise newest_ through saw. Afterwards apply_caching takes that time with the complete body, so
 * it must run last: a byte changed after it would not match the tag.
 */
#include "web/caching.h"

#include <algorithm>

#include "web/http_time.h"

namespace quelvan::web {

namespace {

// Two 64-bit hashes of different construction, for a 128-bit tag.
struct Hashes {
    std::uint64_t fnv = 0xcbf29ce484222325ull;
    std::uint64_t mix = 0x9e3779b97f4a7c15ull;

    // The state carries over between calls, so pieces added one after another hash like one joined
    // run.
    void add(std::string_view bytes) {
        for (unsigned char c : bytes) {
            fnv = (fnv ^ c) * 0x100000001b3ull;
            mix = (mix + c) * 0xff51afd7ed558ccdull;
            // Multiplying moves bits upward only; the shift brings high bits back down to the low
            // ones.
            mix ^= mix >> 29;
        }
    }
};

// Fills from the last digit backwards and keeps leading zeros: 0x2f gives fourteen zeros, then
// "2f".
std::string hex(std::uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4)
        out[static_cast<std::size_t>(i)] = kDigits[value & 15];
    return out;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::string entity_tag(std::string_view content_type, std::string_view body) {
    Hashes hashes;
    hashes.add(content_type);
    // The newline marks where the type ends; without it, bytes moved from the type to the body
    // would hash alike.
    hashes.add(std::string_view("\n", 1));
    hashes.add(body);
    return "\"" + std::to_string(body.size()) + "-" + hex(hashes.fnv) + hex(hashes.mix) +
           "\"";
}

bool names_tag(std::string_view if_none_match, std::string_view tag) {
    if (trimmed(if_none_match) == "*")
        return true;
    // Splitting at each comma is enough because our own tags hold only digits, a hyphen and hex
    // between their quotes. For "A", W/"B" the second round trims the space, drops W/ and compares
    // "B".
    std::size_t at = 0;
    while (at <= if_none_match.size()) {
        std::size_t comma = std::min(if_none_match.find(',', at), if_none_match.size());
        std::string_view one = trimmed(if_none_match.substr(at, comma - at));
        if (one.substr(0, 2) == "W/")
            one.remove_prefix(2);
        if (one == tag)
            return true;
        at = comma + 1;
    }
    return false;
}

void apply_caching(Response& response, const CgiEnvironment& client,
                   std::int64_t last_modified, int max_age) {
    if (response.status != 200)
        return;
    const std::string tag = entity_tag(response.content_type, response.body);
    // The headers are added before the 304 is settled, so both answers carry them.
    response.headers.emplace_back("ETag", tag);
    response.headers.emplace_back("Last-Modified", http_date(last_modified));
    response.headers.emplace_back(
        "Cache-Control", max_age > 0 ? "max-age=" + std::to_string(max_age) : "no-cache");
    bool current = false;
    // A non-empty If-None-Match decides alone, even when it names no matching tag. A date that
    // cannot be parsed leaves current false, and the whole page goes out.
    if (!client.if_none_match.empty()) {
        current = names_tag(client.if_none_match, tag);
    } else if (auto since = parse_http_date(trimmed(client.if_modified_since))) {
        current = last_modified <= *since;
    }
    if (current) {
        response.status = 304;
        response.body.clear();
    }
}

void ReadTimes::saw(const std::string& path) {
    FileInfo seen = inner().info(path);
    if (seen.kind != FileKind::None)
        newest_ = std::max(newest_, seen.modified);
}

namespace {

// A folder's path for info(): without its last separator, "." for the
// current one.
std::string folder(std::string_view prefix) {
    while (!prefix.empty() && (prefix.back() == '/' || prefix.back() == '\\'))
        prefix.remove_suffix(1);
    return prefix.empty() ? "." : std::string(prefix);
}

}  // namespace

void ReadTimes::saw_file(const std::string& path) {
    if (picked_.count(path) == 0)
        saw(path);
}

std::vector<std::string> ReadTimes::find(std::string_view prefix,
                                         std::string_view pattern) {
    saw(folder(prefix));
    std::vector<std::string> names = FileSystemWrapper::find(prefix, pattern);
    // The key is prefix and name joined as given; saw_file skips a later open only when its path
    // is spelled the same.
    for (const auto& name : names)
        picked_.insert(std::string(prefix) + name);
    return names;
}

std::string ReadTimes::read_bytes(const std::string& path) {
    std::string bytes = FileSystemWrapper::read_bytes(path);
    saw_file(path);
    return bytes;
}

std::unique_ptr<InputFile> ReadTimes::open_input(const std::string& path) {
    std::unique_ptr<InputFile> in = FileSystemWrapper::open_input(path);
    saw_file(path);
    return in;
}

std::unique_ptr<InputFile> ReadTimes::open_existing(std::string_view prefix,
                                                    std::string_view bare) {
    std::unique_ptr<InputFile> in = inner().open_existing(prefix, bare);
    if (in)
        saw_file(std::string(prefix) + std::string(bare));
    return in;
}

std::vector<std::string> ReadTimes::read_lines(const std::string& path) {
    std::vector<std::string> lines = FileSystemWrapper::read_lines(path);
    saw_file(path);
    return lines;
}

int ReadTimes::list_directory(std::string_view prefix, std::vector<DirEntry>& entries) {
    // Names listed here are not put in picked_, so opening one of them later still records its own
    // time.
    saw(folder(prefix));
    return FileSystemWrapper::list_directory(prefix, entries);
}

}  // namespace quelvan::web
