// The fading tile layers: their set-up's draws, a layer's wake, fade-in and
// fade-out with its turns, the motion and wrap, the unit's end sequence to
// its removal, the drawing, and each library's stage words.

#include <gtest/gtest.h>

#include <cstdint>

#include "generated/module/tests/object_units_fixture.h"

namespace orvane::module {
namespace tile_layers_tests {
namespace {

constexpr int32_t kPx = 0x10000;
constexpr uint32_t kLayer = 36;
// Layer words.
constexpr uint32_t kState = 0, kTimer = 4, kSpeed = 8, kHeading = 12, kX = 16, kY = 20, kAlpha = 24,
                   kCountdown = 28, kReload = 32;
// Unit words.
constexpr uint32_t kBaseSpeed = 144, kEndState = 148, kEndWait = 152, kAlphaFactor = 176;

class TileLayersTest : public ObjectUnitTest {
 protected:
  explicit TileLayersTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ObjectUnitTest(build) {
    Poke<uint32_t>(object_ + 2300, game_block_);  // the reference record
    SetUp(sym::InitTileLayers);
  }
  uint32_t Layer(uint32_t i) { return work_ + kLayer * i; }
  int32_t L(uint32_t i, uint32_t offset) { return Peek<int32_t>(Layer(i) + offset); }
  void SetL(uint32_t i, uint32_t offset, int32_t v) { Poke<int32_t>(Layer(i) + offset, v); }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  void Update() { Call(sym::UpdateTileLayers, object_); }
  // Every layer still, in a state that only moves.
  void Still() {
    SetWorkWord(kBaseSpeed, 0);
    for (uint32_t i = 0; i < 4; ++i) {
      SetL(i, kState, 3);
      SetL(i, kSpeed, 0);
    }
  }
  void SetProgress(int32_t progress) {
    SetGameWord(184 - Build().late_words_shift, static_cast<uint32_t>(progress));
  }
};

TEST_F(TileLayersTest, SetUpGivesEachLayerASpeedAHeadingAndItsWake) {
  SeedDraws d{kSeed};
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t r1 = d(), r2 = d();
    EXPECT_EQ(L(i, kSpeed), static_cast<int32_t>(r1 % 13 + 4)) << i;
    const int32_t turn = 2 * static_cast<int32_t>(r2 % 5);
    EXPECT_EQ(L(i, kHeading), i % 2 == 0 ? 384 + turn : 128 - turn) << i;
    EXPECT_EQ(L(i, kTimer), 30 * static_cast<int32_t>(i));
    EXPECT_EQ(L(i, kState), 0);
    EXPECT_EQ(L(i, kAlpha), 0);
  }
  EXPECT_EQ(WordAt(sym::RandomSeed), d.seed);
  EXPECT_EQ(W(kBaseSpeed), 48);
  EXPECT_EQ(W(kEndWait), 64);
  EXPECT_EQ(W(156), 0x00580000);
  EXPECT_EQ(W(kAlphaFactor), 160);
}

TEST_F(TileLayersTest, AWakingLayerFadesInFromTheSameStep) {
  SeedDraws d{WordAt(sym::RandomSeed)};
  const uint32_t speed = d() % 13 + 4, alpha = (d() & 1) + 2;
  Update();
  EXPECT_EQ(L(0, kState), 1);
  EXPECT_EQ(L(0, kSpeed), static_cast<int32_t>(speed));
  EXPECT_EQ(L(0, kAlpha), static_cast<int32_t>(alpha));
  EXPECT_EQ(L(0, kCountdown), 0);
  EXPECT_EQ(L(0, kReload), 1);
  EXPECT_EQ(L(1, kState), 0);
  EXPECT_EQ(L(1, kTimer), 29);
  EXPECT_EQ(WordAt(sym::RandomSeed), d.seed);  // the waiting layers draw nothing
}

// Even layers turn toward larger angles and odd ones toward smaller, both
// fading in and fading out; fading out they slow, below 0 too.
TEST_F(TileLayersTest, LayersTurnByTheirParityAndSlowWhileFadingOut) {
  for (int32_t state : {1, 2}) {
    for (uint32_t i = 0; i < 4; ++i) {
      SetL(i, kState, state);
      SetL(i, kCountdown, 0);
      SetL(i, kReload, 0);
      SetL(i, kTimer, 5);
      SetL(i, kAlpha, 80);
      SetL(i, kHeading, 256);
      SetL(i, kSpeed, 0);
    }
    Update();
    for (uint32_t i = 0; i < 4; ++i) {
      const int32_t turn = L(i, kHeading) - 256;
      if (i % 2 == 0) {
        EXPECT_GE(turn, 1) << state << " " << i;
        EXPECT_LE(turn, 5) << state << " " << i;
      } else {
        EXPECT_LE(turn, -1) << state << " " << i;
        EXPECT_GE(turn, -5) << state << " " << i;
      }
      if (state == 1) {
        EXPECT_GE(L(i, kSpeed), 2);
        EXPECT_LE(L(i, kSpeed), 3);
      } else {
        EXPECT_GE(L(i, kSpeed), -2);
        EXPECT_LE(L(i, kSpeed), -1);
      }
    }
  }
}

TEST_F(TileLayersTest, ALayerCyclesThroughItsFades) {
  SetL(0, kState, 1);
  SetL(0, kAlpha, 159);
  SetL(0, kCountdown, 5);
  Update();
  EXPECT_EQ(L(0, kAlpha), 160);
  EXPECT_EQ(L(0, kState), 2);
  EXPECT_EQ(L(0, kTimer), 1);
  EXPECT_EQ(L(0, kCountdown), 0);
  SetL(0, kAlpha, 1);
  SetL(0, kCountdown, 5);
  Update();  // the timer runs down first
  EXPECT_EQ(L(0, kAlpha), 1);
  Update();
  EXPECT_EQ(L(0, kAlpha), 0);
  EXPECT_EQ(L(0, kState), 0);
  EXPECT_EQ(L(0, kTimer), 0);
  Update();  // and wakes again on the next step
  EXPECT_EQ(L(0, kState), 1);
}

TEST_F(TileLayersTest, PositionsWrapIntoPlusMinus256Pixels) {
  struct Case {
    int32_t from, to;
  };
  const Case cases[] = {
      {-0x01000000, 0}, {-0x00FFFFFF, -0x00FFFFFF}, {0x01000000, 0}, {0x00FFFFFF, 0x00FFFFFF}};
  for (const Case& k : cases) {
    Still();
    SetL(2, kX, k.from);
    SetL(2, kY, k.from);
    Update();
    EXPECT_EQ(L(2, kX), k.to) << k.from;
    EXPECT_EQ(L(2, kY), k.to) << k.from;
  }
}

// From the step the stage progress reaches 527: 7 steps of speeding up to
// 96, 32 steps of waiting, 54 steps of fading the unit out, then removal.
TEST_F(TileLayersTest, TheEndSequenceSpeedsUpWaitsFadesAndGoes) {
  Update();
  EXPECT_EQ(W(kEndState), 0);
  SetProgress(527);
  int step = 0;
  while (!Enlisted() && step < 200) {
    Update();
    ++step;
    if (step == 7) {
      EXPECT_EQ(W(kEndState), 10);
      EXPECT_EQ(W(kBaseSpeed), 96);
    }
    if (step == 8) {
      EXPECT_EQ(W(kEndState), 20);
      EXPECT_EQ(W(kBaseSpeed), 96);
      EXPECT_EQ(W(kEndWait), 32);
    }
    if (step == 40) {
      EXPECT_EQ(W(kEndWait), 0);
      EXPECT_EQ(W(kAlphaFactor), 160);
    }
  }
  EXPECT_EQ(step, 1 + 7 + 32 + 54);
  EXPECT_EQ(W(kAlphaFactor), 0);
}

TEST_F(TileLayersTest, DrawsTwelveTilesALayerBlendedByItsAlphaAndTheUnitsFactor) {
  SetL(1, kX, 10 * kPx);
  SetL(1, kY, 20 * kPx);
  SetL(1, kAlpha, 160);
  SetWorkWord(kAlphaFactor, 100);  // 160 x 100 / 255 = 62
  SetWord(sym::FrameTallies, 1, kFlaggedSpriteTally);
  Call(sym::DrawTileLayers, object_);
  ASSERT_EQ(drawn_.size(), 48u);
  EXPECT_EQ(BlendCount(), 49u);
  for (uint32_t t = 0; t < 12; ++t) {
    const DrawnSprite& s = drawn_[12 + t];
    const int32_t r = static_cast<int32_t>(t / 3), col = static_cast<int32_t>(t % 3);
    EXPECT_EQ(s.id, 1221u);
    EXPECT_EQ(s.layer, 13u);
    EXPECT_EQ(s.x, 10 * kPx - 128 * kPx + col * 256 * kPx);
    EXPECT_EQ(s.y, 20 * kPx - 128 * kPx + r * 256 * kPx);
    EXPECT_EQ(Header(s), kEntryHeader | 0x02210000u | 62u << 8);
  }
  // At factor 0 every tile still goes out, at level 0.
  drawn_.clear();
  SetWorkWord(kAlphaFactor, 0);
  Call(sym::DrawTileLayers, object_);
  ASSERT_EQ(drawn_.size(), 48u);
  EXPECT_EQ(Header(drawn_[12]), kEntryHeader | 0x02210000u);
}

struct TileLayout {
  const BuildDescriptor* build;
  uint32_t progress, reference_x;
};

const TileLayout kTileLayouts[] = {
    {&kSelaRuzareraBuild, 184, 272},   {&kSelaNormalBuild, 184, 272},   {&kTamoRuzareraBuild, 180, 268},
    {&kTamoNormalBuild, 180, 268},     {&kAmbrelRuzareraBuild, 180, 268}, {&kAmbrelNormalBuild, 180, 268},
    {&kVostikRuzareraBuild, 180, 268}, {&kVostikNormalBuild, 180, 268},
};

class TileLayersBuilds : public TileLayersTest, public ::testing::WithParamInterface<TileLayout> {
 protected:
  TileLayersBuilds() : TileLayersTest(*GetParam().build) {}
};

// The layers drift with scroll layer 2 and keep still against the
// reference's movement; the end starts by the library's progress word.
TEST_P(TileLayersBuilds, ReadTheirLibrarysStageWords) {
  const TileLayout& l = GetParam();
  Still();
  SetLayerStep(2, 5 * kPx);
  SetGameWord(l.reference_x, static_cast<uint32_t>(2 * kPx));
  SetGameWord(l.reference_x + 4, static_cast<uint32_t>(3 * kPx));
  Update();
  EXPECT_EQ(L(0, kX), 3 * kPx);
  EXPECT_EQ(L(0, kY), -3 * kPx);
  SetGameWord(l.progress, 527);
  Update();
  EXPECT_EQ(W(kEndState), 10);
}

INSTANTIATE_TEST_SUITE_P(Builds, TileLayersBuilds, ::testing::ValuesIn(kTileLayouts),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace tile_layers_tests
}  // namespace orvane::module
