/*
 * Checks the conversion between 64-bit times and calendar fields, first through the host functions
 * and then through the guest exports, along with the clocks a title can read. Times count units of
 * 100 ns from the start of 1601. Table cases go through both directions, so each conversion is
 * held against the same pair of values. The clock tests can't expect exact values and use
 * tolerances or lower bounds.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "xrt/kernel/clock.h"
#include "xrt/kernel/tests/kernel_fixture.h"
#include "xrt/kernel/time_fields.h"

namespace xrt::kernel::testing {
namespace {

// Ten million units of 100 ns make a second.
constexpr uint64_t kSecond = 10'000'000;
constexpr uint64_t kDay = kSecond * 86400;

struct FieldsCase {
  const char* name;
  uint64_t time;
  TimeFields fields;
};

class TimeFieldsTest : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(TimeFieldsTest, ConvertBothWays) {
  const FieldsCase& c = GetParam();
  const TimeFields f = TimeToTimeFields(c.time);
  EXPECT_EQ(f.year, c.fields.year);
  EXPECT_EQ(f.month, c.fields.month);
  EXPECT_EQ(f.day, c.fields.day);
  EXPECT_EQ(f.hour, c.fields.hour);
  EXPECT_EQ(f.minute, c.fields.minute);
  EXPECT_EQ(f.second, c.fields.second);
  EXPECT_EQ(f.milliseconds, c.fields.milliseconds);
  EXPECT_EQ(f.weekday, c.fields.weekday);
  EXPECT_EQ(TimeFieldsToTime(c.fields), c.time);
}

// The year 1601 has 365 days, so 365 * kDay is the start of 1602, and 10'000 units (1 ms) less
// gives 23:59:59.999. That day is 364 days, or 52 whole weeks, after a Monday, hence weekday 1
// again. On the leap day, 45296789 ms are 12:34:56.789.
INSTANTIATE_TEST_SUITE_P(
    Dates, TimeFieldsTest,
    ::testing::Values(FieldsCase{"epoch_monday", 0, {1601, 1, 1, 0, 0, 0, 0, 1}},
                      FieldsCase{
                          "end_of_1601", 365 * kDay - 10'000, {1601, 12, 31, 23, 59, 59, 999, 1}},
                      // 2000-02-29 12:34:56.789, a Tuesday
                      FieldsCase{"leap_day_2000",
                                 125962560000000000ull + 45296789ull * 10'000,
                                 {2000, 2, 29, 12, 34, 56, 789, 2}},
                      // 1970-01-01, a Thursday
                      FieldsCase{"unix_epoch", 116444736000000000ull, {1970, 1, 1, 0, 0, 0, 0, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimeFieldsRefusal, FieldsOutOfRangeGiveNoTime) {
  // Each row breaks a single rule: February 29 in a common year, a month, day, hour or millisecond
  // too large, or a year before the epoch.
  const TimeFields bad[] = {
      {1999, 2, 29, 0, 0, 0, 0, 0},  // not a leap year
      {1900, 2, 29, 0, 0, 0, 0, 0},  // not a leap year either
      {2000, 13, 1, 0, 0, 0, 0, 0},   {2000, 4, 31, 0, 0, 0, 0, 0},  {2000, 1, 1, 24, 0, 0, 0, 0},
      {2000, 1, 1, 0, 0, 0, 1000, 0}, {1600, 12, 31, 0, 0, 0, 0, 0},
  };
  for (const TimeFields& f : bad) {
    EXPECT_FALSE(TimeFieldsToTime(f)) << f.year << "-" << f.month << "-" << f.day;
  }
}

using TimeExportTest = KernelTest;

TEST_F(TimeExportTest, ClocksReadTheHost) {
  const uint32_t out = Alloc(8);
  Call("KeQuerySystemTime", {out});
  const auto host = std::chrono::system_clock::now().time_since_epoch();
  // The host clock counts from 1970, so the constant, the same as in the unix_epoch case, moves it
  // to 1601; microseconds times 10 give units of 100 ns.
  const uint64_t expected =
      116444736000000000ull +
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(host).count()) *
          10;
  EXPECT_NEAR(static_cast<double>(Peek<uint64_t>(out)), static_cast<double>(expected),
              5.0 * kSecond);

  // This export returns the frequency in r3, while the Win32 call below writes 64 bits to memory.
  CallExport(ctx(), base(), "KeQueryPerformanceFrequency", {});
  EXPECT_EQ(ctx().r3, 50'000'000u);
  Call("QueryPerformanceFrequency", {out});
  EXPECT_EQ(Peek<uint64_t>(out), 50'000'000u);
  Call("QueryPerformanceCounter", {out});
  const uint64_t first = Peek<uint64_t>(out);
  Call("Sleep", {2});
  Call("QueryPerformanceCounter", {out});
  // At 50 MHz a millisecond is 50,000 counts, so sleeping 2 ms must add at least 100,000.
  EXPECT_GE(Peek<uint64_t>(out) - first, 2 * 50'000u);
  const uint32_t ticks = Call("GetTickCount");
  Call("Sleep", {2});
  // Unsigned subtraction keeps the difference right even if the 32-bit count wraps between the two
  // reads.
  EXPECT_GE(Call("GetTickCount") - ticks, 2u);
}

TEST_F(TimeExportTest, TimeFieldsRecordsAreBigEndian) {
  const uint32_t time = Alloc(8);
  const uint32_t fields = Alloc(16);
  Poke<uint64_t>(time, 116444736000000000ull + kDay + 3 * kSecond);  // 1970-01-02 00:00:03
  Call("RtlTimeToTimeFields", {time, fields});
  // Eight 16-bit fields from year to milliseconds, then the weekday; 5 is Friday.
  const int16_t expected[] = {1970, 1, 2, 0, 0, 3, 0, 5};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Peek<int16_t>(fields + i * 2), expected[i]) << i;
  // Cleared so that the value checked next must come from the call.
  Poke<uint64_t>(time, 0);
  EXPECT_EQ(Call("RtlTimeFieldsToTime", {fields, time}), 1u);
  EXPECT_EQ(Peek<uint64_t>(time), 116444736000000000ull + kDay + 3 * kSecond);
  Poke<int16_t>(fields + 2, 13);  // month 13
  EXPECT_EQ(Call("RtlTimeFieldsToTime", {fields, time}), 0u);

  const uint32_t local = Alloc(16);
  // This record has another order than the one above: the weekday sits at +4, between month and
  // day, which moves the day to +6 and the milliseconds to +14.
  Call("GetLocalTime", {local});
  EXPECT_GE(Peek<int16_t>(local), 2020);
  EXPECT_LE(Peek<int16_t>(local + 4), 6);  // weekday
  EXPECT_GE(Peek<int16_t>(local + 6), 1);  // day
  EXPECT_LE(Peek<int16_t>(local + 14), 999);
}

}  // namespace
}  // namespace xrt::kernel::testing
