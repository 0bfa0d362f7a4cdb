#pragma once
// The display's refresh grid as the measuring thread sees it from the times
// at which presents are shown, and the decisions made from it.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace orvane::pavik_vblank {

// Shared by the vertical-blank thread and its measuring thread; every field
// under `mutex`.
struct PresentClock {
  std::mutex mutex;
  double period_ns = 0;   // estimated refresh period
  double phase_ns = 0;    // the time of one refresh (the grid's origin)
  uint64_t shown_samples = 0;
  uint64_t last_shown_ns = 0;
  int64_t baseline_late = -1;  // lateness in refreshes taken as normal; -1: none yet
  uint64_t baseline_time_ns = 0;
  uint64_t late_count = 0;     // shown later than the baseline since last taken
  uint64_t on_time_count = 0;  // shown at the baseline or earlier since last taken
  uint64_t last_serial = 0;    // the present the measuring thread last waited for
  std::condition_variable serial_written;

  // One present shown at `shown_ns`, submitted at `submit_ns` (0: not
  // known); `start_period_ns` seeds the grid at the first sample. `mutex`
  // must be held.
  void NoteShownLocked(double shown_ns, uint64_t submit_ns, double start_period_ns);
};

// The grid period the measurement starts from: the display's period when
// the game's period is close to a whole multiple of it (within 2 %), else the
// game's own. `display_period_ns` 0 means the display reported nothing.
double StartingGridPeriod(double game_period_ns, double display_period_ns);

// Refreshes of the display per game vertical blank when the measured period
// locks (within 1 % of a whole multiple of the game's period), else 0.
int64_t LockedRefreshesPerVblank(double game_period_ns, double measured_period_ns);

// The nearest whole number, halves away from zero.
int64_t Nearest(double value);

}  // namespace orvane::pavik_vblank
