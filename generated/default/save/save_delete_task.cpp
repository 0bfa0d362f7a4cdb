// Deleting an entry: removes it from the save container and writes the
// whole save file back. It asks nothing and shows nothing; the creator
// learns the outcome from its result word.
//
//   Life   SaveDeleteTask::SaveDeleteTask, SaveDeleteTask::~SaveDeleteTask
//   Steps  SaveDeleteTask::DeleteState, SaveDeleteTask::FinishState

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/save/save_flows.h"
#include "generated/default/save/save_tasks.h"

namespace orvane::main_image {
namespace {

// Reported when DeleteSaveEntry gives anything but kContainerDone; no write is queued in that
// case.
constexpr int32_t kDeleteRefused = 3;
constexpr SaveTaskTexts kDeleteTaskTexts{sym::SaveDeleteTask_FileNameHead, sym::SaveDeleteTask_FileNameTail,
                                         sym::SaveDeleteTask_DisplayName};

gp<GuestString> DeleteFileName(gp<SaveDeleteTask> task) {
  return task.at<GuestString>(offsetof(SaveDeleteTask, file_name));
}
gp<GuestString> DeleteDisplayName(gp<SaveDeleteTask> task) {
  return task.at<GuestString>(offsetof(SaveDeleteTask, display_name));
}

}  // namespace

// The entry index and the address of the creator's result word are only stored here; the deletion
// waits until DeleteState runs. Both strings are made empty before BuildSaveTaskNames is handed
// them to fill.
gp<SaveDeleteTask> SaveDeleteTaskConstructor(GuestContext& c, gp<SaveDeleteTask> task, int32_t entry_index,
                                             uint32_t result_out) {
  ConstructSaveTask(c, task.at<TaskGroup>(), sym::SaveDeleteTask_vtable);
  task->entry_index = entry_index;
  task->result_out = result_out;
  MakeEmpty(DeleteFileName(task));
  MakeEmptyWide(DeleteDisplayName(task));
  BuildSaveTaskNames(c, DeleteFileName(task), DeleteDisplayName(task), kDeleteTaskTexts);
  SelectSaveDataSlot(c);
  task->state_routine = c.Address(sym::SaveDeleteTask_DeleteState);
  return task;
}

void SaveDeleteTaskDestructor(GuestContext& c, gp<SaveDeleteTask> task) {
  // Puts this class's own table back before the shared teardown, which also gets both name
  // strings.
  task->group.task.vtable = c.Address(sym::SaveDeleteTask_vtable);
  DestroySaveTask(c, task.at<TaskGroup>(), DeleteFileName(task), DeleteDisplayName(task));
}

// The entry leaves the container before the write: a failed write leaves
// the container without it too.
void DeleteEntryState(GuestContext& c, gp<SaveDeleteTask> task) {
  // With no container the flow ends without a report, so the creator's result word keeps whatever
  // it held before.
  if (!TheSaveContainer(c)) {
    FinishSaveFlow(c, task.at<TaskGroup>());
    return;
  }
  if (DeleteSaveEntry(c, task->entry_index) != kContainerDone) {
    ReportSaveStatus(task->result_out, kDeleteRefused);
    FinishSaveFlow(c, task.at<TaskGroup>());
    return;
  }
  // The write gets the address of the task's own status field, which outlives this call.
  // FinishState later reads the outcome from there.
  QueueContainerWrite(c, task.at<TaskGroup>(), DeleteFileName(task), DeleteDisplayName(task),
                      task.address() + uint32_t(offsetof(SaveDeleteTask, status)));
  task->state_routine = c.Address(sym::SaveDeleteTask_FinishState);
}

// Passes on what the queued write left in status, so it must not run before that write is done.
// The report goes out before the task's own deletion is queued.
void FinishDeleteState(GuestContext& c, gp<SaveDeleteTask> task) {
  ReportSaveStatus(task->result_out, task->status);
  FinishSaveFlow(c, task.at<TaskGroup>());
}

// States are reached through the address in state_routine, not by a direct call, so a new state
// needs its own binding here.
XRT_GUEST_ROUTINE(sym::SaveDeleteTask_SaveDeleteTask, SaveDeleteTaskConstructor);
XRT_GUEST_ROUTINE(sym::SaveDeleteTask_Destructor, SaveDeleteTaskDestructor);
XRT_GUEST_ROUTINE(sym::SaveDeleteTask_DeletingDestructor, DeleteWithBody<SaveDeleteTaskDestructor>);
XRT_GUEST_ROUTINE(sym::SaveDeleteTask_DeleteState, DeleteEntryState);
XRT_GUEST_ROUTINE(sym::SaveDeleteTask_FinishState, FinishDeleteState);

constexpr auto kSaveDeleteTaskTable = TaskGroupTable(sym::SaveDeleteTask_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::SaveDeleteTask_vtable, FillRoutineTable<kSaveDeleteTaskTable>);

}  // namespace orvane::main_image
