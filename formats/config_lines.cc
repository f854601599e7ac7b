/*
 * Applies the shared line rules: name_field cuts as well as fills, so "tech2" gives "TECH", and
 * ConfigHead goes on counting lines after its head is complete.
 */
#include "formats/config_lines.h"

#include "common/text.h"

namespace quelvan::formats {

std::string name_field(std::string_view name) {
    return pad_right(upper(left(name, kNameField)), kNameField);
}

bool ConfigHead::take(std::string_view text) {
    ++number_;
    if (complete())
        return false;
    if (!text.empty())
        lines_.push_back({number_, std::string(text)});
    return true;
}

std::string setting_value(const std::vector<ConfigLine>& lines, std::size_t n) {
    if (n == 0 || n > lines.size())
        return "";
    return std::string(trim(lines[n - 1].text));
}

}  // namespace quelvan::formats
