#include "generated/default/engine/routine_task.h"

#include "generated/default/crt_calls.h"

namespace orvane::main_image {

gp<RoutineTask> NewRoutineTask(GuestContext& c, uint32_t param, uint32_t target, CodeSymbol routine) {
  const gp<RoutineTask> task = GuestNew<RoutineTask>(c, sizeof(RoutineTask));
  if (!task) return task;
  task->task.vtable = c.Address(sym::RoutineTask_vtable);
  task->task.state = kTaskRunning;
  task->task.hidden = 0;
  task->param = param;
  task->flag_a = 0;
  task->flag_b = 0;
  task->target = target;
  task->routine = c.Address(routine);
  return task;
}

uint32_t InvokeRoutineTask(GuestContext& c, gp<RoutineTask> task) {
  return c.Call<uint32_t>(task->routine, uint32_t(task->target));
}

// The task's per-frame update: every creator's routine does its whole work in
// one call (the resource group's worker loads everything queued, the
// navigator's start runs once), so the task runs it once and then ends, which
// empties the group's first list and lets the group move on.
void UpdateRoutineTask(GuestContext& c, gp<RoutineTask> task) {
  InvokeRoutineTask(c, task);
  task->task.state = kTaskFinished;
}

XRT_GUEST_ROUTINE(sym::RoutineTask_Invoke, InvokeRoutineTask);
XRT_GUEST_ROUTINE(sym::RoutineTask_Update, UpdateRoutineTask);

}  // namespace orvane::main_image
