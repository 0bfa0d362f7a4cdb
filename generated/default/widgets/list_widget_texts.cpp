// The list widget's two texts: its build with the caption and value fonts
// and labels, the caption line that sizes the widget, the value text of a
// row id and the value label's place beside the caption.
//
// Every product and sum is rounded to single precision before the next
// step uses it.

#include "generated/default/crt_calls.h"
#include "generated/default/frontend/menu_rows.h"
#include "generated/default/frontend/text_lookup.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/layer_slots.h"
#include "generated/default/widgets/shared_font_label.h"
#include "generated/default/widgets/widget.h"
#include "generated/default/widgets/widget_labels.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

gp<GuestString> CaptionOf(gp<ListWidget> list) { return list.at<GuestString>(offsetof(ListWidget, caption)); }

// The value text of one row: by its state, then by the mode.
struct ValueText {
  uint32_t text;    // which of the row's five texts (0 to 4)
  DataSymbol section;
  bool top_level;   // looked up at the table's root
};

}  // namespace

// The caption sizes the widget to its line; a caption of more lines drops
// by one more centred line height, the widget's height stays the line's.
void LayoutListCaption(GuestContext& c, gp<ListWidget> list) {
  const gp<TextLabel> label(list->caption_label);
  // A build that had no room for the caption label has nothing to lay out.
  if (!label) return;
  const gp<void> font(list->caption_font);
  const float n = ImageFloat(c, sym::WidgetNeutral);
  const float k = ImageFloat(c, sym::TextCentreFactor);
  const float f = ImageFloat(c, sym::LineHeightFactor);

  const float h = FontLineHeight(c, font);
  const Vec2 extent = MeasureWidgetText(c, font, CaptionOf(list));
  const float w = extent.x.get();
  const float height = extent.y.get();
  const float line = h * f + h * n;
  const float x = k * w;
  float y = h * n + line * k;
  if (height / h > ImageFloat(c, sym::WidgetRestOffset)) y = h * k + y;
  c.CallVirtual(list, kWidgetSlotSetSize, ByValue<Vec2>{MakeVec2(ImageFloat(c, sym::CaptionWidth), line)});
  PlaceTextLabel(c, label, x, y, CaptionOf(list));
}

// The value's right edge sits at a fraction of the widget's width, its line
// on the caption font's line. Takes the text by value.
void SetListValueText(GuestContext& c, gp<ListWidget> list, gp<GuestString> text) {
  const gp<SharedFontLabel> label(list->value_label);
  // The value label is made only with its font; without it there is
  // nothing to place.
  if (!label || !list->caption_font) {
    ReleaseString(c, text);
    return;
  }
  const float n = ImageFloat(c, sym::WidgetNeutral);
  const float k = ImageFloat(c, sym::TextCentreFactor);
  const float f = ImageFloat(c, sym::LineHeightFactor);

  const float hb = FontLineHeight(c, gp<void>(list->value_font));
  const float w = MeasureWidgetText(c, gp<void>(list->value_font), text).x.get();
  const float x = list->widget.size.x.get() * ImageFloat(c, sym::ValueAnchorFactor) - w;
  const float ha = FontLineHeight(c, gp<void>(list->caption_font));
  const float t1 = hb * n;
  const float t2 = hb * f;
  const float t3 = t2 + t1;
  const float t4 = t3 * k + t1;
  const float t5 = t2 + t4;
  const float t6 = hb * k + t5;
  const float y = ((ha - hb) + t6) + ImageFloat(c, sym::ValueBaselineOffset);

  SetPositionOf(c, label, x, y);
  {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> copy = frame.Alloc<GuestString>();
    MakeEmpty(copy);
    AssignString(c, copy, text);
    SetSharedFontLabelUtf8(c, label, copy);
  }
  label->layer.group.task.hidden = 0;
  ReleaseString(c, text);
}

// Every row of the id is visited and the last one decides; a row in state
// 1 to 3 without its text keeps what an earlier row gave. An empty result
// leaves the value label as it was.
void ShowListSlotText(GuestContext& c, gp<ListWidget> list, uint32_t id, uint32_t mode) {
  static constexpr ValueText kByState[] = {
      {2, {}, true},
      {3, sym::ListWidget_ValueSectionB, false},
      {4, sym::ListWidget_ValueSectionC, false},
  };
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> text = frame.Alloc<GuestString>();
  MakeEmpty(text);

  const GuestVector& rows = *list.at<GuestVector>(offsetof(ListWidget, rows));
  for (uint32_t at = rows.first; at != rows.last.get(); at += sizeof(MenuPartRow)) {
    const gp<MenuPartRow> row(at);
    if (uint32_t(row->id.get()) != id) continue;
    const int32_t state = row->display_state.get();
    const auto source = [&](uint32_t index) {
      return row.at<GuestString>(offsetof(MenuPartRow, names) + index * uint32_t(sizeof(GuestString)));
    };
    if (state >= 1 && state <= 3) {
      const ValueText& by_state = kByState[state - 1];
      const gp<GuestString> key = source(by_state.text);
      if (key->size != 0) {
        LookUpTextInto(c, text, TextOf(key), by_state.top_level ? 0 : c.Address(by_state.section));
      }
      continue;
    }
    const ValueText by_mode = mode == 1 ? ValueText{1, sym::ListWidget_ValueSectionD, false}
                                        : ValueText{0, sym::ListWidget_ValueSectionE, false};
    const gp<GuestString> key = source(by_mode.text);
    if (key->size != 0) {
      LookUpTextInto(c, text, TextOf(key), c.Address(by_mode.section));
    } else {
      ReleaseString(c, text);
    }
  }

  if (text->size != 0) {
    SetListValueText(c, list, text);
  } else {
    ReleaseString(c, text);
  }
}

// The caption label owns its font; the value font is the list's, which the
// value label borrows. A label without room for it or its font is left
// out, and so is what would draw with it.
void BuildListWidget(GuestContext& c, gp<ListWidget> list) {
  BuildWidget(c, list.at<Widget>());
  const float default_size = ImageFloat(c, sym::WidgetDefaultSize);
  list->caption_font_scale = default_size;
  const gp<TextLabel> caption = NewWidgetTextLabel(c, list->caption_text_definition.get(),
                                                   ImageFloat(c, sym::WidgetDisplayScale) * default_size);
  list->caption_label = caption.address();
  list->caption_font = caption ? caption->font.get() : 0;
  LayoutListCaption(c, list);
  if (caption) AppendToDisplayNode(list.at<Widget>(), caption.at<Task>());

  const gp<void> value_font =
      NewWidgetFont(c, list->value_text_definition.get(), ImageFloat(c, sym::ListWidget_ValueFontScale));
  list->value_font = value_font.address();
  const gp<SharedFontLabel> value = value_font ? GuestNew<SharedFontLabel>(c, sizeof(SharedFontLabel))
                                               : gp<SharedFontLabel>();
  const float neutral = ImageFloat(c, sym::WidgetNeutral);
  if (value) SharedFontLabelConstructor(c, value, value_font, ByValue<Vec2>{MakeVec2(neutral, neutral)});
  list->value_label = value.address();
  {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> empty = frame.Alloc<GuestString>();
    MakeEmpty(empty);
    SetListValueText(c, list, empty);
  }
  if (value) AppendToDisplayNode(list.at<Widget>(), value.at<Task>());

  PlaceDisplayNode(list.at<Widget>(), neutral, ImageFloat(c, sym::ListWidget_CaptionDrop));
}

XRT_GUEST_ROUTINE(sym::ListWidget_LayoutCaption, LayoutListCaption);
XRT_GUEST_ROUTINE(sym::ListWidget_SetValueText, SetListValueText);
XRT_GUEST_ROUTINE(sym::ListWidget_ShowSlotText, ShowListSlotText);
XRT_GUEST_ROUTINE(sym::ListWidget_Build, BuildListWidget);

}  // namespace orvane::main_image
