/*
 * Makes the fonts and labels that widgets draw text with, and measures and places that text. A
 * label is built around a font made from the same definition and scale, so a caller gets both or
 * null. Measuring and placing each work on a stack copy of the caller's string, made anew per
 * call.
 */
#include "generated/default/widgets/widget_labels.h"

#include "generated/default/crt_calls.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/font.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/layer_slots.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

gp<void> NewWidgetFont(GuestContext& c, uint32_t definition, float scale) {
  const gp<void> storage = GuestNew(c, kSpriteObjectSize);
  if (!storage) return storage;
  return gp<void>(c.Call<uint32_t>(sym::CreateSpriteFromDefinition, storage, definition, scale));
}

gp<TextLabel> NewWidgetTextLabel(GuestContext& c, uint32_t definition, float scale) {
  const gp<TextLabel> label = GuestNew<TextLabel>(c, sizeof(TextLabel));
  if (!label) return label;
  const gp<void> font = NewWidgetFont(c, definition, scale);
  if (!font) {
    // The label's constructor has not run yet, so only its raw storage has to be given back.
    GuestDelete(c, label.address());
    return gp<TextLabel>();
  }
  const float neutral = ImageFloat(c, sym::WidgetNeutral);
  c.Call(sym::TextLabel_TextLabel, label, font, ByValue<Vec2>{MakeVec2(neutral, neutral)});
  return label;
}

Vec2 MeasureWidgetText(GuestContext& c, gp<void> font, gp<GuestString> text) {
  const float neutral = ImageFloat(c, sym::WidgetNeutral);
  StackFrame frame(c.ctx, c.base, kFrameStringSize + sizeof(Vec2));
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  const gp<Vec2> extent = frame.Alloc<Vec2>();
  // The frame slot is raw memory: it must be a valid empty string before the assignment.
  MakeEmpty(copy);
  AssignString(c, copy, text);
  c.Call(sym::MeasureText, Hidden<Vec2>{extent}, font, copy, ByValue<Vec2>{MakeVec2(neutral, neutral)});
  // Returned by value, because the extent's slot lasts only as long as the frame.
  return *extent;
}

float FontLineHeight(GuestContext& c, gp<void> font) {
  return QuerySlot<Vec2>(c, font, kFontSlotScaledMetrics).y.get();
}

void PlaceTextLabel(GuestContext& c, gp<TextLabel> label, float x, float y, gp<GuestString> text) {
  SetPositionOf(c, label, x, y);
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  MakeEmpty(copy);
  AssignString(c, copy, text);
  c.Call(sym::TextLabel_SetTextUtf8, label, copy);
  // Cleared last, so the label is unhidden only once its position and text are set.
  label->layer.group.task.hidden = 0;
}

}  // namespace orvane::main_image
