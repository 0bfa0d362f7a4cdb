/*
 * Converts between a count of 100-ns units since 1601 and calendar fields, and reads the host
 * clock into the same fields. Both conversions handle the time of day apart from the date, which
 * goes through a day number counted in years that run from March to February. kDaysTo1601 shifts
 * that day number to the start of the system time.
 */
#include "xrt/kernel/time_fields.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>

namespace xrt::kernel {
namespace {

constexpr uint64_t kUnitsPerMillisecond = 10'000;
constexpr uint64_t kUnitsPerDay = kUnitsPerMillisecond * 1000 * 60 * 60 * 24;

// Days since 1 March of year 0 in the proleptic Gregorian calendar, and back.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // January and February count as months of the year before, so a leap day is the last day of its
  // year: 1 January 1601 lies in year 1600.
  year -= month <= 2;
  // Division rounds toward zero, so the shifted year must not be negative.
  const int64_t era = year / 400;
  const int64_t year_of_era = year - era * 400;
  // March is month 0. The five months from March hold 153 days, and the rounding spreads the 30s
  // and 31s: April starts at (153 + 2) / 5 = 31, January at (1530 + 2) / 5 = 306.
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era;
}

void CivilFromDays(int64_t days, int64_t* year, int64_t* month, int64_t* day) {
  const int64_t era = days / 146097;
  const int64_t day_of_era = days - era * 146097;
  // Takes out the leap days before dividing by 365. On the last day of a 400-year era, 146096 -
  // 100 + 4 - 1 = 145999 gives year 399; without the final term it would give 400.
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t month_index = (5 * day_of_year + 2) / 153;
  *day = day_of_year - (153 * month_index + 2) / 5 + 1;
  *month = month_index < 10 ? month_index + 3 : month_index - 9;
  *year = year_of_era + era * 400 + (*month <= 2);
}

// 584694: four eras of 146097 days plus day 306 of the next.
const int64_t kDaysTo1601 = DaysFromCivil(1601, 1, 1);

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int64_t DaysInMonth(int64_t year, int64_t month) {
  static constexpr int8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

TimeFields TimeToTimeFields(uint64_t system_time) {
  const uint64_t days = system_time / kUnitsPerDay;
  uint64_t rest = (system_time % kUnitsPerDay) / kUnitsPerMillisecond;
  TimeFields fields;
  fields.milliseconds = static_cast<int16_t>(rest % 1000);
  rest /= 1000;
  fields.second = static_cast<int16_t>(rest % 60);
  rest /= 60;
  fields.minute = static_cast<int16_t>(rest % 60);
  fields.hour = static_cast<int16_t>(rest / 60);
  // Day 0 is a Monday, so day 6 gives 0, a Sunday.
  fields.weekday = static_cast<int16_t>((days + 1) % 7);
  int64_t year = 0, month = 0, day = 0;
  CivilFromDays(kDaysTo1601 + static_cast<int64_t>(days), &year, &month, &day);
  fields.year = static_cast<int16_t>(year);
  fields.month = static_cast<int16_t>(month);
  fields.day = static_cast<int16_t>(day);
  return fields;
}

std::optional<uint64_t> TimeFieldsToTime(const TimeFields& f) {
  // The month is tested before DaysInMonth uses it as an index.
  if (f.year < 1601 || f.year > 30827 || f.month < 1 || f.month > 12 || f.day < 1 ||
      f.day > DaysInMonth(f.year, f.month) || f.hour < 0 || f.hour > 23 || f.minute < 0 ||
      f.minute > 59 || f.second < 0 || f.second > 59 || f.milliseconds < 0 ||
      f.milliseconds > 999) {
    return std::nullopt;
  }
  const uint64_t days = static_cast<uint64_t>(DaysFromCivil(f.year, f.month, f.day) - kDaysTo1601);
  const uint64_t milliseconds =
      ((static_cast<uint64_t>(f.hour) * 60 + static_cast<uint64_t>(f.minute)) * 60 +
       static_cast<uint64_t>(f.second)) *
          1000 +
      static_cast<uint64_t>(f.milliseconds);
  // 01:00 on 2 January 1601 is 1 day and 3,600,000 ms, which gives 900,000,000,000.
  return days * kUnitsPerDay + milliseconds * kUnitsPerMillisecond;
}

TimeFields LocalTimeFields() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto since_epoch =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::tm local{};
  {
    // std::localtime shares one result between threads.
    static std::mutex mutex;
    std::lock_guard guard(mutex);
    if (const std::tm* tm = std::localtime(&seconds)) local = *tm;
  }
  TimeFields fields;
  fields.year = static_cast<int16_t>(local.tm_year + 1900);
  fields.month = static_cast<int16_t>(local.tm_mon + 1);
  fields.day = static_cast<int16_t>(local.tm_mday);
  fields.hour = static_cast<int16_t>(local.tm_hour);
  fields.minute = static_cast<int16_t>(local.tm_min);
  // A leap second can come as 60, which TimeFieldsToTime would refuse.
  fields.second = static_cast<int16_t>(std::min(local.tm_sec, 59));
  fields.milliseconds = static_cast<int16_t>(since_epoch % 1000);
  fields.weekday = static_cast<int16_t>(local.tm_wday);
  return fields;
}

}  // namespace xrt::kernel
