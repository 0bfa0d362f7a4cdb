#pragma once
// Routine tasks: a task that runs one guest routine on one target object as a
// child of a task group's first list, so that the group's step waits for it.

#include "generated/default/engine/task_list.h"

namespace orvane::main_image {

struct RoutineTask {
  Task task;
  be<uint32_t> unused;  // never written by the creators
  be<uint32_t> param;   // the resource group's worker word, else 0
  uint8_t flag_a;
  uint8_t flag_b;
  uint8_t pad[2];
  be<uint32_t> target;
  be<uint32_t> routine;  // guest code address; takes the target
};
XRT_CHECK_OFFSET(RoutineTask, param, 20);
XRT_CHECK_OFFSET(RoutineTask, flag_a, 24);
XRT_CHECK_OFFSET(RoutineTask, flag_b, 25);
XRT_CHECK_OFFSET(RoutineTask, target, 28);
XRT_CHECK_OFFSET(RoutineTask, routine, 32);
XRT_CHECK_SIZE(RoutineTask, 36);

// Allocates and fills a routine task the way every creator does in line
// (running, shown, both flag bytes clear); 0 when the allocation failed.
// The creator links it at the end of its group's first list.
gp<RoutineTask> NewRoutineTask(GuestContext& c, uint32_t param, uint32_t target, CodeSymbol routine);

// Calls the routine with the target and gives its result unchanged.
uint32_t InvokeRoutineTask(GuestContext& c, gp<RoutineTask> task);

}  // namespace orvane::main_image
