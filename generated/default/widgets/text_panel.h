#pragma once
// The text panel: a small widget that shows one text in a font and colour
// of its own, offset by its origin; the options screen's notice. It starts
// inactive and is switched on and off by its owner.

#include "generated/default/widgets/widget.h"

namespace orvane::main_image {

struct TextPanel {
  Widget widget;
  be<uint32_t> font_table;  // root of the text-table slot with id 1, or 0
  be<uint32_t> font;        // made by the build; its label owns it
  be<uint32_t> label;       // TextLabel, made by the build
  GuestString text;         // UTF-8
  be<int32_t> origin_x;
  be<int32_t> origin_y;
};
XRT_CHECK_OFFSET(TextPanel, font_table, 192);
XRT_CHECK_OFFSET(TextPanel, font, 196);
XRT_CHECK_OFFSET(TextPanel, label, 200);
XRT_CHECK_OFFSET(TextPanel, text, 204);
XRT_CHECK_OFFSET(TextPanel, origin_x, 232);
XRT_CHECK_OFFSET(TextPanel, origin_y, 236);
XRT_CHECK_SIZE(TextPanel, 240);

// Takes the text by value.
gp<TextPanel> TextPanelConstructor(GuestContext& c, gp<TextPanel> panel, gp<GuestString> text);
void SetTextPanelActive(GuestContext& c, gp<TextPanel> panel, int32_t on);
void BuildTextPanel(GuestContext& c, gp<TextPanel> panel);

}  // namespace orvane::main_image
