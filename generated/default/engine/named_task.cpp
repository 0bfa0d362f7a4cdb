/*
 * Wraps one child task in a root group together with a name and an optional owned block. The child
 * sits in the parallel list, and whether that list is empty decides the rest: an empty list makes
 * the step finish the wrapper and the draw do nothing. The group's update calls the step only
 * while the sequence list is empty, so queued actions put off the finish. Both the factory and the
 * constructor release the name string they are given.
 */
#include "generated/default/engine/named_task.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/graphics/draw_context.h"

namespace orvane::main_image {

gp<NamedTask> NamedTaskConstructor(GuestContext& c, gp<NamedTask> task, gp<GuestString> name,
                                   uint32_t owned, gp<Task> child) {
  const gp<TaskGroup> group = task.at<TaskGroup>();
  ConstructTaskGroup(c, group);
  MakeEmpty(task.at<GuestString>(offsetof(NamedTask, name)));
  // ConstructTaskGroup writes the plain group table, so this class's table has to be set after it.
  task->group.task.vtable = c.Address(sym::NamedTask_vtable);
  *c.Data<be_gp<TaskGroup>>(sym::CurrentRootGroup) = group;
  AssignString(c, task.at<GuestString>(offsetof(NamedTask, name)), name);
  task->owned = owned;
  task->child = child;
  // A missing child (its allocation failed) is not linked: the task then
  // finishes in its first update.
  if (child) LinkAtTail(ParallelOf(group), child);
  ReleaseString(c, name);
  return task;
}

void NamedTaskDestructor(GuestContext& c, gp<NamedTask> task) {
  // The table steps back one class at a time as each layer is taken down: the owned block and the
  // name go first, then the group's lists.
  task->group.task.vtable = c.Address(sym::NamedTask_vtable);
  if (task->owned) GuestDelete(c, task->owned);
  ReleaseString(c, task.at<GuestString>(offsetof(NamedTask, name)));
  task->group.task.vtable = c.Address(sym::RootTaskGroup_vtable);
  DestroyGroupLists(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::Task_vtable);
}

gp<NamedTask> CreateNamedTask(GuestContext& c, gp<GuestString> name, uint32_t owned, gp<Task> child) {
  gp<NamedTask> task = GuestNew<NamedTask>(c, sizeof(NamedTask));
  if (task) {
    // The constructor releases the string passed to it, so it gets a copy held in this stack
    // frame. The caller's own string is released below, also when the allocation failed.
    StackFrame frame(c.ctx, c.base, sizeof(GuestString));
    const gp<GuestString> copy = frame.Alloc<GuestString>();
    MakeEmpty(copy);
    AssignString(c, copy, name);
    task = NamedTaskConstructor(c, task, copy, owned, child);
  }
  ReleaseString(c, name);
  return task;
}

// The group calls this before it updates the parallel list, so a child that leaves the list during
// that update is noticed in the next frame.
void NamedTaskStep(GuestContext&, gp<NamedTask> task) {
  if (!task->group.parallel.head.get()) task->group.task.state = kTaskFinished;
}

void NamedTaskDraw(GuestContext& c, gp<NamedTask> task, uint32_t) {
  // +104 still names the child after the list has deleted it: draw only
  // while the child is in the list.
  if (!task->group.parallel.head.get()) return;
  const uint32_t clear = *c.Data<uint8_t>(sym::SpriteBatchClearFlag);
  DrawTaskToTexture(c, TheDrawContext(c)->draw_target, task->child, gp<TextureRecord>(), clear);
}

XRT_GUEST_ROUTINE(sym::NamedTask_NamedTask, NamedTaskConstructor);
XRT_GUEST_ROUTINE(sym::NamedTask_Destructor, NamedTaskDestructor);
XRT_GUEST_ROUTINE(sym::NamedTask_DeletingDestructor, DeleteWithBody<NamedTaskDestructor>);
XRT_GUEST_ROUTINE(sym::CreateNamedTask, CreateNamedTask);
XRT_GUEST_ROUTINE(sym::NamedTask_Step, NamedTaskStep);
XRT_GUEST_ROUTINE(sym::NamedTask_Draw, NamedTaskDraw);

}  // namespace orvane::main_image
