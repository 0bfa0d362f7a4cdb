// The widget base: construction and destruction, the result report, the
// definition look-up and the finish of the state machine, and the stubs
// through which a state routine word names a virtual state.
//
// A widget's update runs its state routine only while its queue (the
// sequence list) is empty, so whatever is queued there blocks the state
// machine until it has run.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/menu_screen.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/widgets/layer_slots.h"
#include "generated/default/widgets/widget.h"

namespace orvane::main_image {

gp<Widget> WidgetConstructor(GuestContext& c, gp<Widget> widget, uint32_t result_out, uint8_t start_hidden) {
  ConstructTaskGroup(c, widget.at<TaskGroup>());
  widget->group.task.vtable = c.Address(sym::Widget_vtable);
  widget->state_routine = c.Address(sym::Widget_LoadDefinitionStub);
  widget->display_node = 0;
  widget->name_word = 0;
  MakeEmpty(widget.at<GuestString>(offsetof(Widget, name)));
  widget->definition = 0;
  widget->parts_object = 0;
  widget->named_item = 0;
  widget->content_list = 0;
  widget->first = result_out;
  widget->shown = start_hidden == 0 ? 1 : 0;
  widget->hide_animator = 0;
  widget->animator_frames = 0;

  const float size = ImageFloat(c, sym::WidgetDefaultSize);
  const float neutral = ImageFloat(c, sym::WidgetNeutral);
  const float rest = ImageFloat(c, sym::WidgetRestOffset);
  widget->size = MakeVec2(size, size);
  widget->position = MakeVec2(neutral, neutral);
  widget->offset = MakeVec2(rest, rest);
  widget->hidden_offset = MakeVec2(neutral, neutral);
  widget->shown_offset = widget->offset;
  return widget;
}

// The picture and everything else the widget made live in its lists.
void WidgetDestructor(GuestContext& c, gp<Widget> widget) {
  widget->group.task.vtable = c.Address(sym::Widget_vtable);
  ReleaseString(c, widget.at<GuestString>(offsetof(Widget, name)));
  DestroyGroupLists(c, widget.at<TaskGroup>());
  widget->group.task.vtable = c.Address(sym::Task_vtable);
}

void SetWidgetResult(GuestContext&, gp<Widget> widget, int32_t value) {
  if (const gp<be<int32_t>> result(widget->first); result) *result = value;
}

void CancelWidget(GuestContext& c, gp<Widget> widget) {
  widget->state_routine = c.Address(sym::Widget_FinishStub);
  c.CallVirtual(widget, kWidgetSlotSetResult, int32_t{-1});
}

void ConfirmWidget(GuestContext& c, gp<Widget> widget) {
  widget->state_routine = c.Address(sym::Widget_FinishStub);
  c.CallVirtual(widget, kWidgetSlotSetResult, int32_t{0});
}

void NotifyWidgetAux(GuestContext& c, gp<Widget> widget) {
  c.CallVirtual(widget, kWidgetSlotAux, uint32_t{0}, widget->aux_word.get());
}

// The build copies the position into the display node.
void SetWidgetPosition(GuestContext&, gp<Widget> widget, ByValue<Vec2> position) {
  widget->position = position.value;
}

void SetWidgetSizeTrimmed(GuestContext& c, gp<Widget> widget, ByValue<Vec2> size) {
  const float height = size.value.y.get() - ImageFloat(c, sym::WidgetSizeTrim);
  c.CallVirtual(widget, kWidgetSlotSetSize, ByValue<Vec2>{MakeVec2(size.value.x.get(), height)});
}

// The state every widget starts in: the first text-table slot with the
// widget's id gives the definition, no slot gives none.
void LoadWidgetDefinition(GuestContext& c, gp<Widget> widget) {
  widget->definition = TextTableRoot(c, uint32_t(widget->name_word.get()));
  widget->state_routine = c.Address(sym::Widget_BuildStub);
}

// Queues the widget's own end: once the queue holds the callback the state
// routine no longer runs. When the callback runs is read two ways. The
// widget's own account has it run at the widget's next update, so that the
// widget is deleted in the update after the one in which this state runs.
// The group's update runs the state step first and then its queue, so the
// callback queued here runs in the same update, ends the widget, and the
// parent's list deletes it as that update returns. The order of the step
// and the queue is the group update's own, so it holds: the widget goes in
// the update in which it finishes. Without room for the callback nothing is
// queued and the state runs again next update.
void FinishWidget(GuestContext& c, gp<TaskGroup> group) {
  const gp<Task> end(c.Call<uint32_t>(sym::NewCallbackTask, group, c.Address(sym::Task_Finish)));
  QueueTask(group, end);
}

CodeSymbol SlotStub(uint32_t slot) {
  static const CodeSymbol kStubs[] = {
      sym::ListScreen_LoadDefinitionStub, sym::ListScreen_BuildStub, sym::MenuScreen_LoadDefinitionStub,
      sym::Widget_LoadDefinitionStub,     sym::Widget_BuildStub,     sym::Widget_AppearStub,
      sym::Widget_IdleStub,               sym::MenuScreen_CancelStub, sym::CompositeWidget_DoneState,
      sym::Widget_FinishStub,             sym::CompositeWidget_ChildState,
      sym::PlaySelectScreen_CheckContentStub, sym::PlaySelectScreen_CheckContentFilesStub,
      sym::PlaySelectScreen_ShowMarketplaceStub, sym::PlaySelectScreen_WaitMarketplaceStub,
      sym::PlaySelectScreen_EndStepStub,
  };
  return kStubs[slot - kListSlotLoadDefinition];
}

namespace {

template <uint32_t kSlot>
void RunStateSlot(GuestContext& c, gp<Task> object) {
  c.CallVirtual(object, kSlot);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Widget_Widget, WidgetConstructor);
XRT_GUEST_ROUTINE(sym::Widget_Destructor, WidgetDestructor);
XRT_GUEST_ROUTINE(sym::Widget_DeletingDestructor, DeleteWithBody<WidgetDestructor>);
XRT_GUEST_ROUTINE(sym::Widget_SetResult, SetWidgetResult);
XRT_GUEST_ROUTINE(sym::Widget_Cancel, CancelWidget);
XRT_GUEST_ROUTINE(sym::Widget_Confirm, ConfirmWidget);
XRT_GUEST_ROUTINE(sym::Widget_NotifyAux, NotifyWidgetAux);
XRT_GUEST_ROUTINE(sym::Widget_SetPosition, SetWidgetPosition);
XRT_GUEST_ROUTINE(sym::Widget_SetSizeTrimmed, SetWidgetSizeTrimmed);
XRT_GUEST_ROUTINE(sym::Widget_LoadDefinition, LoadWidgetDefinition);
XRT_GUEST_ROUTINE(sym::Widget_Finish, FinishWidget);
XRT_GUEST_ROUTINE(sym::Widget_LoadDefinitionStub, RunStateSlot<kWidgetSlotLoadDefinition>);
XRT_GUEST_ROUTINE(sym::Widget_BuildStub, RunStateSlot<kWidgetSlotBuild>);
XRT_GUEST_ROUTINE(sym::Widget_AppearStub, RunStateSlot<kWidgetSlotAppear>);
XRT_GUEST_ROUTINE(sym::Widget_IdleStub, RunStateSlot<kWidgetSlotIdle>);
XRT_GUEST_ROUTINE(sym::Widget_FinishStub, RunStateSlot<kWidgetSlotFinish>);
// The stubs of the states the screen classes fill.
XRT_GUEST_ROUTINE(sym::ListScreen_LoadDefinitionStub, RunStateSlot<kListSlotLoadDefinition>);
XRT_GUEST_ROUTINE(sym::ListScreen_BuildStub, RunStateSlot<kListSlotBuild>);
XRT_GUEST_ROUTINE(sym::MenuScreen_LoadDefinitionStub, RunStateSlot<kMenuSlotLoadDefinition>);
XRT_GUEST_ROUTINE(sym::MenuScreen_CancelStub, RunStateSlot<kMenuSlotCancel>);
XRT_GUEST_ROUTINE(sym::CompositeWidget_DoneState, RunStateSlot<kMenuSlotClose>);
XRT_GUEST_ROUTINE(sym::CompositeWidget_ChildState, RunStateSlot<17>);
XRT_GUEST_ROUTINE(sym::PlaySelectScreen_CheckContentStub, RunStateSlot<18>);
XRT_GUEST_ROUTINE(sym::PlaySelectScreen_CheckContentFilesStub, RunStateSlot<19>);
XRT_GUEST_ROUTINE(sym::PlaySelectScreen_ShowMarketplaceStub, RunStateSlot<20>);
XRT_GUEST_ROUTINE(sym::PlaySelectScreen_WaitMarketplaceStub, RunStateSlot<21>);
XRT_GUEST_ROUTINE(sym::PlaySelectScreen_EndStepStub, RunStateSlot<22>);

}  // namespace orvane::main_image
