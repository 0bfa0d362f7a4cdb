// One life of the first character's normal style's bullets, end to end:
// the pool's reset, shot requests that the frame step emits, a request word
// that cancels them, their bursts spawning effects, the effects running out
// and the bullets going back to the free ring. The effect ring is a double
// here: it keeps what each spawn was given and ends every effect 180 frames
// after its spawn.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/common_bullet_pool_fixture.h"

namespace orvane::module {
namespace common_bullet_pool_chain_test {

class PoolChainTest : public CommonBulletPoolTest {
 protected:
  struct Effect {
    int32_t kind;
    uint32_t parameter, argument;
    int32_t x, y;
    uint32_t age;
  };
  static constexpr uint32_t kEffectLife = 180;

  PoolChainTest() {
    // A slow, even sine table keeps every bullet of the fan on the field.
    for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, 0x100, i);
    RegisterRoutine(ThisImage(), sym::SpawnEffect, [this](PPCContext& c, uint8_t*) {
      const CreationWords& spawn = Creation(Guest());
      EXPECT_EQ(static_cast<int32_t>(spawn.kind.get()), static_cast<int32_t>(c.r3));
      EXPECT_EQ(spawn.number.get(), static_cast<uint32_t>(c.r4));
      effects_.push_back(
          {static_cast<int32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5), spawn.x, spawn.y, 0});
      ++spawned_count_;
      c.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::StepEffects, [this](PPCContext&, uint8_t*) {
      std::vector<Effect> left;
      for (Effect e : effects_) {
        if (++e.age < kEffectLife) left.push_back(e);
      }
      effects_ = left;
    });
  }
  // The scene's frame: the pool's step, then the effects'.
  void SceneFrame() {
    Frame();
    Call(sym::StepEffects);
  }

  std::vector<Effect> effects_;
  uint32_t spawned_count_ = 0;
};

TEST_F(PoolChainTest, RequestedBulletsAreCancelledBurstIntoEffectsAndReturnToTheRing) {
  Reset(1);
  // Two single shots and a fan of three ways.
  ASSERT_NE(Request(0x400000, 0x500000, 6, 0), 0u);
  ASSERT_NE(Request(0x600000, 0x500000, 6, 0), 0u);
  const uint32_t fan = Request(0x800000, 0x500000, 6, 0);
  Call(sym::SetShotWays, fan, 3u, 16u);
  SceneFrame();
  std::vector<gp<LiveBullet>> bullets = Active();
  ASSERT_EQ(bullets.size(), 5u);
  EXPECT_EQ(WordAt(sym::BulletRingTake), 5u);
  EXPECT_EQ(Tally(kLiveBulletTally), 5u);
  for (size_t i = 0; i < bullets.size(); ++i) {
    EXPECT_EQ(bullets[i].address(), Manager().record(static_cast<uint32_t>(i)).address());
    EXPECT_EQ(bullets[i]->state, kBulletLive);
    EXPECT_EQ(W(bullets[i]).speed_percent.get(), 100);
  }
  SceneFrame();
  EXPECT_EQ(RunningCount(), 5u);
  EXPECT_EQ(Tally(kLiveBulletTally), 5u);

  // The screen clears: every bullet cancels with flag 1 and keeps burst
  // positions for its effects.
  Call(sym::SetRequestWord, 2u, 0u, 0u);
  for (const gp<LiveBullet>& b : bullets) {
    EXPECT_EQ(b->state, kBulletDying);
    EXPECT_EQ(b->effect_kind, 1);
    EXPECT_EQ(b->hit_entry.get(), 0u);
  }
  EXPECT_EQ(Tally(kDyingBulletTally), 5u);

  uint32_t frames = 0;
  while (!Active().empty() && frames < 100) {
    SceneFrame();
    ++frames;
  }
  EXPECT_EQ(frames, 32u);
  EXPECT_EQ(Manager()->cancel_countdown.get(), 0);
  EXPECT_EQ(Manager()->count.get(), 0);
  EXPECT_EQ(Manager()->head.get(), 0u);
  EXPECT_EQ(Manager()->tail.get(), 0u);
  EXPECT_EQ(WordAt(sym::BulletRingReturn), 5u);
  std::vector<uint32_t> returned;
  for (uint32_t k = 0; k < 5; ++k) returned.push_back(RingSlot(k));
  std::vector<uint32_t> made;
  for (const gp<LiveBullet>& b : bullets) made.push_back(b.address());
  EXPECT_EQ(returned, made);
  for (const gp<LiveBullet>& b : bullets) EXPECT_EQ(b->state, kBulletFree);

  // Sixteen effects a bullet: the first of kind 1, then kind 0, all at
  // layer 125 for nobody.
  EXPECT_EQ(spawned_count_, 5u * 16u);
  ASSERT_EQ(effects_.size(), 5u * 16u);
  for (size_t i = 0; i < effects_.size(); ++i) {
    EXPECT_EQ(effects_[i].kind, i < 5 ? 1 : 0) << i;
    EXPECT_EQ(effects_[i].parameter, 125u);
    EXPECT_EQ(effects_[i].argument, 0u);
  }
  for (size_t i = 0; i < 5; ++i) EXPECT_NE(effects_[i].x, 0) << i;

  // New shots take the ring's next slots; the effects run out 180 frames
  // after their spawns.
  Request(0x400000, 0x500000, 6, 0);
  SceneFrame();
  EXPECT_EQ(Active().size(), 1u);
  EXPECT_EQ(Active()[0].address(), Manager().record(5).address());
  for (uint32_t f = 0; f < kEffectLife; ++f) SceneFrame();
  EXPECT_TRUE(effects_.empty());
}

}  // namespace common_bullet_pool_chain_test
}  // namespace orvane::module
