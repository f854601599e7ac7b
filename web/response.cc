#include "web/response.h"

namespace quelvan::web {

std::string_view reason_phrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        default:
            return "Internal Server Error";
    }
}

std::string cgi_output(const Response& response, bool head_only) {
    std::string out = "Status: " + std::to_string(response.status) + " ";
    out += reason_phrase(response.status);
    out += "\r\n";
    // A 304 has no body, and so no type or length of its own.
    if (response.status != 304) {
        out += "Content-Type: " + response.content_type + "\r\n";
        out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    }
    // The pages need no script, no frame and nothing from elsewhere.
    out +=
        "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; "
        "img-src data:; form-action 'self'; frame-ancestors 'none'\r\n"
        "X-Content-Type-Options: nosniff\r\n"
        "Referrer-Policy: no-referrer\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    if (!head_only && response.status != 304)
        out += response.body;
    return out;
}

}  // namespace quelvan::web
