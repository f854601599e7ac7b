/*
 * Converts text between one code page and UTF-8 with two iconv handles. The constructor opens the
 * one towards UTF-8, so an unknown name fails there; the other waits for the first from_utf8 call
 * with a non-ASCII byte. Both directions share convert and differ in what they do with a bad byte.
 */
#include "web/charset.h"

#include <iconv.h>
#include <cerrno>

#include "common/execution_error.h"

namespace quelvan::web {

namespace {

iconv_t handle(void* h) {
    return static_cast<iconv_t>(h);
}

bool all_ascii(std::string_view bytes) {
    unsigned char any = 0;
    // Joining the bytes with OR keeps the top bit if one of them has it, so a single comparison
    // settles the whole text.
    for (unsigned char c : bytes)
        any |= c;
    return any < 0x80;
}

void* open_converter(const std::string& to, const std::string& from) {
    iconv_t h = iconv_open(to.c_str(), from.c_str());
    if (h == reinterpret_cast<iconv_t>(-1))
        throw ExecutionError(error::illegal_function_call);
    return h;
}

// Converts `bytes` whole; on a byte that cannot be converted `on_bad` is
// called with the output so far and decides: true to skip the byte, false
// to give up.
template <typename OnBad>
bool convert(void* h, std::string_view bytes, std::string& out, OnBad on_bad) {
    // Puts the handle back in its initial state, since an earlier conversion may have given up
    // midway.
    iconv(handle(h), nullptr, nullptr, nullptr, nullptr);
    out.resize(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char* put = out.data();
    std::size_t put_left = out.size();
    while (in_left > 0) {
        if (iconv(handle(h), &in, &in_left, &put, &put_left) !=
            static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            // iconv has already moved in and put past what it converted. Resizing may move the
            // buffer, so put is rebuilt from its offset.
            std::size_t used = put - out.data();
            out.resize(out.size() * 2);
            put = out.data() + used;
            put_left = out.size() - used;
            continue;
        }
        // EILSEQ or EINVAL: a byte without a character.
        out.resize(put - out.data());
        if (!on_bad(out))
            return false;
        ++in;
        --in_left;
        // on_bad may have lengthened out, so room is counted anew. With "a", a bad byte and "b",
        // to_utf8 has 1 + 3 bytes here and one left to convert: 4 + 4 + 16 = 24.
        std::size_t used = out.size();
        out.resize(used + in_left * 4 + 16);
        put = out.data() + used;
        put_left = out.size() - used;
    }
    out.resize(put - out.data());
    return true;
}

}  // namespace

Charset::Charset(std::string name) : name_(std::move(name)) {
    to_ = open_converter("UTF-8", name_);
}

Charset::~Charset() {
    if (to_)
        iconv_close(handle(to_));
    if (from_)
        iconv_close(handle(from_));
}

std::string Charset::to_utf8(std::string_view bytes) {
    if (all_ascii(bytes))
        return std::string(bytes);
    std::string out;
    convert(to_, bytes, out, [](std::string& so_far) {
        so_far += "\xef\xbf\xbd";
        return true;
    });
    return out;
}

std::optional<std::string> Charset::from_utf8(std::string_view utf8) {
    if (all_ascii(utf8))
        return std::string(utf8);
    if (!from_)
        from_ = open_converter(name_, "UTF-8");
    std::string out;
    if (!convert(from_, utf8, out, [](std::string&) { return false; }))
        return std::nullopt;
    return out;
}

}  // namespace quelvan::web
