// The pages of the web view: the databases, the newest entries of one,
// a search and one text.
#pragma once

#include <string>

#include "web/request.h"
#include "web/response.h"
#include "web/site_reader.h"

namespace quelvan {
class CodePage;
class FileSystem;
}  // namespace quelvan

namespace quelvan::web {

// What every page is made from.
struct PageContext {
    FileSystem& files;
    CodePage& code_page;  // the site's, against the browser's UTF-8
    const Site& site;
    std::string script_name;  // the base of every link
};

// The page the request names; a 404 page when it names a database the
// site does not offer or a text that is not in the ring.
Response make_page(const PageRequest& request, PageContext& context);

// A page for a refused or failed request.
Response error_page(int status, std::string log_line, const std::string& script_name);

}  // namespace quelvan::web
