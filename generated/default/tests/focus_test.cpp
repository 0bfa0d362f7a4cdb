/*
 * Builds the navigator and items that the focus tests run on and turns their slot calls into log
 * lines. The constructor first seeds the constants and the task model, then makes the navigator,
 * hooks its slots and runs the image's constructor over it. Navigator and items follow the same
 * order: take the probe table's address, run the image's constructor, then write the table back so
 * that calls keep reaching the logging slots.
 */
#include "generated/default/tests/focus_test.h"

#include <algorithm>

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
  // Makes a handler for the slots that receive an item in r4; item 0 is logged as "none".
  const auto log_item = [this](const char* what) {
    return [this, what](PPCContext& ctx, uint8_t*) {
      log_.push_back(std::string(what) + " " + Name(uint32_t(ctx.r4)));
    };
  };
  OnSlot(navigator_, kNavigatorSlotStart, [this](PPCContext&, uint8_t*) { log_.push_back("start"); });
  OnSlot(navigator_, kNavigatorSlotOnIdle, [this](PPCContext&, uint8_t*) { log_.push_back("idle"); });
  // Also keeps the remembered point as it is during the call, so a test can tell whether the point
  // moved before or after the slot was told.
  OnSlot(navigator_, kNavigatorSlotOnFocusChanged, [this](PPCContext& ctx, uint8_t*) {
    log_.push_back("changed " + Name(uint32_t(ctx.r4)));
    point_at_change_ = RememberedPoint();
  });
  OnSlot(navigator_, kNavigatorSlotOnFocusChanging, log_item("changing"));
  OnSlot(navigator_, kNavigatorSlotOnItemActivated, log_item("activated"));

  ConstructWith(0);
  // Puts an empty item list in place directly, so items can be added and the input state run
  // without the set-up state.
  const uint32_t items = HeapAlloc(sizeof(TaskList));
  GuestContext c = Guest();
  ConstructList(c, gp<TaskList>(items), sym::ParallelList_vtable);
  Poke<uint32_t>(navigator_ + offsetof(TaskGroupC, items), items);
}

// A chain of right children in key order is a valid search tree for the
// lookups; colours play no part in them.
void FocusTest::SetLinks(std::vector<Link> links) {
  // Every node becomes the right child of the one before, so the sources must not decrease along
  // the chain.
  std::stable_sort(links.begin(), links.end(), [](const Link& a, const Link& b) { return a.source < b.source; });
  const uint32_t tree = navigator_ + offsetof(TaskGroupC, links);
  const uint32_t head = Peek<uint32_t>(tree + 24);
  // An empty tree's head is its own first node, root and last node, which is what remains when
  // `links` is empty.
  for (const uint32_t at : {0u, 4u, 8u}) Poke<uint32_t>(head + at, head);
  uint32_t parent = head;
  for (const Link& link : links) {
    const uint32_t node = HeapAlloc(kFocusLinksShape.node_size());
    Poke<uint32_t>(node, head);
    Poke<uint32_t>(node + 4, parent);
    Poke<uint32_t>(node + 8, head);
    Poke<uint32_t>(node + 12, link.source);
    Poke<int32_t>(node + 16, link.code);
    Poke<uint32_t>(node + 20, link.target);
    Poke<uint8_t>(node + 24, 1);
    // The first node is linked as the root at head + 4 and as the first node at head; later ones
    // hang at offset 8 of their parent. After three links the head's words name nodes one, one and
    // three.
    Poke<uint32_t>(parent == head ? head + 4 : parent + 8, node);
    if (parent == head) Poke<uint32_t>(head, node);
    Poke<uint32_t>(head + 8, node);
    parent = node;
  }
  Poke<uint32_t>(tree + 28, uint32_t(links.size()));
}

// The handlers look up the name and the box when they are called, so changing boxes_ later moves
// the item.
uint32_t FocusTest::NewLooseItem(const std::string& name, Box box) {
  const uint32_t item = NewProbe(8, sizeof(TaskGroupB));
  const uint32_t table = ProbeTable(item);
  Call(sym::TaskGroupB_TaskGroupB, item);
  Poke<uint32_t>(item, table);
  names_[item] = name;
  boxes_[item] = box;
  // The rectangle is returned through memory: r3 is the address to fill and the item itself comes
  // in r4.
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
  OnSlot(item, kItemSlotOnActivate,
         [this, item](PPCContext&, uint8_t*) { log_.push_back(names_[item] + " activate"); });
  return item;
}

uint32_t FocusTest::NewItem(const std::string& name, Box box) {
  const uint32_t item = NewLooseItem(name, box);
  Call(sym::TaskGroupC_AddItem, navigator_, item);
  return item;
}

void FocusTest::ConstructWith(uint32_t input_record) {
  Call(sym::TaskGroupC_TaskGroupC, navigator_, input_record);
  Poke<uint32_t>(navigator_, navigator_table_);
}

// An address that NewLooseItem didn't make gives "?", so an unexpected item shows up in the log
// comparison.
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

// The same two words that RememberedPoint reads, x at offset 96 and y at 100.
void FocusTest::SetRememberedPoint(float x, float y) {
  Poke<float>(navigator_ + 96, x);
  Poke<float>(navigator_ + 100, y);
}

// Asks the navigator's own search instead of reading focused bytes; 0 means that no item has the
// focus.
uint32_t FocusTest::Focused() { return Call<uint32_t>(sym::TaskGroupC_FindFocused, navigator_); }

}  // namespace orvane::main_image
