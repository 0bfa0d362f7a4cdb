/*
 * Gives a task two child lists and decides when its own step may run. An update calls the step
 * only if the sequence list is empty, then updates the sequence and parallel lists, so queued
 * actions hold back the step but not the lasting children. Root groups also record themselves in a
 * global word, and layers add a size and start hidden. Each derived constructor builds the group
 * part first and then overwrites the table and any fields that differ.
 */
#include "generated/default/engine/task_group.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"

namespace orvane::main_image {

void ConstructTaskGroup(GuestContext& c, gp<TaskGroup> group) {
  group->task.vtable = c.Address(sym::TaskGroup_vtable);
  group->task.state = kTaskRunning;
  group->task.hidden = 0;
  ConstructList(c, SequenceOf(group), sym::SequenceList_vtable);
  ConstructList(c, ParallelOf(group), sym::ParallelList_vtable);
  group->sequence.task.list_flag = 1;
  group->parallel.task.list_flag = 1;
}

// Works in the reverse of construction order and leaves the group's table alone, which lets it
// serve as the whole destructor body of a plain group.
void DestroyGroupLists(GuestContext& c, gp<TaskGroup> group) {
  DestroyList(c, ParallelOf(group));
  DestroyList(c, SequenceOf(group));
}

void TaskGroupConstructor(GuestContext& c, gp<TaskGroup> group) { ConstructTaskGroup(c, group); }

namespace {

// Reached only through the group's virtual slot.
void UpdateTaskGroup(GuestContext& c, gp<TaskGroup> group) {
  // The list is tested before the step runs. A task that the step queues is therefore already in
  // the list when the sequence is updated just below, in the same frame.
  if (!group->sequence.head.get()) c.CallVirtual(group, kTaskGroupSlotStep);
  if (group->sequence.task.state == kTaskRunning) c.CallVirtual(SequenceOf(group), kTaskSlotUpdate);
  // Each list has its own state, so one can be suspended while the other goes on.
  if (group->parallel.task.state == kTaskRunning) c.CallVirtual(ParallelOf(group), kTaskSlotUpdate);
}

}  // namespace

void DrawTaskGroup(GuestContext& c, gp<TaskGroup> group, uint32_t argument) {
  // Queued actions draw over the lasting children.
  if (!group->parallel.task.hidden) c.CallVirtual(ParallelOf(group), kTaskSlotDraw, argument);
  if (!group->sequence.task.hidden) c.CallVirtual(SequenceOf(group), kTaskSlotDraw, argument);
}

// The global word holds one group, so the root built last replaces the one before it.
void RootTaskGroupConstructor(GuestContext& c, gp<TaskGroup> group) {
  ConstructTaskGroup(c, group);
  group->task.vtable = c.Address(sym::RootTaskGroup_vtable);
  *c.Data<be_gp<TaskGroup>>(sym::CurrentRootGroup) = group;
}

void RootTaskGroupDestructor(GuestContext& c, gp<TaskGroup> group) {
  // The current-root word keeps the group's address.
  group->task.vtable = c.Address(sym::RootTaskGroup_vtable);
  DestroyGroupLists(c, group);
  group->task.vtable = c.Address(sym::Task_vtable);
}

void LayerConstructor(GuestContext& c, gp<Layer> layer) {
  ConstructTaskGroup(c, layer.at<TaskGroup>());
  layer->group.task.vtable = c.Address(sym::Layer_vtable);
  // This must follow ConstructTaskGroup, which clears the byte. Hiding does not change the state,
  // so a hidden layer can still be updated.
  layer->group.task.hidden = 1;
  const float size = *c.Data<be<float>>(sym::ZeroFloat);
  layer->width = size;
  layer->height = size;
}

void LayerConstructorWithSize(GuestContext& c, gp<Layer> layer, ByValue<Vec2> size) {
  ConstructTaskGroup(c, layer.at<TaskGroup>());
  layer->group.task.vtable = c.Address(sym::Layer_vtable);
  layer->group.task.hidden = 1;
  // The size comes from the caller here: a size of 320 by 240 puts 320 in width and 240 in height.
  layer->width = size.value.x.get();
  layer->height = size.value.y.get();
}

XRT_GUEST_ROUTINE(sym::TaskGroup_TaskGroup, TaskGroupConstructor);
XRT_GUEST_ROUTINE(sym::TaskGroup_Update, UpdateTaskGroup);
XRT_GUEST_ROUTINE(sym::TaskGroup_Draw, DrawTaskGroup);
XRT_GUEST_ROUTINE(sym::TaskGroup_DeletingDestructor, DeleteWithBody<DestroyGroupLists>);
XRT_GUEST_ROUTINE(sym::RootTaskGroup_RootTaskGroup, RootTaskGroupConstructor);
XRT_GUEST_ROUTINE(sym::RootTaskGroup_Destructor, RootTaskGroupDestructor);
XRT_GUEST_ROUTINE(sym::RootTaskGroup_DeletingDestructor, DeleteWithBody<RootTaskGroupDestructor>);
XRT_GUEST_ROUTINE(sym::Layer_Layer, LayerConstructor);
XRT_GUEST_ROUTINE(sym::Layer_LayerWithSize, LayerConstructorWithSize);

}  // namespace orvane::main_image
