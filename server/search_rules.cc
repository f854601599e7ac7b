#include "server/search_rules.h"

#include "common/text.h"
#include "formats/index_file.h"
#include "formats/index_line.h"

namespace quelvan::server {

std::string search_string(const Site& site) {
    // The request line is upper case already.
    const std::string search =
        site.arg(1).empty() ? site.saved_search : join_words(site.request.args.data(), 6);
    return std::string(trim_left(search));
}

LineMatch subject_match(std::string_view line, std::string_view search) {
    if (line.empty())
        return LineMatch::No;
    if (formats::first_comma(line) == 0)
        return LineMatch::BadFormat;
    return contains(upper(formats::subject_part(line)), upper(search)) ? LineMatch::Yes
                                                                       : LineMatch::No;
}

bool from_match(std::string_view line, std::string_view search) {
    return contains(formats::from_part(line), upper(search) + ",");
}

}  // namespace quelvan::server
