// The item widget: set-up, texts and their measure, drawing, placing and
// destruction.

#include "generated/default/widgets/item_widget.h"

#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/font.h"
#include "generated/default/text/wide_text.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

gp<GuestString> ItemTextOf(gp<ItemWidget> item) { return item.at<GuestString>(offsetof(ItemWidget, text)); }

// A by-value copy of the item's text in `copy`.
void CopyItemText(GuestContext& c, gp<ItemWidget> item, gp<GuestString> copy) {
  const gp<GuestString> text = ItemTextOf(item);
  MakeEmptyWide(copy);
  AssignWideUnits(c, copy, WideTextOf(text), text->size);
}

void DrawItem(GuestContext& c, gp<ItemWidget> item) {
  // The font is shared between cells: each sets its colour right before it draws.
  gp<FontBase>(item->font)->colour = item->colour.get();
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  CopyItemText(c, item, copy);
  c.Call(sym::DrawWideText, gp<void>(item->font), ByValue<Vec2>{item->position}, copy,
         ByValue<Vec2>{item->spacing});
}

void SetItemPosition(GuestContext&, gp<ItemWidget> item, ByValue<Vec2> position) {
  item->position = position.value;
}

void ItemWidgetDestructor(GuestContext& c, gp<ItemWidget> item) {
  item->layer.group.task.vtable = c.Address(sym::ItemWidget_vtable);
  ReleaseWideString(c, ItemTextOf(item));
  const gp<TaskGroup> group = item.at<TaskGroup>();
  c.Call(sym::TaskList_DeleteAll, ParallelOf(group));
  c.Call(sym::TaskList_DeleteAll, SequenceOf(group));
  item->layer.group.task.vtable = c.Address(sym::Task_vtable);
}

gp<ItemWidget> DeleteItemWidget(GuestContext& c, gp<ItemWidget> item, uint32_t flags) {
  ItemWidgetDestructor(c, item);
  if (flags & kDeleteObject) GuestDelete(c, item.address());
  return item;
}

}  // namespace

gp<ItemWidget> ItemWidgetInit(GuestContext& c, gp<ItemWidget> item, gp<void> font, ByValue<Vec2> spacing) {
  c.Call(sym::Layer_Layer, item);
  item->layer.group.task.vtable = c.Address(sym::ItemWidget_vtable);
  item->font = font.address();
  MakeEmptyWide(ItemTextOf(item));
  item->spacing = spacing.value;
  const float d = ImageFloat(c, sym::ZeroFloat);
  item->position.x = d;
  item->position.y = d;
  item->colour = kCellNormal;
  return item;
}

void SetItemText(GuestContext& c, gp<ItemWidget> item, gp<GuestString> text) {
  StackFrame frame(c.ctx, c.base, 2 * kFrameStringSize);
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  const gp<GuestString> wide = frame.Alloc<GuestString>();
  CopyString(c, copy, text);
  c.Call(sym::Utf8ToWide, wide, copy);
  SetItemWideText(c, item, wide);
  ReleaseString(c, text);
}

void SetItemWideText(GuestContext& c, gp<ItemWidget> item, gp<GuestString> text) {
  AssignWideUnits(c, ItemTextOf(item), WideTextOf(text), text->size);
  UpdateItemSize(c, item);
  ReleaseWideString(c, text);
}

void UpdateItemSize(GuestContext& c, gp<ItemWidget> item) {
  StackFrame frame(c.ctx, c.base, kFrameStringSize + sizeof(Vec2));
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  const gp<Vec2> extent = frame.Alloc<Vec2>();
  CopyItemText(c, item, copy);
  c.Call(sym::MeasureWideText, Hidden<Vec2>{extent}, gp<void>(item->font), copy, ByValue<Vec2>{item->spacing});
  item->layer.width = extent->x.get();
  item->layer.height = extent->y.get();
}

XRT_GUEST_ROUTINE(sym::ItemWidget_Init, ItemWidgetInit);
XRT_GUEST_ROUTINE(sym::ItemWidget_SetText, SetItemText);
XRT_GUEST_ROUTINE(sym::ItemWidget_SetWideText, SetItemWideText);
XRT_GUEST_ROUTINE(sym::ItemWidget_UpdateSize, UpdateItemSize);
XRT_GUEST_ROUTINE(sym::ItemWidget_Draw, DrawItem);
XRT_GUEST_ROUTINE(sym::ItemWidget_SetPosition, SetItemPosition);
XRT_GUEST_ROUTINE(sym::ItemWidget_Destructor, ItemWidgetDestructor);
XRT_GUEST_ROUTINE(sym::ItemWidget_DeletingDestructor, DeleteItemWidget);

}  // namespace orvane::main_image
