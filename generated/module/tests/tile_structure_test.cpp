// The scripted tile structure: its set-up with the carried children of two
// variants (and leaving when the heap is full), the whole-pixel steps it
// publishes as a frame timeline, the ride with its layer and the removal
// bound, the pad-steered variant, and the tiles of each picture, per build
// where the view origin and the tile sprites move.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/layer_riders_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kTilePosX = 0, kTilePosY = 4, kTileStepX = 8, kTileStepY = 12, kTileFracX = 16, kTileFracY = 20;
constexpr uint32_t kTileLayer = 24, kTileVariant = 28, kTileSpeed = 32, kTileHeading = 36;

struct StartedChild {
  uint32_t kind;
  int32_t x, y;
  uint32_t words[11];
};

class TileStructureTest : public LayerRiderTest {
 protected:
  explicit TileStructureTest(const BuildDescriptor& build = kSelaRuzareraBuild) : LayerRiderTest(build) {
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& c, uint8_t*) {
      StartedChild s{static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5), {}};
      for (uint32_t k = 0; k < 11; ++k) s.words[k] = Peek<uint32_t>(static_cast<uint32_t>(c.r6) + 4 * k);
      started_.push_back(s);
      c.r3 = 0;  // no free record: each child is lost, the next still tried
    });
    // The layer carries the structure 2 px right and 1 px up.
    RegisterRoutine(ThisImage(), sym::ApplyLayerScroll, [this](PPCContext& c, uint8_t*) {
      const auto x = static_cast<uint32_t>(c.r4), y = static_cast<uint32_t>(c.r6);
      Poke<uint32_t>(x, Peek<uint32_t>(x) + static_cast<uint32_t>(2 * kPx));
      Poke<uint32_t>(y, Peek<uint32_t>(y) - static_cast<uint32_t>(kPx));
    });
    RegisterRoutine(ThisImage(), sym::PadDirectionVector, [this](PPCContext& c, uint8_t*) {
      Poke<uint32_t>(static_cast<uint32_t>(c.r3), static_cast<uint32_t>(pad_x_));
      Poke<uint32_t>(static_cast<uint32_t>(c.r4), static_cast<uint32_t>(pad_y_));
      c.r3 = 7;
    });
  }

  void Init(uint32_t variant, int32_t x = 80 * kPx, int32_t y = 300 * kPx) {
    Spawn(x, y, 3, variant);
    DirtyStack();
    RunInit(sym::Unit29_124_Init);
  }
  void Course(int32_t speed, uint32_t heading) {
    EXPECT_EQ(Call<uint32_t>(sym::Unit29_124_AnimEvent, 0u, static_cast<uint32_t>(speed), heading, 0u, object_),
              1u);
  }
  void Update() { Call(sym::Unit29_124_Update, object_); }
  void SetChildren(DataSymbol table) {
    for (uint32_t i = 0; i < 6; ++i) {
      const uint32_t e = Addr(table) + 8 * i;
      Poke<uint16_t>(e, static_cast<uint16_t>(60 + i));
      Poke<uint16_t>(e + 2, static_cast<uint16_t>(0xF000 + i));
      Poke<uint16_t>(e + 4, static_cast<uint16_t>(-10 * static_cast<int32_t>(i)));
      Poke<uint16_t>(e + 6, static_cast<uint16_t>(3 * i));
    }
  }

  std::vector<StartedChild> started_;
  int32_t pad_x_ = 0, pad_y_ = 0;
};

TEST_F(TileStructureTest, InitSetsTheWorkAreaAndStartsTheScript) {
  Init(233, 80 * kPx + 3, 300 * kPx);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 40u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
  EXPECT_EQ(WorkInt(kTilePosX), 80 * kPx + 3);
  EXPECT_EQ(WorkInt(kTilePosY), 300 * kPx);
  EXPECT_EQ(Slot(168), 50u);
  EXPECT_EQ(WorkWord(kTileLayer), 2u);
  EXPECT_EQ(WorkWord(kTileVariant), 233u);
  for (uint32_t w : {kTileStepX, kTileStepY, kTileFracX, kTileFracY, kTileSpeed, kTileHeading}) EXPECT_EQ(WorkWord(w), 0u) << w;
  EXPECT_EQ(Slot(76), Addr(sym::Unit29_124_AnimEvent));
  EXPECT_EQ(Slot(96), 1u);
  EXPECT_EQ(Slot(80), 0u);
  ASSERT_EQ(CallsOf(sym::ScriptInterpreter).size(), 1u);
  EXPECT_EQ(CallsOf(sym::ScriptInterpreter)[0].r[0], object_);
  EXPECT_TRUE(started_.empty());
  EXPECT_EQ(Slot(64), Addr(sym::Unit29_124_Update));
  EXPECT_EQ(Slot(68), Addr(sym::Unit29_124_Draw));
  EXPECT_EQ(Slot(84), Addr(sym::EmptyRoutineTileStructure));
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
}

// Variants 234 and 235 start the six children of their table, each handed
// its parameter and the address of the structure's step pair in an
// otherwise zeroed block; a child that finds no record doesn't stop the rest.
TEST_F(TileStructureTest, CarriedChildrenGetTheStepPair) {
  struct Row {
    uint32_t variant;
    DataSymbol table;
  };
  for (const Row& r : {Row{234, sym::TileStructureChildrenA}, Row{235, sym::TileStructureChildrenB}}) {
    SCOPED_TRACE(r.variant);
    started_.clear();
    SetChildren(r.table);
    Init(r.variant);
    ASSERT_EQ(started_.size(), 6u);
    for (uint32_t i = 0; i < 6; ++i) {
      const StartedChild& s = started_[i];
      EXPECT_EQ(s.kind, 60 + i);
      EXPECT_EQ(s.x, 80 * kPx - 10 * static_cast<int32_t>(i) * kPx);
      EXPECT_EQ(s.y, 300 * kPx + 3 * static_cast<int32_t>(i) * kPx);
      for (uint32_t k = 0; k < 11; ++k) {
        const uint32_t expected = k == 3 ? 0xF000 + i : k == 4 ? work_ + kTileStepX : 0;
        EXPECT_EQ(s.words[k], expected) << i << " " << k;
      }
    }
  }
}

TEST_F(TileStructureTest, OtherVariantsStartNoChildren) {
  for (uint32_t variant : {233u, 236u, 237u, 238u, 239u}) {
    Init(variant);
    EXPECT_TRUE(started_.empty()) << variant;
  }
}

TEST_F(TileStructureTest, FullHeapEnlistsTheStructureBeforeScriptOrChildren) {
  FillHeap();
  Init(234);
  EXPECT_EQ(work_, 0u);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
  EXPECT_TRUE(started_.empty());
  EXPECT_EQ(Slot(76), 0u);
  EXPECT_EQ(Slot(168), 0u);
}

TEST_F(TileStructureTest, ScriptFramesGiveTheCourse) {
  Init(233);
  struct Row {
    uint32_t value, flags;
    int32_t speed;
  };
  for (const Row& r : {Row{6, 511, 6}, Row{6, 512, 0}, Row{6, 0xFFFFFE00, 6}, Row{6, 0x7FFFFFFF, 0}}) {
    Course(static_cast<int32_t>(r.value), r.flags);
    EXPECT_EQ(WorkWord(kTileHeading), r.flags);
    EXPECT_EQ(WorkInt(kTileSpeed), r.speed) << r.flags;
  }
}

// A quarter pixel a frame along +x: the whole pixel is published on every
// fourth frame, and the layer's movement never enters the step.
TEST_F(TileStructureTest, PublishesWholePixelStepsFrameByFrame) {
  Init(233, 0, 0);
  Course(4, 128);  // 4096 x 4 = 0.25 px
  struct Frame {
    int32_t step_x, frac_x;
  };
  const Frame frames[] = {{0, 0x4000}, {0, 0x8000}, {0, 0xC000}, {kPx, 0}, {0, 0x4000}, {0, 0x8000},
                          {0, 0xC000}, {kPx, 0}};
  int32_t x = 0, y = 0;
  for (size_t f = 0; f < std::size(frames); ++f) {
    SCOPED_TRACE(f);
    Update();
    x += 0x4000 + 2 * kPx;
    y -= kPx;
    EXPECT_EQ(WorkInt(kTileStepX), frames[f].step_x);
    EXPECT_EQ(WorkInt(kTileFracX), frames[f].frac_x);
    EXPECT_EQ(WorkInt(kTileStepY), 0);
    EXPECT_EQ(WorkInt(kTilePosX), x);
    EXPECT_EQ(WorkInt(kTilePosY), y);
  }
  const auto calls = CallsOf(sym::ApplyLayerScroll);
  ASSERT_EQ(calls.size(), std::size(frames));
  EXPECT_EQ(calls[0].r[0], 2u);
  EXPECT_EQ(calls[0].r[1], work_ + kTilePosX);
  EXPECT_EQ(calls[0].r[2], work_ + kTilePosX);
  EXPECT_EQ(calls[0].r[3], work_ + kTilePosY);
}

// Half a pixel a frame along -x: the negative sum gives a step of -1 px and
// a positive remainder, which the next frame's movement cancels.
TEST_F(TileStructureTest, NegativeMovementStepsDownAndKeepsAPositiveRemainder) {
  Init(233, 0, 0);
  Course(8, 384);  // -4096 x 8 = -0.5 px
  Update();
  EXPECT_EQ(WorkInt(kTileStepX), -kPx);
  EXPECT_EQ(WorkInt(kTileFracX), 0x8000);
  Update();
  EXPECT_EQ(WorkInt(kTileStepX), 0);
  EXPECT_EQ(WorkInt(kTileFracX), 0);
  // Along -y the same holds for the y pair.
  Course(8, 256);
  Update();
  EXPECT_EQ(WorkInt(kTileStepY), -kPx);
  EXPECT_EQ(WorkInt(kTileFracY), 0x8000);
}

TEST_F(TileStructureTest, LeavesOnceTwoHundredPixelsUp) {
  struct Row {
    uint32_t variant;
    int32_t start_y;  // before the layer's 1 px up
    bool leaves;
  };
  for (const Row& r : {Row{233, -199 * kPx, true}, Row{233, -199 * kPx + 1, false}, Row{237, -199 * kPx, true},
                       Row{239, -300 * kPx, true}}) {
    Init(r.variant, 0, r.start_y);
    const size_t before = Enlisted();
    Update();
    EXPECT_EQ(Enlisted() - before, r.leaves ? 1u : 0u) << r.variant << " " << r.start_y;
  }
}

TEST_F(TileStructureTest, PadSteeredVariantFollowsThePadOnly) {
  Init(238, 10 * kPx, -500 * kPx);
  Course(8, 128);
  pad_x_ = 16 * 4096;
  pad_y_ = -16 * 4096;
  Update();
  EXPECT_EQ(WorkInt(kTilePosX), 10 * kPx + 16 * 4096);
  EXPECT_EQ(WorkInt(kTilePosY), -500 * kPx - 16 * 4096);
  EXPECT_EQ(WorkInt(kTileStepX), 0);
  EXPECT_EQ(WorkInt(kTileFracX), 0);
  EXPECT_EQ(CallsOf(sym::PadDirectionVector).size(), 1u);
  EXPECT_TRUE(CallsOf(sym::ApplyLayerScroll).empty());
  EXPECT_EQ(Enlisted(), 0u);
}

struct PictureCase {
  uint32_t variant;
  struct Pass {
    uint32_t first, count;
    DataSymbol table;
    uint32_t priority;  // above the structure's own
  } passes[2];
  int32_t y_offset;  // pixels
};

const PictureCase kPictures[] = {
    {233, {{1039, 27, sym::TileStructureTiles233A, 5}, {1025, 14, sym::TileStructureTiles233B, 5}}, 0},
    {234, {{1082, 24, sym::TileStructureTiles234A, 5}, {1066, 16, sym::TileStructureTiles234B, 6}}, 64},
    {235, {{1123, 24, sym::TileStructureTiles235A, 4}, {1106, 17, sym::TileStructureTiles235B, 6}}, 64},
    {236, {{1159, 16, sym::TileStructureTiles236A, 4}, {1147, 12, sym::TileStructureTiles236B, 6}}, 0},
};

class TileStructureDrawTest : public TileStructureTest {
 protected:
  using TileStructureTest::TileStructureTest;

  // Each tile table's entry i holds (i - 5, 2 i) pixels; the structure is at
  // world (40, 90) px under a view origin of (-1.5, 3.75) px.
  void DrawPicture(uint32_t variant) {
    for (const PictureCase& p : kPictures) {
      for (const auto& pass : p.passes) {
        for (uint32_t i = 0; i < pass.count; ++i) {
          Poke<uint16_t>(Addr(pass.table) + 4 * i, static_cast<uint16_t>(static_cast<int32_t>(i) - 5));
          Poke<uint16_t>(Addr(pass.table) + 4 * i + 2, static_cast<uint16_t>(2 * i));
        }
      }
    }
    Init(variant, 40 * kPx, 90 * kPx);
    SetView(-3 * kPx / 2, 15 * kPx / 4);
    Poke<uint32_t>(object_ + 168, 50);
    Poke<uint32_t>(object_ + 184, 2);
    drawn_.clear();
    Call(sym::Unit29_124_Draw, object_);
  }
  static constexpr int32_t kX = 41 * kPx, kY = 87 * kPx;

  void ExpectPicture(const PictureCase& p) {
    size_t n = 0;
    for (const auto& pass : p.passes) {
      for (uint32_t i = 0; i < pass.count; ++i, ++n) {
        ASSERT_LT(n, drawn_.size());
        const DrawnSprite& s = drawn_[n];
        SCOPED_TRACE(n);
        EXPECT_EQ(s.id, pass.first + i);
        EXPECT_EQ(s.x, kX + (static_cast<int32_t>(i) - 5) * kPx);
        EXPECT_EQ(s.y, kY + (2 * static_cast<int32_t>(i) + p.y_offset) * kPx);
        EXPECT_EQ(s.layer, 52 + pass.priority);
        if (s.entry == 0) continue;
        EXPECT_EQ(SpriteX(s), s.x);
        EXPECT_EQ(SpriteY(s), s.y);
      }
    }
    EXPECT_EQ(drawn_.size(), n);
  }
};

TEST_F(TileStructureDrawTest, EachPictureDrawsItsTwoPassesInOrder) {
  for (const PictureCase& p : kPictures) {
    SCOPED_TRACE(p.variant);
    DrawPicture(p.variant);
    ExpectPicture(p);
  }
}

TEST_F(TileStructureDrawTest, OtherVariantsDrawNothing) {
  for (uint32_t variant : {232u, 237u, 238u, 239u}) {
    DrawPicture(variant);
    EXPECT_TRUE(drawn_.empty()) << variant;
  }
}

TEST_F(TileStructureDrawTest, FullSpriteListStillTriesEveryTile) {
  draw_fails_ = true;
  DrawPicture(236);
  ExpectPicture(kPictures[3]);
}

class TileStructureBuilds : public TileStructureDrawTest,
                            public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TileStructureBuilds() : TileStructureDrawTest(*GetParam()) {}
};

// The view origin lies 4 bytes lower outside the first character's modules;
// the tiles' sprite ids are the same in every library.
TEST_P(TileStructureBuilds, DrawsWithTheViewAndSpritesOfTheBuild) {
  DrawPicture(235);
  ASSERT_EQ(drawn_.size(), 41u);
  EXPECT_EQ(drawn_[0].id, 1123u);
  EXPECT_EQ(drawn_[24].id, 1106u);
  ExpectPicture(kPictures[2]);
}

INSTANTIATE_TEST_SUITE_P(Builds, TileStructureBuilds, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
