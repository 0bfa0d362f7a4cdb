/*
 * Calls the body draw task, the effect task and their creators against a work area filled by hand,
 * and checks the sprites, colours and fade levels collected in drawn_. The draw task takes a block
 * of two pointers, one to a colour and one to a fade word; with no fade word it runs as the base
 * instance, which draws the shadow and, in these tests, the aura with its sparks. The result
 * depends on the work words, the frame counter and the pause word set before Run, and a test that
 * repeats Run clears drawn_ itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

// Work-area words the body draw reads.
constexpr uint32_t kX = 8, kY = 12, kTrailFade = 72, kBob = 152, kBodyFrame = 404;
constexpr uint32_t kBodyMode = 472, kMode7Hide = 476, kBaseFrame = 492, kBaseHide = 564;
constexpr uint32_t kShadowX = 1156, kShadowY = 1160, kAuraLevel = 1168, kAuraSize = 1172;
constexpr uint32_t kBodyColour = 1300, kOverlayFade = 1468, kOverlayColour = 1472;
// The burst array begins at 14180 and its count word lies 12292 bytes further on.
constexpr uint32_t kBurstCount = 14180 + 12292;
constexpr uint32_t kLayerBase = 105;  // draw order 100 + offset 5

// An owner with its point at (100, 200) whose body draw runs as the base
// instance (no fade word) or the overlay instance.
class BodyDrawTest : public EnemyTest {
 protected:
  BodyDrawTest() {
    // Order 100 and offset 5 give the layer 105 that kLayerBase names; positions hold the pixel in
    // their upper 16 bits.
    Poke<uint32_t>(object_ + 168, 100);
    Poke<uint32_t>(object_ + 184, 5);
    SetWorkWord(kX, 100 << 16);
    SetWorkWord(kY, 200 << 16);
    SetWorkWord(kBodyColour, 0x00112233);
    SetWorkWord(kOverlayFade, 0x77);
    RegisterRoutine(ThisImage(), sym::SpawnSpriteEffect, [this](PPCContext& c, uint8_t*) {
      sparks_.push_back(
          {static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5)});
      c.r3 = particle_;
    });
    particle_ = Alloc(128);
  }
  void Run(bool base) {
    const uint32_t params = Words({work_ + kBodyColour, base ? 0 : work_ + kOverlayFade});
    EXPECT_EQ(Call<uint32_t>(sym::BodyDrawTask, object_, 0u, 0u, params), 1u);
  }
  uint32_t Level(const DrawnSprite& s) { return (Header(s) >> 8) & 0xFF; }
  // The header without its level: the entry's own bits and the pattern.
  uint32_t Pattern(const DrawnSprite& s) { return Header(s) & 0xFFFF0000; }
  int32_t Sin(uint32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, a & 511)); }

  struct Spark {
    uint32_t kind, layer, value;
  };
  std::vector<Spark> sparks_;
  uint32_t particle_ = 0;
};

TEST_F(BodyDrawTest, FoldAngleAtBothAddresses) {
  struct Case {
    int32_t a, folded;
  };
  for (CodeSymbol s : {sym::FoldAngle, sym::FoldAngleTwin}) {
    // Angles above 256 are mirrored to 512 - a, so 300 gives 212; 256 itself and negative angles
    // come back as they are.
    for (const Case& k :
         {Case{255, 255}, Case{256, 256}, Case{300, 212}, Case{0, 0}, Case{511, 1}, Case{-3, -3}}) {
      EXPECT_EQ(Call<int32_t>(s, k.a), k.folded) << k.a;
    }
  }
}

TEST_F(BodyDrawTest, ApplyParallaxXAtAllFourAddresses) {
  struct Case {
    int32_t x, scroll, result;
  };
  // The expected values follow from adding the scroll, taking the whole pixel p through (p * 240 -
  // 38400) / 2 / 160, then adding 160 and taking the scroll off again. For p = -1 this gives
  // -120.75, cut to -120, so the result is still 40, while -2 gives -121.5, cut to -121, and 39.
  // In the last row 0x7FFF0000 + 0x20000 wraps, so p is -32767.
  const Case cases[] = {
      {0xA00000, 0, 0xA00000},  // screen x 160 keeps its place
      {0, 0, 40 << 16},         // three quarters of the way to it
      {320 << 16, 0, 280 << 16},
      {0xA00000 - 0x100000, 0x100000, 0xA00000 - 0x100000},
      {-0x10000, 0, 40 << 16},  // the divisions truncate toward zero

      {-0x20000, 0, 39 << 16},
      {0x7FFF0000, 0x20000, static_cast<int32_t>(0xA0270000u)},  // the sum wraps
  };
  for (CodeSymbol s : {sym::ApplyParallaxX, sym::ApplyParallaxXTwin1, sym::ApplyParallaxXTwin2,
                       sym::ApplyParallaxXTwin3}) {
    for (const Case& k : cases) {
      SetGameWord(224, static_cast<uint32_t>(k.scroll));
      const uint32_t word = Words({static_cast<uint32_t>(k.x)});
      Call(s, word);
      EXPECT_EQ(Peek<int32_t>(word), k.result) << k.x << " " << k.scroll;
    }
  }
}

TEST_F(BodyDrawTest, EachBodyModeDrawsItsSpritesOnItsLayers) {
  struct Drawn {
    uint32_t id, layer;
  };
  struct Case {
    uint32_t mode, hide7;
    int32_t ex, ey;              // the mode's extra offset in pixels
    std::vector<Drawn> sprites;  // with frame 2, a run of one sprite on one layer once
    size_t total;
  };
  const uint32_t L = kLayerBase;
  const Case cases[] = {
      {0, 0, 0, 0, {{39300, L + 2}, {39300, 219}}, 2},
      {1, 0, 0, 4, {{39240, L + 2}, {39240, 219}}, 2},
      {2, 0, 4, 8, {{39252, L + 2}, {39252, 219}}, 2},
      {3, 0, 4, 8, {{39248, L + 2}, {39248, 219}}, 2},
      {4, 0, 0, 0, {{39260, L + 2}, {39260, 219}}, 2},
      {5, 0, 0, 0, {{39300, L + 2}}, 9},  // the body, then its trail of eight
      {6, 0, 0, 4, {{39276, 121}}, 1},
      {7, 0, -4, 12, {{39284, 121}}, 9},  // the trail, then the body
      {7, 1, 0, 0, {}, 0},
      {8, 0, 0, 0, {}, 0},
      {0xFFFFFFFF, 0, 0, 0, {}, 0},
  };
  SetWorkWord(kBaseHide, 1);
  SetWorkWord(kBodyFrame, 2);
  for (const Case& k : cases) {
    drawn_.clear();
    SetWorkWord(kBodyMode, k.mode);
    SetWorkWord(kMode7Hide, k.hide7);
    Run(false);
    std::vector<uint32_t> ids, layers;
    for (const DrawnSprite& s : drawn_) {
      // Consecutive sprites with the same id and layer count as one, which folds the body and the
      // eight copies of its trail in modes 5 and 7 into a single entry; total checks the real
      // number.
      if (ids.empty() || s.id != ids.back() || s.layer != layers.back()) {
        ids.push_back(s.id);
        layers.push_back(s.layer);
      }
    }
    ASSERT_EQ(ids.size(), k.sprites.size()) << k.mode;
    for (size_t i = 0; i < ids.size(); ++i) {
      EXPECT_EQ(ids[i], k.sprites[i].id) << k.mode;
      EXPECT_EQ(layers[i], k.sprites[i].layer) << k.mode;
    }
    EXPECT_EQ(drawn_.size(), k.total) << k.mode;
    if (!drawn_.empty()) {
      const DrawnSprite& body = k.mode == 7 ? drawn_.back() : drawn_.front();
      EXPECT_EQ(body.x, (100 + k.ex) << 16) << k.mode;
      EXPECT_EQ(body.y, (200 + k.ey) << 16) << k.mode;
    }
  }
}

TEST_F(BodyDrawTest, TheCompanionSpriteIsFadedAtLevel160) {
  SetWorkWord(kBaseHide, 1);
  SetWord(sym::StageFrameCounter, 9);
  Run(false);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(Pattern(drawn_[0]), kEntryHeader | 0x02210000u);
  // The body takes its level from the overlay's fade word; the companion below does not.
  EXPECT_EQ(Level(drawn_[0]), 0x77u);
  EXPECT_EQ(Pattern(drawn_[1]), kEntryHeader | 0x02230000u);
  EXPECT_EQ(Level(drawn_[1]), 160u);
  EXPECT_EQ(Colour(drawn_[1]), 0x00112233u);
  // The body's point is kept for its cells and the others.
  EXPECT_EQ(WorkWord(416), 100u << 16);
  EXPECT_EQ(WorkWord(1184), 100u << 16);
  EXPECT_EQ(WorkWord(1188), 200u << 16);
}

TEST_F(BodyDrawTest, TheTrailFadesWithDistanceAndScrollsWithTheFrameCounter) {
  SetWorkWord(kBaseHide, 1);
  SetWorkWord(kBodyMode, 5);
  SetWorkWord(kTrailFade, 200);
  SetWorkWord(kBob, 25);  // a tenth of it, 2 units, moves the body down
  SetWord(sym::StageFrameCounter, 3);
  Run(false);
  ASSERT_EQ(drawn_.size(), 9u);
  for (uint32_t k = 0; k < 8; ++k) {
    const DrawnSprite& s = drawn_[1 + k];
    // Each copy is 2 steps on from the last in a cycle of 16. With the counter at 3, copy 0 has j
    // = 3, so it stands 9 pixels lower with level 200 * 88 / 255 = 69; copy 7 comes round to j =
    // 1, 3 pixels lower with level 200 * 103 / 255 = 80.
    const uint32_t j = (3 + 2 * k) & 15;
    EXPECT_EQ(s.y, 200 * 65536 + 2 + static_cast<int32_t>(3 * j) * 65536) << k;
    EXPECT_EQ(Level(s), 200 * ((15 - j) * 111 / 15) / 255) << k;
    EXPECT_EQ(Colour(s), 0x00112233u) << k;
  }
}

TEST_F(BodyDrawTest, TheBaseInstanceDrawsTheShadowAndTheBaseSprite) {
  // Mode 8 has no body sprite, which leaves only the shadow and the base sprite to be drawn.
  SetWorkWord(kBodyMode, 8);
  SetWorkWord(kShadowX, 0x200000);
  SetWorkWord(kShadowY, static_cast<uint32_t>(-0x600000));
  SetWorkWord(kBaseFrame, 1);
  // Frame 1 has its offset pair at bytes 2 and 3; they are signed, so 0xFF moves the sprite by -1.
  Poke<uint8_t>(Addr(sym::BodyFrameOffsets) + 2, 3);
  Poke<uint8_t>(Addr(sym::BodyFrameOffsets) + 3, 0xFF);
  SetGameWord(224, 0x40000);
  Run(true);
  ASSERT_EQ(drawn_.size(), 2u);
  const DrawnSprite& shadow = drawn_[0];
  EXPECT_EQ(shadow.id, 15785u);
  EXPECT_EQ(shadow.layer, kLayerBase - 1);
  // p is 100 + 32 + 4 = 136, q is (32640 - 38400) / 2 = -2880, and -2880 / 160 = -18, so the
  // shadow stands at 160 - 18 - 4 = 138 pixels.
  const int32_t p = (100 * 65536 + 0x200000 + 0x40000) / 65536;
  const int32_t q = (p * 240 - 38400) >> 1;
  EXPECT_EQ(shadow.x, (q / 160) * 65536 + 0xA00000 - 0x40000);
  EXPECT_EQ(shadow.y, (200 << 16) - 0x600000);
  EXPECT_EQ(Header(shadow), kEntryHeader | 0x02060000u);
  const DrawnSprite& base = drawn_[1];
  EXPECT_EQ(base.id, 39094u + 1);
  EXPECT_EQ(base.x, 103 << 16);
  EXPECT_EQ(base.y, (200 - 1 + 4) << 16);
  EXPECT_EQ(base.layer, kLayerBase + 2);
  EXPECT_EQ(Colour(base), 0x00112233u);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), 1u);  // the base instance's base sprite is not faded
}

TEST_F(BodyDrawTest, TheAuraDrawsThreeRingsAndThrowsOneSparkAFrame) {
  SetWorkWord(kBodyMode, 8);
  SetWorkWord(kBaseHide, 1);
  SetWorkWord(kAuraLevel, 90);
  // The radius R is (size - 32) * 16, so a size under 32 makes it negative.
  SetWorkWord(kAuraSize, 64);  // R = 512
  SetWord(sym::StageFrameCounter, 13);
  SetWord(sym::RandomSeed, 5);
  Run(true);
  // The id range ends before 15785 and so leaves out the shadow. Rings one and two have 8 points
  // of three sprites, ring three 8 points of two; index 24 begins ring two and 48 ring three.
  const auto aura = DrawnWithIds(0, 15785);
  EXPECT_EQ(aura.size(), 24u + 24u + 16u);
  for (const DrawnSprite& s : aura) EXPECT_EQ(Level(s), 90u);
  // Ring one's point 1, ring two's point 1, ring three's point 1.
  const uint32_t t = 13;
  EXPECT_EQ(aura[3].x, (100 << 16) + Sin(64 + 7 * t) * 512);
  EXPECT_EQ(aura[3].id, 419u);
  EXPECT_EQ(Colour(aura[3]), 0x0000FF00u);
  EXPECT_EQ(aura[4].id, 1815u + ((t + 1) & 31));
  EXPECT_EQ(Colour(aura[4]), 0x0070BF70u);
  EXPECT_EQ(Colour(aura[5]), kEntryColour);
  EXPECT_EQ(aura[24 + 3].x, (100 << 16) + Sin(-8 * 13 - 64) * (2 * 512 / 3));
  EXPECT_EQ(aura[24 + 4].id, 1847u + ((t + 1) & 31));
  EXPECT_EQ(aura[48 + 2].x, (100 << 16) + Sin(64 + 9 * t) * (512 / 3));
  // The spark comes from ring two's point t & 7 = 5.
  ASSERT_EQ(sparks_.size(), 1u);
  EXPECT_EQ(sparks_[0].kind, 12u);
  EXPECT_EQ(sparks_[0].layer, 216u);
  // 13 / 7 is 1, and 1 + 104 = 105, whose low four bits are 9.
  const uint32_t value = (13 / 7 + 8 * 13) & 15;
  EXPECT_EQ(sparks_[0].value, value);
  EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CreationWords, 0)), aura[24 + 3 * 5].x);
  EXPECT_EQ(WordAt(sym::CreationWords, 5), value);
  // One step of the generator gives the seed 1222621274; its upper half 18655 leaves 31 modulo 96,
  // so c is 48 - 31 - 320 - 104 = -407, which the mask turns into 105. The unsigned wrap does not
  // disturb this, as 512 divides the 32-bit range evenly.
  const uint32_t seed = 5u * 1103515245u + 12345u;
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  const uint32_t c = (48 - (seed >> 16) % 96 - 64 * 5 - 8 * 13) & 511;
  EXPECT_EQ(Peek<uint32_t>(particle_ + 44), c);
  EXPECT_EQ(Peek<int32_t>(particle_ + 24), 28 * Sin(c));
  EXPECT_EQ(Peek<int32_t>(particle_ + 28), 28 * Sin(c + 128));
  // t & 3 is not 0: no ring burst.
  EXPECT_EQ(WorkWord(kBurstCount), 0u);
}

TEST_F(BodyDrawTest, TheAuraFeedsTheRingBurstsAndAdvancesThemWhilePaused) {
  struct Case {
    const char* name;
    uint32_t level, t, paused;
    uint32_t bursts_after;  // from one live burst
    bool advanced;
  };
  const Case cases[] = {
      {"a new burst every fourth frame", 90, 12, 0, 2, false},
      {"none between", 90, 13, 0, 1, false},
      {"paused: advanced, none added", 90, 12, 1, 1, true},
      {"no aura, paused: standing still", 0, 12, 1, 1, false},
      {"no aura: no burst", 0, 12, 0, 1, false},
  };
  SetWorkWord(kBodyMode, 8);
  SetWorkWord(kAuraSize, 40);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // 12296 bytes take in the array and its count word, so each case starts with just the one
    // burst added below.
    std::memset(HostOf(work_ + 14180), 0, 12296);
    sparks_.clear();
    drawn_.clear();
    Call(sym::AddWorkArrayBRecord, object_, 0, 0, 500);
    SetWorkWord(kAuraLevel, k.level);
    SetWord(sym::StageFrameCounter, k.t);
    SetWord(sym::ModulePauseWord, k.paused);
    Run(true);
    EXPECT_EQ(WorkWord(kBurstCount), k.bursts_after);
    // The first added record lies at 96 and the second at 192. The word at 48 reads 79 while the
    // burst stands and 77 once it has been advanced.
    EXPECT_EQ(WorkWord(14180 + 96 + 48), k.advanced ? 77u : 79u);
    // The paused aura throws its spark too; in these cases only the level decides.
    EXPECT_EQ(sparks_.size(), k.level ? 1u : 0u);
    if (k.bursts_after == 2) {
      EXPECT_EQ(WorkWord(14180 + 2 * 96 + 36), static_cast<uint32_t>((40 - 32) << 4));
    }
    if (k.level == 0) {
      EXPECT_EQ(drawn_.size(), 2u);  // the shadow and the base sprite only
    }
  }
  SetWord(sym::ModulePauseWord, 0);
}

TEST_F(BodyDrawTest, ASmallAuraMirrorsItsRingsThroughTheCentre) {
  SetWorkWord(kBodyMode, 8);
  SetWorkWord(kBaseHide, 1);
  SetWorkWord(kAuraLevel, 1);
  SetWorkWord(kAuraSize, 30);  // R = -32
  Run(true);
  const auto aura = DrawnWithIds(0, 15785);
  ASSERT_FALSE(aura.empty());
  // The first point is a quarter turn round, and the negative R puts it on the opposite side of
  // the centre.
  EXPECT_EQ(aura[0].y, (200 << 16) + Sin(128) * -32);
}

TEST_F(BodyDrawTest, TheCreatorsKeepTheirHandlesAndPointAtTheOwnersWords) {
  const uint32_t manager = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
  // Leftovers on the stack would show in any word of the parameter block that a creator failed to
  // set, which the loop over its bytes 8 to 79 checks.
  DirtyStack();
  const uint32_t overlay = Call<uint32_t>(sym::CreateBodyDrawTask, manager, work_);
  EXPECT_NE(overlay, 0u);
  EXPECT_EQ(WordAt(sym::Type1a8OverlayTaskHandle), overlay);
  EXPECT_EQ(WorkWord(kOverlayColour), 0x00FFFFFFu);
  EXPECT_EQ(WorkWord(kOverlayFade), 0x77u);  // not written
  const uint32_t effect = Call<uint32_t>(sym::CreateBodyAndEffectTasks, manager, work_);
  EXPECT_EQ(WordAt(sym::Type1a8EffectTaskHandle), effect);
  // The call returns only the effect's handle, so the base task's handle is read from its word.
  const uint32_t base = WordAt(sym::Type1a8BaseTaskHandle);
  EXPECT_NE(base, 0u);
  // The priority list in order of creation (one priority): overlay, base, effect.
  std::vector<uint32_t> routines, colours, fades;
  // The word at 8840 is the head of the list and each task's first word its successor; the routine
  // is at 8 and the 80-byte parameter block at 12, with the colour pointer first.
  for (uint32_t t = Peek<uint32_t>(manager + 8840); t != 0; t = Peek<uint32_t>(t)) {
    routines.push_back(Peek<uint32_t>(t + 8));
    colours.push_back(Peek<uint32_t>(t + 12));
    fades.push_back(Peek<uint32_t>(t + 16));
    // The parameter block carries nothing beyond its two words.
    for (uint32_t i = 8; i < 80; i += 4) EXPECT_EQ(Peek<uint32_t>(t + 12 + i), 0u) << i;
  }
  EXPECT_EQ(routines, (std::vector<uint32_t>{Addr(sym::BodyDrawTask), Addr(sym::BodyDrawTask),
                                             Addr(sym::EffectDrawTask)}));
  EXPECT_EQ(colours, (std::vector<uint32_t>{work_ + kOverlayColour, work_ + kBodyColour, 0}));
  EXPECT_EQ(fades, (std::vector<uint32_t>{work_ + kOverlayFade, 0, 0}));
  Call(sym::ClearBodyTaskHandles);
  EXPECT_EQ(WordAt(sym::Type1a8OverlayTaskHandle), 0u);
  EXPECT_EQ(WordAt(sym::Type1a8BaseTaskHandle), 0u);
  EXPECT_EQ(WordAt(sym::Type1a8EffectTaskHandle), 0u);
  // With the priority list full the handle words get 0.
  for (int i = 0; i < 30; ++i) Call<uint32_t>(sym::CreatePriorityTask, manager, 1u, 0x1000u, 0u);
  // The old value 9 shows that a failed creation overwrites the handle word instead of leaving it.
  SetWord(sym::Type1a8OverlayTaskHandle, 9);
  EXPECT_EQ(Call<uint32_t>(sym::CreateBodyDrawTask, manager, work_), 0u);
  EXPECT_EQ(WordAt(sym::Type1a8OverlayTaskHandle), 0u);
}

TEST_F(BodyDrawTest, TheEffectTaskDrawsBothArrays) {
  // With one record in each array, the first gives one sprite and the second a ring of 32, and the
  // first array is drawn first.
  Call(sym::AddWorkArrayARecord, object_, 0u, 0, 0, 3u, 0u, 0, 0);
  Call(sym::AddWorkArrayBRecord, object_, 0, 0, 100);
  EXPECT_EQ(Call<uint32_t>(sym::EffectDrawTask, object_, 0u, 0u, 0u), 1u);
  EXPECT_EQ(drawn_.size(), 1u + 32u);
  EXPECT_EQ(drawn_[0].id, 39094u);
}

}  // namespace
}  // namespace orvane::module
