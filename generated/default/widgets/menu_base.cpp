// What the list menu and the two-choice menu share: the menu base, the
// cursor, the heading box, the items and the pointer.

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/input/player_input_set.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/layer_slots.h"
#include "generated/default/widgets/menus.h"

namespace orvane::main_image {
namespace {

// Builds the parts of a menu as tasks and links them where the menu runs them: the heading goes to
// the front of the parallel list, the cursor to its end, and the options to the menu's own item
// list. Text is handed on as a fresh copy made in a stack frame, so the caller's string stays the
// caller's. A part may be missing for want of room, which is why the box helpers and the pointer
// step accept null.
void TextMenuItemSetFocused(GuestContext&, gp<TextMenuItem> item, uint8_t focused) {
  const gp<TextBox> box = item->box;
  if (!box) return;
  if (const gp<FrameBox> frame = box->frame; frame) frame->highlight = focused;
}

}  // namespace

// Takes the text by value and releases it on both paths; the box gets a copy of its own. An item
// whose box found no room is still a valid item with a null box.
gp<TextMenuItem> TextMenuItemConstructor(GuestContext& c, gp<TextMenuItem> item, gp<GuestString> text,
                                         float scale) {
  c.Call(sym::TaskGroupB_TaskGroupB, item);
  item->item.group.task.vtable = c.Address(sym::TextMenuItem_vtable);
  const gp<TextBox> box = GuestNew<TextBox>(c, sizeof(TextBox));
  if (box) {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> copy = frame.Alloc<GuestString>();
    CopyString(c, copy, text);
    TextBoxConstructor(c, box, copy, scale);
  }
  item->box = box;
  if (box) {
    box->layer.group.task.hidden = 0;
    AppendTask(c, ParallelOf(item.at<TaskGroup>()), box.at<Task>());
  }
  ReleaseString(c, text);
  return item;
}

// Without a source the base is constructed with 0 for its input.
void ConstructMenuBase(GuestContext& c, gp<TaskGroupC> menu, gp<void> source) {
  const uint32_t input = source ? c.CallVirtual<uint32_t>(source, kInputSetSlotRecord, uint32_t{0}) : 0;
  c.Call(sym::TaskGroupC_TaskGroupC, menu, input);
}

// The input set is marked even when there is no cursor to link.
void AddMenuCursor(GuestContext& c, gp<TaskGroupC> menu, gp<CursorLayer> cursor) {
  if (cursor) AppendTask(c, ParallelOf(menu.at<TaskGroup>()), cursor.at<Task>());
  if (const gp<PlayerInputSet> set{menu->input_set.get()}) set->mark = 1;
}

gp<TextBox> AddMenuHeading(GuestContext& c, gp<TaskGroupC> menu, gp<GuestString> text) {
  const gp<TextBox> box = GuestNew<TextBox>(c, sizeof(TextBox));
  if (!box) return box;
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  CopyString(c, copy, text);
  TextBoxConstructor(c, box, copy, ImageFloat(c, sym::OneFloat));
  box->layer.group.task.hidden = 0;
  PrependTask(c, ParallelOf(menu.at<TaskGroup>()), box.at<Task>());
  return box;
}

// The owner is written before the item is linked; FocusItem later dispatches through it.
gp<TextMenuItem> AddMenuItem(GuestContext& c, gp<TaskGroupC> menu, gp<GuestString> text, float scale) {
  const gp<TextMenuItem> item = GuestNew<TextMenuItem>(c, sizeof(TextMenuItem));
  // An option that finds no room is left out.
  if (!item) return item;
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  CopyString(c, copy, text);
  TextMenuItemConstructor(c, item, copy, scale);
  item->item.owner = menu.address();
  AppendTask(c, menu->items, item.at<Task>());
  return item;
}

// The item must not be null: its owner is read without a test.
void FocusItem(GuestContext& c, gp<TextMenuItem> item) {
  c.Call(sym::DispatchByKind, item->item.owner.get(), item);
}

// A missing box measures zero by zero, so layout sums need no special case.
Vec2 BoxSize(GuestContext& c, gp<TextBox> box) {
  if (box) return SizeOf(c, box);
  const float zero = ImageFloat(c, sym::ZeroFloat);
  return MakeVec2(zero, zero);
}

gp<TextBox> BoxOf(gp<TextMenuItem> item) { return item ? gp<TextBox>(item->box) : gp<TextBox>(); }

void PlaceBox(GuestContext& c, gp<TextBox> box, float x, float y) {
  if (box) SetPositionOf(c, box, x, y);
}

void UpdateMenuPointer(GuestContext& c, gp<TaskGroupC> menu, gp<CursorLayer> cursor) {
  const gp<PlayerInput> input{menu->input_record.get()};
  if (!cursor || !input) return;
  // While the button is up the cursor is only hidden and keeps its last position.
  if (!(input->current & kPointerButton)) {
    cursor->layer.group.task.hidden = 1;
    return;
  }
  cursor->layer.group.task.hidden = 0;
  const Rect view = TheDrawContext(c)->view;
  const float w = view.right.get() - view.left.get();
  const float h = view.bottom.get() - view.top.get();
  const float half = ImageFloat(c, sym::OneHalf);
  const float px = input->analog.x;
  const float py = input->analog.y;
  // The view's left and top are not added. With half at 0.5, a view 1280 wide and an analog x of
  // 0.5 give 320.
  SetPositionOf(c, cursor, half * px * w, half * py * h);
}

XRT_GUEST_ROUTINE(sym::TextMenuItem_TextMenuItem, TextMenuItemConstructor);
XRT_GUEST_ROUTINE(sym::TextMenuItem_SetFocused, TextMenuItemSetFocused);

}  // namespace orvane::main_image
