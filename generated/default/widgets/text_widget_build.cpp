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
#include "generated/default/widgets/text_label.h"
#include "generated/default/widgets/text_widget.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

struct TextLayout {
  float neutral;
  float font_scale;  // display scale x the widget's font scale
};

// A font from the common text definition, or 0 when there was no room.
gp<void> NewTextFont(GuestContext& c, gp<TextWidget> widget, const TextLayout& layout) {
  const gp<void> storage = GuestNew(c, kSpriteObjectSize);
  if (!storage) return storage;
  return gp<void>(c.Call<uint32_t>(sym::CreateSpriteFromDefinition, storage, widget->text_definition.get(),
                                   layout.font_scale));
}

// A label owning `font`, with no spacing; 0 when there was no room for
// it or its font (what was made is given back).
gp<TextLabel> NewTextLabel(GuestContext& c, gp<TextWidget> widget, const TextLayout& layout) {
  const gp<TextLabel> label = GuestNew<TextLabel>(c, sizeof(TextLabel));
  if (!label) return label;
  const gp<void> font = NewTextFont(c, widget, layout);
  if (!font) {
    GuestDelete(c, label.address());
    return gp<TextLabel>();
  }
  c.Call(sym::TextLabel_TextLabel, label, font, ByValue<Vec2>{MakeVec2(layout.neutral, layout.neutral)});
  return label;
}

Vec2 MeasureWith(GuestContext& c, gp<void> font, gp<GuestString> text, float neutral) {
  StackFrame frame(c.ctx, c.base, kFrameStringSize + sizeof(Vec2));
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  const gp<Vec2> extent = frame.Alloc<Vec2>();
  MakeEmpty(copy);
  AssignString(c, copy, text);
  c.Call(sym::MeasureText, Hidden<Vec2>{extent}, font, copy, ByValue<Vec2>{MakeVec2(neutral, neutral)});
  return *extent;
}

// Places the label, gives it a copy of the text, shows it and links it
// after what the position node already draws.
void ShowTextLabel(GuestContext& c, gp<TextWidget> widget, gp<TextLabel> label, float x, float y,
                   gp<GuestString> text) {
  SetPositionOf(c, label, x, y);
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  MakeEmpty(copy);
  AssignString(c, copy, text);
  c.Call(sym::TextLabel_SetTextUtf8, label, copy);
  label->layer.group.task.hidden = 0;
  AppendToDisplayNode(widget.at<Widget>(), label.at<Task>());
}

// One button prompt: its own font, the text of its key and section,
// measured with the main font. x comes from the measured width; a prompt
// without room for its label or font is left out.
template <typename PlaceX>
uint32_t AddPrompt(GuestContext& c, gp<TextWidget> widget, const TextLayout& layout, gp<void> main_font,
                   DataSymbol key, DataSymbol section, float y, PlaceX place_x) {
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> text = frame.Alloc<GuestString>();
  MakeEmpty(text);
  const gp<TextLabel> label = NewTextLabel(c, widget, layout);
  LookUpTextInto(c, text, c.Address(key), c.Address(section));
  const float width = MeasureWith(c, main_font, text, layout.neutral).x.get();
  if (label) ShowTextLabel(c, widget, label, place_x(width), y, text);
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
  const TextLayout layout{ImageFloat(c, sym::WidgetNeutral), ImageFloat(c, sym::WidgetDisplayScale) * default_size};

  // The text needs its label and font; without room for them the widget
  // keeps its picture and shows no text.
  const gp<TextLabel> main_label = NewTextLabel(c, widget, layout);
  widget->main_label = main_label.address();
  widget->font = main_label ? main_label->font.get() : 0;
  if (!main_label) return;
  const gp<void> font(widget->font);

  const Vec2 metrics = QuerySlot<Vec2>(c, font, kFontSlotScaledMetrics);
  const float g = metrics.x.get();
  const float lh = metrics.y.get();
  const gp<GuestString> text = widget.at<GuestString>(offsetof(TextWidget, text));
  const Vec2 extent = MeasureWith(c, font, text, layout.neutral);
  const float w = extent.x.get();
  const float h = extent.y.get();

  const float centring = ImageFloat(c, sym::WidgetCentringFactor);
  const float anchor = ImageFloat(c, sym::WidgetValueAnchorFactor);
  const bool buttons = TakesButtons(widget->input_kind.get());
  float height = h + ImageFloat(c, sym::WidgetLineHeightFactor) * lh;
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

  ShowTextLabel(c, widget, main_label, x, y, text);

  const float prompt_y = FusedMulAdd(widget->widget.size.y.get(), anchor, -lh);
  const float indent = ImageFloat(c, sym::WidgetIndentFactor);
  switch (widget->input_kind.get()) {
    case kTextWidgetAccept:
      widget->prompt_label = AddPrompt(c, widget, layout, font, sym::TextWidget_AcceptPromptKey,
                                       sym::TextWidget_AcceptPromptSection, prompt_y,
                                       [&](float text_width) { return centring * text_width; });
      break;
    case kTextWidgetBack:
      widget->prompt_label = AddPrompt(c, widget, layout, font, sym::TextWidget_BackPromptKey,
                                       sym::TextWidget_BackPromptSection, prompt_y,
                                       [&](float text_width) { return centring * text_width; });
      break;
    case kTextWidgetQuestion:
      widget->prompt_label = AddPrompt(c, widget, layout, font, sym::TextWidget_FirstPromptKey,
                                       sym::TextWidget_FirstPromptSection, prompt_y,
                                       [&](float text_width) { return indent * g + indent * text_width; });
      widget->second_prompt_label = AddPrompt(c, widget, layout, font, sym::TextWidget_SecondPromptKey,
                                              sym::TextWidget_SecondPromptSection, prompt_y,
                                              [&](float text_width) { return text_width * layout.neutral + g; });
      break;
    default:
      break;
  }
}

XRT_GUEST_ROUTINE(sym::TextWidget_Build, BuildTextWidget);

}  // namespace orvane::main_image
