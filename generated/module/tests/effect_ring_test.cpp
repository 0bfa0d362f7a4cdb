// The first character's normal module's effect ring: 512 entries of 56
// bytes walked once a frame, the field's edges, an entry its start routine
// frees, the walk's bound while such an entry keeps the count up, and the
// frame-animation kind's life, frames and drawing.
#include <gtest/gtest.h>

#include <cstring>

#include "generated/module/tests/layer_sprites_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kEntries = 512, kEntrySize = 56;


class EffectRingTest : public EffectDrawTest {
 protected:
  EffectRingTest() : EffectDrawTest(kSelaNormalBuild) {
    FillKindTable(sym::ParticleKindTable, 4);
    Call(sym::ResetManagerD, stage_);
  }
  uint32_t Entry(uint32_t k) { return Addr(sym::ParticlePoolRecords) + kEntrySize * k; }
  uint32_t Count() { return WordAt(sym::ParticlePoolCount); }
  uint32_t Take(int32_t x = 0x100000, int32_t y = 0x100000) {
    SetSpawnPosition(x, y);
    return Call<uint32_t>(sym::SpawnParticle, 0u, 0u, 0u, 0u);
  }
  void Run() { Call(sym::UpdateParticles); }
};

TEST_F(EffectRingTest, AnEntryOnTheFieldsEdgeStaysAndOnePastItLeavesBeforeItsStep) {
  struct Case {
    int32_t x, y;
    bool stays;
  };
  const Case cases[] = {{0xF00000, 0, true},       {0xF00001, 0, false}, {0, 0x1400000, true},
                        {0, 0x1400001, false},     {-1, 5, false},       {5, -1, false}};
  for (const Case& k : cases) {
    Call(sym::ResetManagerD, stage_);
    stepped_.clear();
    const uint32_t e = Take(k.x, k.y);
    Run();
    EXPECT_EQ(stepped_.size(), k.stays ? 1u : 0u) << k.x << "," << k.y;
    EXPECT_EQ(Peek<uint8_t>(e), k.stays ? 1u : 0u);
    EXPECT_EQ(Count(), k.stays ? 1u : 0u);
    // A released entry goes back into the free ring at the put index.
    if (!k.stays) {
      EXPECT_EQ(WordAt(sym::ParticlePoolRing, 0), e);
    }
    EXPECT_EQ(WordAt(sym::FrameTallies, 6), 1u);
  }
}

TEST_F(EffectRingTest, AnEntryFreedByItsStartIsPassedOverAndTheWalkStopsAtTheLastEntry) {
  const uint32_t lost = Take();
  const uint32_t kept = Take();
  const uint32_t lost_start = NewRoutine([this](PPCContext& c, uint8_t*) {
    Poke<uint8_t>(static_cast<uint32_t>(c.r3), 0);
    c.r3 = 1;
  });
  SetKindRow(sym::ParticleKindTable, 1, lost_start, step_);
  Poke<uint8_t>(lost + 2, 1);
  Poke<int32_t>(lost + 20, 0x10000);  // a velocity that would move it
  Run();
  EXPECT_EQ(stepped_, std::vector<uint32_t>{kept});
  EXPECT_EQ(Peek<int32_t>(lost + 12), 0x100000);
  EXPECT_EQ(Count(), 2u);  // it is lost to the ring until the next reset
  EXPECT_EQ(WordAt(sym::ParticlePoolGive), 0u);

  // With the lost entry still counted, a later walk finds one entry fewer
  // than the count: it ends at the ring's last entry and never reads the
  // words that follow the ring as entries (their bytes would pass for
  // entries in use, with routines of their own).
  stepped_.clear();
  Run();
  EXPECT_EQ(stepped_, std::vector<uint32_t>{kept});
  EXPECT_EQ(started_.size(), 1u);
}

TEST_F(EffectRingTest, The513thTakeFails) {
  for (uint32_t k = 0; k < kEntries; ++k) ASSERT_EQ(Take(), Entry(k));
  EXPECT_EQ(Take(), 0u);
  EXPECT_EQ(Count(), kEntries);
}

// The frame-animation kind: its life at +40, frame +3, timer +4, period +5.
class FrameEffectTest : public EffectRingTest {
 protected:
  uint32_t Entry(int16_t life, uint8_t period, uint8_t frame = 0) {
    const uint32_t e = Alloc(kEntrySize);
    Poke<int32_t>(e + 12, 0x200000);
    Poke<int32_t>(e + 16, 0x300000);
    Poke<uint16_t>(e + 28, 0xFFF0);  // layer -16
    Poke<int16_t>(e + 40, life);
    Poke<uint8_t>(e + 3, frame);
    Poke<uint8_t>(e + 4, 0);
    Poke<uint8_t>(e + 5, period);
    return e;
  }
};

TEST_F(FrameEffectTest, RunsItsFramesToTheLastAndEndsWhenItsLifeRunsOut) {
  for (uint32_t f = 0; f < 16; ++f) {
    Poke<int8_t>(Addr(sym::ParticleFrameOffsets) + 2 * f, static_cast<int8_t>(f - 8));
    Poke<int8_t>(Addr(sym::ParticleFrameOffsets) + 2 * f + 1, static_cast<int8_t>(3));
  }
  const uint32_t e = Entry(0x1234, 0);
  for (uint32_t run = 1; run <= 17; ++run) {
    drawn_.clear();
    for (CodeSymbol step : {sym::ParticleStepE}) ASSERT_EQ(Call<uint32_t>(step, e), 1u);
    const uint32_t f = run < 15 ? run : 15;
    EXPECT_EQ(Peek<uint8_t>(e + 3), f);
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].id, 12088 + f);
    EXPECT_EQ(drawn_[0].x, 0x200000 + (static_cast<int32_t>(f) - 8) * 0x10000);
    EXPECT_EQ(drawn_[0].y, 0x330000);
    EXPECT_EQ(drawn_[0].layer, static_cast<uint32_t>(-16));
    // Blended by the low byte of the life that remains.
    EXPECT_EQ(ItemFlags(0) & 0x02FFFF00u, 0x02210000u | (((0x1234 - run) & 0xFF) << 8));
    EXPECT_EQ(BlendCount(), run);
  }

  // The twin kind runs the same steps; a life of 0 ends on the next run,
  // reset to 0, with nothing drawn.
  const uint32_t last = Entry(0, 3);
  drawn_.clear();
  EXPECT_EQ(Call<uint32_t>(sym::ParticleStepETwin, last), 0u);
  EXPECT_EQ(Peek<int16_t>(last + 40), 0);
  EXPECT_TRUE(drawn_.empty());

  // With no sprite entry free nothing is blended or counted.
  list_full_ = true;
  const uint32_t count = BlendCount();
  EXPECT_EQ(Call<uint32_t>(sym::ParticleStepE, Entry(5, 2)), 1u);
  EXPECT_EQ(BlendCount(), count);
}

TEST_F(FrameEffectTest, AFrameEffectInTheRingIsReleasedTheRunAfterItsLifeEnds) {
  SetKindRow(sym::ParticleKindTable, 2, start_, Addr(sym::ParticleStepE));
  const uint32_t e = Take();
  Poke<uint8_t>(e + 2, 2);
  Poke<int16_t>(e + 40, 1);
  Run();
  EXPECT_EQ(Peek<uint8_t>(e), 1u);
  Run();
  EXPECT_EQ(Peek<uint8_t>(e), 0u);
  EXPECT_EQ(Count(), 0u);
}

}  // namespace
}  // namespace orvane::module
