// The two-choice menu: a message over two choices side by side; the first
// answers 1, the second 0 (also at once on the second hot key).

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/layer_slots.h"
#include "generated/default/widgets/menus.h"

namespace orvane::main_image {
namespace {

// Construction copies the three texts and keeps the address of the caller's result word. The build
// then adds the cursor, the heading and both items, picks one text scale that lets the pair fit
// the view, and places everything from the measured box sizes. The result word works both ways:
// the build reads it to choose the focused item, and activation overwrites it and then finishes
// the task. It must therefore hold a value before the build and stay valid until the menu ends.
constexpr uint32_t kFirstChoice = 1;
constexpr uint32_t kSecondChoice = 0;

gp<TaskGroupC> BaseOf(gp<TwoChoiceMenu> menu) { return menu.at<TaskGroupC>(); }
// The offset is not checked, so it has to be that of a GuestString member of TwoChoiceMenu.
gp<GuestString> FieldString(gp<TwoChoiceMenu> menu, uint32_t offset) { return menu.at<GuestString>(offset); }

// The width of a text in a font of the second class at its initial scale.
float MeasuredWidth(GuestContext& c, gp<void> font, gp<GuestString> text, float zero, float line) {
  StackFrame frame(c.ctx, c.base, kFrameStringSize + sizeof(Vec2));
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  const gp<Vec2> extent = frame.Alloc<Vec2>();
  // Measuring works on a copy because the build still needs the menu's own string to make the item
  // afterwards.
  CopyString(c, copy, text);
  MeasureText(c, Hidden<Vec2>{extent}, font, copy, ByValue<Vec2>{MakeVec2(zero, line)});
  return extent->x;
}

void TwoChoiceMenuBuild(GuestContext& c, gp<TwoChoiceMenu> menu) {
  AddMenuCursor(c, BaseOf(menu), menu->cursor);
  const gp<TextBox> message = AddMenuHeading(c, BaseOf(menu), FieldString(menu, offsetof(TwoChoiceMenu, message)));
  menu->message_box = message;

  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float one = ImageFloat(c, sym::OneFloat);
  const float line = ImageFloat(c, sym::TextLineSpacing);
  const float spacing = ImageFloat(c, sym::MenuSpacing);
  const float k = ImageFloat(c, sym::MenuPlacementFactor);

  // Both choices are measured with one font; without room for it they are
  // taken as fitting.
  float sum = zero;
  // The font serves only for measuring and is deleted within this block. If it could not be made,
  // sum stays at zero.
  if (const gp<void> font = NewSubpartFont(c); font) {
    const float w2 = MeasuredWidth(c, font, FieldString(menu, offsetof(TwoChoiceMenu, second)), zero, line);
    const float w1 = MeasuredWidth(c, font, FieldString(menu, offsetof(TwoChoiceMenu, first)), zero, line);
    sum = w1 + w2;
    c.CallVirtual(font, kTaskSlotDeletingDestructor, kDeleteObject);
  }
  const Rect view = TheDrawContext(c)->working_view;
  const float avail = ((view.right.get() - view.left.get()) - ImageFloat(c, sym::TwoChoiceMargin)) - spacing;
  // Both items share this factor so that their letters match in size. It shrinks but never
  // enlarges: with 400 available, a sum of 500 gives 0.8, while a sum of 400 or less gives 1.
  const float scale = sum > avail ? avail / sum : one;

  const gp<TextMenuItem> first =
      AddMenuItem(c, BaseOf(menu), FieldString(menu, offsetof(TwoChoiceMenu, first)), scale);
  menu->first_item = first;
  const gp<TextMenuItem> second =
      AddMenuItem(c, BaseOf(menu), FieldString(menu, offsetof(TwoChoiceMenu, second)), scale);
  menu->second_item = second;
  if (second) second->item.button_mask = kSecondChoiceKey;

  // Sizes are read only now because the items were made with the scale, which the earlier
  // measurements did not include.
  const float h2 = BoxSize(c, BoxOf(second)).y;
  const float h1 = BoxSize(c, BoxOf(first)).y;
  const float hm = BoxSize(c, message).y;
  const float hb = h2 > h1 ? h2 : h1;
  // The row counts with its taller choice. With a message 50 high, choices of 30 and 20 and a
  // spacing of 10, top is 90k and the row starts at 90k + 60.
  const float top = k * ((hb + hm) + spacing);
  PlaceBox(c, message, k * BoxSize(c, message).x.get(), top);

  const float w1 = BoxSize(c, BoxOf(first)).x;
  const float w2 = BoxSize(c, BoxOf(second)).x;
  // The same rule sideways: widths of 100 and 60 with a spacing of 10 put the first choice at 170k
  // and the second at 170k + 110.
  const float x0 = k * ((w1 + w2) + spacing);
  const float yb = (top + hm) + spacing;
  PlaceBox(c, BoxOf(first), x0, yb);
  PlaceBox(c, BoxOf(second), (x0 + w1) + spacing, yb);

  // The address is read without a null test, so the creator must pass a real word. A value other
  // than 0 or 1 focuses neither item here.
  const uint32_t v = *gp<be<uint32_t>>(menu->result);
  if (v == kFirstChoice && first) FocusItem(c, first);
  if (v == kSecondChoice && second) FocusItem(c, second);
}

void TwoChoiceMenuUpdatePointer(GuestContext& c, gp<TwoChoiceMenu> menu) {
  UpdateMenuPointer(c, BaseOf(menu), menu->cursor);
}

void TwoChoiceMenuOnItemActivated(GuestContext&, gp<TwoChoiceMenu> menu, gp<TextMenuItem> item) {
  const gp<be<uint32_t>> result(menu->result);
  // Items are told apart by address, so the pointers stored by the build decide the answer.
  // Another item changes neither the word nor the state.
  if (item == menu->first_item.get()) {
    *result = kFirstChoice;
    menu->base.group.task.state = kTaskFinished;
  }
  if (item == menu->second_item.get()) {
    *result = kSecondChoice;
    menu->base.group.task.state = kTaskFinished;
  }
}

void TwoChoiceMenuDestructor(GuestContext& c, gp<TwoChoiceMenu> menu) {
  menu->base.group.task.vtable = c.Address(sym::TwoChoiceMenu_vtable);
  // Only the three copied texts are released here; the cursor and the result word are left alone.
  ReleaseString(c, FieldString(menu, offsetof(TwoChoiceMenu, second)));
  ReleaseString(c, FieldString(menu, offsetof(TwoChoiceMenu, first)));
  ReleaseString(c, FieldString(menu, offsetof(TwoChoiceMenu, message)));
  c.Call(sym::TaskGroupC_Destructor, menu);
}

}  // namespace

gp<TwoChoiceMenu> TwoChoiceMenuConstructor(GuestContext& c, gp<TwoChoiceMenu> menu, gp<GuestString> message,
                                           gp<GuestString> first, gp<GuestString> second, uint32_t result,
                                           gp<CursorLayer> cursor, gp<void> source) {
  ConstructMenuBase(c, BaseOf(menu), source);
  // Set after the base is constructed, so that this class's table is the one left in place.
  menu->base.group.task.vtable = c.Address(sym::TwoChoiceMenu_vtable);
  CopyString(c, FieldString(menu, offsetof(TwoChoiceMenu, message)), message);
  CopyString(c, FieldString(menu, offsetof(TwoChoiceMenu, first)), first);
  CopyString(c, FieldString(menu, offsetof(TwoChoiceMenu, second)), second);
  menu->result = result;
  menu->cursor = cursor;
  if (source) AppendTask(c, ParallelOf(menu.at<TaskGroup>()), source.at<Task>());
  // The string arguments are this constructor's to release, which is possible because the menu now
  // holds its own copies.
  ReleaseString(c, message);
  ReleaseString(c, first);
  ReleaseString(c, second);
  return menu;
}

XRT_GUEST_ROUTINE(sym::TwoChoiceMenu_TwoChoiceMenu, TwoChoiceMenuConstructor);
XRT_GUEST_ROUTINE(sym::TwoChoiceMenu_Build, TwoChoiceMenuBuild);
XRT_GUEST_ROUTINE(sym::TwoChoiceMenu_UpdatePointer, TwoChoiceMenuUpdatePointer);
XRT_GUEST_ROUTINE(sym::TwoChoiceMenu_OnItemActivated, TwoChoiceMenuOnItemActivated);
XRT_GUEST_ROUTINE(sym::TwoChoiceMenu_Destructor, TwoChoiceMenuDestructor);
XRT_GUEST_ROUTINE(sym::TwoChoiceMenu_DeletingDestructor, DeleteWithBody<TwoChoiceMenuDestructor>);

}  // namespace orvane::main_image
