#pragma once
// The attack tasks that fire from the points of their owner's work area:
// the sweeping volley and homing burst from the emitter point, the twin
// guns beside the main position and the launches from the six mount points.
// They run on the owner's 30-record pool like the other sub-tasks.

#include <cstdint>

#include "generated/module/composites/sub_task_model.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// A mount point of the owner: its position first (16.16).
struct MountPoint {
  be<int32_t> x, y;
  uint8_t owner_owned_8[76];
};
XRT_CHECK_SIZE(MountPoint, 84);

// The words of the owner's work area that these tasks read and write.
struct MountedAttackArea {
  static constexpr uint32_t kMountPoints = 6;

  be<uint32_t> turret_object;  // the object whose turret turns with the sweep (the owner itself as a rule)
  uint8_t owner_owned_4[4];
  be<int32_t> x, y;  // the main position
  uint8_t owner_owned_16[40];
  be<int32_t> turret_direction;  // 192..320
  be<int32_t> turret_mode;       // 3 while a sweep drives the turret
  uint8_t owner_owned_64[6928];
  MountPoint mounts[kMountPoints];
  uint8_t owner_owned_7496[504];
  be<int32_t> emitter_x, emitter_y;  // where the emitter sits
};
XRT_CHECK_OFFSET(MountedAttackArea, x, 8);
XRT_CHECK_OFFSET(MountedAttackArea, turret_direction, 56);
XRT_CHECK_OFFSET(MountedAttackArea, turret_mode, 60);
XRT_CHECK_OFFSET(MountedAttackArea, mounts, 6992);
XRT_CHECK_OFFSET(MountedAttackArea, emitter_x, 8000);
XRT_CHECK_OFFSET(MountedAttackArea, emitter_y, 8004);

inline gp<MountedAttackArea> MountedAreaOf(gp<ObjectRecord> owner) {
  return gp<MountedAttackArea>(owner->work_address);
}

// Word k of a starter's parameter block.
inline int32_t StarterParameter(uint32_t parameters, uint32_t k) { return gp<be<int32_t>>(parameters)[k].get(); }

// One frame of a worker: `frame` runs over the task's block (owner, run,
// block); without a block the task ends.
template <typename Block, typename Frame>
uint32_t RunMountedFrame(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Frame&& frame) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> b) { return frame(c, owner, run, *b); });
}

}  // namespace orvane::module
