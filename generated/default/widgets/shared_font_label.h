#pragma once
// The shared-font label: the text a widget shows with a font the widget
// itself keeps. Unlike the engine's text label it never deletes its font,
// and it draws untinted whatever colour another user of the font left.

#include "generated/default/engine/task_group.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

struct SharedFontLabel {
  Layer layer;        // hidden until its owner shows it; the size is the text's extent
  be<uint32_t> font;  // borrowed
  GuestString text;   // wide
  Vec2 spacing;       // after every glyph and after every line
  Vec2 position;      // the pen start of the first line
};
XRT_CHECK_OFFSET(SharedFontLabel, font, 80);
XRT_CHECK_OFFSET(SharedFontLabel, text, 84);
XRT_CHECK_OFFSET(SharedFontLabel, spacing, 112);
XRT_CHECK_OFFSET(SharedFontLabel, position, 120);
XRT_CHECK_SIZE(SharedFontLabel, 128);

gp<SharedFontLabel> SharedFontLabelConstructor(GuestContext& c, gp<SharedFontLabel> label, gp<void> font,
                                               ByValue<Vec2> spacing);
// Takes the text by value.
void SetSharedFontLabelUtf8(GuestContext& c, gp<SharedFontLabel> label, gp<GuestString> text);

}  // namespace orvane::main_image
