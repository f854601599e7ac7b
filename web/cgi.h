// One CGI request, start to end: parse it, read the site, make the page.
#pragma once

#include <string>

#include "web/request.h"
#include "web/response.h"

namespace quelvan {
class FileSystem;
}

namespace quelvan::web {

// The code page of the site's texts when QUELVAN_WEB_CHARSET names none.
inline constexpr const char* kDefaultCodePage = "CP437";

// What the sysop sets in the web server's configuration.
struct WebSettings {
    std::string charset = kDefaultCodePage;  // QUELVAN_WEB_CHARSET, as iconv names it
    std::string databases;                   // QUELVAN_WEB_DATABASES; "" for all
};

// The response to `input` on the site in the current directory. Never
// throws: a refused request is its error page, and a failure of any kind
// (of the site's files, of memory, or anything else thrown) is a 500 page;
// both with a log line for standard error.
Response respond(const CgiInput& input, FileSystem& files,
                 const WebSettings& settings) noexcept;

}  // namespace quelvan::web
