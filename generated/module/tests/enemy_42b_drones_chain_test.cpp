// Enemy42B and a drone of its own on the landed frame step: a hit releases
// the drone and sets the group's timer, the drone takes its parent's work
// area, fires in mode 0 only while the timer runs, collapses with the
// parent's scorer words after the parent's fatal hit, and both hit entries
// go back to the release queue.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/enemy_42_fixture.h"

namespace orvane::module {
namespace enemy_42b_drones_chain_test {

using namespace enemy_42;

class DroneChainTest : public Enemy42Test {
 protected:
  DroneChainTest() {
    // The object spawner's double takes the next free record, as the
    // spawner does, with the drone's set-up for type 79.
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& c, uint8_t* base) {
      starts_.push_back(static_cast<uint32_t>(c.r3));
      uint32_t record = 0;
      for (uint32_t i = 0; i < 128 && record == 0; ++i) {
        if (Peek<uint32_t>(object_ + 2336 * i) == 0) record = object_ + 2336 * i;
      }
      GuestContext g{c, base, ThisImage()};
      const auto x = static_cast<uint32_t>(c.r4), y = static_cast<uint32_t>(c.r5);
      const auto block = static_cast<uint32_t>(c.r6);
      Poke<uint32_t>(record + 64, Addr(sym::Enemy42CInit));
      g.Call(sym::ResetObjectRecord, record);
      Poke<uint32_t>(record + 4, starts_.back());
      Poke<uint32_t>(record + 32, x);
      Poke<uint32_t>(record + 36, y);
      std::memcpy(HostOf(record + 120), HostOf(block), 44);
      c.r3 = record;
    });
    SetMode(0);
    Poke<uint32_t>(object_ + 24, 0);
    Poke<uint32_t>(object_ + 64, Addr(sym::Enemy42BInit));
    Poke<uint32_t>(object_ + 32, 120 * kPx);
    Poke<uint32_t>(object_ + 36, 200 * kPx);
    Poke<uint32_t>(object_ + 164, 0x20);  // group 2
    angle_ = 256;                         // the drone's way home: up
  }

  void Frame() { Call(sym::RunFrameStep); }
  uint32_t Checked() {
    uint32_t n = 0;
    for (const Shot& s : shots_) n += s.routine == Addr(sym::FireEnemyBulletChecked) ? 1 : 0;
    return n;
  }

  std::vector<uint32_t> starts_;
};

TEST_F(DroneChainTest, AHitReleasesADroneThatFiresWhileTheTimerRunsAndFallsWithItsParent) {
  Frame();
  const uint32_t parent_work = Peek<uint32_t>(object_ + 2304);
  ASSERT_NE(parent_work, 0u);
  const uint32_t parent_target = W(parent_work, kBTarget);
  Frame();
  EXPECT_EQ(W(parent_work, kBSeen), 1u);

  // 1. A hit it survives: the next frame answers it and sets the group's
  // timer, the one after releases a type-79 drone.
  const uint32_t scorer = Scorer(3);
  const uint32_t box = Peek<uint32_t>(parent_target + 28);
  EXPECT_EQ(Call<uint32_t>(sym::Enemy42BHitRoutine, Hit(100, scorer), box + 24, parent_work), 1u);
  Frame();
  EXPECT_EQ(GroupTimer(2), 5u);
  EXPECT_EQ(W(parent_work, kBReaction), 1u);
  EXPECT_TRUE(starts_.empty());
  Frame();
  ASSERT_EQ(starts_, std::vector<uint32_t>{79});
  const uint32_t drone = object_ + 2336;
  EXPECT_EQ(Peek<uint32_t>(drone), 1u);
  EXPECT_EQ(W(parent_work, kBReaction), 0u);
  EXPECT_EQ(GroupTimer(2), 4u);

  // 2. The drone's set-up ran in the same pass and took its parent's work
  // area, group and home point.
  const uint32_t w = Peek<uint32_t>(drone + 2304);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(Peek<uint32_t>(drone + 64), Addr(sym::Enemy42CUpdate));
  EXPECT_EQ(W(w, kCParent), parent_work);
  EXPECT_EQ(W(w, kCGroup), 2u);
  EXPECT_EQ(W(w, kCHomeX), Peek<uint32_t>(drone + 132));
  EXPECT_EQ(Peek<uint32_t>(drone + 144), object_);
  EXPECT_EQ(Peek<uint32_t>(drone + 72), Addr(sym::Enemy42CMotionA));
  const uint32_t drone_target = W(w, kCTarget);

  // 3. Mode 0: the drone fires only while the group's timer runs.
  SetW(w, kCShotDelay, 0);
  Frame();
  EXPECT_EQ(GroupTimer(2), 3u);
  EXPECT_EQ(Checked(), 1u);
  while (GroupTimer(2) != 0) Frame();
  SetW(w, kCShotDelay, 0);
  Frame();
  EXPECT_EQ(Checked(), 1u);
  EXPECT_EQ(SW(w, kCShotDelay), 0);
  EXPECT_EQ(W(w, kCDetached), 0u);

  // 4. The fatal hit cancels the bullets and throws the debris.
  spawned_.clear();
  ClearCalls();
  EXPECT_EQ(Call<uint32_t>(sym::Enemy42BHitRoutine, Hit(100000, scorer), box + 24, parent_work), 0u);
  const auto cancels = CallsOf(sym::SetRequestWord);
  ASSERT_EQ(cancels.size(), 1u);
  EXPECT_EQ(cancels[0].r[0], 16u);
  EXPECT_EQ(SpawnedBy(sym::SpawnDelayedEffect).size(), 9u);
  EXPECT_EQ(W(parent_work, kBLife), 1u);

  // 5. On the next frame the drone collapses with its parent's scorer
  // words, without a score of its own, and is enlisted.
  spawned_.clear();
  ClearCalls();
  Frame();
  const auto pieces = SpawnedBy(sym::SpawnDelayedEffect);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].kind, 4u);
  const auto bonuses = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(bonuses.size(), 1u);
  EXPECT_EQ(bonuses[0].r[2], 3u);
  EXPECT_EQ(bonuses[0].r[3], scorer);
  EXPECT_EQ(bonuses[0].r[4], 0x1000u + 164);
  EXPECT_EQ(bonuses[0].r[5], 0x1000u + 176);
  EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
  EXPECT_EQ(W(w, kCDetached), 1u);
  EXPECT_TRUE(Enlisted(drone));

  // 6. The frame step removes the drone, whose release queues its entry;
  // the wreck stays until the stage's objects go, when its own follows.
  SetWord(sym::HitRemovalCount, 0);
  Frame();
  EXPECT_EQ(Peek<uint32_t>(drone), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_), 1u);
  ASSERT_EQ(WordAt(sym::HitRemovalCount), 1u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 0), drone_target);
  Call(sym::ReleaseAllObjects);
  ASSERT_EQ(WordAt(sym::HitRemovalCount), 2u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 1), parent_target);
  EXPECT_EQ(Peek<uint32_t>(drone_target + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(parent_target + 8), 0u);
}

}  // namespace enemy_42b_drones_chain_test
}  // namespace orvane::module
