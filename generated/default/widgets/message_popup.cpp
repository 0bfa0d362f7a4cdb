// A message in a framed box at the screen centre: it stays until its owner
// removes it, or, when it waits, closes itself after a number of frames or
// on a new press of the confirm button.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/input/player_input_set.h"
#include "generated/default/graphics/transform_stack.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/dialog_requests.h"
#include "generated/default/widgets/layer_slots.h"

namespace orvane::main_image {
namespace {

// The popup runs as a small state machine whose current step is the address in state_routine.
// Construction selects Open, which builds and centres the text box, then either parks the popup on
// an empty routine or arms the countdown and selects WaitForDismiss. That state ends the popup by
// setting the task state to finished. Draw runs apart from these states and depends only on the
// box that Open stored.
constexpr int32_t kDismissFrames = 300;

gp<GuestString> TextOfPopup(gp<MessagePopup> popup) { return popup.at<GuestString>(offsetof(MessagePopup, text)); }

// Consumes text: the popup keeps its own copy and the argument is released here, so a caller must
// pass a string it can give up.
gp<MessagePopup> MessagePopupConstructor(GuestContext& c, gp<MessagePopup> popup, gp<GuestString> text,
                                         uint8_t wait) {
  ConstructTaskGroup(c, popup.at<TaskGroup>());
  popup->group.task.vtable = c.Address(sym::MessagePopup_vtable);
  popup->state_routine = c.Address(sym::MessagePopup_Open);
  CopyString(c, TextOfPopup(popup), text);
  popup->wait = wait;
  ReleaseString(c, text);
  return popup;
}

// Also consumes text, on both paths: the constructor releases the temporary copy, and the caller's
// string is released even when the allocation fails and the result is null.
gp<MessagePopup> NewMessagePopup(GuestContext& c, uint32_t, gp<GuestString> text, uint8_t wait) {
  const gp<MessagePopup> popup = GuestNew<MessagePopup>(c, sizeof(MessagePopup));
  if (popup) {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> copy = frame.Alloc<GuestString>();
    CopyString(c, copy, text);
    MessagePopupConstructor(c, popup, copy, wait);
  }
  ReleaseString(c, text);
  return popup;
}

void Open(GuestContext& c, gp<MessagePopup> popup) {
  const gp<TextBox> box = GuestNew<TextBox>(c, sizeof(TextBox));
  if (box) {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> copy = frame.Alloc<GuestString>();
    // The box gets a copy because the popup's own text must last until the destructor releases it.
    CopyString(c, copy, TextOfPopup(popup));
    TextBoxConstructor(c, box, copy, ImageFloat(c, sym::OneFloat));
  }
  popup->box = box;
  // A popup whose box found no room shows nothing but keeps its timing.
  if (box) {
    const Vec2 size = SizeOf(c, box);
    const float half = ImageFloat(c, sym::OneHalf);
    // Minus half the size centres the box on the origin, where Draw points the camera: a 400 by
    // 100 box goes to -200, -50.
    SetPositionOf(c, box, half * -size.x.get(), half * -size.y.get());
    box->layer.group.task.hidden = 0;
    AppendTask(c, ParallelOf(popup.at<TaskGroup>()), box.at<Task>());
  }
  if (!popup->wait) {
    // This path leaves input and frames_left unset, which holds only while WaitForDismiss is not
    // selected.
    popup->state_routine = c.Address(sym::EmptyGuestFunction);
    return;
  }
  const gp<PlayerInputSet> source = GuestNew<PlayerInputSet>(c, sizeof(PlayerInputSet));
  // Without an input source the popup closes on its timer alone.
  uint32_t input = 0;
  if (source) {
    c.Call(sym::PlayerInputSet_PlayerInputSet, source);
    AppendTask(c, ParallelOf(popup.at<TaskGroup>()), source.at<Task>());
    input = c.CallVirtual<uint32_t>(source, kInputSetSlotRecord, uint32_t{0});
  }
  popup->input = input;
  popup->frames_left = kDismissFrames;
  popup->state_routine = c.Address(sym::MessagePopup_WaitForDismiss);
}

void WaitForDismiss(GuestContext&, gp<MessagePopup> popup) {
  // Counting down before the test makes a start of 300 finish on the 300th call.
  const int32_t left = popup->frames_left.get() - 1;
  popup->frames_left = left;
  if (left == 0) {
    popup->group.task.state = kTaskFinished;
    return;
  }
  const gp<PlayerInput> input{popup->input.get()};
  if (!input) return;
  const uint32_t held = input->current;
  const uint32_t previous = input->previous;
  // Keeps only bits that are down now and were up before: previous 0 and current 1 give 1 and
  // close the popup, while a button still held from earlier gives 0.
  if ((held ^ previous) & held & kConfirmButton) popup->group.task.state = kTaskFinished;
}

void Draw(GuestContext& c, gp<MessagePopup> popup, uint32_t argument) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  SetCameraLookAt(c, ByValue<Vec2>{MakeVec2(zero, zero)});
  const gp<TextBox> box = popup->box;
  if (box && !box->layer.group.task.hidden) c.CallVirtual(box, kTaskSlotDraw, argument);
}

// The box and input source get no release of their own here, since Open put both in the group's
// parallel list.
void MessagePopupDestructor(GuestContext& c, gp<MessagePopup> popup) {
  popup->group.task.vtable = c.Address(sym::MessagePopup_vtable);
  ReleaseString(c, TextOfPopup(popup));
  DestroyGroupLists(c, popup.at<TaskGroup>());
  popup->group.task.vtable = c.Address(sym::Task_vtable);
}

// The state routine of a popup that stays until its owner removes it.
void EmptyGuestFunction(GuestContext&) {}

}  // namespace

XRT_GUEST_ROUTINE(sym::DialogHost_NewMessagePopup, NewMessagePopup);
XRT_GUEST_ROUTINE(sym::MessagePopup_MessagePopup, MessagePopupConstructor);
XRT_GUEST_ROUTINE(sym::MessagePopup_Open, Open);
XRT_GUEST_ROUTINE(sym::MessagePopup_WaitForDismiss, WaitForDismiss);
XRT_GUEST_ROUTINE(sym::MessagePopup_Draw, Draw);
XRT_GUEST_ROUTINE(sym::MessagePopup_DeletingDestructor, DeleteWithBody<MessagePopupDestructor>);
XRT_GUEST_ROUTINE(sym::EmptyGuestFunction, EmptyGuestFunction);

}  // namespace orvane::main_image
