#pragma once
// The text widget, the front end's message and label: one text in the
// common text style that may wait for the accept or the back button, report
// which through its result word and be closed from outside once shown for a
// number of frames. The prompt task turns one into a modal question.

#include "generated/default/widgets/widget.h"

namespace orvane::main_image {

struct TextWidget {
  Widget widget;
  be<uint32_t> text_definition;     // root of the common text definition (table 1), 0 when none
  be<uint32_t> font;                // the main label's font, made by the build
  be<uint32_t> main_label;          // TextLabel showing `text`
  be<uint32_t> prompt_label;        // the first button prompt, input kinds 2, 3 and 4
  be<uint32_t> second_prompt_label; // the second button prompt, input kind 4
  GuestString text;
  be<float> font_scale;
  be<uint32_t> input_kind;  // TextWidgetInput
  be<int32_t> build_delay;  // updates the build waits before it runs
  be<uint32_t> indicator_mode;
  be<int32_t> idle_frames;  // Idle steps run so far
  be<uint32_t> pad_index;   // the controller whose buttons it reads
};
XRT_CHECK_OFFSET(TextWidget, text_definition, 192);
XRT_CHECK_OFFSET(TextWidget, font, 196);
XRT_CHECK_OFFSET(TextWidget, main_label, 200);
XRT_CHECK_OFFSET(TextWidget, prompt_label, 204);
XRT_CHECK_OFFSET(TextWidget, second_prompt_label, 208);
XRT_CHECK_OFFSET(TextWidget, text, 212);
XRT_CHECK_OFFSET(TextWidget, font_scale, 240);
XRT_CHECK_OFFSET(TextWidget, input_kind, 244);
XRT_CHECK_OFFSET(TextWidget, build_delay, 248);
XRT_CHECK_OFFSET(TextWidget, indicator_mode, 252);
XRT_CHECK_OFFSET(TextWidget, idle_frames, 256);
XRT_CHECK_OFFSET(TextWidget, pad_index, 260);
XRT_CHECK_SIZE(TextWidget, 264);

// What ends a text widget: the accept button, the back button or either;
// any other kind takes no input.
enum TextWidgetInput : uint32_t {
  kTextWidgetAccept = 2,
  kTextWidgetBack = 3,
  kTextWidgetQuestion = 4,
};
inline bool TakesButtons(uint32_t input_kind) {
  return input_kind == kTextWidgetAccept || input_kind == kTextWidgetBack || input_kind == kTextWidgetQuestion;
}

// The answers a text widget reports.
inline constexpr int32_t kTextWidgetAccepted = 1;
inline constexpr int32_t kTextWidgetBackedOut = 2;

// The modal question: a task group whose state runs while its queue is
// empty, so Done runs once its text widget has gone.
struct TextPromptTask {
  TaskGroup group;
  be<uint32_t> state_routine;
  GuestString text;
  be<uint32_t> result_out;  // the asker's word, 0 for none
  be<int32_t> result;       // written by the text widget
  be<int32_t> pad_index;
};
XRT_CHECK_OFFSET(TextPromptTask, state_routine, 72);
XRT_CHECK_OFFSET(TextPromptTask, text, 76);
XRT_CHECK_OFFSET(TextPromptTask, result_out, 104);
XRT_CHECK_OFFSET(TextPromptTask, result, 108);
XRT_CHECK_OFFSET(TextPromptTask, pad_index, 112);
XRT_CHECK_SIZE(TextPromptTask, 116);

// The text is taken by value.
gp<TextWidget> TextWidgetConstructor(GuestContext& c, gp<TextWidget> widget, gp<GuestString> text,
                                     uint32_t input_kind, uint32_t result_out, int32_t build_delay,
                                     uint32_t indicator_mode);
void SetTextWidgetPadIndex(GuestContext& c, gp<TextWidget> widget, int32_t index);

}  // namespace orvane::main_image
