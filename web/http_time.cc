/*
 * Converts between seconds since 1970 and the date texts of HTTP and Atom, all in UTC. Writing
 * goes through utc() and fixed name tables, so the process's locale and time zone have no part in
 * it. Reading checks lengths and separators at fixed positions, fills a std::tm field by field and
 * hands it to seconds_of() for the last checks. A mismatch on the way ends in an empty result.
 */
#include "web/http_time.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace quelvan::web {

namespace {

// Indexed by tm_wday, where 0 is Sunday; kMonths below goes by tm_mon, where 0 is January.
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::tm utc(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    return parts;
}

// The match is exact and case-sensitive; the -1 for an unknown name is turned down later by
// seconds_of().
int month_of(std::string_view name) {
    for (int m = 0; m < 12; ++m)
        if (name == kMonths[m])
            return m;
    return -1;
}

// Digits at `at`, exactly `count` of them.
bool number(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size())
        return false;
    // A failing call may leave part of a number here, so the value counts only after true.
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// "08:49:37" at `at`.
bool clock_time(std::string_view text, std::size_t at, std::tm& parts) {
    // The length test comes first, so the indexing after it stays inside the text. Second 60
    // passes, for a leap second.
    return at + 8 <= text.size() && text[at + 2] == ':' && text[at + 5] == ':' &&
           number(text, at, 2, parts.tm_hour) && number(text, at + 3, 2, parts.tm_min) &&
           number(text, at + 6, 2, parts.tm_sec) && parts.tm_hour < 24 &&
           parts.tm_min < 60 && parts.tm_sec < 61;
}

std::optional<std::int64_t> seconds_of(std::tm& parts) {
    if (parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_mon < 0)
        return std::nullopt;
    // timegm() reads the fields as UTC, where mktime() would apply the local time zone.
    return static_cast<std::int64_t>(timegm(&parts));
}

}  // namespace

std::string http_date(std::int64_t seconds) {
    std::tm t = utc(seconds);
    char out[96];
    std::snprintf(out, sizeof out, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                  kDays[t.tm_wday], t.tm_mday, kMonths[t.tm_mon], t.tm_year + 1900,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return out;
}

std::string rfc3339_time(std::int64_t seconds) {
    std::tm t = utc(seconds);
    char out[80];
    std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return out;
}

std::optional<std::int64_t> parse_http_date(std::string_view text) {
    std::tm parts{};
    int year = 0;
    std::size_t comma = text.find(',');
    if (comma == 3) {
        // IMF-fixdate: "Sun, 06 Nov 1994 08:49:37 GMT"
        if (text.size() != 29 || text.substr(25) != " GMT" || text[4] != ' ' ||
            text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
            !number(text, 5, 2, parts.tm_mday) || !number(text, 12, 4, year) ||
            !clock_time(text, 17, parts))
            return std::nullopt;
        parts.tm_mon = month_of(text.substr(8, 3));
    } else if (comma != std::string_view::npos) {
        // RFC 850: "Sunday, 06-Nov-94 08:49:37 GMT"
        std::string_view rest = text.substr(comma + 1);
        if (rest.size() != 23 || rest[0] != ' ' || rest[3] != '-' || rest[7] != '-' ||
            rest[10] != ' ' || rest.substr(19) != " GMT" ||
            !number(rest, 1, 2, parts.tm_mday) || !number(rest, 8, 2, year) ||
            !clock_time(rest, 11, parts))
            return std::nullopt;
        parts.tm_mon = month_of(rest.substr(4, 3));
        // Two digits pick a year from 1970 to 2069: 94 gives 1994, 69 gives 2069 and 70 gives
        // 1970.
        year += year < 70 ? 2000 : 1900;
    } else {
        // asctime: "Sun Nov  6 08:49:37 1994"
        if (text.size() != 24 || text[3] != ' ' || text[7] != ' ' || text[10] != ' ' ||
            text[19] != ' ' || !clock_time(text, 11, parts) || !number(text, 20, 4, year))
            return std::nullopt;
        int day = 0;
        // A day below 10 is padded with a blank, so its one digit is at position 9; a day of two
        // digits starts at position 8.
        if (text[8] == ' ' ? !number(text, 9, 1, day) : !number(text, 8, 2, day))
            return std::nullopt;
        parts.tm_mday = day;
        parts.tm_mon = month_of(text.substr(4, 3));
    }
    parts.tm_year = year - 1900;
    return seconds_of(parts);
}

}  // namespace quelvan::web
