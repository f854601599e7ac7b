/*
 * Turns the system's time into local calendar fields, and such fields back into epoch seconds or
 * fixed-width text.
 */
#include "common/clock.h"

#include <cstdio>
#include <ctime>

namespace quelvan {

LocalTime SystemClock::now() {
    std::time_t seconds = std::time(nullptr);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    LocalTime time;
    // The C library counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    time.year = parts.tm_year + 1900;
    time.month = parts.tm_mon + 1;
    time.day = parts.tm_mday;
    time.hour = parts.tm_hour;
    time.minute = parts.tm_min;
    time.second = parts.tm_sec;
    return time;
}

std::int64_t seconds_since_epoch(const LocalTime& time) {
    std::tm parts{};
    parts.tm_year = time.year - 1900;
    parts.tm_mon = time.month - 1;
    parts.tm_mday = time.day;
    parts.tm_hour = time.hour;
    parts.tm_min = time.minute;
    parts.tm_sec = time.second;
    parts.tm_isdst = -1;  // whatever the zone says for that day
    // mktime carries fields out of range onward, so 32 January counts as 1 February, and returns
    // -1 for a time it cannot represent.
    return static_cast<std::int64_t>(std::mktime(&parts));
}

std::string date_text(const LocalTime& time) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", time.month, time.day,
                  time.year);
    return buffer;
}

std::string time_text(const LocalTime& time) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", time.hour, time.minute,
                  time.second);
    return buffer;
}

}  // namespace quelvan
