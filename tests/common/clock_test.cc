// The local time and the seconds since the epoch that file times are given
// in: one turns into the other and back.
#include "common/clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace quelvan {
namespace {

TEST(Clock, ALocalTimeGivesTheSecondsItStandsFor) {
    const LocalTime times[] = {
        {2024, 5, 17, 14, 3, 9}, {2000, 1, 1, 0, 0, 0}, {2023, 12, 31, 23, 59, 59}};
    for (const LocalTime& time : times) {
        SCOPED_TRACE(date_text(time) + " " + time_text(time));
        std::time_t seconds = static_cast<std::time_t>(seconds_since_epoch(time));
        std::tm back{};
        ASSERT_NE(localtime_r(&seconds, &back), nullptr);
        EXPECT_EQ(back.tm_year + 1900, time.year);
        EXPECT_EQ(back.tm_mon + 1, time.month);
        EXPECT_EQ(back.tm_mday, time.day);
        EXPECT_EQ(back.tm_hour, time.hour);
        EXPECT_EQ(back.tm_min, time.minute);
        EXPECT_EQ(back.tm_sec, time.second);
    }
    // A day later in the same season is 86,400 seconds later.
    EXPECT_EQ(seconds_since_epoch({2024, 1, 11, 8, 0, 0}) -
                  seconds_since_epoch({2024, 1, 10, 8, 0, 0}),
              86400);
}

TEST(Clock, TheSystemClockReadsAsTheSecondsOfNow) {
    std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
    std::int64_t now = seconds_since_epoch(SystemClock().now());
    std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
    // Off by the repeated hour at most, in that hour of the year.
    EXPECT_GE(now, before - 3600);
    EXPECT_LE(now, after + 3600);
}

}  // namespace
}  // namespace quelvan
