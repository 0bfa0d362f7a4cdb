// The play-once task: construction, its two states, the deferred end and
// destruction.

#include "generated/default/widgets/play_once_task.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/widgets/model_blocks.h"

namespace orvane::main_image {

// The block name is the caller's copy: the task keeps its own and frees the
// caller's.
gp<PlayOnceTask> PlayOnceTaskConstructor(GuestContext& c, gp<PlayOnceTask> task, uint32_t target,
                                         gp<GuestString> block_name) {
  ConstructTaskGroup(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::PlayOnceTask_vtable);
  task->target = target;
  const gp<GuestString> name = task.at<GuestString>(offsetof(PlayOnceTask, block_name));
  MakeEmpty(name);
  AssignString(c, name, block_name);
  ReleaseString(c, block_name);
  task->state_routine = c.Address(sym::PlayOnceTask_Start);
  return task;
}

void PlayOnceTaskDestructor(GuestContext& c, gp<PlayOnceTask> task) {
  task->group.task.vtable = c.Address(sym::PlayOnceTask_vtable);
  ReleaseString(c, task.at<GuestString>(offsetof(PlayOnceTask, block_name)));
  DestroyGroupLists(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::Task_vtable);
}

void StartPlayOnce(GuestContext& c, gp<PlayOnceTask> task) {
  task->state_routine = c.Address(sym::PlayOnceTask_Wait);
}

// Starts the block until the model stands on it, then waits for it to end.
// A model without a block of that name never stands on it: the block is
// started again every update and the task never finishes, so a caller
// names a block the model carries.
void WaitPlayOnce(GuestContext& c, gp<PlayOnceTask> task) {
  const gp<AnimatedLayout> list = EntryListOf(task->target);
  const gp<GuestString> name = task.at<GuestString>(offsetof(PlayOnceTask, block_name));
  if (!SameText(c, PrimaryBlockOf(list), name)) {
    StartBlock(c, list, TextOf(name), kBlockStart);
    return;
  }
  if (list->block_applied) return;

  if (TextIs(c, name, c.Address(sym::PlayOnceTask_HideName))) ShowModel(task->target, false);
  task->state_routine = c.Address(sym::PlayOnceTask_Finish);
}

XRT_GUEST_ROUTINE(sym::PlayOnceTask_PlayOnceTask, PlayOnceTaskConstructor);
XRT_GUEST_ROUTINE(sym::PlayOnceTask_Destructor, PlayOnceTaskDestructor);
XRT_GUEST_ROUTINE(sym::PlayOnceTask_DeletingDestructor, DeleteWithBody<PlayOnceTaskDestructor>);
XRT_GUEST_ROUTINE(sym::PlayOnceTask_Start, StartPlayOnce);
XRT_GUEST_ROUTINE(sym::PlayOnceTask_Wait, WaitPlayOnce);
XRT_GUEST_ROUTINE(sym::PlayOnceTask_Finish, FinishWidget);

}  // namespace orvane::main_image
