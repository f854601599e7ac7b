#include "host/charset.h"

#include <iconv.h>

#include <cerrno>

#include "common/text.h"
#include "host/host_error.h"

namespace quelvan::host {

namespace {

// glibc's name for each code page --charset takes.
const char* iconv_name(const std::string& name) {
    std::string wanted = upper(name);
    if (wanted == "CP437")
        return "CP437";
    if (wanted == "LATIN1")
        return "ISO-8859-1";
    return nullptr;
}

iconv_t open_converter(const char* to, const char* from) {
    iconv_t converter = ::iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw HostError(std::string("cannot convert from ") + from + " to " + to);
    return converter;
}

// Converts all of `in`; a byte that cannot be converted is replaced by "?"
// and skipped. The state is reset first, so no call depends on another.
std::string convert(iconv_t converter, std::string_view in) {
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    char buffer[1024];
    char* from = const_cast<char*>(in.data());
    std::size_t left = in.size();
    while (left > 0) {
        char* to = buffer;
        std::size_t room = sizeof buffer;
        std::size_t done = ::iconv(converter, &from, &left, &to, &room);
        out.append(buffer, static_cast<std::size_t>(to - buffer));
        if (done != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // EILSEQ, or EINVAL for a sequence cut off at the end.
        out += '?';
        ++from;
        --left;
        ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

}  // namespace

struct Charset::Converters {
    iconv_t to_user = reinterpret_cast<iconv_t>(-1);
    iconv_t from_user = reinterpret_cast<iconv_t>(-1);
    ~Converters() {
        if (to_user != reinterpret_cast<iconv_t>(-1))
            ::iconv_close(to_user);
        if (from_user != reinterpret_cast<iconv_t>(-1))
            ::iconv_close(from_user);
    }
};

bool known_charset(const std::string& name) {
    return iconv_name(name) != nullptr;
}

Charset::Charset(const std::string& name) {
    if (name.empty())
        return;
    const char* page = iconv_name(name);
    if (page == nullptr)
        throw HostError("--charset takes CP437 or LATIN1, not \"" + name + "\"");
    auto converters = std::make_unique<Converters>();
    converters->to_user = open_converter("UTF-8", page);
    converters->from_user = open_converter(page, "UTF-8");
    converters_ = std::move(converters);
}

Charset::~Charset() = default;

std::string Charset::to_user(std::string_view stored) const {
    if (!converters_)
        return std::string(stored);
    return convert(converters_->to_user, stored);
}

std::string Charset::from_user(std::string_view typed) const {
    if (!converters_)
        return std::string(typed);
    return convert(converters_->from_user, typed);
}

}  // namespace quelvan::host
