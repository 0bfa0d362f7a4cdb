/*
 * Sets up the guest state the menu tests share: virtual tables, doubles for the base constructors,
 * the base destructor and the focus change, an input source and a cursor. A menu's constructor
 * runs into the group double, which leaves it an empty item list to fill, and its later virtual
 * calls go through the seeded tables. The doubles note destroyed menus and focus changes in
 * vectors that keep growing until a test clears them.
 */
#include "generated/default/tests/menu_test.h"

#include "generated/default/engine/task_group.h"
#include "generated/default/text/guest_string.h"
#include "generated/default/widgets/menus.h"

namespace orvane::main_image {

MenuTest::MenuTest() {
  SeedWidgetTables();
  // A box adds 8 to each measure, so a line of text gives a box 18 high, and "WW" one 208 wide.
  SetGlyph(u'W', 100, 10);
  const uint32_t step = NewRoutine();
  // The position in the list is the virtual slot number: SetFocused must stay at index 5, which
  // the focus double calls by number.
  SeedTable(sym::TextMenuItem_vtable, {Addr(sym::TaskGroup_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                       Addr(sym::TaskGroup_Draw), step, NewRoutine(),
                                       Addr(sym::TextMenuItem_SetFocused)});
  SeedTable(sym::ListMenu_vtable,
            {Addr(sym::ListMenu_DeletingDestructor), Addr(sym::TaskGroup_Update), Addr(sym::TaskGroup_Draw), step,
             Addr(sym::ListMenu_Build), Addr(sym::ListMenu_UpdatePointer), NewRoutine(), NewRoutine(),
             Addr(sym::ListMenu_OnItemActivated)});
  SeedTable(sym::TwoChoiceMenu_vtable,
            {Addr(sym::TwoChoiceMenu_DeletingDestructor), Addr(sym::TaskGroup_Update), Addr(sym::TaskGroup_Draw),
             step, Addr(sym::TwoChoiceMenu_Build), Addr(sym::TwoChoiceMenu_UpdatePointer), NewRoutine(),
             NewRoutine(), Addr(sym::TwoChoiceMenu_OnItemActivated)});

  RegisterRoutine(ThisImage(), sym::TaskGroupB_TaskGroupB, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t item = uint32_t(ctx.r3);
    GuestContext c = Guest();
    ConstructTaskGroup(c, gp<TaskGroup>(item));
    Poke<uint32_t>(item + 72, 0);
    Poke<uint8_t>(item + 76, 1);
    Poke<uint32_t>(item + 80, 0);
  });
  // The item list is a heap block of its own, so the destructor double has to destroy the list and
  // free the block as well.
  RegisterRoutine(ThisImage(), sym::TaskGroupC_TaskGroupC, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t menu = uint32_t(ctx.r3);
    GuestContext c = Guest();
    ConstructTaskGroup(c, gp<TaskGroup>(menu));
    Poke<uint32_t>(menu + 76, uint32_t(ctx.r4));
    Poke<uint32_t>(menu + 80, 0);
    const uint32_t items = HeapAlloc(sizeof(TaskList));
    ConstructList(c, gp<TaskList>(items), sym::ParallelList_vtable);
    Poke<uint32_t>(menu + 84, items);
    Poke<uint8_t>(menu + 92, 1);
  });
  // The list pointer is read and the list destroyed before its block is freed. The menu's own
  // block is left to the deleting destructor.
  RegisterRoutine(ThisImage(), sym::TaskGroupC_Destructor, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t menu = uint32_t(ctx.r3);
    base_destroyed_.push_back(menu);
    GuestContext c = Guest();
    const uint32_t items = Peek<uint32_t>(menu + 84);
    DestroyList(c, gp<TaskList>(items));
    c.Call(sym::operator_delete, items);
    DestroyGroupLists(c, gp<TaskGroup>(menu));
  });
  RegisterRoutine(ThisImage(), sym::DispatchByKind, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t item = uint32_t(ctx.r4);
    focused_.push_back({uint32_t(ctx.r3), item});
    // Set before the virtual call, so the item's slot 5 already finds the byte at 1.
    Poke<uint8_t>(item + 77, 1);
    GuestContext c = Guest();
    c.CallVirtual(gp<void>(item), 5, uint32_t{1});
  });

  result_ = Alloc(4);
  record_ = Alloc(520);
  source_ = NewProbe(5, 52);
  OnSlot(source_, 4, [this](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(ctx.r4, 0u);
    ctx.r3 = record_;
  });
  cursor_ = HeapAlloc(sizeof(CursorLayer));
  Call(sym::CursorLayer_CursorLayer, cursor_);
}

// Lays the vector out by hand: begin, end and capacity end at bytes 12, 16 and 20, with a proxy
// block pointing back at it. Without texts all three are 0.
uint32_t MenuTest::NewStringVector(const std::vector<std::string>& texts) {
  const uint32_t vector = Alloc(sizeof(GuestVector));
  const uint32_t proxy = HeapAlloc(4);
  Poke<uint32_t>(proxy, vector);
  Poke<uint32_t>(vector, proxy);
  const uint32_t storage = texts.empty() ? 0 : HeapAlloc(uint32_t(texts.size() * sizeof(GuestString)));
  GuestContext c = Guest();
  for (size_t i = 0; i < texts.size(); ++i) {
    const gp<GuestString> s(storage + uint32_t(i * sizeof(GuestString)));
    MakeEmpty(s);
    AssignChars(c, s, String(texts[i]), uint32_t(texts[i].size()));
  }
  Poke<uint32_t>(vector + 12, storage);
  Poke<uint32_t>(vector + 16, storage + uint32_t(texts.size() * sizeof(GuestString)));
  Poke<uint32_t>(vector + 20, storage + uint32_t(texts.size() * sizeof(GuestString)));
  return vector;
}

std::vector<std::string> MenuTest::ReadStrings(uint32_t vector) {
  std::vector<std::string> out;
  for (uint32_t at = Peek<uint32_t>(vector + 12); at < Peek<uint32_t>(vector + 16); at += sizeof(GuestString)) {
    out.push_back(ReadString(at));
  }
  return out;
}

std::pair<float, float> MenuTest::BoxPosition(uint32_t box) {
  const uint32_t frame = Peek<uint32_t>(box + 80);
  return PeekVec(frame + 76);
}

}  // namespace orvane::main_image
