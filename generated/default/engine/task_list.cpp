#include "generated/default/engine/task_list.h"

namespace orvane::main_image {
namespace {

gp<be_gp<Task>> NextFieldOf(gp<Task> task) { return task.at<be_gp<Task>>(offsetof(Task, next)); }

}  // namespace

void UpdateParallelList(GuestContext& c, gp<TaskList> list) {
  gp<be_gp<Task>> link = list.at<be_gp<Task>>(offsetof(TaskList, head));
  gp<Task> current = link->get();
  while (current) {
    if (current->state == kTaskRunning) c.CallVirtual(current, kTaskSlotUpdate);
    // The state is read again: the update may have finished the task.
    if (current->state == kTaskFinished) {
      *link = current->next.get();
      c.CallVirtual(current, kTaskSlotDeletingDestructor, uint32_t{1});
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

XRT_GUEST_ROUTINE(sym::ParallelList_Update, UpdateParallelList);

}  // namespace orvane::main_image
