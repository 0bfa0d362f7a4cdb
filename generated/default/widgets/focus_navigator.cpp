// The focus navigator's items and focus: adding items, the queries over the
// item list (focused item, shortcut, pointer, nearest item), the focus change
// and activation. The navigator keeps no pointer to its focused item: the
// first enabled item whose `focused` byte is set is the focus.

#include "generated/default/crt_calls.h"
#include "generated/default/widgets/focus_navigator.h"
#include "generated/default/widgets/layer_slots.h"

namespace orvane::main_image {

Vec2 ItemCentre(GuestContext& c, gp<TaskGroupB> item) {
  const Rect r = QuerySlot<Rect>(c, item, kItemSlotGetRect);
  const float k = ImageFloat(c, sym::FocusCentreFactor);
  return MakeVec2(k * (r.left.get() + r.right.get()), k * (r.top.get() + r.bottom.get()));
}

namespace {

// The navigator part of a menu, waiting for its first state step, which
// makes its lists. Its links start empty; links whose head node found no
// room read as none.
void TaskGroupCConstructor(GuestContext& c, gp<TaskGroupC> navigator, uint32_t input_record) {
  ConstructTaskGroup(c, navigator.at<TaskGroup>());
  navigator->group.task.vtable = c.Address(sym::TaskGroupC_vtable);
  navigator->state_routine = c.Address(sym::TaskGroupC_SetUpState);
  navigator->input_record = input_record;
  navigator->input_set = 0;
  navigator->active = 1;
  const float zero = ImageFloat(c, sym::ZeroFloat);
  navigator->remembered_point = MakeVec2(zero, zero);
  xrt::containers::ConstructTree(c, kImageHeap, LinksOf(navigator), kFocusLinksShape);
  navigator->link_fallback = 0;
  navigator->entry_sequence = 0;
}

// The links, then the lists with the input set, the item list, the extra
// list and the items in them.
void TaskGroupCDestructor(GuestContext& c, gp<TaskGroupC> navigator) {
  navigator->group.task.vtable = c.Address(sym::TaskGroupC_vtable);
  xrt::containers::DestroyTree(c, kImageHeap, LinksOf(navigator), kFocusLinksShape);
  DestroyGroupLists(c, navigator.at<TaskGroup>());
  navigator->group.task.vtable = c.Address(sym::Task_vtable);
}

// The item list exists once the first state routine has made it; an item
// added without one gets its owner but joins no list.
void AddItem(GuestContext&, gp<TaskGroupC> navigator, gp<TaskGroupB> item) {
  item->owner = navigator.address();
  if (const gp<TaskList> items = navigator->items; items) LinkAtTail(items, item.at<Task>());
}

uint32_t GetInputRecord(GuestContext&, gp<TaskGroupC> navigator) { return navigator->input_record; }

uint32_t GetInputSet(GuestContext&, gp<TaskGroupC> navigator) { return navigator->input_set; }

void FocusNearest(GuestContext& c, gp<TaskGroupC> navigator, ByValue<Vec2> point) {
  SetFocus(c, navigator, FindNearest(c, navigator, point));
}

}  // namespace

gp<TaskGroupB> FindFocused(GuestContext&, gp<TaskGroupC> navigator) {
  return FirstItem(navigator, [](gp<TaskGroupB> item) { return item->enabled && item->focused; });
}

// `focused` and `unfocusable` play no part.
gp<TaskGroupB> FindByButtons(GuestContext&, gp<TaskGroupC> navigator, uint32_t mask) {
  return FirstItem(navigator, [mask](gp<TaskGroupB> item) { return item->enabled && (item->button_mask & mask); });
}

// Unfocusable items are hit like any other.
gp<TaskGroupB> HitTest(GuestContext& c, gp<TaskGroupC> navigator, ByValue<Vec2> point) {
  const float x = point.value.x;
  const float y = point.value.y;
  return FirstItem(navigator, [&](gp<TaskGroupB> item) {
    if (!item->enabled || item->pointer_ignored) return false;
    const Rect r = QuerySlot<Rect>(c, item, kItemSlotGetRect);
    return r.left.get() <= x && x < r.right.get() && r.top.get() <= y && y < r.bottom.get();
  });
}

// The focused item takes part; an item at the search limit is not found.
gp<TaskGroupB> FindNearest(GuestContext& c, gp<TaskGroupC> navigator, ByValue<Vec2> point) {
  return NearestItem(
      c, navigator, point.value, [](gp<TaskGroupB> item) { return item->enabled && !item->unfocusable; },
      [](Vec2) { return true; });
}

// `enabled` is not looked at: a disabled item can be given the focus, it
// just isn't found as the focus while it stays disabled.
void SetFocus(GuestContext& c, gp<TaskGroupC> navigator, gp<TaskGroupB> item) {
  if (item && item->unfocusable) return;
  const gp<TaskGroupB> old = FindFocused(c, navigator);
  if (old == item) return;

  c.CallVirtual(navigator, kNavigatorSlotOnFocusChanging, old);
  if (old) {
    old->focused = 0;
    c.CallVirtual(old, kItemSlotOnFocus, uint32_t{0});
  }
  if (item) {
    item->focused = 1;
    c.CallVirtual(item, kItemSlotOnFocus, uint32_t{1});
    navigator->remembered_point = ItemCentre(c, item);
  }
  c.CallVirtual(navigator, kNavigatorSlotOnFocusChanged, item);
}

// The item hears of it before the navigator.
void Activate(GuestContext& c, gp<TaskGroupC> navigator, gp<TaskGroupB> item) {
  c.CallVirtual(item, kItemSlotOnActivate);
  c.CallVirtual(navigator, kNavigatorSlotOnItemActivated, item);
}

XRT_GUEST_ROUTINE(sym::TaskGroupC_TaskGroupC, TaskGroupCConstructor);
XRT_GUEST_ROUTINE(sym::TaskGroupC_Destructor, TaskGroupCDestructor);
XRT_GUEST_ROUTINE(sym::TaskGroupC_AddItem, AddItem);
XRT_GUEST_ROUTINE(sym::TaskGroupC_FindFocused, FindFocused);
XRT_GUEST_ROUTINE(sym::TaskGroupC_FindByButtons, FindByButtons);
XRT_GUEST_ROUTINE(sym::TaskGroupC_HitTest, HitTest);
XRT_GUEST_ROUTINE(sym::TaskGroupC_FindNearest, FindNearest);
XRT_GUEST_ROUTINE(sym::TaskGroupC_SetFocus, SetFocus);
XRT_GUEST_ROUTINE(sym::TaskGroupC_Activate, Activate);
XRT_GUEST_ROUTINE(sym::TaskGroupC_FocusNearest, FocusNearest);
XRT_GUEST_ROUTINE(sym::TaskGroupC_GetInputRecord, GetInputRecord);
XRT_GUEST_ROUTINE(sym::TaskGroupC_GetInputSet, GetInputSet);

}  // namespace orvane::main_image
