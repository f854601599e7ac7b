#include "common/temporary_names.h"

#include <algorithm>

#include "common/text.h"

namespace quelvan {

namespace {

// The length of the part that mkstemp fills in.
constexpr std::size_t kRandomPart = 6;

}  // namespace

std::string temporary_template(std::string_view name) {
    return "." + std::string(name) + "." + std::string(kRandomPart, 'X');
}

std::optional<std::string_view> replaced_by_temporary(std::string_view entry) {
    // "." + at least one character + "." + the random part.
    if (entry.size() < 3 + kRandomPart || entry[0] != '.')
        return std::nullopt;
    const std::size_t dot = entry.size() - kRandomPart - 1;
    if (entry[dot] != '.')
        return std::nullopt;
    std::string_view random = entry.substr(dot + 1);
    if (!std::all_of(random.begin(), random.end(), is_letter_or_digit))
        return std::nullopt;
    return entry.substr(1, dot - 1);
}

}  // namespace quelvan
