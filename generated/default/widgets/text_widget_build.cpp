// The text widget's build: after its delay, the widget's picture, then a
// font and the main label sized to the text and, for a widget that waits
// for a button, one or two prompt labels under it.
//
// Every product, sum and difference is rounded to single precision before
// the next step uses it; the prompts' line is one fused multiply-add.

#include "generated/default/crt_calls.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/text_lookup.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/font.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/layer_slots.h"
#include "generated/default/widgets/text_widget.h"
#include "generated/default/widgets/widget_labels.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// Links a label after what the position node already draws.
void ShowTextWidgetLabel(GuestContext& c, gp<TextWidget> widget, gp<TextLabel> label, float x, float y,
                         gp<GuestString> text) {
  PlaceTextLabel(c, label, x, y, text);
  AppendToDisplayNode(widget.at<Widget>(), label.at<Task>());
}

// One button prompt: its own font, the text of its key and section,
// measured with the main font. x comes from the measured width; a prompt
// without room for its label or font is left out.
template <typename PlaceX>
uint32_t AddPrompt(GuestContext& c, gp<TextWidget> widget, float font_scale, gp<void> main_font, DataSymbol key,
                   DataSymbol section, float y, PlaceX place_x) {
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> text = frame.Alloc<GuestString>();
  MakeEmpty(text);
  const gp<TextLabel> label = NewWidgetTextLabel(c, widget->text_definition.get(), font_scale);
  LookUpTextInto(c, text, c.Address(key), c.Address(section));
  const float width = MeasureWidgetText(c, main_font, text).x.get();
  if (label) ShowTextWidgetLabel(c, widget, label, place_x(width), y, text);
  ReleaseString(c, text);
  return label.address();
}

}  // namespace

void BuildTextWidget(GuestContext& c, gp<TextWidget> widget) {
  if (widget->build_delay.get() > 0) {
    widget->build_delay = widget->build_delay.get() - 1;
    return;
  }
  BuildWidget(c, widget.at<Widget>());

  const float default_size = ImageFloat(c, sym::WidgetDefaultSize);
  widget->font_scale = default_size;
  const float neutral = ImageFloat(c, sym::WidgetNeutral);
  const float font_scale = ImageFloat(c, sym::WidgetDisplayScale) * default_size;

  // The text needs its label and font; without room for them the widget
  // keeps its picture and shows no text.
  const gp<TextLabel> main_label = NewWidgetTextLabel(c, widget->text_definition.get(), font_scale);
  widget->main_label = main_label.address();
  widget->font = main_label ? main_label->font.get() : 0;
  if (!main_label) return;
  const gp<void> font(widget->font);

  const Vec2 metrics = QuerySlot<Vec2>(c, font, kFontSlotScaledMetrics);
  const float g = metrics.x.get();
  const float lh = metrics.y.get();
  const gp<GuestString> text = widget.at<GuestString>(offsetof(TextWidget, text));
  const Vec2 extent = MeasureWidgetText(c, font, text);
  const float w = extent.x.get();
  const float h = extent.y.get();

  const float centring = ImageFloat(c, sym::TextCentreFactor);
  const float anchor = ImageFloat(c, sym::ValueAnchorFactor);
  const bool buttons = TakesButtons(widget->input_kind.get());
  float height = h + ImageFloat(c, sym::LineHeightFactor) * lh;
  if (buttons) height = height + lh;
  const float x = centring * w;
  float y = centring * height + lh;
  float width = w;
  if (buttons) {
    height = height + lh;
    y = y - anchor * lh;
  }
  const float minimum = ImageFloat(c, sym::TextWidget_MinimumWidth);
  if (minimum > width) width = minimum;
  c.CallVirtual(widget, kWidgetSlotSetSize, ByValue<Vec2>{MakeVec2(width, height)});

  ShowTextWidgetLabel(c, widget, main_label, x, y, text);

  const float prompt_y = FusedMulAdd(widget->widget.size.y.get(), anchor, -lh);
  const float indent = ImageFloat(c, sym::WidgetIndentFactor);
  switch (widget->input_kind.get()) {
    case kTextWidgetAccept:
      widget->prompt_label = AddPrompt(c, widget, font_scale, font, sym::TextWidget_AcceptPromptKey,
                                       sym::TextWidget_AcceptPromptSection, prompt_y,
                                       [&](float text_width) { return centring * text_width; });
      break;
    case kTextWidgetBack:
      widget->prompt_label = AddPrompt(c, widget, font_scale, font, sym::TextWidget_BackPromptKey,
                                       sym::TextWidget_BackPromptSection, prompt_y,
                                       [&](float text_width) { return centring * text_width; });
      break;
    case kTextWidgetQuestion:
      widget->prompt_label = AddPrompt(c, widget, font_scale, font, sym::TextWidget_FirstPromptKey,
                                       sym::TextWidget_FirstPromptSection, prompt_y,
                                       [&](float text_width) { return indent * g + indent * text_width; });
      widget->second_prompt_label = AddPrompt(c, widget, font_scale, font, sym::TextWidget_SecondPromptKey,
                                              sym::TextWidget_SecondPromptSection, prompt_y,
                                              [&](float text_width) { return text_width * neutral + g; });
      break;
    default:
      break;
  }
}

XRT_GUEST_ROUTINE(sym::TextWidget_Build, BuildTextWidget);

}  // namespace orvane::main_image
