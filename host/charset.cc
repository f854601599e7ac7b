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

// How many bytes the character at the start of `text` takes, taken as
// UTF-8: its whole sequence when it is one, else 1.
std::size_t utf8_length(const char* text, std::size_t left) {
    unsigned char lead = static_cast<unsigned char>(text[0]);
    std::size_t length = lead >= 0xF0 && lead <= 0xF7   ? 4
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xC0 && lead <= 0xDF ? 2
                                                        : 1;
    if (length > left)
        return 1;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

// Converts all of `in`; a character that cannot be converted is replaced
// by "?" and skipped (a whole UTF-8 sequence when `from_utf8`). The state
// is reset first, so no call depends on another.
std::string convert(iconv_t converter, std::string_view in, bool from_utf8) {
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
        std::size_t skip = from_utf8 ? utf8_length(from, left) : 1;
        from += skip;
        left -= skip;
        ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

const iconv_t no_converter = reinterpret_cast<iconv_t>(-1);

// Converts what it can of `in` onto `out`, keeping the converter's state
// from call to call, and returns how many bytes at the end of `in` are the
// start of a sequence that `in` cuts off: they wait for the next piece. A
// byte that cannot be converted becomes "?".
std::size_t convert_piece(iconv_t converter, std::string_view in, std::string& out) {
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
        if (errno == EINVAL)
            break;  // cut off: the rest of it comes with the next piece
        out += '?';
        ++from;
        --left;
        ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    return left;
}

}  // namespace

PieceConverter::PieceConverter(const char* to, const char* from)
    : converter_(open_converter(to, from)) {}

PieceConverter::~PieceConverter() {
    ::iconv_close(static_cast<iconv_t>(converter_));
}

std::string PieceConverter::piece(std::string_view bytes) {
    auto converter = static_cast<iconv_t>(converter_);
    std::string out;
    std::string_view in = bytes;
    std::string joined;
    if (!waiting_.empty()) {
        // A character cut off by the last piece goes first: a few bytes,
        // and only in an encoding of several bytes a character.
        joined = waiting_ + std::string(bytes);
        in = joined;
    }
    std::size_t cut_off = convert_piece(converter, in, out);
    waiting_.assign(in.substr(in.size() - cut_off));
    return out;
}

std::string PieceConverter::end() {
    auto converter = static_cast<iconv_t>(converter_);
    std::string out;
    for (std::size_t i = 0; i < waiting_.size(); ++i)
        out += '?';
    waiting_.clear();
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    return out;
}

struct Charset::Converters {
    iconv_t to_user = no_converter;
    iconv_t from_user = no_converter;
    std::unique_ptr<PieceConverter> reply;
    ~Converters() {
        for (iconv_t converter : {to_user, from_user}) {
            if (converter != no_converter)
                ::iconv_close(converter);
        }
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
    converters->reply = std::make_unique<PieceConverter>("UTF-8", page);
    converters_ = std::move(converters);
}

Charset::~Charset() = default;

std::string Charset::to_user(std::string_view stored) const {
    if (!converters_)
        return std::string(stored);
    return convert(converters_->to_user, stored, false);
}

std::string Charset::to_user_piece(std::string_view stored) {
    return converters_ ? converters_->reply->piece(stored) : std::string(stored);
}

std::string Charset::to_user_end() {
    return converters_ ? converters_->reply->end() : std::string();
}

std::string Charset::from_user(std::string_view typed) const {
    if (!converters_)
        return std::string(typed);
    return convert(converters_->from_user, typed, true);
}

}  // namespace quelvan::host
