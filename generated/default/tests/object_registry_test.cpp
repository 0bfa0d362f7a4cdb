// The registry of menu-following objects: each registered object with a
// channel gets the broadcast value or the notification, in the list's order.

#include <gtest/gtest.h>

#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

constexpr int kSlots = 20;
constexpr uint32_t kNoChannel = 0xFFFF;

class ObjectRegistryTest : public MainImageTest {
 protected:
  // Registers objects whose channel query gives these channels; returns them.
  std::vector<uint32_t> Register(const std::vector<uint32_t>& channels) {
    std::vector<uint32_t> objects;
    const uint32_t list = Addr(sym::ObjectRegistry_Objects);
    for (uint32_t i = 0; i < channels.size(); ++i) {
      const uint32_t object = NewProbe(kSlots);
      const uint32_t channel = channels[i];
      OnSlot(object, 16, [channel](PPCContext& ctx, uint8_t*) { ctx.r3 = channel; });
      Poke<uint32_t>(list + 4 * i, object);
      objects.push_back(object);
    }
    Poke<uint32_t>(list + 4 * uint32_t(channels.size()), 0);
    return objects;
  }
};

TEST_F(ObjectRegistryTest, ObjectsWithAChannelGetTheCallInTheListsOrder) {
  struct Case {
    const char* name;
    CodeSymbol routine;
    uint32_t value;      // passed to Broadcast
    int slot;            // what each object with a channel gets
    uint32_t expected;   // the value it gets with its channel
  };
  const Case cases[] = {
      {"broadcast of 1", sym::ObjectRegistry_Broadcast, 1, 19, 1},
      {"broadcast of 0", sym::ObjectRegistry_Broadcast, 0, 19, 0},
      {"notification", sym::ObjectRegistry_NotifyAll, 7, 17, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ClearCalls();
    const std::vector<uint32_t> objects = Register({3, kNoChannel, 0x1FFFF, 0});
    Call(test.routine, test.value);
    std::vector<std::pair<uint32_t, int>> sent;  // object, slot
    for (const auto& call : calls()) {
      if (call.slot != test.slot) continue;
      sent.push_back({uint32_t(call.r[0]), call.slot});
      EXPECT_EQ(uint32_t(call.r[2]), test.expected);
    }
    EXPECT_EQ(sent, (std::vector<std::pair<uint32_t, int>>{
                        {objects[0], test.slot}, {objects[2], test.slot}, {objects[3], test.slot}}));
    EXPECT_EQ(SlotsCalledOn(objects[1]), (std::vector<int>{16})) << "no channel: only asked";
    for (const auto& call : calls()) {
      if (call.slot == test.slot && uint32_t(call.r[0]) == objects[2]) {
        EXPECT_EQ(uint32_t(call.r[1]), 0x1FFFFu) << "a channel above 0xFFFF is one";
      }
    }
  }
}

TEST_F(ObjectRegistryTest, AnEmptyRegistryCallsNothing) {
  Register({});
  Call(sym::ObjectRegistry_Broadcast, uint32_t{1});
  Call(sym::ObjectRegistry_NotifyAll);
  EXPECT_TRUE(calls().empty());
}

}  // namespace
}  // namespace orvane::main_image
