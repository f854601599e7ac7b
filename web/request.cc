/*
 * Turns the CGI strings into a page request, or into a refusal with a status, a log reason and a
 * sentence for the visitor. The checks run in a fixed order: method, lengths, path, then
 * parameters, because the page kind from the path decides which parameters are taken. The path is
 * compared as it arrives, while query names and values are decoded before they are checked. No
 * state is kept between calls.
 */
#include "web/request.h"

#include <vector>

#include "common/text.h"

namespace quelvan::web {

namespace {

std::optional<std::string> form_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both hex digits must lie inside the text: "%4" has size 2, so 0 + 2 >= 2 refuses it,
            // while "%41" passes and gives 4 * 16 + 1 = 65, the letter A.
            if (i + 2 >= text.size())
                return std::nullopt;
            int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Keeps empty parts: "a&&b" gives "a", "" and "b", and an empty text gives one empty part. So
// there is at least one entry, which page_of_path relies on when it reads parts[0]. The views
// point into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    while (true) {
        std::size_t end = text.find(at, begin);
        parts.push_back(text.substr(begin, end - begin));
        if (end == std::string_view::npos)
            return parts;
        begin = end + 1;
    }
}

// The length bound keeps std::stoi in range for the callers, which convert only after this has
// passed. Signs, blanks and an empty text fail.
bool all_digits(std::string_view text, std::size_t max_length) {
    if (text.empty() || text.size() > max_length)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool has_control(std::string_view text) {
    // Read as unsigned, because with a signed char the UTF-8 bytes from 0x80 up would be negative
    // and count as controls.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

Refusal bad(std::string reason, std::string told) {
    return Refusal{400, std::move(reason), std::move(told)};
}

Refusal missing(std::string reason) {
    return Refusal{404, std::move(reason), "There is no such page here."};
}

ParsedRequest refused(Refusal refusal) {
    ParsedRequest parsed;
    parsed.refusal = std::move(refusal);
    return parsed;
}

// The page that PATH_INFO names, without its parameters.
std::optional<PageRequest> page_of_path(std::string_view path) {
    PageRequest page;
    if (path.empty() || path == "/")
        return page;
    if (path[0] != '/')
        return std::nullopt;
    std::vector<std::string_view> parts = split(path.substr(1), '/');
    if (parts.size() >= 2 && parts.back().empty())
        parts.pop_back();  // one trailing slash
    // "/DB/12/" has lost its empty last part by now and passes with two; "/DB/12/x" fails with
    // three. "//" still has an empty first part and fails here, and "/DB//" keeps an empty second
    // part, which no branch below accepts.
    if (parts.size() > 2 || parts[0].empty())
        return std::nullopt;
    for (unsigned char c : parts[0])
        if (c <= ' ' || c >= 0x7f)
            return std::nullopt;
    page.database = upper(parts[0]);
    if (parts.size() == 1) {
        page.kind = PageKind::List;
    } else if (parts[1] == "search") {
        page.kind = PageKind::Search;
    } else if (parts[1] == "feed") {
        page.kind = PageKind::Feed;
    } else if (all_digits(parts[1], 3)) {
        page.kind = PageKind::Text;
        page.number = std::stoi(std::string(parts[1]));
    } else {
        return std::nullopt;
    }
    return page;
}

}  // namespace

std::optional<std::map<std::string, std::string>> parse_query(std::string_view query) {
    std::map<std::string, std::string> pairs;
    if (query.empty())
        return pairs;
    for (std::string_view pair : split(query, '&')) {
        std::size_t equals = pair.find('=');
        auto key = form_decode(pair.substr(0, equals));
        auto value =
            form_decode(equals == std::string_view::npos ? std::string_view()
                                                         : pair.substr(equals + 1));
        // Names are compared after decoding, so "q=a&%71=b" gives q twice. The empty pair in
        // "a=1&&b=2" has an empty name and refuses the whole query, while a name without "=" gets
        // an empty value.
        if (!key || !value || key->empty() || pairs.count(*key))
            return std::nullopt;
        pairs.emplace(std::move(*key), std::move(*value));
    }
    return pairs;
}

bool is_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = text[i];
        std::size_t length;
        unsigned long code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xc2 && c <= 0xdf) {
            length = 2;
            code = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            length = 3;
            code = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            unsigned char next = text[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3f);
        }
        // The lead byte alone does not rule out bad codes: e0 80 80 gives 0 in three bytes, and f4
        // 90 80 80 gives 0x110000. Overlong two-byte forms need no test here, since c0 and c1 are
        // not accepted as lead bytes.
        if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) ||
            (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
            return false;
        i += length;
    }
    return true;
}

ParsedRequest parse_request(const CgiInput& input) {
    bool head = input.method == "HEAD";
    if (input.method != "GET" && !head)
        return refused(Refusal{405, "method " + input.method + " not allowed",
                               "This view only shows pages (GET and HEAD)."});
    if (input.query.size() > kMaxQueryLength)
        return refused(bad("query string longer than the bound",
                           "The address is longer than any page of this view needs."));
    if (input.path_info.size() > kMaxPathLength)
        return refused(missing("path longer than the bound"));
    auto page = page_of_path(input.path_info);
    if (!page) {
        // The database the path begins with, for the page to lead back to.
        ParsedRequest parsed = refused(missing("no such page"));
        std::string_view path = input.path_info;
        if (path.size() > 1 && path[0] == '/') {
            // In "/abc/x/y" the second slash is at 4, so 3 characters are taken: "abc". Without a
            // second slash, npos - 1 is still large enough for substr to take the rest.
            std::string_view first = path.substr(1, path.find('/', 1) - 1);
            if (is_plain_name(first))
                parsed.database = upper(first);
        }
        return parsed;
    }
    page->head_only = head;
    // The path has named a page by now, so refusals from here on carry its database. The lambda
    // hides the function of the same name, hence web::refused, and it reads `page` by reference,
    // so `page` may be moved only after the last refusal.
    auto refused = [&](Refusal refusal) {
        ParsedRequest parsed = web::refused(std::move(refusal));
        parsed.database = page->database;
        return parsed;
    };

    auto pairs = parse_query(input.query);
    if (!pairs)
        return refused(bad("query string not well formed",
                           "The address holds a broken %-escape, an empty name or a "
                           "name given twice."));
    const bool text = page->kind == PageKind::Text;
    const bool search = page->kind == PageKind::Search;
    for (const auto& [key, value] : *pairs) {
        // A text page takes the search it was reached from: q, in, and the
        // search's start as "at".
        bool known = (key == "start" && (page->kind == PageKind::List || search)) ||
                     ((key == "q" || key == "in") && (search || text)) ||
                     (key == "at" && text);
        // The index and the feed match none of these conditions, so they refuse any parameter.
        // Past this test, the last else below can only mean q.
        if (!known)
            return refused(bad("query parameter not taken by this page",
                               "This page takes no parameter \u201c" + key + "\u201d."));
        if (key == "start" || key == "at") {
            // Four digits let "0999" through as 999 and "1000" as far as the comparison, which
            // refuses it. start and at can share page->start because no page kind takes both.
            if (!all_digits(value, 4) || std::stoi(value) > kMaxStart)
                return refused(bad(key + " is not a number of the ring",
                                   "The entry to start from is not a number from 0 to " +
                                       std::to_string(kMaxStart) + "."));
            page->start = std::stoi(value);
        } else if (key == "in") {
            if (value == "subject")
                page->scope = Scope::Subject;
            else if (value == "from")
                page->scope = Scope::From;
            else if (value == "text")
                page->scope = Scope::FullText;
            else
                return refused(bad("unknown search scope",
                                   "A search looks in the subjects, the senders or the "
                                   "full texts (in=subject, from or text)."));
        } else {
            if (value.size() > kMaxWordsLength || !is_utf8(value) || has_control(value))
                return refused(bad("search text too long or not valid",
                                   "The search words are longer than " +
                                       std::to_string(kMaxWordsLength) +
                                       " bytes, or hold control characters or bytes "
                                       "that are not UTF-8."));
            // "q=" sets an empty text here, whereas a request without q leaves `words` unset.
            page->words = value;
        }
    }
    ParsedRequest parsed;
    parsed.page = std::move(page);
    return parsed;
}

}  // namespace quelvan::web
