#include "common/code_page.h"

#include <iconv.h>

#include <cerrno>

#include "common/text.h"

namespace quelvan {

namespace {

iconv_t handle(void* converter) {
    return static_cast<iconv_t>(converter);
}

void reset(void* converter) {
    ::iconv(handle(converter), nullptr, nullptr, nullptr, nullptr);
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

// What the conversion loop does where input cannot be converted.
struct Unconvertible {
    bool give_up = false;       // stop: the text cannot convert exactly
    bool keep_cut_off = false;  // a sequence the end cuts off waits for more
    std::string_view mark;      // otherwise: put this in its place
    Converter::Skip skip = Converter::Skip::Byte;  // and pass over this much
};

constexpr std::size_t kGaveUp = static_cast<std::size_t>(-1);

// The one conversion loop: converts `in` onto `out` from the converter's
// present state. Returns how many bytes at the end of `in` were kept back
// as the start of a sequence cut off (only with keep_cut_off), or kGaveUp.
std::size_t convert(void* converter, std::string_view in, std::string& out,
                    const Unconvertible& rule) {
    char buffer[4096];
    char* from = const_cast<char*>(in.data());
    std::size_t left = in.size();
    while (left > 0) {
        char* to = buffer;
        std::size_t room = sizeof buffer;
        std::size_t done = ::iconv(handle(converter), &from, &left, &to, &room);
        out.append(buffer, static_cast<std::size_t>(to - buffer));
        if (done != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // EILSEQ, or EINVAL for a sequence cut off at the end.
        if (errno == EINVAL && rule.keep_cut_off)
            break;
        if (rule.give_up)
            return kGaveUp;
        out += rule.mark;
        std::size_t skip =
            rule.skip == Converter::Skip::Utf8Sequence ? utf8_length(from, left) : 1;
        from += skip;
        left -= skip;
    }
    return left;
}

}  // namespace

UnknownConversion::UnknownConversion(const std::string& to, const std::string& from)
    : std::runtime_error("cannot convert from " + from + " to " + to) {}

std::optional<std::string> named_code_page(std::string_view name) {
    static constexpr struct {
        std::string_view name;
        const char* iconv_name;
    } kNamed[] = {{"CP437", "CP437"}, {"LATIN1", "ISO-8859-1"}};
    const std::string wanted = upper(name);
    for (const auto& page : kNamed) {
        if (wanted == page.name)
            return page.iconv_name;
    }
    return std::nullopt;
}

Converter::Converter(const std::string& to, const std::string& from) {
    iconv_t converter = ::iconv_open(to.c_str(), from.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw UnknownConversion(to, from);
    converter_ = converter;
}

Converter::~Converter() {
    ::iconv_close(handle(converter_));
}

std::string Converter::whole(std::string_view bytes, std::string_view mark, Skip skip) {
    reset(converter_);
    std::string out;
    Unconvertible rule;
    rule.mark = mark;
    rule.skip = skip;
    convert(converter_, bytes, out, rule);
    return out;
}

std::optional<std::string> Converter::exact(std::string_view bytes) {
    reset(converter_);
    std::string out;
    Unconvertible rule;
    rule.give_up = true;
    if (convert(converter_, bytes, out, rule) == kGaveUp)
        return std::nullopt;
    return out;
}

std::string Converter::piece(std::string_view bytes, std::string_view mark) {
    std::string_view in = bytes;
    std::string joined;
    if (!waiting_.empty()) {
        // A character cut off by the last piece goes first: a few bytes,
        // and only in an encoding of several bytes a character.
        joined = waiting_ + std::string(bytes);
        in = joined;
    }
    std::string out;
    Unconvertible rule;
    rule.keep_cut_off = true;
    rule.mark = mark;
    std::size_t cut_off = convert(converter_, in, out, rule);
    waiting_.assign(in.substr(in.size() - cut_off));
    return out;
}

std::string Converter::end(std::string_view mark) {
    std::string out;
    for (std::size_t i = 0; i < waiting_.size(); ++i)
        out += mark;
    waiting_.clear();
    reset(converter_);
    return out;
}

CodePage::CodePage(std::string iconv_name, std::string mark)
    : name_(std::move(iconv_name)), mark_(std::move(mark)) {
    if (!name_.empty())
        to_utf8_ = std::make_unique<Converter>("UTF-8", name_);
}

CodePage::~CodePage() = default;

Converter& CodePage::from_utf8_converter() {
    if (!from_utf8_)
        from_utf8_ = std::make_unique<Converter>(name_, "UTF-8");
    return *from_utf8_;
}

std::string CodePage::to_utf8(std::string_view stored) {
    if (name_.empty() || all_ascii(stored))
        return std::string(stored);
    return to_utf8_->whole(stored, mark_, Converter::Skip::Byte);
}

std::string CodePage::to_utf8_piece(std::string_view stored) {
    if (name_.empty())
        return std::string(stored);
    if (!pieces_)
        pieces_ = std::make_unique<Converter>("UTF-8", name_);
    return pieces_->piece(stored, mark_);
}

std::string CodePage::to_utf8_end() {
    return pieces_ ? pieces_->end(mark_) : std::string();
}

std::string CodePage::from_utf8(std::string_view utf8) {
    if (name_.empty() || all_ascii(utf8))
        return std::string(utf8);
    return from_utf8_converter().whole(utf8, mark_, Converter::Skip::Utf8Sequence);
}

std::optional<std::string> CodePage::from_utf8_exact(std::string_view utf8) {
    if (name_.empty() || all_ascii(utf8))
        return std::string(utf8);
    return from_utf8_converter().exact(utf8);
}

}  // namespace quelvan
