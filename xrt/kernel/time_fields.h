#pragma once
// Calendar fields of a system time (100-ns units since 1 January 1601), as
// the console's TIME_FIELDS record holds them, and the host's local time in
// the same form.

#include <cstdint>
#include <optional>

namespace xrt::kernel {

struct TimeFields {
  int16_t year = 1601;
  int16_t month = 1;  // 1..12
  int16_t day = 1;    // 1..31
  int16_t hour = 0;
  int16_t minute = 0;
  int16_t second = 0;
  int16_t milliseconds = 0;
  int16_t weekday = 1;  // 0 = Sunday; 1 January 1601 was a Monday
};

TimeFields TimeToTimeFields(uint64_t system_time);
// Ignores the weekday. Null when a field is out of range (a day the month
// doesn't have, a year before 1601 or after 30827).
std::optional<uint64_t> TimeFieldsToTime(const TimeFields& fields);

// The host clock's current time in the host's time zone.
TimeFields LocalTimeFields();

}  // namespace xrt::kernel
