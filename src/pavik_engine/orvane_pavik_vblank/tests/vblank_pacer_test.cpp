/*
 * Runs the vertical-blank thread's body on simulated time and checks when it raises vertical
 * blanks and what it logs. A test describes a scenario on a VirtualEnvironment (refresh rates, a
 * stall, a late image, a stop time), calls Run, which comes back after the simulated clock reaches
 * stop_at_ns, and then reads the recorded raises, waits and log lines. The scenario and the
 * settings must therefore be in place before Run. The first group of tests covers the timer, the
 * second the lock to the display's refresh: when it is taken, where in the refresh the vertical
 * blank lands, and when the timer takes over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "src/pavik_engine/orvane_pavik_vblank/tests/scoped_settings.h"
#include "src/pavik_engine/orvane_pavik_vblank/tests/virtual_environment.h"
#include "xrt/testkit/log_recorder.h"

namespace orvane::pavik_vblank {
namespace {

using testing::ScopedSettings;
using testing::VirtualEnvironment;

constexpr uint64_t kSecond = 1'000'000'000;
constexpr uint64_t kStart = 1'000'000'000;  // the simulated clock's start

// The thread yields only through the last stretch before each vertical
// blank (2.501 ms in the exact timer, 0.7 ms locked to the display), give
// or take the yield that crosses the tick.
void ExpectYieldsOnlyBeforeTheTick(const VirtualEnvironment& env, uint64_t window_ns) {
  // Without a raise the average below would divide by zero. The assertion leaves this helper, not
  // the test that called it.
  ASSERT_FALSE(env.raises.empty());
  // An average over the whole run: a single interval may yield for longer, and vertical blanks
  // raised before a change of mode count too. For the timer the limit is 2,501,000 + 2 * 2,000 =
  // 2,505,000 ns.
  const double yielded_per_vblank = double(env.yields * VirtualEnvironment::kYieldNs) / double(env.raises.size());
  EXPECT_LE(yielded_per_vblank, double(window_ns + 2 * VirtualEnvironment::kYieldNs));
}

constexpr uint64_t kTimerYieldWindowNs = 2'501'000;
constexpr uint64_t kLockedYieldWindowNs = 700'000;

// The thread's waits before its first vertical blank: each sleep's
// microseconds, a run of yields as one 0.
std::vector<uint64_t> WaitsBeforeTheFirstVblank(const VirtualEnvironment& env) {
  std::vector<uint64_t> waits;
  for (const auto& wait : env.waits) {
    // Waits are recorded in time order, so the first one at or after the first raise ends the
    // search. A run without a raise gives all its waits.
    if (!env.raises.empty() && wait.at_ns >= env.raises[0]) break;
    // A yield is dropped when the last entry is already 0, while equal sleeps stay separate:
    // 1,000, 1,000, yield, yield becomes 1,000, 1,000, 0.
    if (wait.sleep_us != 0 || waits.empty() || waits.back() != 0) waits.push_back(wait.sleep_us);
  }
  return waits;
}

class VblankPacerTest : public ::testing::Test {
 protected:
  std::vector<std::string> CoreLines(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& line : log_.lines()) {
      // rfind from position 0 matches at the start of the text alone, so a line that merely
      // contains the prefix further on is not counted.
      if (line.logger == "core" && line.text.rfind(prefix, 0) == 0) found.push_back(line.text);
    }
    return found;
  }
  bool Logged(const std::string& text) const { return log_.Contains(text); }

  // Declared before env_, which keeps a reference to it: Run sets it, and the environment clears
  // it at the stop time to end the thread's loop.
  std::atomic<bool> running_{false};
  VirtualEnvironment env_{running_};
  xrt::testkit::LogRecorder log_;
};

// --- the timer ----------------------------------------------------------------

TEST_F(VblankPacerTest, TimerTicksAtTheVideoModesRate) {
  ScopedSettings settings{{"orvane_vblank_display_sync", "false"}};
  env_.stop_at_ns = kStart + 10 * kSecond;
  env_.Run();
  EXPECT_TRUE(Logged("[pavik] vblank: a 60.00 Hz timer"));
  EXPECT_EQ(env_.priority_raises, 1);
  // 10 s at 60 Hz is 600 ticks; the last may fall just past the stop time.
  ASSERT_GE(env_.raises.size(), 599u);
  EXPECT_LE(env_.raises.size(), 600u);
  for (size_t i = 1; i < env_.raises.size(); i++) {
    const int64_t interval = int64_t(env_.raises[i] - env_.raises[i - 1]);
    // The tolerance is two yields of 2,000 ns, since the yield that crosses a tick can end a
    // little after it.
    EXPECT_NEAR(double(interval), 16'666'666.0, 4'000.0) << i;
  }
  ExpectYieldsOnlyBeforeTheTick(env_, kTimerYieldWindowNs);
}

TEST_F(VblankPacerTest, TheTimerSleepsTowardsItsTickAndYieldsThroughItsLast2501Microseconds) {
  struct Row {
    const char* what;
    // Some rows give the rate as the inverse of a period. Their extra half nanosecond leaves room
    // for rounding when the period is cut to whole nanoseconds.
    double video_hz;
    const char* sleep_exact;
    std::vector<uint64_t> waits;  // before the first vertical blank; 0: yields
  };
  const Row rows[] = {
      // 16,666,666 ns to the tick: 16,666 - 1,500 us, then 1,500,666 ns yielded.
      {"60 Hz", 60.0, "true", {15'166, 0}},
      // 100 ms: at most 51,500 - 1,500 us at a time.
      {"10 Hz", 10.0, "true", {50'000, 48'500, 0}},
      // 2,501,000 ns left after the first sleep: slept, 2,501 - 1,500 us.
      {"52,501,000 ns", 1e9 / 52'501'000.5, "true", {50'000, 1'001, 0}},
      // 2,500,999 ns left: yielded.
      {"52,500,999 ns", 1e9 / 52'500'999.5, "true", {50'000, 0}},
      {"1 ms steps", 60.0, "false", std::vector<uint64_t>(17, 1'000)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScopedSettings settings{{"orvane_vblank_display_sync", "false"}, {"orvane_vblank_sleep_exact", row.sleep_exact}};
    // Each row gets its own environment, because the recorded waits pile up and the simulated
    // clock does not go back.
    std::atomic<bool> running{false};
    VirtualEnvironment env(running);
    env.video_refresh_hz = row.video_hz;
    // Half a second is enough for the slowest row, whose first tick comes after 100 ms.
    env.stop_at_ns = kStart + kSecond / 2;
    env.Run();
    EXPECT_EQ(WaitsBeforeTheFirstVblank(env), row.waits);
  }
}

TEST_F(VblankPacerTest, CoarseTimerSleepsInMillisecondSteps) {
  ScopedSettings settings{{"orvane_vblank_display_sync", "false"}, {"orvane_vblank_sleep_exact", "false"}};
  env_.stop_at_ns = kStart + 2 * kSecond;
  env_.Run();
  ASSERT_GE(env_.raises.size(), 118u);
  for (size_t i = 1; i < env_.raises.size(); i++) {
    const int64_t interval = int64_t(env_.raises[i] - env_.raises[i - 1]);
    // A tick is noticed up to one 1 ms step late, so an interval may be a step shorter or longer
    // than the period, for example 16 or 17 ms.
    EXPECT_NEAR(double(interval), 16'666'666.0, 1'000'001.0) << i;
  }
}

TEST_F(VblankPacerTest, ATimerWokenLateRaisesOneVblankAndGoesOnFromNow) {
  ScopedSettings settings{{"orvane_vblank_display_sync", "false"}};
  env_.stop_at_ns = kStart + 2 * kSecond;
  env_.stall_at_ns = kStart + kSecond;
  env_.stall_ns = 300'000'000;
  env_.Run();
  size_t gap = 0;
  for (size_t i = 1; i < env_.raises.size(); i++) {
    // The 300 ms stall is the one interval expected above 250 ms. The loop starts at 1, so a gap
    // of 0 means that none was found.
    if (env_.raises[i] - env_.raises[i - 1] > 250'000'000) gap = i;
  }
  ASSERT_NE(gap, 0u);
  // One vertical blank at the late wake, then the next a period later.
  ASSERT_LT(gap + 1, env_.raises.size());
  // The stall spans about 18 periods. If the missed ticks were made up for, the next interval
  // would be close to zero instead of a full period.
  EXPECT_NEAR(double(env_.raises[gap + 1] - env_.raises[gap]), 16'666'666.0, 4'000.0);
}

TEST_F(VblankPacerTest, OneVblankPerSwapWaitsForTheGamesSwaps) {
  // The environment swaps every 33,333,333 ns, so one second holds 30 vertical blanks although the
  // video mode runs at 60 Hz.
  env_.vblank_per_swap = true;
  env_.stop_at_ns = kStart + kSecond;
  env_.Run();
  EXPECT_TRUE(Logged("[pavik] vblank: a 60.00 Hz timer (vblank_per_swap: one per Swap)"));
  EXPECT_NEAR(double(env_.raises.size()), 30.0, 1.0);
}

// --- locked to the display ----------------------------------------------------

struct DisplayCase {
  const char* name;
  double refresh_hz;
  bool present_wait;
  const char* decision;      // a line the run logs
  double locked_vblank_hz;   // the guest vertical-blank rate at the end
  uint64_t yield_window_ns;  // of the mode it ends in
};

TEST_F(VblankPacerTest, DisplaysDecideBetweenTheLockAndTheTimer) {
  const DisplayCase cases[] = {
      {"60 Hz", 60.0, true,
       "[pavik] vblank: the game's vertical blank follows the display's refresh (60.000 Hz, every 1 refresh, from "
       "the presents: orvane_vblank_display_sync), its phase found by measurement, at most 9000 us after it",
       60.0, kLockedYieldWindowNs},
      {"59.94 Hz", 59.94, true, "(59.940 Hz, every 1 refresh, from the presents", 59.94, kLockedYieldWindowNs},
      {"120 Hz", 120.0, true, "(120.000 Hz, every 2 refreshes, from the presents", 60.0, kLockedYieldWindowNs},
      {"75 Hz", 75.0, true,
       "[pavik] vblank: the display's refresh is 75.000 Hz, no whole multiple of the game's "
       "(orvane_vblank_display_sync): the 60.00 Hz timer stays",
       60.0, kTimerYieldWindowNs},
      // The presents come every 2 or 3 refreshes, so the grid trains on the
      // game's own rate and locks; the vertical blanks then fall behind the
      // expected rate and the rate guard hands over to the timer.
      {"144 Hz", 144.0, true, "a compositor's times, orvane_vblank_display_sync): the 60.00 Hz timer takes over", 60.0,
       kTimerYieldWindowNs},
      {"no present wait", 60.0, false, "[pavik] vblank: a 60.00 Hz timer", 60.0, kTimerYieldWindowNs},
  };
  for (const DisplayCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows share the recorder, and some expect a line that another row may log as well, so each
    // starts with an empty log.
    log_.Clear();
    std::atomic<bool> running{false};
    VirtualEnvironment env(running);
    env.display_refresh_hz = c.refresh_hz;
    // Waiting for presents becomes possible half a second into the run, so the thread begins
    // without it; UINT64_MAX keeps it unavailable throughout.
    env.present_wait_from_ns = c.present_wait ? kStart + 500'000'000 : UINT64_MAX;
    env.stop_at_ns = kStart + 20 * kSecond;
    env.Run();
    EXPECT_TRUE(Logged(c.decision));
    // The last 5 s of 20, by which time the row must have settled in its final mode. At 59.94 Hz
    // about 300 raises give a rate near 59.9.
    const double rate = double(env.RaisesBetween(kStart + 15 * kSecond, kStart + 20 * kSecond)) / 5.0;
    EXPECT_NEAR(rate, c.locked_vblank_hz, 0.5);
    ExpectYieldsOnlyBeforeTheTick(env, c.yield_window_ns);
    if (!c.present_wait) {
      // The timer runs during the 10 s probe and after it.
      EXPECT_NEAR(double(env.RaisesBetween(kStart, kStart + 10 * kSecond)), 600.0, 2.0);
      EXPECT_TRUE(CoreLines("[pavik] vblank: the display reports").empty());
    }
  }
}

TEST_F(VblankPacerTest, TheGridStartsFromTheDisplayWhenItIsCloseToAWholeMultiple) {
  struct Case {
    double refresh_hz;
    bool reports;
    const char* line;
  };
  // 120 Hz is twice the game's 60 and 59.94 nearly once, so the grid takes the reported rate. 75
  // Hz is 1.25 times, so it starts from 60, as it does when the display reports nothing, which
  // reads as 0.
  const Case cases[] = {
      {59.94, true, "the display reports 59.940 Hz; the grid starts from 59.940 Hz"},
      {120.0, true, "the display reports 120.000 Hz; the grid starts from 120.000 Hz"},
      {75.0, true, "the display reports 75.000 Hz; the grid starts from 60.000 Hz"},
      {60.0, false, "the display reports 0.000 Hz; the grid starts from 60.000 Hz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    log_.Clear();
    std::atomic<bool> running{false};
    VirtualEnvironment env(running);
    env.display_refresh_hz = c.refresh_hz;
    env.display_reports_refresh = c.reports;
    env.stop_at_ns = kStart + 3 * kSecond;
    env.Run();
    EXPECT_TRUE(Logged(c.line));
  }
}

TEST_F(VblankPacerTest, PresentsThatCannotBeWaitedForKeepTheTimer) {
  env_.present_waits_fail = true;
  env_.stop_at_ns = kStart + 14 * kSecond;
  env_.Run();
  EXPECT_TRUE(Logged("[pavik] vblank: the display's refresh could not be measured from the presents "
                     "(orvane_vblank_display_sync): the 60.00 Hz timer stays"));
  EXPECT_TRUE(Logged("[pavik] vblank: a 60.00 Hz timer"));
  // Counted late in the run, after the measurement has been given up: 2 s at 60 Hz are 120
  // vertical blanks.
  EXPECT_NEAR(double(env_.RaisesBetween(kStart + 12 * kSecond, kStart + 14 * kSecond)), 120.0, 1.0);
}

TEST_F(VblankPacerTest, WithoutAMeasuringThreadTheTimerStays) {
  env_.watcher_can_start = false;
  env_.stop_at_ns = kStart + 3 * kSecond;
  env_.Run();
  EXPECT_TRUE(Logged("[pavik] vblank: no thread to measure the presents: the 60.00 Hz timer stays"));
  EXPECT_NEAR(double(env_.RaisesBetween(kStart + kSecond, kStart + 3 * kSecond)), 120.0, 1.0);
}

// The report must begin with the prefix. stod reads the number after it and stops at the space
// before "ms".
double DelayOf(const std::string& report) { return std::stod(report.substr(std::string("[latency] guest vblank ").size())); }

TEST_F(VblankPacerTest, ThePhaseMovesLaterWhileImagesAreOnTimeAndBackAtALateOne) {
  env_.stop_at_ns = kStart + 50 * kSecond;
  env_.missed_at_ns = kStart + 30 * kSecond;
  env_.Run();
  const std::vector<std::string> reports = CoreLines("[latency] guest vblank ");
  ASSERT_GE(reports.size(), 4u);
  EXPECT_EQ(reports[0],
            "[latency] guest vblank 0.75 ms after the display's refresh (orvane_vblank_phase_auto, from the "
            "presents), ceiling 9.00 ms, 0 images shown a refresh late in all, 0 vblanks waited for the previous "
            "image (orvane_vblank_wait_shown on)");
  size_t first_late = 0;
  for (size_t i = 1; i < reports.size(); i++) {
    // The leading comma and space keep a total such as 10 from passing as 0.
    if (reports[i].find(", 0 images shown a refresh late") == std::string::npos) {
      first_late = i;
      break;
    }
    // 0.25 ms later for every 180 images on time.
    EXPECT_GE(DelayOf(reports[i]) - DelayOf(reports[i - 1]), 0.75) << reports[i];
    EXPECT_LE(DelayOf(reports[i]) - DelayOf(reports[i - 1]), 1.0) << reports[i];
  }
  ASSERT_NE(first_late, 0u);
  ASSERT_LT(first_late + 1, reports.size());
  // 2 ms earlier at the late image, and held there.
  const double before = DelayOf(reports[first_late - 1]);
  // The delay may have grown by up to 1 ms since the last report before the late image took 2 ms
  // off: from 3.00 it could reach 4.00 and must then read 2.00 or less.
  EXPECT_LE(DelayOf(reports[first_late]), before + 1.0 - 2.0) << reports[first_late];
  EXPECT_EQ(DelayOf(reports[first_late + 1]), DelayOf(reports[first_late])) << reports[first_late + 1];
  EXPECT_NE(reports[first_late + 1].find(fmt::format("ceiling {:.2f} ms", DelayOf(reports[first_late]))),
            std::string::npos)
      << reports[first_late + 1];
}

TEST_F(VblankPacerTest, ALateImageNeverPutsTheVblankBeforeTheRefresh) {
  env_.stop_at_ns = kStart + 30 * kSecond;
  // This image is late while the delay is still under 2 ms, so the full step back would go below
  // zero; delay and ceiling must stop at 0.00.
  env_.missed_at_ns = kStart + 8 * kSecond;
  env_.Run();
  const std::vector<std::string> reports = CoreLines("[latency] guest vblank ");
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.back().substr(0, 59), "[latency] guest vblank 0.00 ms after the display's refresh ");
  EXPECT_NE(reports.back().find("ceiling 0.00 ms"), std::string::npos) << reports.back();
}

TEST_F(VblankPacerTest, AFixedDelayPutsTheVblankAfterTheRefresh) {
  ScopedSettings settings{{"orvane_vblank_phase_auto", "false"}, {"orvane_vblank_delay_us", "3000"}};
  env_.stop_at_ns = kStart + 8 * kSecond;
  env_.Run();
  EXPECT_TRUE(Logged("from the presents: orvane_vblank_display_sync), 3000 us after it"));
  const double period = 1e9 / 60.0;
  for (size_t i = env_.raises.size() - 20; i < env_.raises.size(); i++) {
    // Refreshes fall at display_phase_ns plus whole periods, so the remainder is the time since
    // the latest one. A delay of 3 ms keeps small errors away from the wrap at a full period.
    const double since_refresh = std::fmod(double(env_.raises[i]) - env_.display_phase_ns, period);
    EXPECT_NEAR(since_refresh, 3'000'000.0, 60'000.0) << i;
  }
  EXPECT_TRUE(CoreLines("[latency]").empty());
}

// Locked to the display, the thread sleeps while more than 700,000 ns
// remain, each sleep ending 500,000 ns before the vertical blank, and
// yields through the rest.
TEST_F(VblankPacerTest, TheLockedLoopSleepsUntilHalfAMillisecondBeforeItsVblank) {
  // With a fixed phase and no waiting for the previous image, the recorded waits are those of the
  // loop's own approach to each vertical blank.
  ScopedSettings settings{{"orvane_vblank_phase_auto", "false"}, {"orvane_vblank_wait_shown", "false"}};
  env_.stop_at_ns = kStart + 8 * kSecond;
  env_.Run();
  ASSERT_TRUE(Logged("from the presents: orvane_vblank_display_sync), 0 us after it"));
  ASSERT_GE(env_.raises.size(), 61u);
  size_t w = 0;
  for (size_t i = env_.raises.size() - 60; i < env_.raises.size(); i++) {
    SCOPED_TRACE(i);
    const uint64_t from = env_.raises[i - 1], raise = env_.raises[i];
    while (w < env_.waits.size() && env_.waits[w].at_ns < from) w++;
    uint64_t last_sleep_end = 0;
    for (; w < env_.waits.size() && env_.waits[w].at_ns < raise; w++) {
      const auto& wait = env_.waits[w];
      if (wait.sleep_us != 0) {
        EXPECT_GT(raise - wait.at_ns, 700'000u);
        last_sleep_end = wait.at_ns + wait.sleep_us * 1000;
      } else {
        EXPECT_LE(raise - wait.at_ns, 700'000u + VirtualEnvironment::kYieldNs);
      }
    }
    ASSERT_NE(last_sleep_end, 0u);
    // Whole microseconds of sleep and the yield that crosses the tick.
    EXPECT_GE(raise - last_sleep_end, 500'000u);
    // At most 503,000 ns: the 500,000 aimed for, under 1,000 lost by sleeping whole microseconds,
    // and one yield of 2,000.
    EXPECT_LT(raise - last_sleep_end, 500'000u + 1'000u + VirtualEnvironment::kYieldNs);
  }
}

TEST_F(VblankPacerTest, ADisplayThatChangesItsRateHandsOverToTheTimer) {
  env_.stop_at_ns = kStart + 30 * kSecond;
  env_.refresh_change_at_ns = kStart + 10 * kSecond;
  env_.refresh_after_hz = 50.0;
  env_.Run();
  const std::vector<std::string> lines = CoreLines("[pavik] vblank: the presents do not follow the display (");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(" vblanks a second instead of 60.00: a compositor's times, orvane_vblank_display_sync): "
                          "the 60.00 Hz timer takes over"),
            std::string::npos)
      << lines[0];
  // The timer gives 5 s * 60 = 300 vertical blanks; still following the display, now at 50 Hz,
  // would give about 250.
  EXPECT_NEAR(double(env_.RaisesBetween(kStart + 25 * kSecond, kStart + 30 * kSecond)), 300.0, 2.0);
}

}  // namespace
}  // namespace orvane::pavik_vblank
