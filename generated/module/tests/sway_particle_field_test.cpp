// The sway particle field: a spawn's fill and its draws, the refusals (no
// field, all records in use), a particle's slowing and sway, the band it
// lives in, its drawing and the stage words it follows in each library.

#include <gtest/gtest.h>

#include <cstdint>

#include "generated/module/tests/object_units_fixture.h"

namespace orvane::module {
namespace sway_field_tests {
namespace {

constexpr int32_t kPx = 0x10000;
constexpr uint32_t kRecord = 80, kCursor = 10240, kCount = 10244;
// Record words.
constexpr uint32_t kState = 0, kHold = 4, kMode = 8, kX = 12, kY = 16, kAngle = 20, kSpeed = 24, kFrame = 28,
                   kFrameCountdown = 32, kAlpha = 40, kVariant = 56, kPhase = 60, kPhaseStep = 64,
                   kAmplitude = 68, kAmplitudeCountdown = 72;

class SwayFieldTest : public ObjectUnitTest {
 protected:
  explicit SwayFieldTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ObjectUnitTest(build) {
    SetUp(sym::InitSwayParticleField);
  }
  uint32_t Record(uint32_t i) { return work_ + kRecord * i; }
  int32_t R(uint32_t i, uint32_t offset) { return Peek<int32_t>(Record(i) + offset); }
  void SetR(uint32_t i, uint32_t offset, int32_t v) { Poke<int32_t>(Record(i) + offset, v); }
  uint32_t Spawn(int32_t x, int32_t y, uint32_t angle, int32_t speed) {
    return Call<uint32_t>(sym::SpawnSwayParticle, x, y, angle, speed);
  }
  // A live particle at rest in record i, swaying with no amplitude.
  void Place(uint32_t i, int32_t x, int32_t y) {
    SetR(i, kState, 1);
    SetR(i, kMode, 1);
    SetR(i, kX, x);
    SetR(i, kY, y);
    SetR(i, kSpeed, 0);
    SetR(i, kAmplitudeCountdown, 100);
    Poke<int32_t>(work_ + kCount, Peek<int32_t>(work_ + kCount) + 1);
  }
};

TEST_F(SwayFieldTest, SpawnFillsTheNextFreeRecordWithFiveDraws) {
  SetR(1, kState, 1);  // taken: the spawn moves on to record 2
  SeedDraws d{kSeed};
  const uint32_t q1 = d(), q2 = d(), q3 = d(), q4 = d(), q5 = d();
  const uint32_t p = Spawn(20 * kPx, 30 * kPx, 0x1F3, 7);
  ASSERT_EQ(p, Record(2));
  EXPECT_EQ(Peek<uint32_t>(work_ + kCursor), 2u);
  EXPECT_EQ(Peek<int32_t>(work_ + kCount), 1);
  EXPECT_EQ(WordAt(sym::RandomSeed), d.seed);
  EXPECT_EQ(R(2, kState), 1);
  EXPECT_EQ(R(2, kX), 20 * kPx);
  EXPECT_EQ(R(2, kY), 30 * kPx);
  EXPECT_EQ(R(2, kAngle), 0x1F3);
  EXPECT_EQ(R(2, kSpeed), 7);
  EXPECT_EQ(R(2, kMode), 0);
  EXPECT_EQ(R(2, kAlpha), 255);
  EXPECT_EQ(R(2, kFrame), static_cast<int32_t>(q1 % 16));
  EXPECT_EQ(R(2, kAmplitude), static_cast<int32_t>(q2 % 9));
  EXPECT_EQ(R(2, kPhase), static_cast<int32_t>(q3 % 512));
  const bool left = (q4 % 1235) & 1;
  EXPECT_EQ(R(2, kPhaseStep), left ? -2 : 2);
  EXPECT_EQ(R(2, 52), left ? 1 : 0);
  EXPECT_EQ(R(2, kVariant), static_cast<int32_t>(q5 % 5));
  EXPECT_EQ(R(2, 44), 151);
  EXPECT_EQ(R(2, 48), 30);
  EXPECT_EQ(R(2, kFrameCountdown), 1);
  EXPECT_EQ(R(2, 36), 1);
  EXPECT_EQ(R(2, kAmplitudeCountdown), 4);
  EXPECT_EQ(R(2, 76), 4);
}

TEST_F(SwayFieldTest, SpawnIsRefused) {
  // With every record counted in use, the cursor stays and nothing is drawn.
  Poke<uint32_t>(work_ + kCursor, 17);
  Poke<int32_t>(work_ + kCount, 128);
  EXPECT_EQ(Spawn(0, 0, 0, 1), 0u);
  EXPECT_EQ(Peek<uint32_t>(work_ + kCursor), 17u);
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);

  // A count below 128 over records all in use: 128 looks, then 0.
  Poke<int32_t>(work_ + kCount, 5);
  for (uint32_t i = 0; i < 128; ++i) SetR(i, kState, 1);
  EXPECT_EQ(Spawn(0, 0, 0, 1), 0u);
  EXPECT_EQ(Peek<uint32_t>(work_ + kCursor), 17u);
  EXPECT_EQ(Peek<int32_t>(work_ + kCount), 5);
}

// A caller that spawns directly with no live field gets 0 rather than a
// record of a work area that isn't there; the guarded spawn leaves r3 as it
// was.
TEST_F(SwayFieldTest, WithoutAFieldNothingIsSpawned) {
  Call(sym::ForgetSwayParticleField);
  EXPECT_EQ(Spawn(5 * kPx, 0, 0, 1), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::SpawnSwayParticleIfPresent, 5 * kPx, 0, 0, 1), static_cast<uint32_t>(5 * kPx));
  EXPECT_EQ(Peek<int32_t>(work_ + kCount), 0);
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);

  SetWord(sym::ActiveSwayParticleField, object_);
  EXPECT_EQ(Call<uint32_t>(sym::SpawnSwayParticleIfPresent, 5 * kPx, 0, 0, 1), Record(1));
}

TEST_F(SwayFieldTest, AParticleSlowsToOneThenSways) {
  const uint32_t p = Spawn(100 * kPx, 100 * kPx, 0, 2);
  ASSERT_NE(p, 0u);
  Poke<int32_t>(p + kAmplitude, 4);
  Poke<uint32_t>(p + kPhase, 128);  // sine 1.0
  Poke<int32_t>(p + kPhaseStep, 2);
  const int32_t y0 = 100 * kPx;
  Call(sym::UpdateSwayParticles, object_);  // moves 2 down, speed 1
  EXPECT_EQ(Peek<int32_t>(p + kMode), 0);
  Call(sym::UpdateSwayParticles, object_);  // moves 1, speed held at 1 and swaying
  EXPECT_EQ(Peek<int32_t>(p + kY), y0 + 3 * kPx);
  EXPECT_EQ(Peek<int32_t>(p + kSpeed), 1);
  EXPECT_EQ(Peek<int32_t>(p + kMode), 1);
  EXPECT_EQ(Peek<int32_t>(p + kX), 100 * kPx);
  Call(sym::UpdateSwayParticles, object_);  // sways by half of 4 pixels
  EXPECT_EQ(Peek<int32_t>(p + kX), 102 * kPx);
  EXPECT_EQ(Peek<uint32_t>(p + kPhase), 130u);
  EXPECT_EQ(Peek<int32_t>(p + kAmplitudeCountdown), 3);

  // Speed 1 at spawn: swaying from the first update.
  const uint32_t q = Spawn(50 * kPx, 50 * kPx, 0, 1);
  Call(sym::UpdateSwayParticles, object_);
  EXPECT_EQ(Peek<int32_t>(q + kMode), 1);
  EXPECT_EQ(Peek<int32_t>(q + kSpeed), 1);
}

TEST_F(SwayFieldTest, AHeldParticleNeitherMovesNorDraws) {
  Place(0, 10 * kPx, 10 * kPx);
  SetR(0, kHold, 1);
  SetR(0, kSpeed, 5);
  Call(sym::UpdateSwayParticles, object_);
  Call(sym::DrawSwayParticles, object_);
  EXPECT_EQ(R(0, kY), 10 * kPx);
  EXPECT_TRUE(drawn_.empty());
}

// The band: x in [-8, 248) pixels, y in [0, 320); each particle out of it is
// freed once, a corner counting once.
TEST_F(SwayFieldTest, ParticlesLeavingTheBandAreFreed) {
  struct Case {
    int32_t x, y;
    bool stays;
  };
  const Case cases[] = {
      {0xF7FFFF, 10 * kPx, true},  {0xF80000, 10 * kPx, false}, {-0x80000, 10 * kPx, true},
      {-0x80001, 10 * kPx, false}, {10 * kPx, 0, true},          {10 * kPx, -1, false},
      {10 * kPx, 0x13FFFFF, true}, {10 * kPx, 0x1400000, false}, {0xF80000, 0x1400000, false},
  };
  uint32_t i = 0;
  for (const Case& k : cases) Place(i++, k.x, k.y);
  Call(sym::UpdateSwayParticles, object_);
  int32_t staying = 0;
  i = 0;
  for (const Case& k : cases) {
    EXPECT_EQ(R(i, kState), k.stays ? 1 : 0) << "x " << k.x << " y " << k.y;
    staying += k.stays;
    ++i;
  }
  EXPECT_EQ(Peek<int32_t>(work_ + kCount), staying);
}

TEST_F(SwayFieldTest, DrawsEachParticleAtItsFrameAndOffsetBlendedByItsAlpha) {
  const uint32_t bases = Addr(sym::SwaySpriteBases), tables = Addr(sym::SwayOffsetTables);
  const uint32_t offsets = Alloc(32);
  Poke<uint32_t>(bases + 4 * 3, 700);
  Poke<uint32_t>(tables + 4 * 3, offsets);
  Poke<int8_t>(offsets + 2 * 5, -3);
  Poke<int8_t>(offsets + 2 * 5 + 1, 4);
  Place(0, 10 * kPx, 20 * kPx);
  SetR(0, kVariant, 3);
  SetR(0, kFrame, 5);
  SetR(0, kAlpha, 0x1AB);
  SetR(0, 44, 151);
  Place(1, 10 * kPx, 20 * kPx);
  SetR(1, kVariant, 3);
  SetR(1, kFrame, 5);
  SetWord(sym::FrameTallies, 4, kFlaggedSpriteTally);
  Call(sym::DrawSwayParticles, object_);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, 705u);
  EXPECT_EQ(drawn_[0].x, 10 * kPx - 3);  // the offsets are added unscaled
  EXPECT_EQ(drawn_[0].y, 20 * kPx + 4);
  EXPECT_EQ(drawn_[0].layer, 151u);
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02230000u | 0xAB00u);
  EXPECT_EQ(BlendCount(), 6u);

  // A refused sprite is not counted; with no particles nothing is drawn.
  drawn_.clear();
  draw_fails_ = true;
  Call(sym::DrawSwayParticles, object_);
  EXPECT_EQ(BlendCount(), 6u);
  Poke<int32_t>(work_ + kCount, 0);
  drawn_.clear();
  Call(sym::DrawSwayParticles, object_);
  EXPECT_TRUE(drawn_.empty());
}

class SwayFieldBuilds : public SwayFieldTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SwayFieldBuilds() : SwayFieldTest(*GetParam()) {}
};

// The particles follow scroll layer 1 and keep still against the stage's
// fourth layer position, twice over in y.
TEST_P(SwayFieldBuilds, ParticlesFollowTheStageWordsOfTheirLibrary) {
  const bool lower = GetParam() == &kTamoRuzareraBuild || GetParam() == &kTamoNormalBuild ||
                     GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild ||
                     GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild;
  const uint32_t anchor = lower ? 292 : 296;
  SetGameWord(lower ? 204 + 4 : 208 + 4, static_cast<uint32_t>(3 * kPx));  // scroll layer 1
  SetGameWord(anchor, static_cast<uint32_t>(kPx));
  SetGameWord(anchor + 4, static_cast<uint32_t>(2 * kPx));
  Place(0, 100 * kPx, 100 * kPx);
  Call(sym::UpdateSwayParticles, object_);
  EXPECT_EQ(R(0, kX), 102 * kPx);
  EXPECT_EQ(R(0, kY), 96 * kPx);
  // While the game is paused the scroll is not followed.
  SetWord(sym::ModulePauseWord, 1);
  Call(sym::UpdateSwayParticles, object_);
  EXPECT_EQ(R(0, kX), 101 * kPx);
}

INSTANTIATE_TEST_SUITE_P(Builds, SwayFieldBuilds, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace sway_field_tests
}  // namespace orvane::module
