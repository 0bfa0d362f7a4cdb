// The definition scene task: load, step, finish and destroy.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/scene/definition_scene.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

// Bits 0 and 3 of the press mask; the step tests for a nonzero overlap, so either button alone
// counts.
constexpr uint32_t kAdvanceButtons = 0x9;

// Passed as an explicit character count, so it has to change together with the path text.
constexpr uint32_t kDefinitionPathLength = 15;
constexpr uint32_t kReadFlags = 0x800000;

}  // namespace

// The group is constructed first and its vtable replaced afterwards. The counter is not set here:
// BuildState zeroes it before the first timed state reads it.
void DefinitionSceneConstructor(GuestContext& c, gp<DefinitionSceneTask> task) {
  ConstructTaskGroup(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::DefinitionSceneTask_vtable);
  task->advance = 0;
  task->state_routine = c.Address(sym::DefinitionSceneTask_LoadState);
  // Cleared so that a task destroyed before its read completed finds no tree.
  task->tree = 0;
}

// The press is latched before the state runs, so it acts in the same step and stays set until a
// show state clears it. Pressed during the first hold, it ends the hold, cuts the fade-out and
// completes the second fade-in, one state per step.
void DefinitionSceneStep(GuestContext& c, gp<DefinitionSceneTask> task) {
  if (ControllerButtons(c, kAllPads).pressed & kAdvanceButtons) task->advance = 1;
  c.Call(task->state_routine.get(), task);
}

void DefinitionSceneLoadState(GuestContext& c, gp<DefinitionSceneTask> task) {
  {
    StackFrame frame(c.ctx, c.base, sizeof(GuestString));
    const gp<GuestString> path = frame.Alloc<GuestString>();
    MakeEmpty(path);
    AssignChars(c, path, c.Address(sym::DefinitionScenePath), kDefinitionPathLength);
    // The result goes straight into the task's tree field, which BuildState then tests for zero.
    c.Call(sym::FileRequestQueue_Submit, FrontEndServiceHub(c)->file_queue.get(), path,
           task.address() + uint32_t(offsetof(DefinitionSceneTask, tree)), uint32_t{0}, uint32_t{1},
           uint32_t{0}, kReadFlags);
  }
  QueueTask(task.at<TaskGroup>(), c.Call<gp<Task>>(sym::FileRequest_New));
  task->state_routine = c.Address(sym::DefinitionSceneTask_BuildState);
}

// Reached after the second fade-out, or directly from BuildState when there is no tree.
void DefinitionSceneFinishState(GuestContext& c, gp<DefinitionSceneTask> task) {
  QueueTask(task.at<TaskGroup>(), NewCallback(c, task.address(), sym::Task_Finish));
}

void DefinitionSceneDestructor(GuestContext& c, gp<DefinitionSceneTask> task) {
  task->group.task.vtable = c.Address(sym::DefinitionSceneTask_vtable);
  if (task->tree) {
    c.Call(sym::DeletePackedTree, task->tree.get());
    task->tree = 0;
  }
  DestroyGroupLists(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::Task_vtable);
}

XRT_GUEST_ROUTINE(sym::DefinitionSceneTask_DefinitionSceneTask, DefinitionSceneConstructor);
XRT_GUEST_ROUTINE(sym::DefinitionSceneTask_Step, DefinitionSceneStep);
XRT_GUEST_ROUTINE(sym::DefinitionSceneTask_LoadState, DefinitionSceneLoadState);
XRT_GUEST_ROUTINE(sym::DefinitionSceneTask_FinishState, DefinitionSceneFinishState);
XRT_GUEST_ROUTINE(sym::DefinitionSceneTask_Destructor, DefinitionSceneDestructor);
// Built from the same destructor body, so a change there applies to both entries.
XRT_GUEST_ROUTINE(sym::DefinitionSceneTask_DeletingDestructor, DeleteWithBody<DefinitionSceneDestructor>);

}  // namespace orvane::main_image
