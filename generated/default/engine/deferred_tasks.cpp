/*
 * Makes small tasks that put off a change to another task, or the clearing of a list, until their
 * own turn comes. Each factory pairs a target address with the guest address of a routine, and the
 * callback task later calls that routine with that target. The setters here are therefore
 * registered as guest routines as well as being plain functions. The factories only build the
 * task; linking it into a list is left to the caller.
 */
#include "generated/default/engine/deferred_tasks.h"

#include "generated/default/crt_calls.h"

namespace orvane::main_image {

gp<Task> NewCallback(GuestContext& c, uint32_t target, CodeSymbol routine) {
  return c.Call<gp<Task>>(sym::NewCallbackTask, target, c.Address(routine));
}

void HideTask(GuestContext&, gp<Task> task) { task->hidden = 1; }
void ShowTask(GuestContext&, gp<Task> task) { task->hidden = 0; }
void FinishTask(GuestContext&, gp<Task> task) { task->state = kTaskFinished; }
void SuspendTask(GuestContext&, gp<Task> task) { task->state = kTaskSuspended; }
// The old state is not looked at, so a task marked finished but not yet deleted goes back to
// running.
void ResumeTask(GuestContext&, gp<Task> task) { task->state = kTaskRunning; }

gp<Task> NewDeleteAllTask(GuestContext& c, gp<TaskList> list) {
  const gp<CallbackTask> task = GuestNew<CallbackTask>(c, sizeof(CallbackTask));
  if (!task) return gp<Task>();
  // The target is the list itself, so its delete-all routine receives the list's address.
  InitCallbackTask(c, task, list.address(), c.Address(sym::TaskList_DeleteAll));
  return task.at<Task>();
}

gp<Task> NewHideTask(GuestContext& c, gp<Task> target) {
  return NewCallback(c, target.address(), sym::Task_Hide);
}
gp<Task> NewShowTask(GuestContext& c, gp<Task> target) {
  return NewCallback(c, target.address(), sym::Task_Show);
}
gp<Task> NewFinishTask(GuestContext& c, gp<Task> target) {
  return NewCallback(c, target.address(), sym::Task_Finish);
}
gp<Task> NewSuspendTask(GuestContext& c, gp<Task> target) {
  return NewCallback(c, target.address(), sym::Task_Suspend);
}
gp<Task> NewResumeTask(GuestContext& c, gp<Task> target) {
  return NewCallback(c, target.address(), sym::Task_Resume);
}

XRT_GUEST_ROUTINE(sym::Task_Hide, HideTask);
XRT_GUEST_ROUTINE(sym::Task_Show, ShowTask);
XRT_GUEST_ROUTINE(sym::Task_Finish, FinishTask);
XRT_GUEST_ROUTINE(sym::Task_Suspend, SuspendTask);
XRT_GUEST_ROUTINE(sym::Task_Resume, ResumeTask);
XRT_GUEST_ROUTINE(sym::NewDeleteAllTask, NewDeleteAllTask);
XRT_GUEST_ROUTINE(sym::NewHideTask, NewHideTask);
XRT_GUEST_ROUTINE(sym::NewShowTask, NewShowTask);
XRT_GUEST_ROUTINE(sym::NewFinishTask, NewFinishTask);
XRT_GUEST_ROUTINE(sym::NewSuspendTask, NewSuspendTask);
XRT_GUEST_ROUTINE(sym::NewResumeTask, NewResumeTask);

}  // namespace orvane::main_image
