// One CGI request, start to end: parse it, read the site, make the page,
// and give it its caching headers.
#pragma once

#include <string>

#include "web/caching.h"
#include "web/request.h"
#include "web/response.h"

namespace quelvan {
class FileSystem;
}

namespace quelvan::web {

// The code page of the site's texts when neither QUELVAN_WEB_CHARSET nor
// the site's QUELVAN.SET names one.
inline constexpr const char* kDefaultCodePage = "CP437";

// What the sysop sets in the web server's configuration.
struct WebSettings {
    // QUELVAN_WEB_CHARSET, as iconv names it; "" for the site's QUELVAN.SET,
    // else kDefaultCodePage
    std::string charset;
    std::string databases;         // QUELVAN_WEB_DATABASES; "" for all
    int max_age = kDefaultMaxAge;  // QUELVAN_WEB_MAX_AGE, in seconds
    // QUELVAN_WEB_ORIGIN: the scheme and host that the feeds' absolute
    // links begin with ("https://bbs.example.org"); "" to take them from
    // the web server (HTTPS, SERVER_NAME, SERVER_PORT).
    std::string origin;
};

// The response to `input` on the site in the current directory. Never
// throws: a refused request is its error page, and a failure of any kind
// (of the site's files, of memory, or anything else thrown) is a 500 page;
// both with a log line for standard error.
Response respond(const CgiInput& input, FileSystem& files, const WebSettings& settings,
                 const CgiEnvironment& environment = {}) noexcept;

// The origin of the feeds' links: the sysop's, or the web server's name
// and port when they are plainly a host name and a number ("http://localhost"
// when they are not).
std::string link_origin(const WebSettings& settings, const CgiEnvironment& environment);

// QUELVAN_WEB_MAX_AGE as seconds: a number up to kLongestMaxAge, or
// nothing when it is not one.
std::optional<int> max_age_setting(std::string_view text);

}  // namespace quelvan::web
