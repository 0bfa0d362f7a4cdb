/*
 * Fits a refresh grid, a period and a phase, to the times at which images are shown, and uses it
 * to count images that came later than usual. StartingGridPeriod supplies a period to seed the
 * grid, and LockedRefreshesPerVblank judges whether a measured period fits the game's.
 */
#include "src/pavik_engine/orvane_pavik_vblank/present_clock.h"

#include <algorithm>
#include <cmath>

namespace orvane::pavik_vblank {
namespace {

constexpr double kBaselineRenewNs = 300e9;  // a baseline older than 300 s is taken anew
constexpr uint64_t kSamplesBeforeLateness = 61;

}  // namespace

int64_t Nearest(double value) { return int64_t(std::llround(value)); }

void PresentClock::NoteShownLocked(double x, uint64_t submit_ns, double start_period_ns) {
  if (shown_samples == 0) {
    period_ns = start_period_ns;
    phase_ns = x;
  } else {
    // Refreshes since the last phase, at least one, so that skipped images don't count as error.
    const int64_t j = std::max<int64_t>(1, Nearest((x - phase_ns) / period_ns));
    const double predicted = phase_ns + double(j) * period_ns;
    const double d = x - predicted;
    if (std::fabs(d) < 0.25 * period_ns) {
      // The error is shared among the j refreshes; after a longer gap only the phase is corrected.
      if (j <= 8) {
        period_ns += 0.05 * d / double(j);
      }
      phase_ns = predicted + 0.2 * d;
    } else {
      phase_ns = x;  // an outlier starts the grid again from this image
    }
  }
  shown_samples++;
  last_shown_ns = uint64_t(x);
  if (shown_samples < kSamplesBeforeLateness || submit_ns == 0) {
    return;
  }
  const double s = double(submit_ns);
  const double shown_refresh = phase_ns + period_ns * double(Nearest((x - phase_ns) / period_ns));
  const double submit_point = phase_ns + period_ns * double(Nearest((s - phase_ns) / period_ns));
  // An image submitted 4 ms after a refresh can be shown at the next one at the earliest.
  const double first_possible = s >= submit_point ? submit_point + period_ns : submit_point;
  const int64_t late = Nearest((shown_refresh - first_possible) / period_ns);
  const int64_t clamped = std::max<int64_t>(late, 0);
  // The baseline takes the lowest lateness seen and rises only when it is renewed.
  if (baseline_late < 0 || clamped < baseline_late || x - double(baseline_time_ns) > kBaselineRenewNs) {
    baseline_late = clamped;
    baseline_time_ns = uint64_t(x);
    on_time_count++;
  } else if (late > baseline_late) {
    late_count++;
  } else {
    on_time_count++;
  }
}

double StartingGridPeriod(double game_period_ns, double display_period_ns) {
  // Rejects a display period that is missing or at least 5 % longer than the game's, such as 30 Hz
  // for a 60 Hz game.
  if (display_period_ns <= 0 || !(1.05 * game_period_ns > display_period_ns)) {
    return game_period_ns;
  }
  const double ratio = game_period_ns / display_period_ns;
  const int64_t n = Nearest(ratio);
  if (n >= 1 && 0.02 * double(n) > std::fabs(ratio - double(n))) {
    return display_period_ns;
  }
  return game_period_ns;
}

int64_t LockedRefreshesPerVblank(double game_period_ns, double measured_period_ns) {
  const double w = measured_period_ns > 0 ? game_period_ns / measured_period_ns : 0;
  // 119 Hz against 60 Hz gives w = 1.983, which is within 0.02 of 2 and locks at 2.
  const int64_t k = Nearest(w);
  if (k >= 1 && std::fabs(w - double(k)) <= 0.01 * double(k)) {
    return k;
  }
  return 0;
}

}  // namespace orvane::pavik_vblank
