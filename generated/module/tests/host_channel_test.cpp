// The module's side of the callback channel: the posted level under the
// channel's lock, and the hand-over and clearing of the request slots, with
// the channel open and closed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

class HostChannelTest : public ModuleTest {
 protected:
  HostChannelTest() {
    SetWord(sym::CallbackChannelLock, 0x00C0FFEE);
    for (const bool enter : {true, false}) {
      RegisterRoutine(ThisImage(), enter ? sym::__imp__RtlEnterCriticalSection : sym::__imp__RtlLeaveCriticalSection,
                      [this, enter](PPCContext& ctx, uint8_t*) {
                        locks_.push_back({enter, static_cast<uint32_t>(ctx.r3), WordAt(sym::CallbackChannelBlock, 4)});
                      });
    }
    RegisterRoutine(ThisImage(), sym::HostChannelCall, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t slot = static_cast<uint32_t>(ctx.r3);
      handed_.push_back({slot, WordAt(sym::HostChannelRequests, 3 * slot)});
    });
    for (uint32_t k = 0; k < 24; ++k) SetWord(sym::HostChannelRequests, 100 + k, k);
  }
  struct Lock {
    bool enter;
    uint32_t lock, word_4;  // the lock, and the level word as the call found it
    bool operator==(const Lock&) const = default;
  };
  struct Handed {
    uint32_t slot, first_word;  // the slot, and its first word as handed over
    bool operator==(const Handed&) const = default;
  };
  std::vector<Lock> locks_;
  std::vector<Handed> handed_;
};

// The product wraps as 32 bits before the shift.
TEST_F(HostChannelTest, PostedLevelIsTheBaseWordTimesTheLevelOverSixteen) {
  SetWord(sym::CallbackChannelOpen, 1);
  SetWord(sym::CallbackChannelBlock, 0x30000000, 3);
  Call(sym::PostHostRequest, 0x1Fu);
  EXPECT_EQ(WordAt(sym::CallbackChannelBlock, 4), 0x0D000000u);
  EXPECT_EQ(WordAt(sym::CallbackChannelBlock, 5), 0x0D000000u);
  EXPECT_EQ(locks_, (std::vector<Lock>{{true, 0x00C0FFEE, 0}, {false, 0x00C0FFEE, 0x0D000000}}));
}

TEST_F(HostChannelTest, ClosedChannelPostsNothing) {
  SetWord(sym::CallbackChannelBlock, 0x1000, 3);
  SetWord(sym::CallbackChannelBlock, 7, 4);
  Call(sym::PostHostRequest, 16u);
  EXPECT_EQ(WordAt(sym::CallbackChannelBlock, 4), 7u);
  EXPECT_TRUE(locks_.empty());
}

TEST_F(HostChannelTest, LoopHandsOverEverySlotAndClearsIt) {
  for (const uint32_t open : {1u, 0u}) {
    SCOPED_TRACE(open);
    handed_.clear();
    for (uint32_t k = 0; k < 24; ++k) SetWord(sym::HostChannelRequests, 100 + k, k);
    SetWord(sym::CallbackChannelOpen, open);
    Call(sym::SendChannelLoop);
    std::vector<Handed> expected;
    if (open) {
      for (uint32_t slot = 0; slot < 8; ++slot) expected.push_back({slot, 100 + 3 * slot});
    }
    EXPECT_EQ(handed_, expected);
    for (uint32_t k = 0; k < 24; ++k) EXPECT_EQ(WordAt(sym::HostChannelRequests, k), 0u);
  }
}

// One slot, the channel's low three bits; the others keep their words.
TEST_F(HostChannelTest, NoWaitHandsOverOneSlot) {
  SetWord(sym::CallbackChannelOpen, 1);
  Call(sym::SendChannelTripleNoWait, 13u);
  EXPECT_EQ(handed_, (std::vector<Handed>{{5, 115}}));
  for (uint32_t k = 0; k < 24; ++k) EXPECT_EQ(WordAt(sym::HostChannelRequests, k), k / 3 == 5 ? 0u : 100 + k);
}

}  // namespace
}  // namespace orvane::module

