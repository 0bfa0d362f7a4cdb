// The storage check task's states: request the selector, wait until it has
// closed, then have the task removed.

#include "generated/default/frontend/storage_check_task.h"

#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/services/console_parts.h"

namespace orvane::main_image {

gp<StorageCheckTask> StorageCheckTaskConstructor(GuestContext& c, gp<StorageCheckTask> task, uint32_t changed_flag) {
  ConstructTaskGroup(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::StorageCheckTask_vtable);
  task->changed_flag = changed_flag;
  if (changed_flag) *gp<be<uint32_t>>(changed_flag) = 0;
  task->state_routine = c.Address(sym::StorageCheckTask_RequestState);
  task->device_at_start = CurrentStorageDevice(c);
  return task;
}

// A device that no longer answers is dropped before the selector opens, so
// that choosing it again counts as a change.
void StorageCheckRequestState(GuestContext& c, gp<StorageCheckTask> task) {
  const gp<StorageDevice> request = StorageDeviceObject(c);
  if (request && request->state == kStorageDeviceChosen) {
    if (const uint32_t device = request->device_id; device && !ReadDeviceData(c, device)) {
      request->device_id = 0;
    }
    request->selector_flags = kStorageSelectorFlags;
    request->state = kDeviceRequestPending;
  }
  task->state_routine = c.Address(sym::StorageCheckTask_WaitState);
}

// No time-out: the task waits as long as the selector is up.
void StorageCheckWaitState(GuestContext& c, gp<StorageCheckTask> task) {
  uint32_t device = 0;
  if (!SettledStorageDevice(c, device)) return;
  if (device != task->device_at_start && task->changed_flag) {
    *gp<be<uint32_t>>(task->changed_flag) = 1;
  }
  task->state_routine = c.Address(sym::StorageCheckTask_FinishState);
}

// The state stays: a frame that runs it again before the task is removed
// queues another callback. Without a callback task nothing is queued and
// the next frame tries again.
void StorageCheckFinishState(GuestContext& c, gp<StorageCheckTask> task) {
  const gp<Task> finish = NewCallback(c, task.address(), sym::Task_Finish);
  QueueTask(task.at<TaskGroup>(), finish);
}

void StorageCheckTaskDestructor(GuestContext& c, gp<StorageCheckTask> task) {
  task->group.task.vtable = c.Address(sym::StorageCheckTask_vtable);
  DestroyGroupLists(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::Task_vtable);
}

XRT_GUEST_ROUTINE(sym::StorageCheckTask_StorageCheckTask, StorageCheckTaskConstructor);
XRT_GUEST_ROUTINE(sym::StorageCheckTask_RequestState, StorageCheckRequestState);
XRT_GUEST_ROUTINE(sym::StorageCheckTask_WaitState, StorageCheckWaitState);
XRT_GUEST_ROUTINE(sym::StorageCheckTask_FinishState, StorageCheckFinishState);
XRT_GUEST_ROUTINE(sym::StorageCheckTask_Destructor, StorageCheckTaskDestructor);
XRT_GUEST_ROUTINE(sym::StorageCheckTask_DeletingDestructor, DeleteWithBody<StorageCheckTaskDestructor>);

constexpr auto kStorageCheckTaskTable = TaskGroupTable(sym::StorageCheckTask_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::StorageCheckTask_vtable, FillRoutineTable<kStorageCheckTaskTable>);

}  // namespace orvane::main_image
