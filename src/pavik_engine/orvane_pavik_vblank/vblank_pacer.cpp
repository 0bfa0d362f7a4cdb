/*
 * Raises the guest's vertical blanks from one thread, either on a free-running timer or locked to
 * the times at which presents are shown. RunVblankThread tries the locked mode first and drops to
 * the timer loop when that returns false; nothing leads back from the timer loop. In the locked
 * mode a second thread waits on presents and writes a PresentClock, whose period and phase the
 * pacing thread reads under the clock's mutex to place each target. The timer keeps raising
 * vertical blanks while the display is probed and measured, so the guest goes on receiving them.
 */
#include "src/pavik_engine/orvane_pavik_vblank/vblank_pacer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "src/pavik_engine/orvane_pavik_vblank/present_clock.h"
#include "src/pavik_engine/orvane_pavik_vblank/vblank_settings.h"
#include "xrt/base/logging.h"

namespace orvane::pavik_vblank {
namespace {

constexpr uint64_t kSecond = 1'000'000'000;
constexpr int64_t kCatchUpLimitNs = 250'000'001;    // the timer never raises more than 250 ms worth at once
// The exact timer yields through the last 2.501 ms before its tick and
// otherwise sleeps until 1.5 ms before it, at most 50 ms at a time; the
// coarse one sleeps in 1 ms steps.
constexpr uint64_t kExactYieldBelowNs = 2'501'000;
// The early wake is subtracted from this cap, so the longest sleep is 51,500 - 1,500 = 50,000 us.
constexpr uint64_t kExactSleepCapUs = 51'500;
constexpr uint64_t kExactWakeEarlyUs = 1'500;
constexpr uint64_t kCoarseSleepUs = 1'000;
// The locked loop sleeps until 0.5 ms before its vertical blank while more
// than 0.7 ms remain, and yields through the rest.
constexpr double kLockedSleepAboveNs = 700'000;
constexpr double kLockedWakeEarlyNs = 500'000;
constexpr uint64_t kPresentWaitProbeNs = 10 * kSecond;
constexpr uint64_t kMeasureMinNs = 2 * kSecond;
constexpr uint64_t kMeasureMaxNs = 10 * kSecond;
constexpr uint64_t kMeasureSamples = 90;
constexpr uint64_t kRateWindowNs = 2 * kSecond;
constexpr double kRateTolerance = 0.03;
constexpr uint64_t kWatchTimeoutNs = 50'000'000;
constexpr uint64_t kPhaseHoldNs = 300 * kSecond;
constexpr int32_t kPhaseStepUs = 250;
constexpr int32_t kPhaseBackUs = 2000;
constexpr uint64_t kOnTimeRun = 180;
constexpr uint64_t kLatencyReportFrames = 600;
constexpr uint64_t kMaxWaitMs = 86'400'000;

using xrt::CoreLog;

struct Timing {
  double rate;          // R, Hz
  double period_ns;     // g
  uint64_t period_int;  // gi
};

// The timer at the video mode's rate; with vblank_per_swap one vertical
// blank per Swap of the game instead.
void Loop(VblankEnvironment& env, const std::atomic<bool>& running, const Timing& timing, uint64_t& swaps) {
  // Only words the log line; the loop asks again on each pass, so the mode can change while it
  // runs.
  const bool per_swap = env.VblankPerSwap();
  XRT_LOG_INFO(CoreLog(), "[pavik] vblank: a {:.2f} Hz timer{}", timing.rate,
               per_swap ? " (vblank_per_swap: one per Swap)" : "");
  env.RaisePriority();
  const uint64_t m = uint64_t((1.0 / timing.rate) * 1e9);
  uint64_t b = env.Now() + m;
  while (running.load(std::memory_order_relaxed)) {
    if (env.VblankPerSwap()) {
      if (env.WaitSwapForVblank(swaps, running)) {
        env.RaiseVblank();
      }
      // Keeps the timer's deadline one period ahead, so a switch back to the timer starts without
      // a burst of overdue ticks.
      b = env.Now() + m;
      continue;
    }
    const uint64_t now = env.Now();
    // The signed cast makes a deadline still ahead negative, so it never counts as late. Past the
    // limit the backlog is dropped and the loop below raises a single tick.
    if (int64_t(now - b) >= kCatchUpLimitNs) {
      b = now;
    }
    // Catches up one tick per period: at 60 Hz, 40 ms behind raises three, for b, b + 16.7 ms and
    // b + 33.3 ms. It ends with b above now, which keeps the unsigned b - now below from wrapping.
    while (now >= b) {
      env.RaiseVblank();
      b += m;
    }
    if (!SleepExactFlag()) {
      env.Sleep(kCoarseSleepUs);
    } else if (const uint64_t r = b - now; r < kExactYieldBelowNs) {
      env.YieldThread();
    } else {
      // At least 2,501 - 1,500 = 1,001 us here, so the subtraction can't wrap. A full 60 Hz period
      // sleeps 16,666 - 1,500 = 15,166 us.
      env.Sleep(std::min(r / 1000, kExactSleepCapUs) - kExactWakeEarlyUs);
    }
  }
}

// The measuring thread: the time at which each present is shown.
void WatchPresents(VblankEnvironment& env, const std::atomic<bool>& running, const std::atomic<bool>& run,
                   PresentClock& clock, double start_period_ns) {
  uint64_t handled = 0;
  while (run.load(std::memory_order_relaxed) && running.load(std::memory_order_relaxed)) {
    // Takes the newest serial only; presents that came and went during the last wait are skipped.
    const uint64_t n = env.PresentCount();
    if (n == handled) {
      env.Sleep(500);
      continue;
    }
    uint64_t submit_ns = 0;
    const int result = env.WaitForPresent(n, kWatchTimeoutNs, &submit_ns);
    // A time-out leaves handled as it was, so the next pass waits again, on a newer present if
    // there is one. The short time-out also bounds how long a stop request goes unnoticed.
    if (result == 0) {
      continue;
    }
    {
      std::lock_guard<std::mutex> lock(clock.mutex);
      // Written for a present that can't be waited for as well, so the pacing thread isn't held up
      // by it; only a shown one adds a timing sample below.
      clock.last_serial = n;
    }
    clock.serial_written.notify_all();
    if (result > 0) {
      const double shown = double(env.Now());
      std::lock_guard<std::mutex> lock(clock.mutex);
      clock.NoteShownLocked(shown, submit_ns, start_period_ns);
    }
    handled = n;
  }
}

// The display-locked mode. False when it falls back to the timer.
bool FromPresents(VblankEnvironment& env, const std::atomic<bool>& running, const Timing& timing) {
  const double g = timing.period_ns;
  const uint64_t gi = timing.period_int;

  // 1. Wait for present wait; the timer's vertical blanks go on meanwhile.
  const uint64_t t0 = env.Now();
  uint64_t b = t0 + gi;
  while (!env.PresentWaitActive()) {
    const uint64_t now = env.Now();
    if (!running.load(std::memory_order_relaxed) || now > t0 + kPresentWaitProbeNs) {
      return false;
    }
    // Raises at most one tick per pass, so overdue ticks come about 0.5 ms apart instead of all at
    // once.
    if (now >= b) {
      env.RaiseVblank();
      b += gi;
    }
    env.Sleep(500);
  }

  // 2. The display's reported refresh seeds the grid.
  const double refresh = env.DisplayRefresh();
  // A report of 1 Hz or less counts as none and gives 0, which also avoids dividing by zero.
  const double display_period = refresh > 1.0 ? 1e9 / refresh : 0;
  const double p0 = StartingGridPeriod(g, display_period);
  XRT_LOG_INFO(CoreLog(), "[pavik] vblank: the display reports {:.3f} Hz; the grid starts from {:.3f} Hz",
               display_period > 0 ? 1e9 / display_period : 0.0, 1e9 / p0);

  // 3. Measure the shown presents.
  PresentClock clock;
  std::atomic<bool> run{true};
  // Nothing says what happens when the measuring thread cannot be started:
  // without it nothing can be measured, so the timer takes over at once,
  // with a warning.
  if (!env.StartWatcher([&] { WatchPresents(env, running, run, clock, p0); })) {
    XRT_LOG_WARN(CoreLog(), "[pavik] vblank: no thread to measure the presents: the {:.2f} Hz timer stays", 1e9 / g);
    return false;
  }
  auto stop_watcher = [&] {
    // Cleared before the join: running may still be set when the locked mode gives up, and the
    // join would then wait on a thread that has no reason to end.
    run.store(false, std::memory_order_relaxed);
    env.JoinWatcher();
  };
  const uint64_t t1 = env.Now();
  while (running.load(std::memory_order_relaxed)) {
    const uint64_t now = env.Now();
    // Both conditions must hold: 90 samples at 60 a second are there after 1.5 s but still wait
    // for the 2 s, while at 30 a second they take 3 s.
    if (now > t1 + kMeasureMinNs) {
      std::lock_guard<std::mutex> lock(clock.mutex);
      if (clock.shown_samples >= kMeasureSamples) break;
    }
    if (now >= b) {
      env.RaiseVblank();
      // More than a period plus 250 ms behind, the schedule restarts from now; otherwise it keeps
      // its phase and makes up the missed ticks one per pass.
      b = now > b + gi + 250'000'000 ? now + gi : b + gi;
    }
    env.Sleep(300);
    if (env.Now() > t1 + kMeasureMaxNs) break;
  }
  double p = 0;
  {
    std::lock_guard<std::mutex> lock(clock.mutex);
    // With too few samples p stays 0, which the log below reports as a refresh that could not be
    // measured.
    if (clock.shown_samples >= kMeasureSamples) p = clock.period_ns;
  }
  const int64_t k = LockedRefreshesPerVblank(g, p);
  if (!running.load(std::memory_order_relaxed) || k == 0) {
    const std::string what = p > 0 ? fmt::format("is {:.3f} Hz, no whole multiple of the game's", 1e9 / p)
                                   : std::string("could not be measured from the presents");
    XRT_LOG_INFO(CoreLog(), "[pavik] vblank: the display's refresh {} (orvane_vblank_display_sync): the {:.2f} Hz timer stays",
                 what, 1e9 / g);
    stop_watcher();
    return false;
  }

  // 4. Locked to the display.
  const bool phase_auto = PhaseAutoFlag();
  int32_t ceiling_us = PhaseMaxUsValue();
  // The search starts at the refresh itself and works its way later; a fixed delay is read once
  // here and holds for the whole locked run.
  int32_t delay_us = phase_auto ? 0 : DelayUsValue();
  const std::string how = phase_auto ? fmt::format("its phase found by measurement, at most {} us after it", ceiling_us)
                                     : fmt::format("{} us after it", delay_us);
  XRT_LOG_INFO(CoreLog(),
               "[pavik] vblank: the game's vertical blank follows the display's refresh ({:.3f} Hz, every {} "
               "refresh{}, from the presents: orvane_vblank_display_sync), {}",
               1e9 / p, k, k == 1 ? "" : "es", how);
  const bool wait_shown = k == 1 && WaitShownFlag();
  // With p = 8.333 ms and k = 2, one vertical blank every 16.667 ms, so 60 a second.
  const double expected_rate = 1e9 / (p * double(k));
  uint64_t window_start = env.Now();
  uint64_t window_count = 0;
  double target = 0;
  uint64_t frames = 0;
  uint64_t on_time_run = 0;
  uint64_t late_total = 0;
  uint64_t waited = 0;
  uint64_t hold_deadline = 0;  // 0: none
  while (running.load(std::memory_order_relaxed)) {
    // 1. The rate guard: presents whose times do not follow the display.
    uint64_t now = env.Now();
    if (now - window_start >= kRateWindowNs) {
      const double rate = double(window_count) * 1e9 / double(now - window_start);
      // At an expected 60 Hz the limit is 1.8, so a window below 58.2 or above 61.8 hands over to
      // the timer. Each window is judged alone, since start and count are reset after it.
      if (std::fabs(rate - expected_rate) > kRateTolerance * expected_rate) {
        XRT_LOG_INFO(CoreLog(),
                     "[pavik] vblank: the presents do not follow the display ({:.2f} vblanks a second instead of "
                     "{:.2f}: a compositor's times, orvane_vblank_display_sync): the {:.2f} Hz timer takes over",
                     rate, expected_rate, 1e9 / g);
        stop_watcher();
        return false;
      }
      window_start = now;
      window_count = 0;
    }
    // 2. The next target on the grid.
    uint64_t late = 0;
    uint64_t on_time = 0;
    {
      std::lock_guard<std::mutex> lock(clock.mutex);
      const double n = double(now);
      const double pc = clock.period_ns;
      const double l = clock.phase_ns;
      // Nearest grid line to now plus one period. With phase 0, a 16.67 ms period and now at 20
      // ms, the nearest line is 1 and the result 33.3 ms.
      const double next_refresh = l + pc * double(Nearest((n - l) / pc)) + pc;
      // Steps k refreshes on from the last target and snaps to the current grid, so changes in the
      // measured period or phase don't add up as drift. Targets that, with the delay, lie more
      // than half a refresh in the past are then skipped, not raised late in a row.
      target = target > 0 ? l + pc * double(Nearest((target + double(k) * pc - l) / pc)) : next_refresh;
      while (n - pc / 2 > target + double(delay_us) * 1000) target += double(k) * pc;
      // A target over four game periods ahead, 66.7 ms at 60 Hz, can follow a jump of the grid;
      // starting again from the next refresh avoids a long gap.
      if (target - n > 4 * g) target = next_refresh;
      // Read and zeroed under the lock, so each late or on-time image counts once in the search.
      late = std::exchange(clock.late_count, 0);
      on_time = std::exchange(clock.on_time_count, 0);
    }
    // 3. The phase search.
    if (phase_auto) {
      // The hold is over: the search may climb to the configured ceiling again, which is read
      // afresh here.
      if (hold_deadline != 0 && now > hold_deadline) {
        ceiling_us = PhaseMaxUsValue();
        hold_deadline = 0;
      }
      if (late > 0) {
        late_total += late;
        // Steps back 2 ms, or to 0 from 2 ms or less, and makes that the ceiling for 300 s. Late
        // at 5,250 us gives 3,250 us for both; another late image lowers them again and restarts
        // the hold.
        delay_us = delay_us < kPhaseBackUs + 1 ? 0 : delay_us - kPhaseBackUs;
        ceiling_us = delay_us;
        on_time_run = 0;
        hold_deadline = now + kPhaseHoldNs;
      } else if (on_time > 0) {
        on_time_run += on_time;
        // A step of 250 us needs 180 on-time images with no late one between. At 60 a second that
        // is 3 s a step, so reaching 9,000 us takes 36 steps or 108 s.
        if (on_time_run >= kOnTimeRun) {
          delay_us = std::min(ceiling_us, delay_us + kPhaseStepUs);
          on_time_run = 0;
        }
      }
      if (++frames == kLatencyReportFrames) {
        XRT_LOG_INFO(CoreLog(),
                     "[latency] guest vblank {:.2f} ms after the display's refresh (orvane_vblank_phase_auto, from "
                     "the presents), ceiling {:.2f} ms, {} images shown a refresh late in all, {} vblanks waited for "
                     "the previous image (orvane_vblank_wait_shown {})",
                     delay_us / 1000.0, ceiling_us / 1000.0, late_total, waited, wait_shown ? "on" : "off");
        frames = 0;
        waited = 0;
      }
    }
    // 4. Sleep until the target.
    const double wake = target + double(delay_us) * 1000;
    for (;;) {
      const double remaining = wake - double(env.Now());
      if (remaining <= 0) break;
      if (remaining > kLockedSleepAboveNs) {
        // Above 0.7 ms remaining this sleeps at least 200 us, so the value can't turn negative; 10
        // ms remaining sleeps 9,500 us.
        env.Sleep(uint64_t((remaining - kLockedWakeEarlyNs) / 1000));
      } else {
        env.YieldThread();
      }
    }
    // 5. With one refresh a frame, wait until the newest image is shown.
    if (wait_shown) {
      // Fixed before the wait, so presents made meanwhile don't prolong it.
      const uint64_t newest = env.PresentCount();
      const uint64_t t = env.Now();
      // One game period at most; the sum stops at the largest value instead of wrapping to a
      // deadline in the past.
      const uint64_t deadline = t > std::numeric_limits<uint64_t>::max() - gi ? std::numeric_limits<uint64_t>::max() : t + gi;
      std::unique_lock<std::mutex> lock(clock.mutex);
      while (clock.last_serial < newest && running.load(std::memory_order_relaxed)) {
        const uint64_t at = env.Now();
        if (at >= deadline) break;
        // Rounded up to whole milliseconds: 0.3 ms left waits 1 ms, where rounding down would give
        // 0 and spin. The loop checks the serial again after each wake, so a spurious one does no
        // harm.
        const uint64_t left_ms = std::min<uint64_t>((deadline - at + 999'999) / 1'000'000, kMaxWaitMs);
        env.WaitFor(clock.serial_written, lock, left_ms);
      }
      lock.unlock();
      if (env.Now() - t > 1'000'000) waited++;
    }
    // 6. The vertical blank.
    env.RaiseVblank();
    window_count++;
  }
  stop_watcher();
  return true;
}

}  // namespace

void RunVblankThread(VblankEnvironment& env, const std::atomic<bool>& running) {
  // The floor of 1 Hz keeps a mode rate of 0 from dividing by zero below.
  const double rate = std::max(1.0, env.VideoModeRefresh());
  const double period = 1e9 / rate;
  const Timing timing{rate, period, uint64_t(period)};
  uint64_t swaps = env.GuestSwapCount();
  // A false return also comes when running was cleared during the probe; Loop then ends at its
  // first test.
  if (DisplaySyncFlag() && !env.VblankPerSwap() && FromPresents(env, running, timing)) {
    return;
  }
  Loop(env, running, timing, swaps);
}

}  // namespace orvane::pavik_vblank
