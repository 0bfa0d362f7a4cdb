#pragma once
// The engine's task model: every object that lives across frames is a task,
// held and stepped by a task list.

#include "generated/default/image.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

// Task states.
inline constexpr int32_t kTaskRunning = 0;
inline constexpr int32_t kTaskSuspended = 1;
inline constexpr int32_t kTaskFinished = 2;

// Virtual slots of every task.
inline constexpr uint32_t kTaskSlotDeletingDestructor = 0;
inline constexpr uint32_t kTaskSlotUpdate = 1;
inline constexpr uint32_t kTaskSlotDraw = 2;

// Flags of a deleting destructor: free the object after destroying it.
inline constexpr uint32_t kDeleteObject = 1;

struct Task {
  be<uint32_t> vtable;
  be_gp<Task> next;  // next task of the owning list, 0 for the last
  be<int32_t> state;
  uint8_t hidden;
  uint8_t list_flag;
  uint8_t finish_when_empty;  // lists only
  uint8_t system_list_flag;
};
XRT_CHECK_OFFSET(Task, vtable, 0);
XRT_CHECK_OFFSET(Task, next, 4);
XRT_CHECK_OFFSET(Task, state, 8);
XRT_CHECK_OFFSET(Task, hidden, 12);
XRT_CHECK_OFFSET(Task, list_flag, 13);
XRT_CHECK_OFFSET(Task, finish_when_empty, 14);
XRT_CHECK_OFFSET(Task, system_list_flag, 15);
XRT_CHECK_SIZE(Task, 16);

// A task that owns a singly linked list of tasks.
struct TaskList {
  Task task;
  be_gp<Task> head;
  // The word the next appended task is stored into: head while the list is
  // empty, else the last task's next field.
  be_gp<be_gp<Task>> tail_link;
  be<uint32_t> reserved;
};
XRT_CHECK_OFFSET(TaskList, head, 16);
XRT_CHECK_OFFSET(TaskList, tail_link, 20);
XRT_CHECK_OFFSET(TaskList, reserved, 24);
XRT_CHECK_SIZE(TaskList, 28);

inline gp<be_gp<Task>> NextFieldOf(gp<Task> task) {
  return task.at<be_gp<Task>>(offsetof(Task, next));
}
inline gp<be_gp<Task>> HeadFieldOf(gp<TaskList> list) {
  return list.at<be_gp<Task>>(offsetof(TaskList, head));
}

// Builds an empty list in place: the list's virtual table, state 0, bytes
// +12 to +15 zero, head 0, tail link at head.
void ConstructList(GuestContext& c, gp<TaskList> list, DataSymbol vtable);
// Links a task at the tail (what every owner writes in line).
void LinkAtTail(gp<TaskList> list, gp<Task> task);
// Destroys an embedded list: the bare list's virtual table, every task
// deleted, then the bare task's virtual table.
void DestroyList(GuestContext& c, gp<TaskList> list);
// Calls a task's deleting destructor with flags 1.
void DeleteTask(GuestContext& c, gp<Task> task);

void DeleteAllTasks(GuestContext& c, gp<TaskList> list);
void RemoveTask(GuestContext& c, gp<TaskList> list, gp<Task> task);
void AppendTask(GuestContext& c, gp<TaskList> list, gp<Task> task);
void PrependTask(GuestContext& c, gp<TaskList> list, gp<Task> task);
void DestroyTaskList(GuestContext& c, gp<TaskList> list);
void DrawChildren(GuestContext& c, gp<TaskList> list, uint32_t argument);
void DrawFirstChild(GuestContext& c, gp<TaskList> list, uint32_t argument);

}  // namespace orvane::main_image
