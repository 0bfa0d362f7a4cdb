#pragma once
// The item widget: the front end's text cell. A layer that shows one wide
// text with a font it borrows, at a position, in a colour of its own, and
// keeps the measured size of its text.

#include "generated/default/engine/task_group.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

struct ItemWidget {
  Layer layer;        // hidden until its owner shows it; the size is the text's extent
  be<uint32_t> font;  // not owned
  GuestString text;   // wide
  Vec2 spacing;       // after every character and at every line break
  Vec2 position;      // where the text starts
  be<uint32_t> colour;  // written into the font before every draw
};
XRT_CHECK_OFFSET(ItemWidget, font, 80);
XRT_CHECK_OFFSET(ItemWidget, text, 84);
XRT_CHECK_OFFSET(ItemWidget, spacing, 112);
XRT_CHECK_OFFSET(ItemWidget, position, 120);
XRT_CHECK_OFFSET(ItemWidget, colour, 128);
XRT_CHECK_SIZE(ItemWidget, 132);

// The cell colours of the menus.
inline constexpr uint32_t kCellNormal = 0xFFFFFFFF;
inline constexpr uint32_t kCellDisabled = 0x808080FF;
inline constexpr uint32_t kCellHighlight = 0xFFFF00FF;
inline constexpr uint32_t kCellDisabledHighlight = 0x800000FF;

// Its position setter, in the layers' place for it.
inline constexpr uint32_t kItemWidgetSlotSetPosition = 4;

gp<ItemWidget> ItemWidgetInit(GuestContext& c, gp<ItemWidget> item, gp<void> font, ByValue<Vec2> spacing);
// Both take the text by value.
void SetItemText(GuestContext& c, gp<ItemWidget> item, gp<GuestString> text);
void SetItemWideText(GuestContext& c, gp<ItemWidget> item, gp<GuestString> text);
void UpdateItemSize(GuestContext& c, gp<ItemWidget> item);

}  // namespace orvane::main_image
