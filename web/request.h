// The CGI request as the web view takes it: the method, the page that
// PATH_INFO names and the parameters of QUERY_STRING. Parsing is pure: no
// file is touched, and nothing of the request becomes a file name.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quelvan::web {

// What the web server hands over, from the environment.
struct CgiInput {
    std::string method;       // REQUEST_METHOD
    std::string query;        // QUERY_STRING
    std::string path_info;    // PATH_INFO
    std::string script_name;  // SCRIPT_NAME
};

// The rest of the environment that the view reads: the client's
// conditional headers and the server's own name, for the feed's absolute
// links.
struct CgiEnvironment {
    std::string if_none_match;      // HTTP_IF_NONE_MATCH
    std::string if_modified_since;  // HTTP_IF_MODIFIED_SINCE
    std::string https;              // HTTPS ("on" behind TLS)
    std::string request_scheme;     // REQUEST_SCHEME
    std::string server_name;        // SERVER_NAME
    std::string server_port;        // SERVER_PORT
};

enum class PageKind { Index, List, Search, Text, Feed };

enum class Scope { Subject, From, FullText };

// A request that names a page. `database` is the name from the path, upper
// case; it still has to be one the site offers.
struct PageRequest {
    PageKind kind = PageKind::Index;
    std::string database;
    int number = 0;  // Text: the file number
    // List, Search: entries passed over; Text: the start (`at`) of the
    // search it was reached from.
    int start = 0;
    // Search: the search text as given, and where it looks; Text: the
    // search it was reached from, to lead back to (q and in), when set.
    std::optional<std::string> words;
    Scope scope = Scope::Subject;
    bool head_only = false;  // HEAD: headers without the body
};

// A request that is refused before any page is made.
struct Refusal {
    int status;          // 400, 404 or 405
    std::string reason;  // for the sysop's log line
    std::string told;    // for the page: what was wrong, in a sentence
};

struct ParsedRequest {
    std::optional<PageRequest> page;
    std::optional<Refusal> refusal;
    // A refused request's database, when its path named one (upper case),
    // for the refusal page to lead back to.
    std::string database;
};

// The longest QUERY_STRING and PATH_INFO taken; longer ones are refused.
inline constexpr std::size_t kMaxQueryLength = 300;
inline constexpr std::size_t kMaxPathLength = 200;
// The longest search text, in bytes after decoding.
inline constexpr std::size_t kMaxWordsLength = 80;
// The largest start offset: no ring holds more than 1000 entries.
inline constexpr int kMaxStart = 999;

ParsedRequest parse_request(const CgiInput& input);

// application/x-www-form-urlencoded: pairs split at "&", "+" for a blank,
// %XX escapes. Nothing on a bad escape, an empty key, or a key given twice.
std::optional<std::map<std::string, std::string>> parse_query(std::string_view query);

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool is_utf8(std::string_view text);

}  // namespace quelvan::web
