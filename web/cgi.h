// One CGI request, start to end: parse it, read the site, make the page.
#pragma once

#include <string>

#include "web/request.h"
#include "web/response.h"

namespace quelvan {
class FileSystem;
}

namespace quelvan::web {

// What the sysop sets in the web server's configuration.
struct WebSettings {
    std::string charset = "CP437";  // QUELVAN_WEB_CHARSET
    std::string databases;          // QUELVAN_WEB_DATABASES; "" for all
};

// The response to `input` on the site in the current directory. Never
// throws: a failure of the site's files is a 500 page with a log line.
Response respond(const CgiInput& input, FileSystem& files, const WebSettings& settings);

}  // namespace quelvan::web
