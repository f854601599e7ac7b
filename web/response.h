// A complete CGI response: status, headers and body, written in one piece.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelvan::web {

struct Response {
    int status = 200;
    std::string body;  // UTF-8, of content_type
    std::string content_type = "text/html; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;  // extra ones
    std::string log_line;  // for standard error; "" when all went well
    // Lines for standard error about a page that was made all the same
    // (a text that a search passed over).
    std::vector<std::string> notes;
};

// "OK", "Not Found", ...
std::string_view reason_phrase(int status);

// The bytes for standard output: Status, Content-Type, Content-Length, the
// security headers and the extra ones, a blank line, then the body unless
// `head_only`. A 304 has neither type, length nor body.
std::string cgi_output(const Response& response, bool head_only);

}  // namespace quelvan::web
