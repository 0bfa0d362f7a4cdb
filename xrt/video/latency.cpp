/*
 * Measures frames by keeping the swap time of recent serials in a small ring and adding up the
 * elapsed time when a later event names a serial. One mutex guards ring and totals, and Report
 * takes the totals and clears them in one step. NoteGuestSwap holds that mutex while CountSwap
 * takes the counter's own, so the counter must not call back into this code.
 */
#include "xrt/video/latency.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>
#include <utility>

#include "xrt/video/swap_counter.h"

namespace xrt::latency {
namespace {

using Clock = std::chrono::steady_clock;

// Frames between swap and present. The renderer keeps only a few in flight;
// a serial that has left the ring is no longer measured.
constexpr size_t kTrackedFrames = 16;

struct Frame {
  uint64_t serial = 0;
  Clock::time_point swapped;
};

struct Totals {
  uint64_t presented = 0;
  double present_ms = 0;
  double present_max_ms = 0;
  // Counted apart from `presented`: a frame can finish on the GPU in one report period and be
  // presented in the next, so each average needs its own divisor.
  uint64_t gpu_done = 0;
  double gpu_ms = 0;
};

struct LatencyState {
  std::mutex mutex;
  std::array<Frame, kTrackedFrames> frames{};
  Totals totals;

  // The swap time of a tracked serial, or null.
  const Frame* Find(uint64_t serial) const {
    // Unused slots hold serial 0, so without this check 0 would match slot 0 before that is
    // filled.
    if (serial == 0) return nullptr;
    // Serial 20 lives in slot 4 until serial 36 overwrites it; the comparison then makes a late
    // note for 20 find nothing.
    const Frame& frame = frames[serial % kTrackedFrames];
    return frame.serial == serial ? &frame : nullptr;
  }
};

LatencyState& State() {
  static LatencyState state;
  return state;
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

void NoteGuestSwap() {
  // Read before the lock, so time spent waiting for the mutex counts towards the frame's latency.
  const Clock::time_point now = Clock::now();
  LatencyState& state = State();
  std::lock_guard lock(state.mutex);
  // Counted under the lock, so the frame is tracked before anyone can learn
  // its serial.
  const uint64_t serial = video::CountSwap();
  state.frames[serial % kTrackedFrames] = Frame{serial, now};
}

uint64_t SwapCount() { return video::SwapCount(); }

void NotePresented(uint64_t serial) {
  LatencyState& state = State();
  std::lock_guard lock(state.mutex);
  const Frame* frame = state.Find(serial);
  if (!frame) return;
  const double ms = MillisecondsSince(frame->swapped);
  ++state.totals.presented;
  state.totals.present_ms += ms;
  state.totals.present_max_ms = std::max(state.totals.present_max_ms, ms);
}

void NoteGpuDone(uint64_t latency_id) {
  LatencyState& state = State();
  std::lock_guard lock(state.mutex);
  const Frame* frame = state.Find(latency_id);
  if (!frame) return;
  ++state.totals.gpu_done;
  state.totals.gpu_ms += MillisecondsSince(frame->swapped);
}

std::string Report() {
  Totals totals;
  {
    LatencyState& state = State();
    std::lock_guard lock(state.mutex);
    totals = std::exchange(state.totals, Totals{});
  }
  // Also keeps the division below from dividing by zero.
  if (totals.presented == 0) return {};
  std::string text = fmt::format("{} frames presented, swap to present {:.2f} ms (at most {:.2f} ms)",
                                 totals.presented, totals.present_ms / totals.presented,
                                 totals.present_max_ms);
  if (totals.gpu_done > 0) {
    text += fmt::format(", swap to GPU done {:.2f} ms", totals.gpu_ms / totals.gpu_done);
  }
  return text;
}

}  // namespace xrt::latency
