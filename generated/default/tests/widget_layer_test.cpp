/*
 * Prepares a widget table, a front-end root with text tables and a parent list, so that the base
 * widget's routines run in guest memory with their virtual calls made visible. The constructor
 * mixes the real routines with probes that append lines to events_. NewWidget links a widget into
 * parent_, and each pass of that list drives the widget through the table. Derived fixtures copy
 * or patch that table after this constructor has run.
 */
#include "generated/default/tests/widget_layer_test.h"

#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/front_end_root.h"

namespace orvane::main_image {
namespace {

// A pair travels as two floats in one 64-bit register. std::to_string prints six decimals, so 30
// and 20 become "30.000000 20.000000", the form the expected lines must use.
std::string PairText(uint64_t pair) {
  const auto [x, y] = PairOf(pair);
  return std::to_string(x) + " " + std::to_string(y);
}

}  // namespace

WidgetLayerTest::WidgetLayerTest() {
  Poke<float>(Addr(sym::WidgetDefaultSize), kDefaultSize);
  Poke<float>(Addr(sym::WidgetNeutral), kNeutral);
  Poke<float>(Addr(sym::WidgetRestOffset), kRestOffset);
  Poke<float>(Addr(sym::WidgetSizeTrim), kSizeTrim);
  Poke<float>(Addr(sym::AppearStep), kStep);

  std::vector<uint32_t> slots(24, 0);
  // Each slot first gets a routine of its own, so a call through one that is not set below still
  // has a valid target.
  for (uint32_t& slot : slots) slot = NewRoutine();
  slots[0] = Addr(sym::Widget_DeletingDestructor);
  slots[1] = Addr(sym::TaskGroup_Update);
  slots[2] = Addr(sym::TaskGroup_Draw);
  slots[3] = Addr(sym::Widget_RunState);
  slots[4] = Addr(sym::Widget_SetResult);
  slots[kWidgetSlotAux] = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    events_.push_back("aux " + std::to_string(uint32_t(ctx.r4)) + " " + std::to_string(uint32_t(ctx.r5)));
  });
  slots[kWidgetSlotSetSize] = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    events_.push_back("size " + PairText(ctx.r4));
  });
  slots[kWidgetSlotLoadDefinition] = Addr(sym::Widget_LoadDefinition);
  // The build probe selects Appear, as every build does when it ends.
  slots[kWidgetSlotBuild] = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    // Without this change of state the widget would stay in Build and log "build" again on the
    // next update.
    events_.push_back("build");
    Poke<uint32_t>(uint32_t(ctx.r3) + offsetof(Widget, state_routine), Addr(sym::Widget_AppearStub));
  });
  slots[kWidgetSlotAppear] = Addr(sym::Widget_Appear);
  slots[kWidgetSlotIdle] = NewRoutine([this](PPCContext&, uint8_t*) { events_.push_back("idle"); });
  slots[14] = NewRoutine([this](PPCContext&, uint8_t*) { events_.push_back("slot 14"); });
  slots[15] = NewRoutine([this](PPCContext&, uint8_t*) { events_.push_back("slot 15"); });
  slots[kWidgetSlotFinish] = Addr(sym::Widget_Finish);
  slots[17] = NewRoutine([this](PPCContext&, uint8_t*) { events_.push_back("slot 17"); });
  slots[18] = NewRoutine([this](PPCContext&, uint8_t*) { events_.push_back("slot 18"); });
  slots[19] = NewRoutine([this](PPCContext&, uint8_t*) { events_.push_back("slot 19"); });
  slots[kWidgetSlotSetModelScale] = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    events_.push_back("model scale " + PairText(ctx.r4));
  });
  widget_table_ = Addr(sym::Widget_vtable);
  for (uint32_t i = 0; i < slots.size(); ++i) Poke<uint32_t>(widget_table_ + 4 * i, slots[i]);
  SeedTable(sym::WidgetGroup_vtable, {Addr(sym::WidgetGroup_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                      Addr(sym::TaskGroup_Draw), Addr(sym::Widget_RunState)});

  root_ = Alloc(sizeof(FrontEndRoot));
  Poke<uint32_t>(Addr(sym::FrontEndRootPointer), root_);
  // Ids and roots differ from slot to slot, so a look-up that lands in the wrong one is noticed:
  // slot 2 has id 102 and root 0x1002.
  for (uint32_t slot = 0; slot < kTextTableSlots; ++slot) SetTextTable(slot, 100 + slot, 0x1000 + slot);

  parent_ = Alloc(sizeof(TaskList));
  GuestContext c = Guest();
  ConstructList(c, gp<TaskList>(parent_), sym::ParallelList_vtable);
}

// The slot number is not checked; it must be below kTextTableSlots to stay within the tables. The
// root is stored as a plain number.
void WidgetLayerTest::SetTextTable(uint32_t slot, uint32_t id, uint32_t root) {
  const uint32_t at = root_ + kFirstTextTableSlot + kTextTableSlotSize * slot;
  Poke<uint32_t>(at + offsetof(TextTableSlot, id), id);
  Poke<uint32_t>(at + offsetof(TextTableSlot, file), root);
}

// The widget comes from the guest heap because slot 0 of its table is the deleting destructor,
// which gives the memory back. Linking at the tail keeps the widgets in the order of their
// creation.
uint32_t WidgetLayerTest::NewWidget(uint32_t result_out, uint8_t start_hidden) {
  const uint32_t widget = HeapAlloc(sizeof(Widget));
  Call(sym::Widget_Widget, widget, result_out, start_hidden);
  LinkAtTail(gp<TaskList>(parent_), gp<Task>(widget));
  return widget;
}

// Stores the node and the model in the widget's fields only; neither is linked under the widget,
// so updating it does not reach them through its lists. The model starts hidden, which lets a test
// see it being shown, and end lies exactly one entry after first.
void WidgetLayerTest::GivePicture(uint32_t widget) {
  const uint32_t node = Alloc(sizeof(DisplayNode));
  GuestContext c = Guest();
  ConstructList(c, gp<TaskList>(node), sym::ParallelList_vtable);
  const uint32_t model = Alloc(sizeof(NamedItemEntries));
  const uint32_t entries = Alloc(kNamedItemEntrySize);
  Poke<uint32_t>(model + offsetof(NamedItemEntries, first), entries);
  Poke<uint32_t>(model + offsetof(NamedItemEntries, end), entries + kNamedItemEntrySize);
  Poke<uint8_t>(model + offsetof(NamedItemEntries, hidden), 1);
  Poke<uint32_t>(widget + offsetof(Widget, display_node), node);
  Poke<uint32_t>(widget + offsetof(Widget, named_item), model);
}

// The task has a three-slot table of its own, whose update looks at release_ on each pass. Setting
// the flag does nothing by itself: the task is marked finished at its next update, and one flag
// releases all blockers of the test.
uint32_t WidgetLayerTest::NewBlocker() {
  const uint32_t task = HeapAlloc(sizeof(Task));
  const uint32_t table = Alloc(12);
  Poke<uint32_t>(table, FreeingDestructor());
  Poke<uint32_t>(table + 4, NewRoutine([this, task](PPCContext&, uint8_t*) {
                   if (release_) Poke<int32_t>(task + offsetof(Task, state), kTaskFinished);
                 }));
  Poke<uint32_t>(table + 8, NewRoutine());
  Poke<uint32_t>(task, table);
  return task;
}

}  // namespace orvane::main_image
