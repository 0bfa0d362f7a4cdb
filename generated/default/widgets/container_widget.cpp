// The menu container: construction, destruction, the changes of one item
// by its id, the result report and the id lookup.

#include "generated/default/widgets/container_widget.h"

#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/font.h"
#include "generated/default/text/wide_text.h"
#include "xrt/guestlib/containers/library_errors.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kContainerTypeWord = 7;

// The index is compared as unsigned, so -1 becomes 0xFFFFFFFF and takes the same error path as an
// index past the end. Elements are 4-byte guest addresses: cell 3 is read at first + 12.
gp<ItemWidget> CellAt(GuestContext& c, gp<GuestVector> cells, int32_t index) {
  if (uint32_t(index) >= VectorCount(cells, 4)) xrt::containers::RaiseSubscriptError(c);
  return gp<ItemWidget>(gp<be<uint32_t>>(cells->first + uint32_t(index) * 4)->get());
}

}  // namespace

gp<void> NewMenuFont(GuestContext& c, uint32_t table, float scale) {
  const gp<void> font = GuestNew(c, sizeof(Font));
  if (font) c.Call(sym::CreateSpriteFromDefinition, font, table, scale);
  return font;
}

void AddHelpList(GuestContext& c, gp<Widget> widget, uint32_t name_text) {
  const gp<Task> list = GuestNew<Task>(c, kHelpListSize);
  if (list) {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> name = frame.Alloc<GuestString>();
    c.Call(sym::std_string_from_cstring, name, name_text);
    c.Call(sym::ListWidget_ListWidget, list, name);
    // The name lives in this frame, so its string is released before the frame ends.
    ReleaseString(c, name);
  }
  // Stored even when the allocation failed: the 0 is what ContainerSelectionChanged tests before
  // it shows a help text.
  widget->content_list = list.address();
  if (list) LinkAtTail(ParallelOf(widget.at<TaskGroup>()), list);
}

gp<ItemWidget> LabelCellAt(GuestContext& c, gp<ContainerWidget> container, int32_t index) {
  return CellAt(c, container.at<GuestVector>(offsetof(ContainerWidget, label_widgets)), index);
}

gp<ItemWidget> ValueCellAt(GuestContext& c, gp<ContainerWidget> container, int32_t index) {
  return CellAt(c, container.at<GuestVector>(offsetof(ContainerWidget, value_widgets)), index);
}

// Counts cells, not items. After a build that ran short of memory this can be less than ItemCount,
// so loops that touch cells take their bound from here.
uint32_t CellCount(gp<ContainerWidget> container) {
  return VectorCount(container.at<GuestVector>(offsetof(ContainerWidget, value_widgets)), 4);
}

uint32_t ItemCellColour(gp<MenuItemRecord> item, bool highlighted) {
  const bool disabled = (item->flags & kItemDisabled) != 0;
  if (highlighted) return disabled ? kCellDisabledHighlight : kCellHighlight;
  return disabled ? kCellDisabled : kCellNormal;
}

gp<ContainerWidget> ContainerWidgetConstructor(GuestContext& c, gp<ContainerWidget> container, uint32_t result,
                                               int32_t controller, int32_t min_value_cells, uint8_t fade_enabled) {
  c.Call(sym::Widget_Widget, container, result, uint32_t{0});
  // Written after the base constructor has run, so that the container's table is the one that
  // stays.
  container->widget.group.task.vtable = c.Address(sym::ContainerWidget_vtable);
  MakeEmpty(container.at<GuestString>(offsetof(ContainerWidget, caption)));
  ConstructVector(c, container.at<GuestVector>(offsetof(ContainerWidget, label_widgets)));
  ConstructVector(c, container.at<GuestVector>(offsetof(ContainerWidget, value_widgets)));
  ConstructVector(c, ItemsOf(container));

  container->min_value_cells = min_value_cells;
  container->fade_enabled = fade_enabled;
  container->widget.name_word = kContainerTypeWord;
  AssignText(c, container.at<GuestString>(offsetof(Widget, name)), c.Address(sym::ContainerWidget_Name));

  container->font_table = TextTableRoot(c, kMenuFontTable);

  // The field keeps the plain scale while the font is made at the product: a scale of 2.0 with a
  // factor of 0.5 stores 2.0 and makes the font at 1.0.
  container->font_scale = ImageFloat(c, sym::ContainerWidget_FontScale);
  const float scale = ImageFloat(c, sym::ContainerWidget_FontSizeFactor) * container->font_scale.get();
  container->font = NewMenuFont(c, container->font_table, scale).address();

  const float d = ImageFloat(c, sym::ZeroFloat);
  container->text_spacing.x = d;
  container->text_spacing.y = d;
  container->cell_spacing.x = d;
  container->cell_spacing.y = d;
  container->caption_widget = gp<ItemWidget>();

  container->current = 0;
  // No selection has been notified yet; ContainerSelectionChanged plays no cursor sound for a
  // negative previous index.
  container->previous = -1;
  // A negative controller means the pad active at this moment; the choice is made once and kept.
  container->controller = controller >= 0 ? controller : ActivePad(c);

  // A help list that is already set is kept, not replaced.
  if (!container->widget.content_list) {
    AddHelpList(c, container.at<Widget>(), c.Address(sym::ContainerWidget_HelpListName));
  }
  return container;
}

void ContainerWidgetDestructor(GuestContext& c, gp<ContainerWidget> container) {
  // Puts the container's own table back, so that virtual calls during the teardown no longer reach
  // a derived screen's overrides.
  container->widget.group.task.vtable = c.Address(sym::ContainerWidget_vtable);
  if (const gp<Task> font(container->font); font) c.CallVirtual(font, kTaskSlotDeletingDestructor, kDeleteObject);
  // The records own strings and option lists, so they are destroyed before the storage that holds
  // them. The cell lists hold only addresses and get no such pass.
  ClearMenuItems(c, ItemsOf(container));
  DestroyVector(c, ItemsOf(container));
  DestroyVector(c, container.at<GuestVector>(offsetof(ContainerWidget, value_widgets)));
  DestroyVector(c, container.at<GuestVector>(offsetof(ContainerWidget, label_widgets)));
  ReleaseString(c, container.at<GuestString>(offsetof(ContainerWidget, caption)));
  c.Call(sym::Widget_Destructor, container);
}

// Replaces the whole flag word of the first item with the id. To disable an item whose flags are
// 0x8, pass 0xA; passing 0x2 would drop its activation sound. Cell colours are not touched here,
// and an unknown id returns 0.
uint32_t SetItemFlags(GuestContext&, gp<ContainerWidget> container, int32_t id, uint32_t flags) {
  const uint32_t count = ItemCount(container);
  for (uint32_t i = 0; i < count; ++i) {
    const gp<MenuItemRecord> item(container->items.first + i * uint32_t(sizeof(MenuItemRecord)));
    if (item->id == id) {
      item->flags = flags;
      return 1;
    }
  }
  return 0;
}

// Works on the first item with the id; a null record or an unknown id changes nothing. The row
// must already have its cells, since the cell lookups raise an error for a missing index. The
// value cell gets a new colour at most, not a new text.
void ReplaceItem(GuestContext& c, gp<ContainerWidget> container, int32_t id, gp<MenuItemRecord> record) {
  if (!record) return;
  const uint32_t count = ItemCount(container);
  int32_t index = 0;
  while (uint32_t(index) < count && ItemAt(c, container, index)->id != id) ++index;
  if (uint32_t(index) == count) return;

  // The copy is made before the old item goes, so that a record inside the
  // list itself is copied whole; without room for it the item stays.
  StackFrame frame(c.ctx, c.base, sizeof(MenuItemRecord) + kFrameStringSize);
  const gp<MenuItemRecord> copy = frame.Alloc<MenuItemRecord>();
  if (!CopyMenuItem(c, copy, record)) return;
  const gp<MenuItemRecord> item = ItemAt(c, container, index);
  // The move overwrites bytes without releasing anything, so the old item's strings and options
  // must go first. Afterwards the list's record owns what the copy held, and the copy must not be
  // destroyed as well.
  DestroyMenuItem(c, item);
  MoveMenuItem(item, copy);
  // Done before the label is filled, which would otherwise show the key.
  if (item->flags & kItemTextIsKey) LookUpItemText(c, item, c.Address(sym::ContainerWidget_ReplaceSection));

  const gp<ItemWidget> label = LabelCellAt(c, container, index);
  const gp<GuestString> text = frame.Alloc<GuestString>();
  // The label is handed a copy, so the item keeps its own text.
  CopyString(c, text, item.at<GuestString>());
  SetItemText(c, label, text);

  const uint32_t colour = ItemCellColour(item, index == container->current);
  label->colour = colour;
  // Same exception as in ContainerSelectionChanged: an action's value cell is left out of the
  // highlight.
  if (item->kind != kItemAction) ValueCellAt(c, container, index)->colour = colour;
}

// Reports the row index, not the item's id. A zero result address skips the report, but the state
// still changes.
void ReportCurrentAndClose(GuestContext& c, gp<ContainerWidget> container) {
  if (const gp<be<int32_t>> result(container->widget.first); result) *result = container->current.get();
  container->widget.state_routine = c.Address(sym::Widget_FinishStub);
}

// The range is tested first because ItemAt ends the program on a bad index. With 3 items, index 2
// gives an id while 3 and -1 give -1. Ids can be negative themselves, as kSpacerId is, so callers
// compare with -1 and not with the sign.
int32_t ItemIdAt(GuestContext& c, gp<ContainerWidget> container, int32_t index) {
  if (index < 0) return -1;
  if (uint32_t(index) >= ItemCount(container)) return -1;
  return ItemAt(c, container, index)->id;
}

XRT_GUEST_ROUTINE(sym::ContainerWidget_ContainerWidget, ContainerWidgetConstructor);
XRT_GUEST_ROUTINE(sym::ContainerWidget_Destructor, ContainerWidgetDestructor);
// Built around the same destructor body, so teardown changes belong in ContainerWidgetDestructor
// alone.
XRT_GUEST_ROUTINE(sym::ContainerWidget_DeletingDestructor, DeleteWithBody<ContainerWidgetDestructor>);
XRT_GUEST_ROUTINE(sym::ContainerWidget_SetItemFlags, SetItemFlags);
XRT_GUEST_ROUTINE(sym::ContainerWidget_ReplaceItem, ReplaceItem);
XRT_GUEST_ROUTINE(sym::ContainerWidget_ReportCurrentAndClose, ReportCurrentAndClose);
XRT_GUEST_ROUTINE(sym::ContainerWidget_ItemIdAt, ItemIdAt);

}  // namespace orvane::main_image
