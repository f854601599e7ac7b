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

}  // namespace quelvan::server
