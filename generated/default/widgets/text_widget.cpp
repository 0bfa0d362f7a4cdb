// The text widget: construction and destruction with its button indicator,
// the controller it reads, its Idle state with the buttons, and the check
// by which a waiting caller closes it; then the prompt task.
//
//   TextWidget   TextWidgetConstructor, TextWidgetDestructor, SetPadIndex,
//                TextWidgetIdle, CloseTextWidgetAfter
//   Prompt       TextPromptTaskConstructor, TextPromptTaskDestructor,
//                StartTextPrompt, FinishTextPrompt

#include "generated/default/widgets/text_widget.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/text/wide_text.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kAcceptButton = 0x1;
constexpr uint32_t kBackButton = 0x2;
constexpr uint32_t kAcceptSound = 1;
constexpr uint32_t kBackSound = 3;

// Indicator A for mode 1, indicator B for modes 2 and 3, none otherwise.
void SwitchIndicator(GuestContext& c, uint32_t mode, uint8_t on) {
  if (mode == 1) {
    c.Call(sym::SetByteOptionAndRefresh2, TheStageOverlay(c), on);
  } else if (mode == 2 || mode == 3) {
    c.Call(sym::SetByteOptionAndRefresh, TheStageOverlay(c), on);
  }
}

gp<GuestString> WidgetTextOf(gp<TextWidget> widget) { return widget.at<GuestString>(offsetof(TextWidget, text)); }

void ReportTextAnswer(gp<TextWidget> widget, int32_t answer) {
  if (const gp<be<int32_t>> result(widget->widget.first); result) *result = answer;
}

}  // namespace

gp<TextWidget> TextWidgetConstructor(GuestContext& c, gp<TextWidget> widget, gp<GuestString> text,
                                     uint32_t input_kind, uint32_t result_out, int32_t build_delay,
                                     uint32_t indicator_mode) {
  WidgetConstructor(c, widget.at<Widget>(), result_out, 0);
  widget->widget.group.task.vtable = c.Address(sym::TextWidget_vtable);
  MakeEmpty(WidgetTextOf(widget));
  widget->idle_frames = 0;
  widget->input_kind = input_kind;
  widget->build_delay = build_delay;
  widget->indicator_mode = indicator_mode;
  widget->pad_index = uint32_t(ActivePad(c));
  AssignText(c, widget.at<GuestString>(offsetof(Widget, name)), c.Address(sym::TextWidget_Name));
  widget->widget.name_word = int32_t(kWidgetDefinitionTableId);
  widget->text_definition = TextTableRoot(c, kCommonTextTableId);
  widget->main_label = 0;
  widget->prompt_label = 0;
  widget->second_prompt_label = 0;
  ReportTextAnswer(widget, 0);
  AssignString(c, WidgetTextOf(widget), text);
  SwitchIndicator(c, indicator_mode, 1);
  ReleaseString(c, text);
  return widget;
}

void TextWidgetDestructor(GuestContext& c, gp<TextWidget> widget) {
  widget->widget.group.task.vtable = c.Address(sym::TextWidget_vtable);
  SwitchIndicator(c, widget->indicator_mode, 0);
  ReleaseString(c, WidgetTextOf(widget));
  WidgetDestructor(c, widget.at<Widget>());
}

// Controllers 0 to 3; anything else reads the active one.
void SetTextWidgetPadIndex(GuestContext& c, gp<TextWidget> widget, int32_t index) {
  widget->pad_index = index >= 0 && index <= 3 ? uint32_t(index) : uint32_t(ActivePad(c));
}

// Both buttons in one frame of a question: the back test runs second, so
// the answer is 2 and both sounds play.
void TextWidgetIdle(GuestContext& c, gp<TextWidget> widget) {
  const uint32_t kind = widget->input_kind.get();
  const uint32_t pad = widget->pad_index.get();
  if (TakesButtons(kind) && pad < kPadEntries) {
    const uint32_t pressed = ControllerButtons(c, int32_t(pad)).pressed;
    if ((kind == kTextWidgetAccept || kind == kTextWidgetQuestion) && (pressed & kAcceptButton)) {
      ReportTextAnswer(widget, kTextWidgetAccepted);
      c.Call(sym::PlaySoundEffect, kAcceptSound);
      widget->widget.state_routine = c.Address(sym::Widget_FinishStub);
    }
    if ((kind == kTextWidgetBack || kind == kTextWidgetQuestion) && (pressed & kBackButton)) {
      ReportTextAnswer(widget, kTextWidgetBackedOut);
      c.Call(sym::PlaySoundEffect, kBackSound);
      widget->widget.state_routine = c.Address(sym::Widget_FinishStub);
    }
  }
  widget->idle_frames = AddWrap(widget->idle_frames.get(), 1);
}

// 1 lets the caller go on. A widget built but not yet drawn counts as
// done, so a notice whose build delay outlasts the work it announces is
// never seen; an idle widget shown for `frames` Idle steps is closed.
uint32_t CloseTextWidgetAfter(GuestContext& c, gp<TextWidget> widget, int32_t frames) {
  const uint32_t state = widget->widget.state_routine.get();
  if (state == c.Address(sym::Widget_AppearStub) && widget->widget.animator_frames == 0) return 1;
  if (widget->idle_frames.get() >= frames && state == c.Address(sym::Widget_IdleStub)) {
    widget->widget.state_routine = c.Address(sym::Widget_FinishStub);
    return 1;
  }
  return 0;
}

// ---- The prompt task ------------------------------------------------------

// The answer starts at "back", so a question that could not be shown
// reports back rather than a word nothing wrote.
gp<TextPromptTask> TextPromptTaskConstructor(GuestContext& c, gp<TextPromptTask> prompt, gp<GuestString> text,
                                             uint32_t result_out, int32_t pad_index) {
  ConstructTaskGroup(c, prompt.at<TaskGroup>());
  prompt->group.task.vtable = c.Address(sym::TextPromptTask_vtable);
  const gp<GuestString> own = prompt.at<GuestString>(offsetof(TextPromptTask, text));
  MakeEmpty(own);
  AssignString(c, own, text);
  prompt->result_out = result_out;
  prompt->result = kTextWidgetBackedOut;
  prompt->pad_index = pad_index;
  prompt->state_routine = c.Address(sym::TextPromptTask_Start);
  ReleaseString(c, text);
  return prompt;
}

void TextPromptTaskDestructor(GuestContext& c, gp<TextPromptTask> prompt) {
  prompt->group.task.vtable = c.Address(sym::TextPromptTask_vtable);
  ReleaseString(c, prompt.at<GuestString>(offsetof(TextPromptTask, text)));
  DestroyGroupLists(c, prompt.at<TaskGroup>());
  prompt->group.task.vtable = c.Address(sym::Task_vtable);
}

// The question takes both buttons and answers into the prompt's own word.
void StartTextPrompt(GuestContext& c, gp<TextPromptTask> prompt) {
  const gp<TextWidget> question = GuestNew<TextWidget>(c, sizeof(TextWidget));
  if (question) {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> text = frame.Alloc<GuestString>();
    MakeEmpty(text);
    AssignString(c, text, prompt.at<GuestString>(offsetof(TextPromptTask, text)));
    TextWidgetConstructor(c, question, text, kTextWidgetQuestion,
                          prompt.address() + uint32_t(offsetof(TextPromptTask, result)), 0, 0);
    SetTextWidgetPadIndex(c, question, prompt->pad_index.get());
    QueueTask(prompt.at<TaskGroup>(), question.at<Task>());
  }
  prompt->state_routine = c.Address(sym::TextPromptTask_Done);
}

// Runs once the question has gone. Without room for the ending callback
// nothing is queued and Done runs again next update.
void FinishTextPrompt(GuestContext& c, gp<TextPromptTask> prompt) {
  if (const gp<be<int32_t>> out(prompt->result_out); out) *out = prompt->result.get();
  const gp<Task> end(c.Call<uint32_t>(sym::NewCallbackTask, prompt, c.Address(sym::Task_Finish)));
  QueueTask(prompt.at<TaskGroup>(), end);
}

XRT_GUEST_ROUTINE(sym::TextWidget_TextWidget, TextWidgetConstructor);
XRT_GUEST_ROUTINE(sym::TextWidget_Destructor, TextWidgetDestructor);
XRT_GUEST_ROUTINE(sym::TextWidget_DeletingDestructor, DeleteWithBody<TextWidgetDestructor>);
XRT_GUEST_ROUTINE(sym::TextWidget_SetPadIndex, SetTextWidgetPadIndex);
XRT_GUEST_ROUTINE(sym::TextWidget_Idle, TextWidgetIdle);
XRT_GUEST_ROUTINE(sym::TextWidget_CloseAfter, CloseTextWidgetAfter);
XRT_GUEST_ROUTINE(sym::TextPromptTask_TextPromptTask, TextPromptTaskConstructor);
XRT_GUEST_ROUTINE(sym::TextPromptTask_Destructor, TextPromptTaskDestructor);
XRT_GUEST_ROUTINE(sym::TextPromptTask_DeletingDestructor, DeleteWithBody<TextPromptTaskDestructor>);
XRT_GUEST_ROUTINE(sym::TextPromptTask_Start, StartTextPrompt);
XRT_GUEST_ROUTINE(sym::TextPromptTask_Done, FinishTextPrompt);

}  // namespace orvane::main_image
