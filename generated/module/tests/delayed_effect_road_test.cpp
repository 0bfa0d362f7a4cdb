// One event's road through the delayed effect pool: an enemy's spawn with its
// velocity and burst rules, the start delay, the start with its burst, the
// motion, a fading animation drawn frame by frame, and the record's way back
// into the ring.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "generated/module/tests/delayed_effect_fixture.h"

namespace orvane::module {
namespace {

using namespace delayed_record;

constexpr uint32_t kRoadKind = 5, kRoadLayer = 33, kRoadFrames = 31, kRoadBaseId = 1000;

class DelayedRoadTest : public DelayedEffectTest {
 protected:
  DelayedRoadTest() {
    // A fading member and the first draw routine, reached through the tables.
    SetKind(kRoadKind, Addr(sym::DelayedEffectFadeStart2), Addr(sym::DelayedEffectFadeStep2));
    SetDraw(0, Addr(sym::DrawDelayedEffectA));
    for (uint32_t i = 0; i < kRoadFrames; ++i) {
      *HostOf(Addr(sym::DelayedFade2Durations) + i) = 0;
      *HostOf(Addr(sym::DelayedFade2Offsets) + 2 * i) = static_cast<uint8_t>(i);
      *HostOf(Addr(sym::DelayedFade2Offsets) + 2 * i + 1) = 0;
      const uint32_t set = Addr(sym::DelayedFade2Sprites) + 8 * i;
      Poke<uint16_t>(set, static_cast<uint16_t>(kRoadBaseId + i));
      Poke<uint16_t>(set + 2, 0);
    }
  }
};

TEST_F(DelayedRoadTest, SpawnWaitStartBurstMoveDrawAndReturn) {
  const uint32_t spawn = Addr(sym::CreationWords);
  Poke<int32_t>(spawn, 50 * kU);
  Poke<int32_t>(spawn + 8, 60 * kU);
  const uint32_t r = Spawn(kRoadKind, kRoadLayer);
  ASSERT_EQ(r, Record(0));
  ASSERT_EQ(Call<uint32_t>(sym::SetVelocityFromAngle, r, 2, 128), 1u);
  const uint32_t descriptor = Alloc(128);
  Poke<uint32_t>(descriptor + 84, 1);
  const uint32_t reference = Alloc(256);
  Poke<uint32_t>(reference + 128, descriptor);
  ASSERT_EQ(Call<uint32_t>(sym::SetObjectTarget, r, 0u, 1u, reference, 0u, 40), 1u);
  Call(sym::SetDelayedEffectDelay, r, 2);

  // The delay: two frames of waiting.
  Frame();
  Frame();
  EXPECT_TRUE(effects.empty());
  EXPECT_TRUE(sprites.empty());
  EXPECT_EQ(Field(r, kX), 50 * kU);

  // The start: the burst's two effects, then the first frame moved and drawn.
  Frame();
  ASSERT_EQ(effects.size(), 2u);
  for (const Effect& e : effects) {
    EXPECT_EQ(e.r3, 1u);
    EXPECT_EQ(e.r4, 140u);
    EXPECT_EQ(e.r5, 0u);
    EXPECT_LE(std::abs(e.x - 50 * kU), 8 * kU);
    EXPECT_LE(std::abs(e.y - 60 * kU), 8 * kU);
  }
  const int32_t vx = 2 * SineAt(128);
  EXPECT_EQ(Field(r, kX), 50 * kU + vx);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].id, kRoadBaseId + 3);
  EXPECT_EQ(sprites[0].x, 50 * kU + vx + 3 * kU);
  EXPECT_EQ(sprites[0].y, 60 * kU);
  EXPECT_EQ(sprites[0].layer, kRoadLayer);
  EXPECT_EQ(Peek<uint32_t>(sprites[0].item), 0x0221FF00u);
  EXPECT_EQ(Peek<uint32_t>(sprites[0].item + 48), 0x00FFFFFFu);

  // Frames 4 to 30 of the animation, each moved, drawn and faded.
  for (uint32_t frame = 4; frame < kRoadFrames; ++frame) Frame();
  ASSERT_EQ(sprites.size(), kRoadFrames - 3);
  const Sprite& last = sprites.back();
  const int32_t alpha = 255 - 8 * static_cast<int32_t>(kRoadFrames - 4);
  EXPECT_EQ(last.id, kRoadBaseId + kRoadFrames - 1);
  EXPECT_EQ(last.x, 50 * kU + static_cast<int32_t>(kRoadFrames - 3) * vx + static_cast<int32_t>(kRoadFrames - 1) * kU);
  EXPECT_EQ(Peek<uint32_t>(last.item), 0x02210000u | static_cast<uint32_t>(alpha) << 8);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), kRoadFrames - 3);
  EXPECT_EQ(effects.size(), 2u);
  EXPECT_EQ(Live(), 1u);

  // The call after the last frame gives the record back, undrawn.
  Frame();
  EXPECT_EQ(sprites.size(), kRoadFrames - 3);
  EXPECT_EQ(Field(r, kInUse), 0);
  EXPECT_EQ(Live(), 0u);
  EXPECT_EQ(WordAt(sym::DelayedEffectReturn), 1u);
  EXPECT_EQ(WordAt(sym::DelayedEffectRing, 0), r);
  Frame();
  EXPECT_EQ(WordAt(sym::FrameTallies, 2), 0u);
}

}  // namespace
}  // namespace orvane::module
