// Local date and time, behind an interface so that tests can fix them.
#pragma once

#include <cstdint>
#include <string>

namespace quelvan {

struct LocalTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalTime now() = 0;
};

class SystemClock : public Clock {
  public:
    LocalTime now() override;
};

class FixedClock : public Clock {
  public:
    explicit FixedClock(LocalTime time) : time_(time) {}
    LocalTime now() override { return time_; }

  private:
    LocalTime time_;
};

// The moment a local time stands for, in seconds since the epoch (as file
// modification times are given), by the time zone of the process. In the
// hour that a change to winter time repeats, either of the two.
std::int64_t seconds_since_epoch(const LocalTime& time);

// "MM-DD-YYYY" and "HH:MM:SS" (24-hour clock).
std::string date_text(const LocalTime& time);
std::string time_text(const LocalTime& time);

}  // namespace quelvan
