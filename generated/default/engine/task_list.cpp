#include "generated/default/engine/task_list.h"

namespace orvane::main_image {

void ConstructList(GuestContext& c, gp<TaskList> list, DataSymbol vtable) {
  list->task.vtable = c.Address(vtable);
  list->task.state = kTaskRunning;
  list->task.hidden = 0;
  list->task.list_flag = 0;
  list->task.finish_when_empty = 0;
  list->task.system_list_flag = 0;
  list->head = gp<Task>();
  list->tail_link = HeadFieldOf(list);
}

void LinkAtTail(gp<TaskList> list, gp<Task> task) {
  *list->tail_link.get() = task;
  list->tail_link = NextFieldOf(task);
  task->next = gp<Task>();
}

void DestroyList(GuestContext& c, gp<TaskList> list) {
  list->task.vtable = c.Address(sym::TaskList_vtable);
  DeleteAllTasks(c, list);
  list->task.vtable = c.Address(sym::Task_vtable);
}

void DeleteTask(GuestContext& c, gp<Task> task) {
  c.CallVirtual(task, kTaskSlotDeletingDestructor, kDeleteObject);
}

void DeleteAllTasks(GuestContext& c, gp<TaskList> list) {
  // Head stays as it is until the end: a child's destructor must not use
  // the list.
  for (gp<Task> task = list->head; task;) {
    const gp<Task> next = task->next;
    DeleteTask(c, task);
    task = next;
  }
  list->tail_link = HeadFieldOf(list);
  list->head = gp<Task>();
}

void RemoveTask(GuestContext&, gp<TaskList> list, gp<Task> task) {
  gp<be_gp<Task>> link = HeadFieldOf(list);
  for (gp<Task> current = list->head; current; current = link->get()) {
    if (current == task) {
      *link = task->next.get();
      if (list->tail_link.get() == NextFieldOf(task)) list->tail_link = link;
      return;
    }
    link = NextFieldOf(current);
  }
}

void AppendTask(GuestContext&, gp<TaskList> list, gp<Task> task) { LinkAtTail(list, task); }

void PrependTask(GuestContext&, gp<TaskList> list, gp<Task> task) {
  if (!list->head.get()) list->tail_link = NextFieldOf(task);
  task->next = list->head.get();
  list->head = task;
}

void DestroyTaskList(GuestContext& c, gp<TaskList> list) { DestroyList(c, list); }

void DrawChildren(GuestContext& c, gp<TaskList> list, uint32_t argument) {
  for (gp<Task> task = list->head; task; task = task->next) {
    // The next link is read after the draw.
    if (!task->hidden) c.CallVirtual(task, kTaskSlotDraw, argument);
  }
}

void DrawFirstChild(GuestContext& c, gp<TaskList> list, uint32_t argument) {
  const gp<Task> first = list->head;
  if (first && !first->hidden) c.CallVirtual(first, kTaskSlotDraw, argument);
}

// The lists' updates are reached only through their virtual slots.
namespace {

// Updates every running child; finished children are unlinked and deleted
// in the same pass.
void UpdateParallelList(GuestContext& c, gp<TaskList> list) {
  gp<be_gp<Task>> link = HeadFieldOf(list);
  gp<Task> current = link->get();
  while (current) {
    if (current->state == kTaskRunning) c.CallVirtual(current, kTaskSlotUpdate);
    // The state is read again: the update may have finished the task.
    if (current->state == kTaskFinished) {
      *link = current->next.get();
      DeleteTask(c, current);
      current = link->get();
    } else {
      // The next link is read only now, so that a task the child appended
      // during its update is visited in this pass.
      link = NextFieldOf(current);
      current = link->get();
    }
  }
  list->tail_link = link;
  if (list->task.finish_when_empty && !list->head.get()) list->task.state = kTaskFinished;
}

// Runs only the first running child: a queue of actions.
void UpdateSequenceList(GuestContext& c, gp<TaskList> list) {
  const gp<be_gp<Task>> link = HeadFieldOf(list);
  gp<Task> current = link->get();
  while (current) {
    if (current->state == kTaskRunning) c.CallVirtual(current, kTaskSlotUpdate);
    const int32_t state = current->state;
    // The first running task holds the queue; the tail link stays.
    if (state == kTaskRunning) break;
    *link = current->next.get();
    // A suspended task leaves the queue but is not deleted: it belongs to
    // whoever holds it.
    if (state == kTaskFinished) DeleteTask(c, current);
    current = link->get();
  }
  if (!current) list->tail_link = link;
  if (list->task.finish_when_empty && !list->head.get()) list->task.state = kTaskFinished;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::TaskList_DeleteAll, DeleteAllTasks);
XRT_GUEST_ROUTINE(sym::TaskList_Remove, RemoveTask);
XRT_GUEST_ROUTINE(sym::TaskList_Append, AppendTask);
XRT_GUEST_ROUTINE(sym::TaskList_Prepend, PrependTask);
XRT_GUEST_ROUTINE(sym::TaskList_Destructor, DestroyTaskList);
XRT_GUEST_ROUTINE(sym::TaskList_DrawChildren, DrawChildren);
XRT_GUEST_ROUTINE(sym::SequenceList_DrawFirst, DrawFirstChild);
XRT_GUEST_ROUTINE(sym::ParallelList_Update, UpdateParallelList);
XRT_GUEST_ROUTINE(sym::SequenceList_Update, UpdateSequenceList);

}  // namespace orvane::main_image
