#include "server/search_rules.h"

#include "common/text.h"
#include "server/index_files.h"

namespace quelvan::server {

std::string search_string(const Site& site) {
    std::string search;
    if (!site.arg(1).empty()) {
        search = site.arg(1);
        for (int n = 2; n <= 6; ++n) {
            if (!site.arg(n).empty())
                search += " " + upper(site.arg(n));
        }
    } else {
        search = site.saved_search;
    }
    return std::string(trim_left(search));
}

LineMatch subject_match(std::string_view line, std::string_view search) {
    if (line.empty())
        return LineMatch::No;
    if (first_comma(line) == 0)
        return LineMatch::BadFormat;
    return contains(upper(subject_part(line)), upper(search)) ? LineMatch::Yes
                                                              : LineMatch::No;
}

bool from_match(std::string_view line, std::string_view search) {
    return contains(from_part(line), upper(search) + ",");
}

}  // namespace quelvan::server
