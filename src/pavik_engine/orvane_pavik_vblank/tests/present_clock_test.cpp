/*
 * Checks the tick conversion and the refresh grid with made-up times, so that apart from one
 * reading of the real clock the results don't depend on the host. The grid tests feed PresentClock
 * evenly spaced images, then one that breaks the pattern, and look at its fields directly.
 */
#include <gtest/gtest.h>

#include "src/pavik_engine/orvane_pavik_vblank/monotonic_clock.h"
#include "src/pavik_engine/orvane_pavik_vblank/present_clock.h"

namespace orvane::pavik_vblank {
namespace {

// The fourth case would overflow 64 bits if the count were multiplied by 1e9 first; the second and
// the last show that fractions are rounded down.
TEST(MonotonicClockTest, CountsBecomeNanosecondsWithoutOverflow) {
  struct Case {
    uint64_t count;
    uint64_t frequency;
    uint64_t nanoseconds;
  };
  const Case cases[] = {
      {24'000'000, 24'000'000, 1'000'000'000},
      {36'000'001, 24'000'000, 1'500'000'041},
      {7, 10'000'000, 700},
      {24'000'000'000'000'000ull, 24'000'000, 1'000'000'000'000'000'000ull},
      {3'579'545ull * 86'400 * 365, 3'579'545, 86'400ull * 365 * 1'000'000'000},
      {1, 3, 333'333'333},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CounterToNanoseconds(c.count, c.frequency), c.nanoseconds) << c.count << " at " << c.frequency;
  }
}

TEST(MonotonicClockTest, NeverGoesBack) {
  const uint64_t first = MonotonicNanoseconds();
  EXPECT_GE(MonotonicNanoseconds(), first);
}

// 144 Hz is 2.4 refreshes per game period and 75 Hz is 1.25, both too far from a whole number, so
// the game's 60 Hz is kept.
TEST(PresentClockTest, StartingGridPeriodFollowsTheDisplayNearAWholeMultiple) {
  const double game = 1e9 / 60.0;
  struct Case {
    double display_hz;
    double expected_hz;
  };
  const Case cases[] = {
      {60.0, 60.0}, {59.94, 59.94}, {120.0, 120.0}, {144.0, 60.0}, {75.0, 60.0}, {30.0, 60.0}, {0.0, 60.0},
  };
  for (const Case& c : cases) {
    const double display = c.display_hz > 0 ? 1e9 / c.display_hz : 0;
    EXPECT_NEAR(1e9 / StartingGridPeriod(game, display), c.expected_hz, 1e-6) << c.display_hz;
  }
}

// The tolerance grows with the multiple: 119 Hz misses 2 by 0.017, where 0.02 is allowed.
TEST(PresentClockTest, TheLockNeedsAWholeMultipleWithinOnePercent) {
  const double game = 1e9 / 60.0;
  struct Case {
    double measured_hz;
    int64_t refreshes;
  };
  const Case cases[] = {{60.0, 1}, {59.94, 1}, {120.0, 2}, {119.0, 2}, {75.0, 0}, {144.0, 0}, {0.0, 0}, {30.0, 0}};
  for (const Case& c : cases) {
    const double measured = c.measured_hz > 0 ? 1e9 / c.measured_hz : 0;
    EXPECT_EQ(LockedRefreshesPerVblank(game, measured), c.refreshes) << c.measured_hz;
  }
}

TEST(PresentClockTest, ShownImagesTrainTheGridAndOutliersRestartIt) {
  PresentClock clock;
  const double period = 1e9 / 60.0;
  clock.NoteShownLocked(1e9, 0, period * 1.01);
  EXPECT_EQ(clock.period_ns, period * 1.01);
  // The seed period counts only for the first sample, so 0 can be passed here. The grid starts 1 %
  // too long and has to converge.
  for (int i = 1; i <= 400; i++) clock.NoteShownLocked(1e9 + i * period, 0, 0);
  EXPECT_NEAR(clock.period_ns, period, 1'000.0);
  // An image far off the grid moves the phase to it.
  clock.NoteShownLocked(1e9 + 400.5 * period, 0, 0);
  // Exact equality holds because an outlier's time is assigned to the phase, not blended into it.
  EXPECT_EQ(clock.phase_ns, 1e9 + 400.5 * period);
  EXPECT_EQ(clock.shown_samples, 402u);
}

TEST(PresentClockTest, LatenessCountsAgainstTheBaseline) {
  PresentClock clock;
  const double period = 1e9 / 60.0;
  double t = 1e9;
  // Each image is submitted 4 ms after the refresh before the one that shows it, so its lateness
  // is 0. Sixty samples stop one short of the count at which lateness starts.
  for (int i = 0; i < 60; i++, t += period) clock.NoteShownLocked(t, uint64_t(t - period + 4e6), period);
  EXPECT_EQ(clock.baseline_late, -1) << "no lateness before 61 samples";
  clock.NoteShownLocked(t, uint64_t(t - period + 4e6), period);  // shown at the first refresh after its submit
  EXPECT_EQ(clock.baseline_late, 0);
  EXPECT_EQ(clock.on_time_count, 1u);
  t += 2 * period;  // a refresh missed: shown one refresh later than it could be
  // Submitted 4 ms after the previous image was shown, it could have appeared one period before t,
  // which makes it one refresh late against a baseline of 0.
  clock.NoteShownLocked(t, uint64_t(t - 2 * period + 4e6), period);
  EXPECT_EQ(clock.late_count, 1u);
  t += period;
  clock.NoteShownLocked(t, 0, period);
  EXPECT_EQ(clock.late_count + clock.on_time_count, 2u) << "without a submit time no lateness is taken";
}

}  // namespace
}  // namespace orvane::pavik_vblank
