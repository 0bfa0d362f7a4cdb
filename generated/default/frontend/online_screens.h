#pragma once
// The front end's task that is stepped by a state routine, the base of its
// screens and of the tasks that serve them.

#include "generated/default/engine/task_group.h"

namespace orvane::main_image {

// A task group stepped by its state routine.
struct StateMachineTask {
  TaskGroup group;
  be<uint32_t> state_routine;  // guest code address, 0 for none
};
XRT_CHECK_OFFSET(StateMachineTask, state_routine, 72);
XRT_CHECK_SIZE(StateMachineTask, 76);

}  // namespace orvane::main_image
