/*
 * Checks how a layout delivers its queued events and how it forwards an event to its listeners.
 * The fixture gives the layout a method table whose second entry is a recording routine, fills the
 * event queue by hand in guest memory and runs the dispatcher on it. The recorded object, first
 * and second words are then compared with what was queued. The handler can itself append during a
 * dispatch, which moves the queue to new storage while it is being walked.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "generated/default/layouts/layout_records.h"
#include "generated/default/tests/layout_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Delivery = std::tuple<uint32_t, uint32_t, uint32_t>;  // object, first, second

class LayoutEventsTest : public LayoutTest {
 protected:
  LayoutEventsTest() : layout_(NewLayout(1)) {
    const uint32_t handler = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      delivered_.push_back({uint32_t(ctx.r3), uint32_t(ctx.r4), uint32_t(ctx.r5)});
      // Compares the event's first word. With append_on_ at 0, an event whose first word is 0
      // would also trigger an append, so the tests use nonzero words.
      if (uint32_t(ctx.r4) == append_on_) Append(uint32_t(ctx.r3), {0, 0xA2, 0xB2});
    });
    const uint32_t table = Alloc(8);
    // The handler is the entry at byte 4; the layout's first word is then pointed at this table.
    Poke<uint32_t>(table + 4, handler);
    Poke<uint32_t>(layout_, table);
  }

  // Appends an event the way the library grows a full vector: new storage,
  // the old events copied, the old storage freed.
  void Append(uint32_t layout, const std::array<uint32_t, 3>& event) {
    // The queue keeps its first, end and capacity addresses at offsets 12, 16 and 20, and an event
    // takes 12 bytes.
    const uint32_t queue = layout + offsetof(AnimatedLayout, events);
    const uint32_t first = Peek<uint32_t>(queue + 12);
    const uint32_t used = Peek<uint32_t>(queue + 16) - first;
    const uint32_t storage = HeapAlloc(used + 12);
    if (used) std::memcpy(base() + storage, base() + first, used);
    for (uint32_t k = 0; k < 3; ++k) Poke<uint32_t>(storage + used + 4 * k, event[k]);
    if (first) {
      std::memset(base() + first, 0xCC, used);  // what was freed must not be read again
      GuestContext c = Guest();
      c.Call(sym::operator_delete, first);
    }
    Poke<uint32_t>(queue + 12, storage);
    Poke<uint32_t>(queue + 16, storage + used + 12);
    // Capacity equals the end, so there is never room to spare and each append moves the queue:
    // with two events, 24 bytes are copied into a block of 36.
    Poke<uint32_t>(queue + 20, storage + used + 12);
  }
  uint32_t QueueSize() {
    const uint32_t queue = layout_ + offsetof(AnimatedLayout, events);
    return (Peek<uint32_t>(queue + 16) - Peek<uint32_t>(queue + 12)) / 12;
  }

  uint32_t layout_;
  uint32_t append_on_ = 0;
  std::vector<Delivery> delivered_;
};

// The leading word selects delivery: 0 is delivered, while the event with 1 is dropped without a
// call.
TEST_F(LayoutEventsTest, DeliversEveryEventOnceInQueueOrder) {
  Append(layout_, {0, 1, 10});
  Append(layout_, {1, 2, 20});  // not a delivery: removed with the rest
  Append(layout_, {0, 3, 30});
  Append(layout_, {0, 4, 40});
  const uint32_t storage = Peek<uint32_t>(layout_ + offsetof(AnimatedLayout, events) + 12);
  Call(sym::DispatchLayoutEvents, layout_);
  EXPECT_THAT(delivered_, ElementsAre(Delivery{layout_, 1, 10}, Delivery{layout_, 3, 30}, Delivery{layout_, 4, 40}));
  EXPECT_EQ(QueueSize(), 0u);
  EXPECT_EQ(Peek<uint32_t>(layout_ + offsetof(AnimatedLayout, events) + 12), storage) << "the storage stays";

  delivered_.clear();
  Call(sym::DispatchLayoutEvents, layout_);
  EXPECT_THAT(delivered_, IsEmpty());
}

// Handling the first event replaces the storage and fills the old one with 0xCC, so the dispatcher
// must read the queue's bounds again after each call. The appended 0xA2 differs from append_on_,
// which ends the chain.
TEST_F(LayoutEventsTest, AnEventQueuedByAHandlerIsDeliveredInTheSamePass) {
  append_on_ = 1;
  Append(layout_, {0, 1, 10});
  Append(layout_, {0, 3, 30});
  Call(sym::DispatchLayoutEvents, layout_);
  EXPECT_THAT(delivered_,
              ElementsAre(Delivery{layout_, 1, 10}, Delivery{layout_, 3, 30}, Delivery{layout_, 0xA2, 0xB2}));
  EXPECT_EQ(QueueSize(), 0u);
}

TEST_F(LayoutEventsTest, TheLayoutForwardsItsEventsToItsListeners) {
  std::vector<Delivery> heard;
  const uint32_t listen = NewRoutine([&](PPCContext& ctx, uint8_t*) {
    heard.push_back({uint32_t(ctx.r3), uint32_t(ctx.r4), uint32_t(ctx.r5)});
  });
  const uint32_t table = Alloc(8);
  Poke<uint32_t>(table + 4, listen);
  // A listener needs no more than a table pointer here. Two objects share one routine and are told
  // apart by the object address in r3.
  const uint32_t a = Alloc(4), b = Alloc(4);
  Poke<uint32_t>(a, table);
  Poke<uint32_t>(b, table);

  Call(sym::AnimatedLayout_ForwardEvent, layout_, 7u, 8u);
  EXPECT_THAT(heard, IsEmpty());
  SetWords(layout_ + offsetof(AnimatedLayout, listeners), {a, b});
  Call(sym::AnimatedLayout_ForwardEvent, layout_, 7u, 8u);
  EXPECT_THAT(heard, ElementsAre(Delivery{a, 7, 8}, Delivery{b, 7, 8}));
}

}  // namespace
}  // namespace orvane::main_image
