#pragma once
// Task groups: a task that joins a sequence list (queued actions, one after
// another) and a parallel list (lasting children). Scene roots, named tasks,
// layers and most front-end objects are groups.

#include <array>

#include "generated/default/engine/task_list.h"

namespace orvane::main_image {

// The group's own step, called while no queued action is pending.
inline constexpr uint32_t kTaskGroupSlotStep = 3;

// The virtual table of a task-group class, in slot order: the class's
// deleting destructor, the group's update and draw, and its step (for a
// state-machine task, the routine that runs its current state routine).
constexpr std::array<CodeSymbol, 4> TaskGroupTable(CodeSymbol destructor, CodeSymbol step) {
  return {destructor, sym::TaskGroup_Update, sym::TaskGroup_Draw, step};
}

struct TaskGroup {
  Task task;
  TaskList sequence;
  TaskList parallel;
};
XRT_CHECK_OFFSET(TaskGroup, sequence, 16);
XRT_CHECK_OFFSET(TaskGroup, parallel, 44);
XRT_CHECK_SIZE(TaskGroup, 72);

struct Vec2 {
  be<float> x;
  be<float> y;
};
XRT_CHECK_SIZE(Vec2, 8);

// A group that starts hidden and knows its size.
struct Layer {
  TaskGroup group;
  be<float> width;
  be<float> height;
};
XRT_CHECK_OFFSET(Layer, width, 72);
XRT_CHECK_OFFSET(Layer, height, 76);
XRT_CHECK_SIZE(Layer, 80);

inline gp<TaskList> SequenceOf(gp<TaskGroup> group) {
  return group.at<TaskList>(offsetof(TaskGroup, sequence));
}

// Appends a task to the group's first list, the queue that holds back the
// group's state routine; a task that found no room (0) is not linked.
inline void QueueTask(gp<TaskGroup> group, gp<Task> task) {
  if (task) LinkAtTail(SequenceOf(group), task);
}
inline gp<TaskList> ParallelOf(gp<TaskGroup> group) {
  return group.at<TaskList>(offsetof(TaskGroup, parallel));
}

// Builds the group part in place: the group's virtual table, state 0,
// hidden 0, both lists empty with their +13 byte set. The group's own
// bytes +13 to +15 and its next link are left alone.
void ConstructTaskGroup(GuestContext& c, gp<TaskGroup> group);
// Destroys the parallel list, then the sequence list.
void DestroyGroupLists(GuestContext& c, gp<TaskGroup> group);

void TaskGroupConstructor(GuestContext& c, gp<TaskGroup> group);
void DrawTaskGroup(GuestContext& c, gp<TaskGroup> group, uint32_t argument);

void RootTaskGroupConstructor(GuestContext& c, gp<TaskGroup> group);
void RootTaskGroupDestructor(GuestContext& c, gp<TaskGroup> group);

void LayerConstructor(GuestContext& c, gp<Layer> layer);

}  // namespace orvane::main_image
