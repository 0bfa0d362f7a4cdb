// The heavy attacker's frame routine and drawing: hit flashes, motion,
// the active window, the mode-2 rings as a frame timeline, the break-up
// steps with and without free pool records, and the pattern, shadow and
// glows it draws; the rings and piece velocities per build.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/heavy_attacker_fixture.h"

namespace orvane::module {
namespace {

class HeavyUpdateTest : public HeavyAttackerTest {
 protected:
  explicit HeavyUpdateTest(const BuildDescriptor& build = kSelaRuzareraBuild) : HeavyAttackerTest(build) {}

  // Break-up row i: kind 100 + i, value 0xAB0000 + i, offsets (i, -i) pixels,
  // speed 3 + i, angle 10 i, delay `delay`, mark 0x300 + i.
  void FillBreakUpRows(uint16_t delay) {
    for (uint32_t i = 0; i < 17; ++i) {
      const uint32_t row = Addr(sym::HeavyAttackerBreakUpRows) + 40 * i;
      const uint32_t words[10] = {100 + i, 0xAB0000 + i, i << 16, static_cast<uint32_t>(-static_cast<int32_t>(i)) << 16,
                                  3 + i, 10 * i, 0xFFFF0000u | delay, 0, 0, 0x300 + i};
      for (uint32_t k = 0; k < 10; ++k) Poke<uint32_t>(row + 4 * k, words[k]);
    }
  }
  void Destroy() { OnHit(Hit(100000)); }
};

TEST_F(HeavyUpdateTest, HitFlagsFlashOnOddHitFramesAndAreCleared) {
  Init();
  const uint32_t first = Peek<uint32_t>(entry_ + 28);
  const uint32_t second = Peek<uint32_t>(first);
  struct Row {
    uint32_t first_flags, second_flags;
    uint32_t tint;
    int32_t hit_frames;
  };
  const Row rows[] = {{0x001, 0, 0xC0C000, 1}, {0, 0x800, 0x808080, 2}, {0x1000, 0x40, 0x808080, 2},
                      {0, 0x400, 0xC0C000, 3}, {0, 0, 0x808080, 3}};
  for (const Row& r : rows) {
    Poke<uint32_t>(first + 20, r.first_flags);
    Poke<uint32_t>(second + 20, r.second_flags);
    Update();
    EXPECT_EQ(WorkWord(kHwTint), r.tint) << r.first_flags << " " << r.second_flags;
    EXPECT_EQ(WorkInt(kHwHitFrames), r.hit_frames);
    EXPECT_EQ(Peek<uint32_t>(first + 20), 0u);
    EXPECT_EQ(Peek<uint32_t>(second + 20), 0u);
  }
}

TEST_F(HeavyUpdateTest, MovesAlongHeadingWithItsLayerAndSwings) {
  Init(100, 50);
  SetWorkWord(kHwHeading, 128 + 512);  // +x; only the low 9 bits count
  SetWorkWord(kHwSpeed, 3);
  Update();
  EXPECT_EQ(WorkInt(kHwX), 100 * 0x10000 + 3 * GameSine(128));
  EXPECT_EQ(WorkInt(kHwY), 42 * 0x10000 + 3 * GameSine(256));
  EXPECT_EQ(WorkInt(kHwSwing), 2);
  const auto scroll = CallsOf(sym::ApplyLayerScroll);
  ASSERT_EQ(scroll.size(), 1u);
  EXPECT_EQ(scroll[0].r[0], 1u);
  EXPECT_EQ(scroll[0].r[1], work_ + kHwX);
  EXPECT_EQ(scroll[0].r[2], work_ + kHwX);
  EXPECT_EQ(scroll[0].r[3], work_ + kHwY);
}

// The window's bounds are open; an attacker that never came in is never
// removed, one that was armed leaves as soon as it is out.
TEST_F(HeavyUpdateTest, ActiveWindowArmsAndRemoves) {
  struct Row {
    int32_t x, y;  // 16.16, before the layer offset of 8 pixels
    bool inside;
  };
  const int32_t u = 0x10000;
  const Row rows[] = {{0, -120 * u, false},      {0, -120 * u + 1, true}, {0, 440 * u - 1, true},
                      {0, 440 * u, false},       {-192 * u, 0, false},    {-192 * u + 1, 0, true},
                      {416 * u - 1, 0, true},    {416 * u, 0, false}};
  for (const Row& r : rows) {
    Init();
    SetGameWord(224 + 4 * 1, 8 * u);  // layer index 1's x offset
    SetWorkWord(kHwX, static_cast<uint32_t>(r.x));
    SetWorkWord(kHwY, static_cast<uint32_t>(r.y));
    const size_t enlisted = CallsOf(sym::EnlistObject).size();
    Update();
    EXPECT_EQ(WorkWord(kHwArmed), r.inside ? 1u : 0u) << r.x << " " << r.y;
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), enlisted);
    if (!r.inside) continue;
    SetWorkWord(kHwY, static_cast<uint32_t>(500 * u));
    Update();
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), enlisted + 1);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  }
}

struct Shot {
  uint32_t kind;
  int32_t x, y, speed;
  uint32_t angle, tag;
};

std::vector<Shot> ShotsOf(const std::vector<xrt::testkit::RecordedCall>& calls) {
  std::vector<Shot> shots;
  for (const auto& k : calls) {
    shots.push_back({static_cast<uint32_t>(k.r[1]), static_cast<int32_t>(k.r[2]), static_cast<int32_t>(k.r[3]),
                     static_cast<int32_t>(k.r[4]), static_cast<uint32_t>(k.r[5]), static_cast<uint32_t>(k.r[6])});
  }
  return shots;
}

// Mode 2 with the player-state byte clear: a reload of 18 gives a ring every
// 19 frames, the small ring only once the attacker is 144 pixels down, and
// the ring angle advances by the spin either way.
TEST_F(HeavyUpdateTest, RingTimelineInModeTwo) {
  SetMode(2);
  Init(100, 50);
  SetWorkWord(kHwVolleyTimer, 0);
  SetWorkWord(kHwRingAngle, 500);
  SetWorkWord(kHwRingSpin, 5);
  Update();  // y 42 < 144: no ring, but the timer reloads and the angle turns
  EXPECT_TRUE(CallsOf(sym::FireEnemyBulletChecked).empty());
  EXPECT_EQ(WorkInt(kHwVolleyTimer), 18);
  EXPECT_EQ(WorkInt(kHwRingAngle), 505 & 511);
  SetWorkWord(kHwY, 144 << 16);
  for (int f = 0; f < 18; ++f) Update();
  EXPECT_TRUE(CallsOf(sym::FireEnemyBulletChecked).empty());
  EXPECT_EQ(WorkInt(kHwRingAngle), 505 & 511);
  Update();
  const std::vector<Shot> shots = ShotsOf(CallsOf(sym::FireEnemyBulletChecked));
  ASSERT_EQ(shots.size(), 12u);
  for (uint32_t j = 0; j < 12; ++j) {
    const uint32_t a = (505 & 511) + 42 * j;
    EXPECT_EQ(shots[j].kind, j % 2 ? 20u : 50u);
    EXPECT_EQ(shots[j].speed, j % 2 ? -28 : -30);
    EXPECT_EQ(shots[j].angle, a);
    EXPECT_EQ(shots[j].tag, j % 2 ? 0u : 1u);
    EXPECT_EQ(shots[j].x, 100 * 0x10000 + 88 * 0x10000 + 576 * GameSine(a));
    EXPECT_EQ(shots[j].y, 144 * 0x10000 + 64 * 0x10000 + 288 * GameSine(a + 128));
  }
  EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked)[0].r[0], object_);
  EXPECT_EQ(WorkInt(kHwRingAngle), ((505 & 511) + 5) & 511);

  // One unit above 144 pixels the small ring still holds.
  ClearCalls();
  SetWorkWord(kHwY, (144 << 16) - 1);
  SetWorkWord(kHwVolleyTimer, 0);
  Update();
  EXPECT_TRUE(CallsOf(sym::FireEnemyBulletChecked).empty());
}

TEST_F(HeavyUpdateTest, FullRingWhilePlayerStateByteIsSet) {
  SetMode(2);
  SetPlayerState(1);
  Init(100, 50);
  SetWorkWord(kHwVolleyTimer, 0);
  SetWorkWord(kHwRingAngle, 7);
  Update();
  const std::vector<Shot> shots = ShotsOf(CallsOf(sym::FireEnemyBulletChecked));
  ASSERT_EQ(shots.size(), 64u);
  EXPECT_EQ(shots[63].angle, 7u + 8 * 63);
  EXPECT_EQ(shots[0].speed, -20);
  EXPECT_EQ(shots[1].speed, -8);
}

TEST_F(HeavyUpdateTest, NoRingsOutsideModeTwo) {
  Init();
  SetWorkWord(kHwVolleyTimer, 0);
  SetPlayerState(1);
  for (int f = 0; f < 40; ++f) Update();
  EXPECT_TRUE(CallsOf(sym::FireEnemyBulletChecked).empty());
  EXPECT_EQ(WorkInt(kHwVolleyTimer), 0);
}

// After the kill: the wreck rises for 32 frames with the glow fading, and
// the break-up throws a step on the first update and then one every
// delay + 1 frames; the 17th step adds the blast and enlists the attacker.
TEST_F(HeavyUpdateTest, BreakUpTimeline) {
  FillBreakUpRows(2);
  Init(100, 50);
  Destroy();
  std::vector<int> step_frames;
  for (int f = 0; f < 60 && CallsOf(sym::EnlistObject).empty(); ++f) {
    const uint16_t before = WorkHalf(kHwBreakStep);
    Update();
    if (WorkHalf(kHwBreakStep) != before) step_frames.push_back(f);
    if (f == 15) {
      EXPECT_EQ(WorkInt(kHwGlow), 0);
    }
  }
  std::vector<int> expected;
  for (int s = 0; s < 17; ++s) expected.push_back(3 * s);
  EXPECT_EQ(step_frames, expected);
  EXPECT_EQ(WorkInt(kHwRiseFrames), 0);
  EXPECT_EQ(WorkInt(kHwY), 42 * 0x10000 - 32 * 0x71C7);
  EXPECT_EQ(WorkInt(kHwGlow), 0);
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  ASSERT_EQ(CallsOf(sym::SpawnEffect).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SpawnEffect)[0].r[0], 0u);
  EXPECT_EQ(CallsOf(sym::SpawnEffect)[0].r[1], 140u);
  EXPECT_EQ(CallsOf(sym::SpawnEffect)[0].r[2], 0u);
}

TEST_F(HeavyUpdateTest, RowDelayZeroStepsEveryFrame) {
  FillBreakUpRows(0);
  Init();
  Destroy();
  for (int f = 0; f < 5; ++f) Update();
  EXPECT_EQ(WorkHalf(kHwBreakStep), 5u);
}

TEST_F(HeavyUpdateTest, KillerWithPlusTwentyWordSkipsTheBlast) {
  FillBreakUpRows(0);
  Init();
  const uint32_t attacker = Alloc(256);
  Poke<uint32_t>(attacker + 20, 1);
  OnHit(Hit(100000, attacker));
  for (int f = 0; f < 17; ++f) Update();
  EXPECT_TRUE(CallsOf(sym::SpawnEffect).empty());
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
}

// One break-up step: two sparks (three draws each, taken whether or not a
// spark is free), then the piece with its words and kill link.
TEST_F(HeavyUpdateTest, BreakUpStepDrawsTheSameWithAndWithoutFreeRecords) {
  for (bool empty : {false, true}) {
    FillBreakUpRows(4);
    pools_empty_ = empty;
    sparks_.clear();
    pieces_.clear();
    SetWord(sym::RandomSeed, kSeed);
    Init(100, 50);
    Poke<uint32_t>(object_ + 184, 6);
    Poke<uint32_t>(object_ + 12, 1);
    Destroy();
    Poke<uint32_t>(object_ + 2328, 0x28);
    Poke<uint32_t>(object_ + 2332, 0x32);
    Poke<uint16_t>(work_ + kHwBreakStep, 3);
    const uint32_t creation = Addr(sym::CreationWords);
    std::vector<std::pair<int32_t, int32_t>> spark_points;
    RegisterRoutine(ThisImage(), sym::SpawnPooledEffect, [&](PPCContext& c, uint8_t*) {
      spark_points.push_back({Peek<int32_t>(creation), Peek<int32_t>(creation + 8)});
      c.r3 = empty ? 0 : Alloc(64);
      sparks_.push_back(static_cast<uint32_t>(c.r3));
    });
    Update();
    HeavyDraws draw{kSeed};
    // The wreck has risen once this frame before the step.
    const int32_t bx = (100 + 64 + 3) << 16, by = ((42 + 32 - 3) << 16) - 0x71C7;
    ASSERT_EQ(spark_points.size(), 2u);
    for (uint32_t k = 0; k < 2; ++k) {
      const int32_t dx = static_cast<int32_t>(draw(8)) - 4;
      const int32_t dy = static_cast<int32_t>(draw(7)) - 4;
      const uint32_t turn = draw(63);
      EXPECT_EQ(spark_points[k].first, bx + dx * 0x10000);
      EXPECT_EQ(spark_points[k].second, by + dy * 0x10000);
      if (!empty) {
        EXPECT_EQ(Peek<uint16_t>(sparks_[k] + 26), turn * 8);
      }
    }
    EXPECT_EQ(WordAt(sym::RandomSeed), draw.seed) << empty;
    const auto spark_calls = CallsOf(sym::SpawnPooledEffect);
    EXPECT_EQ(spark_calls[0].r[0], 36u);
    EXPECT_EQ(spark_calls[0].r[1], 129u + 6 + 1);

    ASSERT_EQ(pieces_.size(), 1u);
    EXPECT_EQ(CallsOf(sym::SpawnListObject)[0].r[0], 103u);
    EXPECT_EQ(Peek<int32_t>(creation), bx);
    EXPECT_EQ(Peek<int32_t>(creation + 8), by);
    EXPECT_EQ(Peek<uint32_t>(creation + 12), 136u);
    EXPECT_EQ(Peek<uint32_t>(creation + 16), 103u);
    const auto velocity = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(velocity.size(), 1u);
    EXPECT_EQ(velocity[0].r[0], pieces_[0]);
    EXPECT_EQ(velocity[0].r[1], 6u);
    EXPECT_EQ(velocity[0].r[2], 30u);
    if (!empty) {
      EXPECT_EQ(Peek<uint32_t>(pieces_[0] + 140), 192u);
      EXPECT_EQ(Peek<uint32_t>(pieces_[0] + 148), 0x303u);
      EXPECT_EQ(Peek<uint32_t>(pieces_[0] + 100), 3u);
      EXPECT_EQ(Peek<uint32_t>(pieces_[0] + 144), 1u);
    }
    const auto target = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ((std::vector<uint64_t>{target[0].r[0], target[0].r[1], target[0].r[2], target[0].r[3], target[0].r[4],
                                     target[0].r[5]}),
              (std::vector<uint64_t>{pieces_[0], 1, 0, 0, 0x28, 0x32}));
    EXPECT_EQ(Peek<int16_t>(work_ + kHwStepDelay), 4);
    ClearCalls();
  }
}

// The draw: the shadow, the bobbing pattern by its corner (mirrored: by its
// bottom-left corner, offsets taken from 152 pixels) and three glows after
// the last pattern sprite.
TEST_F(HeavyUpdateTest, DrawPlacesPatternShadowAndGlows) {
  const uint32_t offsets = Alloc(4);
  Poke<int8_t>(offsets, 10);
  Poke<int8_t>(offsets + 1, -4);
  Poke<int8_t>(offsets + 2, -20);
  Poke<int8_t>(offsets + 3, 6);
  const uint32_t row = Addr(sym::SpritePatternTable) + 12 * 2;
  Poke<uint32_t>(row, offsets);
  Poke<uint32_t>(row + 4, 2);
  Poke<uint32_t>(row + 8, 3000);
  script_registers_[0] = 2;
  for (uint32_t mirrored : {0u, 1u}) {
    script_registers_[1] = mirrored;
    Init(100, 50);
    SetGameWord(160, static_cast<uint32_t>(0x18000));    // view x 1.5: one pixel counts
    SetGameWord(164, static_cast<uint32_t>(-0x18000));   // view y -1.5: minus one pixel
    SetWorkWord(kHwSwing, 64);
    SetWorkWord(kHwTint, 0x123456);
    SetWorkWord(kHwGlow, 0x1F0);
    Poke<uint32_t>(object_ + 184, 5);
    drawn_.clear();
    const uint32_t flagged = WordAt(sym::FrameTallies, 9);
    Call(sym::Unit29_104_Draw, object_);
    const int32_t u = 0x10000;
    const int32_t sx = 99 * u, sy = 43 * u;
    const int32_t bob = GameSine(192) * 128;
    ASSERT_EQ(drawn_.size(), 6u);
    EXPECT_EQ(drawn_[0].id, 15803u);
    EXPECT_EQ(drawn_[0].x, sx + 64 * u);
    EXPECT_EQ(drawn_[0].y, sy - 64 * u);
    EXPECT_EQ(drawn_[0].layer, 133u);
    EXPECT_EQ(Header(drawn_[0]), 0x11000000u | 0x02060000u | (mirrored << 26));
    const int32_t dxs[2] = {10, -20}, dys[2] = {-4, 6};
    for (uint32_t i = 0; i < 2; ++i) {
      const DrawnSprite& s = drawn_[1 + i];
      EXPECT_EQ(s.id, 3000u + i);
      EXPECT_EQ(s.x, sx + (mirrored ? 152 - dxs[i] : dxs[i]) * u);
      EXPECT_EQ(s.y, sy + dys[i] * u + bob);
      EXPECT_EQ(s.layer, 134u);
      EXPECT_EQ(Colour(s), 0x123456u);
      EXPECT_EQ(Header(s), 0x11000000u | (mirrored << 26));
    }
    const int32_t lx = drawn_[2].x, ly = drawn_[2].y;
    const int32_t glow_x[3] = {0, 36, -36}, glow_y[3] = {20, 35, 48};
    for (uint32_t k = 0; k < 3; ++k) {
      const DrawnSprite& g = drawn_[3 + k];
      EXPECT_EQ(g.id, 419u);
      EXPECT_EQ(g.x, lx + glow_x[k] * u);
      EXPECT_EQ(g.y, ly + glow_y[k] * u);
      EXPECT_EQ(g.layer, 133u);
      EXPECT_EQ(Colour(g), 0x308070u);
      EXPECT_EQ(Header(g), 0x11000000u | 0x02210000u | 0xF000u);
    }
    EXPECT_EQ(WordAt(sym::FrameTallies, 9), flagged + 4);
  }
}

TEST_F(HeavyUpdateTest, DrawnSpritesArePlacedByTheirCorners) {
  const uint32_t offsets = Alloc(2);
  const uint32_t row = Addr(sym::SpritePatternTable);
  Poke<uint32_t>(row, offsets);
  Poke<uint32_t>(row + 4, 1);
  Poke<uint32_t>(row + 8, 3000);
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
    const uint32_t s = Alloc(52);
    Poke<uint32_t>(s + 12, 0x500000);
    Poke<uint32_t>(s + 16, 0x600000);
    Poke<uint32_t>(s + 40, 0x80000);
    drawn_.push_back({static_cast<uint32_t>(c.r3), 0, 0, 0, s});
    c.r3 = s;
  });
  for (uint32_t mirrored : {0u, 1u}) {
    script_registers_[1] = mirrored;
    Init();
    drawn_.clear();
    Call(sym::Unit29_104_Draw, object_);
    ASSERT_GE(drawn_.size(), 2u);
    EXPECT_EQ(Peek<uint32_t>(drawn_[1].entry + 4), 0x500000u);
    EXPECT_EQ(Peek<uint32_t>(drawn_[1].entry + 8), mirrored ? 0x580000u : 0x600000u);
  }
}

TEST_F(HeavyUpdateTest, FullSpriteListSkipsAdjustmentsAndCounts) {
  Init();
  draw_fails_ = true;
  const uint32_t flagged = WordAt(sym::FrameTallies, 9);
  Call(sym::Unit29_104_Draw, object_);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), flagged);
  EXPECT_EQ(drawn_.size(), 4u);  // shadow and three glows; the row is empty
}

class HeavyUpdateBuilds : public HeavyUpdateTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  HeavyUpdateBuilds() : HeavyUpdateTest(*GetParam()) {}
  bool Base() const { return GetParam() == &kSelaRuzareraBuild || GetParam() == &kSelaNormalBuild; }
};

// The other characters' modules always fire the full ring straight from the
// pool, however high the attacker is, and set the pieces' velocity for
// their record layout.
TEST_P(HeavyUpdateBuilds, RingsAndPieceVelocityOfTheBuild) {
  SetMode(2);
  Init(100, 50);
  SetWorkWord(kHwVolleyTimer, 0);
  Update();
  const size_t checked = CallsOf(sym::FireEnemyBulletChecked).size();
  const size_t direct = CallsOf(sym::FireEnemyBulletNoHeight).size();
  EXPECT_EQ(checked, 0u);
  EXPECT_EQ(direct, Base() ? 0u : 64u);
  if (!Base()) {
    EXPECT_EQ(ShotsOf(CallsOf(sym::FireEnemyBulletNoHeight))[1].speed, -8);
  }

  FillBreakUpRows(0);
  Destroy();
  Update();
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), Base() ? 1u : 0u);
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngleB).size(), Base() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Builds, HeavyUpdateBuilds, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
