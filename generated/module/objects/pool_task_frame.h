#pragma once
// The frame of the 20-pool task routines that animate an owner's work area.
// A starter runs as the task's routine for one frame: it takes the task's
// private block with its size, fills it and switches the same task (same
// handle, same block) to its worker with SetTaskRoutine20. A worker ends
// itself with KillTask20, which frees the block, and returns 0; while it goes
// on it returns 1.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// The task's private block: `size` bytes on the first call, the same block
// whatever the size on every later one; 0 when the task has none and the
// task memory has no room for one.
inline uint32_t TaskBlock(GuestContext& c, uint32_t manager, uint32_t handle, uint32_t size) {
  return AllocTaskMemory20(c, gp<TaskManager>(manager), handle, size);
}

// Switches the task to its worker from the next frame on.
inline void SwitchTask(GuestContext& c, uint32_t manager, uint32_t handle, CodeSymbol worker) {
  SetTaskRoutine20(c, gp<TaskManager>(manager), handle, c.Address(worker));
}

// Ends the task; a task routine returns what this returns.
inline uint32_t EndTask(GuestContext& c, uint32_t manager, uint32_t handle) {
  KillTask20(c, gp<TaskManager>(manager), handle);
  return 0;
}

// The workers' interval clock: true in a frame that takes a step, when the
// countdown, lowered by one, is no longer positive (it is then reloaded from
// the interval). An interval of 0 steps every frame, 2 every second frame.
inline bool IntervalStep(be<int32_t>& countdown, const be<int32_t>& interval) {
  countdown = SubWrap(countdown, 1);
  if (countdown > 0) return false;
  countdown = interval.get();
  return true;
}

// The same clock for the workers that step only once the lowered countdown
// has gone negative: an interval of 2 then steps every third frame.
inline bool IntervalStepPastZero(be<int32_t>& countdown, const be<int32_t>& interval) {
  countdown = SubWrap(countdown, 1);
  if (countdown >= 0) return false;
  countdown = interval.get();
  return true;
}

// Stores the target of the owner's stepped level and starts a level stepper
// with the interval; the new task's handle (0 when the pool was full).
uint32_t RequestLevelStep(GuestContext& c, uint32_t object, int32_t target, uint32_t interval);

}  // namespace orvane::module
