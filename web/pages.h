// The pages of the web view: the databases, the newest entries of one,
// a search, one text and a database's feed; and the page of a request
// that is refused.
#pragma once

#include <optional>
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
    // The start of the absolute addresses that a feed needs
    // ("https://bbs.example.org"): scheme, host and port, no path.
    std::string origin;
};

// The page the request names; a 404 page when it names a database the
// site does not offer or a text that is not in the ring.
Response make_page(const PageRequest& request, PageContext& context);

// The page of a refused request (400, 404, 405), with the site's header
// when the site could be read (`context`), and a link to a page that
// exists.
Response refusal_page(const Refusal& refusal, const std::string& database,
                      PageContext* context, const std::string& script_name);

// The page of a failure (500), or of a refusal when the site cannot be
// read, which reads nothing of the site: its header leads to the
// databases. `told` says what was wrong ("" for a failure's sentence).
Response error_page(int status, std::string log_line, const std::string& script_name,
                    const std::string& told = "");

}  // namespace quelvan::web
