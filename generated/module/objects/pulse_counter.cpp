// The composite owners' pulse counter: a 20-pool task that swings the work
// area's counter up from 0 to 9 and back, one unit every second frame, a
// given number of times; the body drawing task shows a glow by it. Whether a
// rising step that reaches or passes 9 holds the counter at 9 is the one
// code difference between the two styles of the second to fourth
// characters: their normal styles let it grow when two pulses overlap.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/phased_target_work.h"
#include "generated/module/objects/pool_task_frame.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr int32_t kPulseTop = 9;
constexpr int32_t kRising = 0, kFalling = 1;
constexpr int32_t kFramesPerUnit = 1;  // the countdown's reload: a unit every second frame

struct PulseBlock {
  be<int32_t> phase;      // rising, falling, or (2 and more) idle
  be<int32_t> delay;      // frames before the first rise
  be<int32_t> countdown;  // to the next unit
  be<int32_t> pulses;     // still to run
};
XRT_CHECK_SIZE(PulseBlock, 16);

// The starter's parameter block: the number of pulses, then the delay.
struct PulseParameters {
  be<int32_t> pulses;
  be<int32_t> delay;
};
XRT_CHECK_SIZE(PulseParameters, 8);

uint32_t StartPulseCounter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                           gp<PulseParameters> parameters) {
  const gp<PulseBlock> b(TaskBlock(c, manager, handle, sizeof(PulseBlock)));
  // No task memory: the pulses cannot be counted, so the task ends.
  if (!b) return EndTask(c, manager, handle);
  b->phase = kRising;
  b->countdown = kFramesPerUnit;
  b->delay = parameters->delay.get();
  b->pulses = parameters->pulses.get();
  PhasedTargetWorkOf(object)->pulse_counter = 0;
  SwitchTask(c, manager, handle, sym::PulseCounterTask);
  return 1;
}

// True when the countdown to the next unit has run out (it is then reloaded).
bool UnitDue(PulseBlock& b) {
  b.countdown = SubWrap(b.countdown, 1);
  if (b.countdown >= 0) return false;
  b.countdown = kFramesPerUnit;
  return true;
}

template <bool kHeldAtTop>
uint32_t SwingPulseCounter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<PulseBlock> b(TaskBlock(c, manager, handle, 0));
  if (!b) return EndTask(c, manager, handle);
  be<int32_t>& counter = PhasedTargetWorkOf(object)->pulse_counter;
  switch (b->phase.get()) {
    case kRising:
      if (b->delay != 0) {
        const int32_t delay = SubWrap(b->delay, 1);
        b->delay = delay <= 0 ? 0 : delay;
        return 1;
      }
      if (!UnitDue(*b)) return 1;
      counter = AddWrap(counter, 1);
      if (counter < kPulseTop) return 1;
      if (kHeldAtTop) counter = kPulseTop;
      b->phase = kFalling;
      return 1;
    case kFalling:
      if (!UnitDue(*b)) return 1;
      counter = SubWrap(counter, 1);
      if (counter > 0) return 1;
      counter = 0;
      // A count of 0 runs one pulse like 1: the test is on the lowered count.
      b->pulses = SubWrap(b->pulses, 1);
      if (b->pulses > 0) {
        b->phase = kRising;
        return 1;
      }
      return EndTask(c, manager, handle);
    default:
      return 1;
  }
}

uint32_t PulseCounterTaskHeld(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return SwingPulseCounter<true>(c, object, manager, handle);
}

uint32_t PulseCounterTaskUnheld(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return SwingPulseCounter<false>(c, object, manager, handle);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::StartPulseCounter, StartPulseCounter);
ORVANE_ROUTINE_VERSIONS(sym::PulseCounterTask, &BuildDescriptor::pulse_counter, &PulseCounterTaskHeld,
                        &PulseCounterTaskUnheld);

}  // namespace orvane::module
