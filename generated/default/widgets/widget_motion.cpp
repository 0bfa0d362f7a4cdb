// The appear and hide motions of a built widget: the appear state, showing
// and hiding at run time, a class's own slide-out state, the hide task that
// carries a hide out beside the state machine, and the direct switch of the
// model's visibility.
//
// Both motions take thirteen frames (frame counter 0 to 12) and travel
// kAppearStep of the way per frame counter step. The picture they move is
// made by the build; a widget without a model or display node skips the
// writes to what it lacks.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/widgets/layer_slots.h"
#include "generated/default/widgets/widget.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// The row id no row text carries: the list's texts slide out.
constexpr int32_t kNoRowText = -1;

// hidden + t * (shown - hidden), each step rounded to single.
float AppearAt(float hidden, float shown, float t) { return hidden + t * (shown - hidden); }
// shown - t * (shown - hidden), each step rounded to single.
float HideAt(float hidden, float shown, float t) { return shown - t * (shown - hidden); }

float MotionFraction(GuestContext& c, int32_t frame) {
  return static_cast<float>(frame) * ImageFloat(c, sym::AppearStep);
}

// Advances the frame counter; true when the motion has just made its last
// step, in which case the counter starts over at 0.
bool StepMotionFrame(gp<Widget> widget) {
  const int32_t frame = widget->animator_frames.get();
  widget->animator_frames = AddWrap(frame, 1);
  if (frame < kWidgetMotionLastFrame) return false;
  widget->animator_frames = 0;
  return true;
}

void WidgetAppear(GuestContext& c, gp<Widget> widget) {
  if (!widget->shown) {
    ShowWidgetModel(widget, false);
    widget->state_routine = c.Address(sym::Widget_IdleStub);
    return;
  }

  const float t = MotionFraction(c, widget->animator_frames.get());
  const Vec2 offset = MakeVec2(AppearAt(widget->hidden_offset.x.get(), widget->shown_offset.x.get(), t),
                               AppearAt(widget->hidden_offset.y.get(), widget->shown_offset.y.get(), t));
  ShowWidgetModel(widget, true);
  MoveWidgetOffset(widget, offset);

  if (StepMotionFrame(widget)) widget->state_routine = c.Address(sym::Widget_IdleStub);
}

}  // namespace

// Cancels a running hide; a widget resting in Idle appears again from the
// frame the hide had reached.
void ShowWidget(GuestContext& c, gp<Widget> widget) {
  if (const gp<Task> hide(widget->hide_animator); hide) {
    hide->state = kTaskFinished;
    widget->hide_animator = 0;
  }
  if (widget->shown) return;
  widget->shown = 1;
  if (widget->state_routine == c.Address(sym::Widget_IdleStub)) {
    widget->state_routine = c.Address(sym::Widget_AppearStub);
  }
}

// The state routine is left alone; a running hide task goes on. Without
// room for a hide task the widget is marked hidden without the motion.
void HideWidget(GuestContext& c, gp<Widget> widget) {
  if (!widget->shown) return;
  widget->shown = 0;
  if (widget->hide_animator) return;
  const gp<WidgetGroup> hide = GuestNew<WidgetGroup>(c, sizeof(WidgetGroup));
  if (!hide) return;
  WidgetGroupConstructor(c, hide, widget.address());
  widget->hide_animator = hide.address();
  LinkAtTail(ParallelOf(widget.at<TaskGroup>()), hide.at<Task>());
}

// A class's own slide-out: the hide motion without hiding the model, which
// is left to the state of slot 17. Its first step hides the texts of the
// content list the widget keeps.
void WidgetSlideOutStep(GuestContext& c, gp<Widget> widget) {
  const int32_t frame = widget->animator_frames.get();
  if (frame == 0 && widget->content_list) {
    ShowListRowText(c, gp<ListWidget>(widget->content_list), uint32_t(kNoRowText), 0);
  }
  const float t = MotionFraction(c, frame);
  MoveWidgetOffset(widget, MakeVec2(HideAt(widget->hidden_offset.x.get(), widget->shown_offset.x.get(), t),
                                    HideAt(widget->hidden_offset.y.get(), widget->shown_offset.y.get(), t)));
  if (StepMotionFrame(widget)) widget->state_routine = c.Address(sym::CompositeWidget_ChildState);
}

// Without motion; showing puts the offset at rest but leaves the display
// node where it is. The ranking pages switch their highlight bar with this
// operation under another name, told there with one step more: hiding the
// frame graphic, or putting it back at its start offsets and showing it,
// also restarts the graphic's animation. Taken as a routine of its own, the
// bar would be switched with that restart, a step no description gives the
// fields of; taken as this one, as here, the bar is switched as the model
// is and no animation restarts: the model operation's own steps hold.
void SetWidgetModelVisible(GuestContext&, gp<Widget> widget, uint8_t visible) {
  if (!widget->named_item) return;
  if (visible) widget->offset = widget->shown_offset;
  ShowWidgetModel(widget, visible != 0);
}

// ---- The hide task --------------------------------------------------------

gp<WidgetGroup> WidgetGroupConstructor(GuestContext& c, gp<WidgetGroup> hide, uint32_t owner) {
  ConstructTaskGroup(c, hide.at<TaskGroup>());
  hide->group.task.vtable = c.Address(sym::WidgetGroup_vtable);
  hide->state_routine = c.Address(sym::WidgetGroup_Start);
  hide->owner = owner;
  return hide;
}

void WidgetGroupDestructor(GuestContext& c, gp<WidgetGroup> hide) {
  hide->group.task.vtable = c.Address(sym::WidgetGroup_vtable);
  if (const gp<Widget> owner(hide->owner); owner) owner->hide_animator = 0;
  DestroyGroupLists(c, hide.at<TaskGroup>());
  hide->group.task.vtable = c.Address(sym::Task_vtable);
}

void StartWidgetGroup(GuestContext& c, gp<WidgetGroup> hide) {
  if (const gp<Widget> owner(hide->owner); owner) {
    owner->animator_frames = 0;
    hide->state_routine = c.Address(sym::WidgetGroup_Move);
    return;
  }
  hide->state_routine = c.Address(sym::WidgetGroup_End);
}

void MoveWidgetGroup(GuestContext& c, gp<WidgetGroup> hide) {
  const gp<Widget> owner(hide->owner);
  const float t = MotionFraction(c, owner->animator_frames.get());
  MoveWidgetOffset(owner, MakeVec2(HideAt(owner->hidden_offset.x.get(), owner->shown_offset.x.get(), t),
                                   HideAt(owner->hidden_offset.y.get(), owner->shown_offset.y.get(), t)));
  if (!StepMotionFrame(owner)) return;
  ShowWidgetModel(owner, false);
  hide->state_routine = c.Address(sym::WidgetGroup_End);
}

// The task ends itself through its own queue, so its states stop at once
// and the owner's list deletes it after its next update. Without room for
// the callback the state runs again next update.
void EndWidgetGroup(GuestContext& c, gp<WidgetGroup> hide) {
  const gp<Task> end(c.Call<uint32_t>(sym::NewCallbackTask, hide, c.Address(sym::Task_Finish)));
  QueueTask(hide.at<TaskGroup>(), end);
}

XRT_GUEST_ROUTINE(sym::Widget_Appear, WidgetAppear);
XRT_GUEST_ROUTINE(sym::Widget_Show, ShowWidget);
XRT_GUEST_ROUTINE(sym::Widget_Hide, HideWidget);
XRT_GUEST_ROUTINE(sym::Widget_SetModelVisible, SetWidgetModelVisible);
XRT_GUEST_ROUTINE(sym::Widget_SlideOutStep, WidgetSlideOutStep);
XRT_GUEST_ROUTINE(sym::WidgetGroup_WidgetGroup, WidgetGroupConstructor);
XRT_GUEST_ROUTINE(sym::WidgetGroup_Destructor, WidgetGroupDestructor);
XRT_GUEST_ROUTINE(sym::WidgetGroup_DeletingDestructor, DeleteWithBody<WidgetGroupDestructor>);
XRT_GUEST_ROUTINE(sym::WidgetGroup_Start, StartWidgetGroup);
XRT_GUEST_ROUTINE(sym::WidgetGroup_Move, MoveWidgetGroup);
XRT_GUEST_ROUTINE(sym::WidgetGroup_End, EndWidgetGroup);

constexpr auto kWidgetGroupTable = TaskGroupTable(sym::WidgetGroup_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::WidgetGroup_vtable, FillRoutineTable<kWidgetGroupTable>);

}  // namespace orvane::main_image
