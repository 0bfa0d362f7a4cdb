#pragma once
// The fonts and text labels the widget classes make for their texts: a
// font from a text definition, a label that owns such a font, a text
// measured with a font, and a label placed and filled with a text.

#include "generated/default/widgets/text_label.h"

namespace orvane::main_image {

// A font made from `definition` at `scale`, or 0 when there was no room.
gp<void> NewWidgetFont(GuestContext& c, uint32_t definition, float scale);
// A text label without spacing that owns a font made as above; 0 when
// there was no room for it or its font (what was made is given back).
gp<TextLabel> NewWidgetTextLabel(GuestContext& c, uint32_t definition, float scale);
// The extent of a copy of `text` in `font`, without spacing.
Vec2 MeasureWidgetText(GuestContext& c, gp<void> font, gp<GuestString> text);
// The line height a font gives (the second of its metrics).
float FontLineHeight(GuestContext& c, gp<void> font);
// Places the label's pen, gives it a copy of `text` and shows it.
void PlaceTextLabel(GuestContext& c, gp<TextLabel> label, float x, float y, gp<GuestString> text);

}  // namespace orvane::main_image
