#include "generated/default/tests/focus_test.h"

#include "generated/default/engine/task_group.h"
#include "generated/default/widgets/focus_navigator.h"

namespace orvane::main_image {

FocusTest::FocusTest() {
  Poke<float>(Addr(sym::ZeroFloat), 0.0f);
  Poke<float>(Addr(sym::OneFloat), 1.0f);
  Poke<float>(Addr(sym::FocusCentreFactor), 0.5f);
  Poke<float>(Addr(sym::WedgeNegativeUnit), -1.0f);
  Poke<float>(Addr(sym::FocusSearchLimit), kTestSearchLimit);
  SeedTaskModel();

  navigator_ = NewProbe(9, sizeof(TaskGroupC));
  navigator_table_ = ProbeTable(navigator_);
  const auto log_item = [this](const char* what) {
    return [this, what](PPCContext& ctx, uint8_t*) { log_.push_back(std::string(what) + " " + Name(uint32_t(ctx.r4))); };
  };
  OnSlot(navigator_, kNavigatorSlotStart, [this](PPCContext&, uint8_t*) { log_.push_back("start"); });
  OnSlot(navigator_, kNavigatorSlotOnIdle, [this](PPCContext&, uint8_t*) { log_.push_back("idle"); });
  OnSlot(navigator_, kNavigatorSlotOnFocusChanged, [this](PPCContext& ctx, uint8_t*) {
    log_.push_back("changed " + Name(uint32_t(ctx.r4)));
    point_at_change_ = RememberedPoint();
  });
  OnSlot(navigator_, kNavigatorSlotOnFocusChanging, log_item("changing"));
  OnSlot(navigator_, kNavigatorSlotOnItemActivated, log_item("activated"));

  const uint32_t items = HeapAlloc(sizeof(TaskList));
  GuestContext c = Guest();
  ConstructList(c, gp<TaskList>(items), sym::ParallelList_vtable);
  Poke<uint32_t>(navigator_ + offsetof(TaskGroupC, items), items);
  Poke<uint8_t>(navigator_ + offsetof(TaskGroupC, active), 1);
}

uint32_t FocusTest::NewLooseItem(const std::string& name, Box box) {
  const uint32_t item = NewProbe(8, sizeof(TaskGroupB));
  const uint32_t table = ProbeTable(item);
  Call(sym::TaskGroupB_TaskGroupB, item);
  Poke<uint32_t>(item, table);
  names_[item] = name;
  boxes_[item] = box;
  OnSlot(item, kItemSlotGetRect, [this, item](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(uint32_t(ctx.r4), item);
    ++rect_queries_[item];
    for (uint32_t i = 0; i < 4; ++i) Poke<float>(uint32_t(ctx.r3) + 4 * i, boxes_[item][i]);
  });
  OnSlot(item, kItemSlotOnFocus, [this, item](PPCContext& ctx, uint8_t*) {
    // The byte holds the new value before the item hears of it.
    EXPECT_EQ(Peek<uint8_t>(item + offsetof(TaskGroupB, focused)), uint8_t(ctx.r4));
    log_.push_back(names_[item] + " focus " + std::to_string(uint32_t(ctx.r4)));
  });
  OnSlot(item, kItemSlotOnActivate, [this, item](PPCContext&, uint8_t*) { log_.push_back(names_[item] + " activate"); });
  return item;
}

uint32_t FocusTest::NewItem(const std::string& name, Box box) {
  const uint32_t item = NewLooseItem(name, box);
  Call(sym::TaskGroupC_AddItem, navigator_, item);
  return item;
}

std::string FocusTest::Name(uint32_t item) const {
  if (!item) return "none";
  const auto it = names_.find(item);
  return it == names_.end() ? "?" : it->second;
}

std::vector<std::string> FocusTest::TakeLog() {
  std::vector<std::string> out;
  out.swap(log_);
  return out;
}

void FocusTest::SetRememberedPoint(float x, float y) {
  Poke<float>(navigator_ + 96, x);
  Poke<float>(navigator_ + 100, y);
}

uint32_t FocusTest::Focused() { return Call<uint32_t>(sym::TaskGroupC_FindFocused, navigator_); }

}  // namespace orvane::main_image
