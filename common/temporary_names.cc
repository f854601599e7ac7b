#include "common/temporary_names.h"

#include <algorithm>

#include "common/dos_names.h"
#include "common/text.h"

namespace quelvan {

namespace {

// The length of the part that mkstemp fills in.
constexpr std::size_t kRandomPart = 6;

}  // namespace

std::string temporary_template(std::string_view name) {
    return "." + std::string(name) + std::string(kTemporaryMark) +
           std::string(kRandomPart, 'X');
}

std::optional<std::string_view> replaced_by_temporary(std::string_view entry) {
    // "." + at least one character + the mark + the random part.
    const std::size_t tail = kTemporaryMark.size() + kRandomPart;
    if (entry.size() < 2 + tail || entry[0] != '.')
        return std::nullopt;
    const std::size_t mark = entry.size() - tail;
    if (!dos_names::same_name(entry.substr(mark, kTemporaryMark.size()), kTemporaryMark))
        return std::nullopt;
    std::string_view random = entry.substr(entry.size() - kRandomPart);
    if (!std::all_of(random.begin(), random.end(), is_letter_or_digit))
        return std::nullopt;
    return entry.substr(1, mark - 1);
}

}  // namespace quelvan
