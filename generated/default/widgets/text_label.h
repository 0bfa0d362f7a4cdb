#pragma once
// A text label: a layer that shows one wide text in a font it owns, sized
// to the text whenever the text changes.

#include "generated/default/engine/task_group.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

struct TextLabel {
  Layer layer;  // +72/+76: the measured text's size
  be<uint32_t> font;  // owned
  GuestString text;   // wide
  Vec2 spacing;
  Vec2 position;      // the text's top-left corner
};
XRT_CHECK_OFFSET(TextLabel, font, 80);
XRT_CHECK_OFFSET(TextLabel, text, 84);
XRT_CHECK_OFFSET(TextLabel, spacing, 112);
XRT_CHECK_OFFSET(TextLabel, position, 120);
XRT_CHECK_SIZE(TextLabel, 128);

gp<TextLabel> TextLabelConstructor(GuestContext& c, gp<TextLabel> label, gp<void> font, ByValue<Vec2> spacing);
// Both take the text by value.
void SetLabelTextUtf8(GuestContext& c, gp<TextLabel> label, gp<GuestString> text);
void SetLabelText(GuestContext& c, gp<TextLabel> label, gp<GuestString> text);

}  // namespace orvane::main_image
