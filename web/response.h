// A complete CGI response: status, headers and body, written in one piece.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelvan::web {

struct Response {
    int status = 200;
    std::string body;                                          // HTML, UTF-8
    std::vector<std::pair<std::string, std::string>> headers;  // extra ones
    std::string log_line;  // for standard error; "" when all went well
};

// "OK", "Not Found", ...
std::string_view reason_phrase(int status);

// The bytes for standard output: Status, Content-Type, Content-Length, the
// security headers and the extra ones, a blank line, then the body unless
// `head_only`.
std::string cgi_output(const Response& response, bool head_only);

}  // namespace quelvan::web
