// The fourth character's burst effect: its first frame (entry switched off,
// heading, halved speed, three ring C entries, the sound once), its moves
// and sprites, and its eight-frame life.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kUnit = 0x10000;
constexpr uint32_t kSeed = 0x13579BDF;

struct Sprite {
  uint32_t id;
  int32_t x, y;
  uint32_t layer, record;
};
struct RingAdd {
  std::vector<uint32_t> args;
  std::vector<uint32_t> origin;  // the six origin words at the call
};

class ScatterBurstEffectTest : public ModuleTest {
 protected:
  ScatterBurstEffectTest() : ModuleTest(kVostikNormalBuild) {
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, 1000 * a, a);
    SetWord(sym::RandomSeed, kSeed);
    RegisterRoutine(ThisImage(), sym::PushSoundCommandB);
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
      const uint32_t record = refuse_sprites_ ? 0 : Alloc(64);
      sprites_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                          static_cast<uint32_t>(c.r6), record});
      c.r3 = record;
    });
    RegisterRoutine(ThisImage(), sym::AddRingCEntry, [this](PPCContext& c, uint8_t*) {
      RingAdd add{{static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5),
                   static_cast<uint32_t>(c.r6)},
                  {}};
      for (uint32_t k = 0; k < 6; ++k) add.origin.push_back(WordAt(sym::CreationWords, k));
      adds_.push_back(add);
      c.r3 = 0;
    });
    Poke<uint8_t>(effect_ + 1, 2);
    Poke<int32_t>(effect_ + 8, 50 * kUnit);
    Poke<int32_t>(effect_ + 12, 60 * kUnit);
    Poke<int32_t>(effect_ + 68, -7);
    Poke<int32_t>(effect_ + 76, 300);
    Poke<uint32_t>(effect_ + 120, 3);
    // Sprite set 3 of the breaking objects' base sprites.
    Poke<uint16_t>(Addr(sym::StageUnitCBreakSprites) + 6, 2000);
    Poke<uint32_t>(effect_ + 128, entry_);
    Poke<uint32_t>(entry_ + 8, 1);
    Poke<uint32_t>(entry_ + 28, node_);
    Poke<uint32_t>(node_ + 8, 1);
  }
  uint32_t Update() { return Call<uint32_t>(sym::UpdateBurstEffect, effect_); }
  // The generator's draws, as the game makes them.
  uint32_t seed_ = kSeed;
  uint32_t Draw(uint32_t n) {
    seed_ = seed_ * 1103515245u + 12345u;
    return (seed_ >> 16) % n;
  }

  uint32_t effect_ = Alloc(160);
  uint32_t entry_ = Alloc(64);
  uint32_t node_ = Alloc(64);
  bool refuse_sprites_ = false;
  std::vector<Sprite> sprites_;
  std::vector<RingAdd> adds_;
};

TEST_F(ScatterBurstEffectTest, FirstFrameScattersThreeEntriesAndPlaysItsSound) {
  EXPECT_EQ(Update(), 1u);
  // The first collision node goes off; the list's head record stays on.
  EXPECT_EQ(Peek<uint32_t>(node_ + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  const uint32_t r1 = Draw(10), r2 = Draw(25), r3 = Draw(9);
  const uint32_t h = (300 + 2 * r1 - 8) & 511;
  EXPECT_EQ(Peek<int32_t>(effect_ + 68), -3);  // halved toward zero
  const int32_t vx = static_cast<int32_t>(1000 * h) * -3, vy = static_cast<int32_t>(1000 * ((h + 128) & 511)) * -3;
  EXPECT_EQ(Peek<int32_t>(effect_ + 16), vx);
  EXPECT_EQ(Peek<int32_t>(effect_ + 20), vy);
  EXPECT_EQ(Peek<uint8_t>(effect_ + 0), 3);
  EXPECT_EQ(Peek<uint8_t>(effect_ + 2), 1);
  ASSERT_EQ(adds_.size(), 3u);
  const uint32_t r4 = Draw(25), r5 = Draw(9), r6 = Draw(25), r7 = Draw(9);
  const uint32_t dx[] = {r2, r4, r6}, dy[] = {r3, r5, r7};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(adds_[k].args, (std::vector<uint32_t>{1, 153, 300, 64})) << k;
    EXPECT_EQ(static_cast<int32_t>(adds_[k].origin[0]), 50 * kUnit + (static_cast<int32_t>(dx[k]) - 12) * kUnit) << k;
    EXPECT_EQ(static_cast<int32_t>(adds_[k].origin[2]), 60 * kUnit + static_cast<int32_t>(dy[k]) * kUnit) << k;
  }
  // Only the third entry leaves its words in the origin block.
  EXPECT_EQ(adds_[1].origin[1], 0u);
  EXPECT_EQ(adds_[2].origin[1], 300u);
  EXPECT_EQ((std::vector<uint32_t>(adds_[2].origin.begin() + 3, adds_[2].origin.end())),
            (std::vector<uint32_t>{153, 1, 64}));
  EXPECT_EQ(WordAt(sym::RandomSeed), seed_);
  ASSERT_EQ(CallsOf(sym::PushSoundCommandB).size(), 1u);
  const auto sound = CallsOf(sym::PushSoundCommandB)[0];
  EXPECT_EQ((std::vector<uint64_t>{sound.r[0], sound.r[1], sound.r[2], sound.r[3]}),
            (std::vector<uint64_t>{5, 85, 22, 17}));
  EXPECT_EQ(WordAt(sym::BurstEffectSoundGuard), 3u);
  // It moved after its start, and drew its frame and its glow there.
  ASSERT_EQ(sprites_.size(), 2u);
  EXPECT_EQ(sprites_[0].id, 2000u);
  EXPECT_EQ(sprites_[0].x, 50 * kUnit + vx);
  EXPECT_EQ(sprites_[0].y, 60 * kUnit + vy);
  EXPECT_EQ(sprites_[0].layer, 152u);
  EXPECT_EQ(sprites_[1].id, 393u);
  EXPECT_EQ(Peek<uint32_t>(sprites_[1].record) & 0x02218000u, 0x02218000u);
}

TEST_F(ScatterBurstEffectTest, SoundGuardHoldsTheSound) {
  SetWord(sym::SoundGateB, 1);  // another unit's sound still holds the kill gate
  Update();
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandB).empty());
  EXPECT_EQ(WordAt(sym::BurstEffectSoundGuard), 1u);
}

// With reload 0 the frames 0 to 7 are drawn and the eighth update ends it.
TEST_F(ScatterBurstEffectTest, EightFramesThenTheEnd) {
  std::vector<uint32_t> results;
  for (int f = 0; f < 8; ++f) results.push_back(Update());
  EXPECT_EQ(results, (std::vector<uint32_t>{1, 1, 1, 1, 1, 1, 1, 0}));
  for (uint32_t f = 0; f < 8; ++f) EXPECT_EQ(sprites_[2 * f].id, 2000 + f);
  EXPECT_EQ(adds_.size(), 3u);  // the start runs once
}

TEST_F(ScatterBurstEffectTest, GlowByLookAndTint) {
  struct Row {
    uint8_t look;
    uint32_t tint;
    uint32_t glow, colour;
  };
  const Row rows[] = {{3, 0, 393, 0}, {4, 0, 403, 0}, {0, 1, 403, 0x1080FF}};
  for (const Row& r : rows) {
    sprites_.clear();
    Poke<uint8_t>(effect_ + 4, r.look);
    Poke<uint32_t>(effect_ + 80, r.tint);
    Poke<uint8_t>(effect_ + 110, 0);
    Update();
    ASSERT_EQ(sprites_.size(), 2u);
    EXPECT_EQ(sprites_[1].id, r.glow);
    EXPECT_EQ(Peek<uint32_t>(sprites_[0].record + 48), r.colour);
  }
  // Sprites that could not be drawn are left alone; the effect goes on.
  refuse_sprites_ = true;
  Poke<uint8_t>(effect_ + 110, 0);
  EXPECT_EQ(Update(), 1u);
}

}  // namespace
}  // namespace orvane::module
