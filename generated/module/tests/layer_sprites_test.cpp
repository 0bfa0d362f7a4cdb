// The layer sprite pool: the spawn with its crowding rule, slot search and
// random draws, the setters and resets, and the frame's motion, animation,
// fade rules, drawing and removal, in every library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/layer_sprites_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kEntries = 128, kEntrySize = 40;
constexpr uint32_t kLayerSeed = 0x13579BDF;

struct KindRow {
  uint32_t first, hold, mirror, variants, step, start_frames;
};

class LayerSpritesTest : public EffectDrawTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  LayerSpritesTest() : EffectDrawTest(*GetParam()) {
    Call(sym::ResetLayerSpritesFor, stage_);
    SetWord(sym::RandomSeed, kLayerSeed);
    for (uint32_t kind = 0; kind < 17; ++kind) SetKind(kind, {500 + kind, 0, 0, 0, 0, 0});
  }

  void SetKind(uint32_t kind, const KindRow& row) {
    uint32_t a = Addr(sym::LayerSpriteKindTable) + 24 * kind;
    for (uint32_t w : {row.first, row.hold, row.mirror, row.variants, row.step, row.start_frames}) {
      Poke<uint32_t>(a, w);
      a += 4;
    }
  }
  uint32_t Entry(uint32_t k) { return Addr(sym::LayerSpriteEntries) + kEntrySize * k; }
  uint32_t Spawn(int32_t kind, int32_t x = Px(100), int32_t y = Px(100), uint32_t priority = 7) {
    SetSpawnPosition(x, y);
    return Call<uint32_t>(sym::SpawnLayerSprite, kind, priority);
  }
  uint32_t Count() { return WordAt(sym::LayerSpriteCount); }
  // The stage block's words of scroll layer k, at the library's offsets.
  void SetLayer(uint32_t k, int32_t drift, int32_t dx, int32_t dy) {
    Poke<int32_t>(stage_ + GetParam()->layer_step_words + 4 * k, drift);
    Poke<int32_t>(stage_ + GetParam()->layer_positions + 8 * k, dx);
    Poke<int32_t>(stage_ + GetParam()->layer_positions + 8 * k + 4, dy);
  }
  void Update() { Call(sym::UpdateLayerSprites); }
  int32_t X(uint32_t e) { return Peek<int32_t>(e + 4); }
  int32_t Y(uint32_t e) { return Peek<int32_t>(e + 8); }
};

TEST_P(LayerSpritesTest, FillsANewEntryWithItsKindRowAndThreeDraws) {
  SetKind(2, {100, 7, 1, 6, 5, 3});
  const uint32_t e = Spawn(2, Px(30), Px(-5), 0x1234);
  // The search starts after the ring index, at entry 1.
  ASSERT_EQ(e, Entry(1));
  EXPECT_EQ(WordAt(sym::LayerSpriteRingIndex), 1u);
  EXPECT_EQ(Count(), 1u);
  uint32_t seed = kLayerSeed;
  const uint32_t mirror = Draw(seed) % 2, frame = Draw(seed) % 4, variant = Draw(seed) % 7;
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(Peek<uint8_t>(e), 1u);
  EXPECT_EQ(Peek<uint8_t>(e + 2), 2u);
  EXPECT_EQ(Peek<uint8_t>(e + 3), frame);
  EXPECT_EQ(X(e), Px(30));
  EXPECT_EQ(Y(e), Px(-5));
  EXPECT_EQ(Peek<uint32_t>(e + 12), 0x1234u);
  EXPECT_EQ(Peek<int8_t>(e + 16), 0);
  EXPECT_EQ(Peek<uint8_t>(e + 17), 2u);
  EXPECT_EQ(Peek<uint16_t>(e + 18), 100 + 5 * variant);
  EXPECT_EQ(Peek<int16_t>(e + 20), 255);
  EXPECT_EQ(Peek<uint16_t>(e + 22), 16u);
  EXPECT_EQ(Peek<uint8_t>(e + 24), 1u);
  EXPECT_EQ(Peek<uint8_t>(e + 25), mirror);
  EXPECT_EQ(Peek<uint32_t>(e + 26), 0u);  // no drift
  EXPECT_EQ(Peek<uint32_t>(e + 32), 7u);
  EXPECT_EQ(Peek<uint32_t>(e + 36), 0u);
  // With the seed used here every draw lands off its range's edges.
  EXPECT_EQ(mirror, 1u);
  EXPECT_EQ(frame, 1u);
  EXPECT_EQ(variant, 3u);
}

TEST_P(LayerSpritesTest, DrawsOnlyForTheRangesItsRowGives) {
  Spawn(0, Px(10), Px(10));
  EXPECT_EQ(WordAt(sym::RandomSeed), kLayerSeed);
  SetKind(1, {0, 0, 1, 0, 0, 0});
  Spawn(1, Px(200), Px(200));
  uint32_t seed = kLayerSeed;
  Draw(seed);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
}

// A spot counts as crowded by the larger distance plus half the smaller:
// exactly 48 pixels is refused.
TEST_P(LayerSpritesTest, RefusesACrowdedSpotUpToFortyEightPixels) {
  struct Case {
    int32_t dx, dy;
    bool refused;
  };
  const Case cases[] = {
      {Px(48), 0, true},   {Px(48) + 1, 0, false}, {0, -Px(48), true},      {0, -Px(48) - 1, false},
      {Px(40), Px(16), true}, {Px(41), Px(16), false}, {-Px(16), Px(40), true}, {-Px(16), Px(41), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.dx << "," << k.dy);
    Call(sym::ResetLayerSprites);
    ASSERT_NE(Spawn(0), 0u);
    const uint32_t ring = WordAt(sym::LayerSpriteRingIndex);
    SetKind(3, {0, 0, 1, 0, 0, 0});
    SetWord(sym::RandomSeed, kLayerSeed);
    const uint32_t e = Spawn(3, Px(100) + k.dx, Px(100) + k.dy);
    EXPECT_EQ(e == 0, k.refused);
    if (k.refused) {
      EXPECT_EQ(Count(), 1u);
      EXPECT_EQ(WordAt(sym::LayerSpriteRingIndex), ring);
      EXPECT_EQ(WordAt(sym::RandomSeed), kLayerSeed);
    }
  }
  // Kind 10 stands on top of the others.
  EXPECT_NE(Spawn(10), 0u);
}

TEST_P(LayerSpritesTest, RefusesTheHundredAndTwentyNinthSpawnAndSearchesRoundTheRing) {
  SetWord(sym::LayerSpriteRingIndex, 127);
  EXPECT_EQ(Spawn(10), Entry(0));
  for (uint32_t k = 1; k < kEntries; ++k) ASSERT_EQ(Spawn(10), Entry(k));
  EXPECT_EQ(Spawn(10), 0u);
  EXPECT_EQ(Count(), kEntries);

  // A count below 128 with every entry in use: the search finds nothing and
  // leaves the ring index where it was.
  SetWord(sym::LayerSpriteCount, 5);
  EXPECT_EQ(Spawn(10), 0u);
  EXPECT_EQ(WordAt(sym::LayerSpriteRingIndex), 127u);
  EXPECT_EQ(Count(), 5u);
}

TEST_P(LayerSpritesTest, SettersWriteOnlyAGivenEntry) {
  const uint32_t e = Spawn(0);
  const uint32_t pair = Alloc(8);
  EXPECT_EQ(Call<uint32_t>(sym::SetLayerSpriteLayer, 0u, 3u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::SetLayerSpriteFollow, 0u, pair), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::SetLayerSpriteLayer, e, 0x103u), 1u);
  EXPECT_EQ(Peek<uint8_t>(e + 24), 3u);
  EXPECT_EQ(Call<uint32_t>(sym::SetLayerSpriteFollow, e, pair), 1u);
  EXPECT_EQ(Peek<uint32_t>(e + 36), pair);
}

TEST_P(LayerSpritesTest, ResetsFreeEveryEntryButKeepTheirFields) {
  Spawn(0, Px(20), Px(30));
  Spawn(0, Px(120), Px(130));
  const uint32_t other_stage = Alloc(4);
  Call(sym::ResetLayerSprites);
  EXPECT_EQ(WordAt(sym::LayerSpriteStage), stage_);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(WordAt(sym::LayerSpriteRingIndex), 0u);
  EXPECT_EQ(Peek<uint8_t>(Entry(1)), 0u);
  EXPECT_EQ(X(Entry(1)), Px(20));
  EXPECT_EQ(Peek<uint16_t>(Entry(2) + 18), 500u);
  Call(sym::ResetLayerSpritesFor, other_stage);
  EXPECT_EQ(WordAt(sym::LayerSpriteStage), other_stage);
  EXPECT_EQ(Spawn(0), Entry(1));
}

TEST_P(LayerSpritesTest, MovesWithItsLayerFollowPairAndDriftUnlessPaused) {
  SetLayer(2, Px(3), Px(1), Px(2));
  const uint32_t e = Spawn(5);
  Call(sym::SetLayerSpriteLayer, e, 2u);
  const uint32_t pair = Alloc(8);
  Poke<int32_t>(pair, 10);
  Poke<int32_t>(pair + 4, -20);
  Call(sym::SetLayerSpriteFollow, e, pair);
  Poke<int16_t>(e + 26, 4);
  Poke<uint16_t>(e + 28, 512 + 5);  // only the low nine bits count
  int32_t x = Px(100), y = Px(100);
  for (int32_t n = 4; n >= 0; --n) {
    Update();
    x += Px(3) - Px(1) + 10 + Sine(5) * n;
    y += -Px(2) - 20 + Sine(133) * n;
    EXPECT_EQ(X(e), x);
    EXPECT_EQ(Y(e), y);
  }
  EXPECT_EQ(Peek<int16_t>(e + 26), 0);

  // Paused: no motion, but the entry still animates and is drawn.
  SetWord(sym::ModulePauseWord, 1);
  const size_t drawn = drawn_.size();
  Update();
  EXPECT_EQ(X(e), x);
  EXPECT_EQ(Y(e), y);
  EXPECT_EQ(drawn_.size(), drawn + 1);
}

TEST_P(LayerSpritesTest, DrawsAtTheViewOffsetWithItsFrameMirrorAndPriority) {
  Poke<int32_t>(stage_ + GetParam()->view_offsets, Px(4));
  Poke<int32_t>(stage_ + GetParam()->view_offsets + 4, Px(-6));
  const uint32_t e = Spawn(5, Px(50), Px(60), 0x2A);
  Poke<uint8_t>(e + 25, 3);
  std::vector<uint32_t> frames;
  for (int f = 0; f < 7; ++f) {
    Update();
    frames.push_back(drawn_.back().id - 505);
  }
  // The frame advances every third frame, modulo 4.
  EXPECT_EQ(frames, (std::vector<uint32_t>{1, 1, 1, 2, 2, 2, 3}));
  EXPECT_EQ(drawn_[0], (DrawnSprite{506, Px(46), Px(66), 0x2A, drawn_[0].item}));
  EXPECT_EQ(ItemFlags(0), 0x0C000000u);
  EXPECT_EQ(ItemColour(0), 0x808080u);
  EXPECT_EQ(BlendCount(), 0u);
  EXPECT_EQ(Peek<int16_t>(e + 20), 255);  // kinds 4 to 10 keep their level

  // A held frame stands still.
  Poke<uint32_t>(e + 32, 1);
  for (int f = 0; f < 4; ++f) Update();
  EXPECT_EQ(drawn_.back().id, 508u);
}

TEST_P(LayerSpritesTest, DarkensKindsUpToThreeToSeventyTwoAndHoldsThem) {
  const uint32_t e = Spawn(3);
  std::vector<uint32_t> colours;
  for (int f = 0; f < 200; ++f) {
    Update();
    colours.push_back(ItemColour(drawn_.size() - 1));
  }
  // 128 frames of neutral grey, then one level darker each frame to 72.
  for (int f = 0; f < 128; ++f) EXPECT_EQ(colours[f], 0x808080u) << f;
  EXPECT_EQ(colours[128], 127 * 0x010101u);
  EXPECT_EQ(colours[182], 73 * 0x010101u);
  EXPECT_EQ(colours[183], 72 * 0x010101u);
  EXPECT_EQ(colours[199], 72 * 0x010101u);
  EXPECT_EQ(Peek<int16_t>(e + 20), 72);
  EXPECT_EQ(Peek<uint32_t>(e + 32), 1u);
  EXPECT_EQ(Peek<uint8_t>(e), 1u);
  EXPECT_EQ(BlendCount(), 0u);
}

TEST_P(LayerSpritesTest, FadesKindsFromElevenOutOverTwoHundredAndFiftyFiveFrames) {
  const uint32_t e = Spawn(16);
  for (int f = 0; f < 254; ++f) Update();
  EXPECT_EQ(Peek<uint8_t>(e), 1u);
  EXPECT_EQ(ItemFlags(0), 0x0213FF00u);
  EXPECT_EQ(ItemColour(0), 0x808080u);
  EXPECT_EQ(ItemFlags(253), 0x02130200u);
  EXPECT_EQ(ItemColour(253), 0x020202u);
  Update();
  EXPECT_EQ(ItemFlags(254), 0x02130100u);
  EXPECT_EQ(Peek<uint8_t>(e), 0u);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(BlendCount(), 255u);
  EXPECT_EQ(WordAt(sym::FrameTallies, 8), 1u);  // the count as the last frame began
}

TEST_P(LayerSpritesTest, ARefusedDrawWritesNothingButTheEntryFadesOn) {
  const uint32_t e = Spawn(16);
  list_full_ = true;
  Update();
  EXPECT_EQ(BlendCount(), 0u);
  EXPECT_EQ(Peek<int16_t>(e + 20), 254);
}

TEST_P(LayerSpritesTest, KeepsEntriesOnTheFieldBoundsAndRemovesThemPastIt) {
  struct Case {
    int32_t x, y;
    bool kept;
  };
  const Case cases[] = {
      {0x1200000, 0, true},     {0x1200001, 0, false},  {-0x300000, 0, true}, {-0x300001, 0, false},
      {0, -0x300000, true},     {0, -0x300001, false},  {0, 0x1700000, true}, {0, 0x1700001, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.x << "," << k.y);
    Call(sym::ResetLayerSprites);
    const uint32_t e = Spawn(10, k.x, k.y);
    Update();
    EXPECT_EQ(Peek<uint8_t>(e) != 0, k.kept);
    EXPECT_EQ(Count(), k.kept ? 1u : 0u);
    EXPECT_EQ(drawn_.back().id, 511u);  // drawn before the test
  }
}

// The walk ends at the last entry even when the count says more are live,
// and a layer byte past the four layers reads the layer of its low two bits.
TEST_P(LayerSpritesTest, StaysInsideThePoolAndItsLayersWithStrayWords) {
  SetLayer(1, Px(2), 0, 0);
  const uint32_t e = Spawn(10);
  Call(sym::SetLayerSpriteLayer, e, 5u);
  SetWord(sym::LayerSpriteCount, 100);
  Update();
  EXPECT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(X(e), Px(102));
  EXPECT_EQ(Count(), 100u);
  EXPECT_EQ(WordAt(sym::FrameTallies, 8), 100u);
}

TEST_P(LayerSpritesTest, DoesNothingButCopyTheCountWhenEmpty) {
  SetWord(sym::FrameTallies, 77, 8);
  Update();
  EXPECT_EQ(WordAt(sym::FrameTallies, 8), 0u);
  EXPECT_TRUE(drawn_.empty());
}

INSTANTIATE_TEST_SUITE_P(Libraries, LayerSpritesTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
