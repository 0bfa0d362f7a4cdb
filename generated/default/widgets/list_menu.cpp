// The list menu: a title over a column of options; the chosen option's
// index is written to the owner's result word.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/menus.h"
#include "generated/default/widgets/string_vector.h"

namespace orvane::main_image {
namespace {

gp<TaskGroupC> BaseOf(gp<ListMenu> menu) { return menu.at<TaskGroupC>(); }
gp<GuestVector> ItemsOf(gp<ListMenu> menu) { return menu.at<GuestVector>(offsetof(ListMenu, items)); }

uint32_t ItemCount(gp<ListMenu> menu) { return VectorCount(ItemsOf(menu), sizeof(uint32_t)); }

// The list holds the items' addresses as 4-byte words. The index is not checked here, so callers
// compare it with ItemCount first.
gp<TextMenuItem> ItemAt(gp<ListMenu> menu, uint32_t index) {
  return gp<TextMenuItem>(gp<be<uint32_t>>(ItemsOf(menu)->first.get() + index * 4)->get());
}

// Works in two passes, because the starting height depends on the total of all the boxes: the
// first pass creates the items and adds up their heights, the second places them.
void Build(GuestContext& c, gp<ListMenu> menu) {
  AddMenuCursor(c, BaseOf(menu), menu->cursor);
  const gp<TextBox> title = AddMenuHeading(c, BaseOf(menu), menu.at<GuestString>(offsetof(ListMenu, title)));
  menu->title_box = title;

  const float one = ImageFloat(c, sym::OneFloat);
  const float spacing = ImageFloat(c, sym::MenuSpacing);
  const float k = ImageFloat(c, sym::MenuPlacementFactor);
  const Vec2 title_size = BoxSize(c, title);
  const gp<GuestVector> options = menu.at<GuestVector>(offsetof(ListMenu, options));
  const uint32_t n = StringCount(options);

  // For example, a title 30 high, two items 20 high and a spacing of 5 give 30 + 25 + 25 = 80. The
  // title then stands at k * 80, the first item 35 further on and the second 60 further on.
  float total = title_size.y;
  for (uint32_t i = 0; i < n; ++i) {
    const gp<TextMenuItem> item = AddMenuItem(c, BaseOf(menu), StringAt(options, i), one);
    // An option without an item gets no entry in the list and adds nothing to the total, so the
    // second pass leaves no gap for it.
    if (!item) continue;
    PushBackWord(c, ItemsOf(menu), item.address());
    total = (total + BoxSize(c, BoxOf(item)).y.get()) + spacing;
  }

  float y = k * total;
  PlaceBox(c, title, k * title_size.x.get(), y);
  y = (y + BoxSize(c, title).y.get()) + spacing;
  for (uint32_t i = 0; i < ItemCount(menu); ++i) {
    const gp<TextBox> box = BoxOf(ItemAt(menu, i));
    PlaceBox(c, box, k * BoxSize(c, box).x.get(), y);
    y = (y + BoxSize(c, box).y.get()) + spacing;
  }

  // The result word is also an input: the value the owner left there picks the option that has the
  // focus at first. It is compared unsigned, so a negative or too large value focuses nothing.
  const uint32_t index = *gp<be<uint32_t>>(menu->result);
  if (index < ItemCount(menu)) FocusItem(c, ItemAt(menu, index));
}

void UpdatePointer(GuestContext& c, gp<ListMenu> menu) { UpdateMenuPointer(c, BaseOf(menu), menu->cursor); }

// Finds the item by its address. An item that is not in the list leaves the count as the index,
// one past the last option; a backwards range leaves 0.
void OnItemActivated(GuestContext& c, gp<ListMenu> menu, gp<TextMenuItem> item) {
  const gp<GuestVector> items = ItemsOf(menu);
  uint32_t index = 0;
  // A vector whose range runs backwards holds nothing to find.
  if (CheckVectorRange(c, items)) {
    const uint32_t count = ItemCount(menu);
    while (index < count && ItemAt(menu, index) != item) ++index;
  }
  *gp<be<uint32_t>>(menu->result) = index;
  // The index is already in the owner's word when the menu becomes finished.
  menu->base.group.task.state = kTaskFinished;
}

void ListMenuDestructor(GuestContext& c, gp<ListMenu> menu) {
  // The menu's own members are released in the reverse order of their construction, and the base
  // destructor comes last. The items list holds only addresses, so destroying it frees no item.
  menu->base.group.task.vtable = c.Address(sym::ListMenu_vtable);
  DestroyVector(c, ItemsOf(menu));
  DestroyStringVector(c, menu.at<GuestVector>(offsetof(ListMenu, options)));
  ReleaseString(c, menu.at<GuestString>(offsetof(ListMenu, title)));
  c.Call(sym::TaskGroupC_Destructor, menu);
}

}  // namespace

// The title is used up: the menu keeps a copy and releases the caller's string at the end. The
// options are copied too, but the caller's vector is left alone. The result is the address of a
// word that must outlive the menu's use of it, since building reads it and activation writes it.
gp<ListMenu> ListMenuConstructor(GuestContext& c, gp<ListMenu> menu, gp<GuestString> title,
                                 gp<GuestVector> options, uint32_t result, gp<CursorLayer> cursor,
                                 gp<void> source) {
  ConstructMenuBase(c, BaseOf(menu), source);
  menu->base.group.task.vtable = c.Address(sym::ListMenu_vtable);
  CopyString(c, menu.at<GuestString>(offsetof(ListMenu, title)), title);
  CopyStringVector(c, menu.at<GuestVector>(offsetof(ListMenu, options)), options);
  ConstructVector(c, ItemsOf(menu));
  menu->result = result;
  menu->cursor = cursor;
  if (source) AppendTask(c, ParallelOf(menu.at<TaskGroup>()), source.at<Task>());
  ReleaseString(c, title);
  return menu;
}

XRT_GUEST_ROUTINE(sym::ListMenu_ListMenu, ListMenuConstructor);
XRT_GUEST_ROUTINE(sym::ListMenu_Build, Build);
XRT_GUEST_ROUTINE(sym::ListMenu_UpdatePointer, UpdatePointer);
XRT_GUEST_ROUTINE(sym::ListMenu_OnItemActivated, OnItemActivated);
XRT_GUEST_ROUTINE(sym::ListMenu_Destructor, ListMenuDestructor);
XRT_GUEST_ROUTINE(sym::ListMenu_DeletingDestructor, DeleteWithBody<ListMenuDestructor>);

}  // namespace orvane::main_image
