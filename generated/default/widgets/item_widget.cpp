// The item widget: set-up, texts and their measure (the engine's text
// label's), drawing in its own colour, placing and destruction.

#include "generated/default/widgets/item_widget.h"

#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/widgets/borrowed_font_label.h"

namespace orvane::main_image {
namespace {

// The colour is read at each draw, so a new value in the item shows the next time it is drawn.
void DrawItem(GuestContext& c, gp<ItemWidget> item) { DrawBorrowedLabel(c, item, item->colour.get()); }

void SetItemPosition(GuestContext&, gp<ItemWidget> item, ByValue<Vec2> position) {
  item->position = position.value;
}

// The deleting destructor registered below is built around this body, so a change to the teardown
// here reaches both.
void ItemWidgetDestructor(GuestContext& c, gp<ItemWidget> item) {
  DestroyBorrowedLabel(c, item, sym::ItemWidget_vtable);
}

}  // namespace

// Only the font's address is stored, with no copy made here, so the font has to stay alive for as
// long as the item uses it.
gp<ItemWidget> ItemWidgetInit(GuestContext& c, gp<ItemWidget> item, gp<void> font, ByValue<Vec2> spacing) {
  c.Call(sym::Layer_Layer, item);
  item->layer.group.task.vtable = c.Address(sym::ItemWidget_vtable);
  item->font = font.address();
  // The text is made a valid empty string here, before a setter or a draw can reach it.
  MakeEmptyWide(BorrowedLabelText(item));
  item->spacing = spacing.value;
  const float d = ImageFloat(c, sym::ZeroFloat);
  item->position.x = d;
  item->position.y = d;
  item->colour = kCellNormal;
  return item;
}

// The item itself is handed to the text label's routine, so its fields must keep the layout that
// routine expects. The same holds for the wide setter and the measuring below.
void SetItemText(GuestContext& c, gp<ItemWidget> item, gp<GuestString> text) {
  c.Call(sym::TextLabel_SetTextUtf8, item, text);
}

void SetItemWideText(GuestContext& c, gp<ItemWidget> item, gp<GuestString> text) {
  c.Call(sym::TextLabel_SetText, item, text);
}

void UpdateItemSize(GuestContext& c, gp<ItemWidget> item) { c.Call(sym::TextLabel_UpdateSize, item); }

XRT_GUEST_ROUTINE(sym::ItemWidget_Init, ItemWidgetInit);
XRT_GUEST_ROUTINE(sym::ItemWidget_SetText, SetItemText);
XRT_GUEST_ROUTINE(sym::ItemWidget_SetWideText, SetItemWideText);
XRT_GUEST_ROUTINE(sym::ItemWidget_UpdateSize, UpdateItemSize);
XRT_GUEST_ROUTINE(sym::ItemWidget_Draw, DrawItem);
XRT_GUEST_ROUTINE(sym::ItemWidget_SetPosition, SetItemPosition);
XRT_GUEST_ROUTINE(sym::ItemWidget_Destructor, ItemWidgetDestructor);
XRT_GUEST_ROUTINE(sym::ItemWidget_DeletingDestructor, DeleteWithBody<ItemWidgetDestructor>);

}  // namespace orvane::main_image
