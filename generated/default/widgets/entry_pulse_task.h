#pragma once
// The entry pulse: a small task that makes the menu line under the cursor
// pulse for as long as its screen rests in its input state with the cursor
// on that line.

#include "generated/default/engine/task_group.h"

namespace orvane::main_image {

struct EntryPulseTask {
  TaskGroup group;
  be<uint32_t> state_routine;
  be<uint32_t> owner;  // the menu screen
  be<int32_t> pulse_counter;
  be<int32_t> pulse_step;  // +1 or -1
  be<int32_t> entry_index;
};
XRT_CHECK_OFFSET(EntryPulseTask, state_routine, 72);
XRT_CHECK_OFFSET(EntryPulseTask, owner, 76);
XRT_CHECK_OFFSET(EntryPulseTask, pulse_counter, 80);
XRT_CHECK_OFFSET(EntryPulseTask, pulse_step, 84);
XRT_CHECK_OFFSET(EntryPulseTask, entry_index, 88);
XRT_CHECK_SIZE(EntryPulseTask, 92);

}  // namespace orvane::main_image
