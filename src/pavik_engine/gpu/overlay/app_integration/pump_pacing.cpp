#include "src/pavik_engine/gpu/overlay/app_integration/pump_pacing.h"

#include <algorithm>
#include <cmath>

namespace pavik::gpu {

uint64_t FramePeriodNs(double refresh_hz) {
  const double hz = refresh_hz > 0 ? refresh_hz : kDefaultRefreshHz;
  return std::max(static_cast<uint64_t>(std::llround(1.0e9 / hz)), kPumpTickNs);
}

PumpStep PumpPacer::Next(const PumpLook& look) {
  input_pending_ = input_pending_ || look.input;
  if (look.now_ns < next_frame_ns_) return {false, next_frame_ns_, false};
  const uint64_t period = FramePeriodNs(look.refresh_hz);
  const bool changed = input_pending_ || look.wants_frame;
  if (!changed && settle_frames_ == 0) return {false, look.now_ns + period, true};
  if (changed) {
    settle_frames_ = kSettleFrames;
  } else {
    --settle_frames_;
  }
  input_pending_ = false;
  // On the refresh cadence while frames follow each other; a frame after a
  // pause starts it anew rather than catching up.
  next_frame_ns_ = look.now_ns - next_frame_ns_ < period ? next_frame_ns_ + period : look.now_ns + period;
  return {true, next_frame_ns_, false};
}

}  // namespace pavik::gpu
