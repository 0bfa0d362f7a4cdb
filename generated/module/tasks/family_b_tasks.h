#pragma once
// What family B's attack tasks share: the owner's main task as a mover (a
// move is set up with the move-to routine and has arrived once the main
// task has handed over to the wander routine), starting tasks with a few
// parameter words, and asking whether a started task still runs.

#include <cstddef>
#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/task_run.h"

namespace orvane::module::family_b {

// True while the owner's main task is idle: its routine is the wander
// routine, where every move ends.
inline bool Wandering(GuestContext& c, uint32_t manager) {
  return gp<TaskManager>(manager)->main.routine.get() == c.Address(sym::MainTaskWander);
}

// Restarts the owner's main task as a move to (x, y) at speed index `speed`.
inline void MoveTo(GuestContext& c, uint32_t manager, int32_t speed, int32_t x, int32_t y) {
  WithParameterBlock(
      c, kTaskParameterBytes,
      [&](gp<be<int32_t>> p) {
        p[0] = speed;
        p[1] = x;
        p[2] = y;
      },
      [&](gp<be<int32_t>> p) {
        c.Call(sym::InitMainTaskRecord, manager, c.Address(sym::StartMainTaskMoveTo), p.address());
        return 0u;
      });
}

// Starts `routine` with `pool_start` on `manager` with the parameter words
// `words` (the rest of the block is zero); the handle, 0 when the pool was
// full.
template <size_t N>
uint32_t StartWith(GuestContext& c, CodeSymbol pool_start, uint32_t manager, CodeSymbol routine,
                   const int32_t (&words)[N]) {
  return WithParameterBlock(
      c, kTaskParameterBytes,
      [&](gp<be<int32_t>> p) {
        for (size_t i = 0; i < N; ++i) p[i] = words[i];
      },
      [&](gp<be<int32_t>> p) { return c.Call<uint32_t>(pool_start, manager, c.Address(routine), p.address()); });
}

// Whether a task of the pool still runs under `handle` (handle 0 never does).
inline bool Running30(GuestContext& c, uint32_t manager, uint32_t handle) {
  return c.Call<uint32_t>(sym::FindTaskIndex30, manager, handle) != 0;
}
inline bool Running20(GuestContext& c, uint32_t manager, uint32_t handle) {
  return c.Call<uint32_t>(sym::FindTaskIndex20, manager, handle) != 0;
}

}  // namespace orvane::module::family_b
