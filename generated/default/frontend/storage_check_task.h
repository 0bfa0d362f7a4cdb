#pragma once
// The storage check: a small task that has the console services show the
// system's device selector and tells its creator whether the player chose
// another storage device than the one in use when the task was made.

#include "generated/default/engine/task_group.h"

namespace orvane::main_image {

// What the selector is opened with.
inline constexpr uint32_t kStorageSelectorFlags = 0x300;

struct StorageCheckTask {
  TaskGroup group;
  be<uint32_t> state_routine;   // guest code address of the state run each frame
  be<uint32_t> changed_flag;    // the creator's word, 0 when not reported
  be<uint32_t> device_at_start;
};
XRT_CHECK_OFFSET(StorageCheckTask, state_routine, 72);
XRT_CHECK_OFFSET(StorageCheckTask, changed_flag, 76);
XRT_CHECK_OFFSET(StorageCheckTask, device_at_start, 80);
XRT_CHECK_SIZE(StorageCheckTask, 84);

gp<StorageCheckTask> StorageCheckTaskConstructor(GuestContext& c, gp<StorageCheckTask> task, uint32_t changed_flag);

}  // namespace orvane::main_image
