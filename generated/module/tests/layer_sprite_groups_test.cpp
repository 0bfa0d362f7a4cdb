// The layer-bound sprite groups: their set-up (and leaving when the heap is
// full), the ride with their layer and the removal bound, and the sprites
// each group draws, per build where the game block's words move.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/layer_riders_fixture.h"

namespace orvane::module {
namespace {

// One table describes the three groups, and the set-up, full-heap and ride tests run the same
// steps over each of its rows. An init takes a work area holding the position and the zero-based
// layer, the update moves that position with the layer and enlists the object at the bound, and
// the draw turns it into screen points by way of the view origin. The draw tests overwrite the
// position after the init, so that the groups share one expected point whatever their spawn
// offsets. Calls to the enlist double add up over a test, hence the differences taken around
// single calls.
struct GroupCase {
  const char* name;
  CodeSymbol init, update, draw, release;
  uint32_t size;
  int32_t priority;
  int32_t dx, dy;    // pixels from the spawn position
  int32_t bound;     // the removal bound, pixels
};

// The offsets are added to the spawn position by the init, so B spawned at (40, 300) starts at
// (-42, 428) pixels. A's area is one word larger than the others' because it also keeps the
// object's kind.
const GroupCase kGroups[] = {
    {"A", sym::Unit29_101A_Init, sym::Unit29_101A_Update, sym::Unit29_101A_Draw,
     sym::EmptyRoutineSpriteGroupA, 20, 81, 0, 0, -64},
    {"B", sym::Unit29_101B_Init, sym::Unit29_101B_Update, sym::Unit29_101B_Draw,
     sym::EmptyRoutineSpriteGroupB, 16, 114, -82, 128, -200},
    {"C", sym::Unit29_101C_Init, sym::Unit29_101C_Update, sym::Unit29_101C_Draw,
     sym::EmptyRoutineSpriteGroupC, 16, 124, -100, -99, -280},
};

class SpriteGroupTest : public LayerRiderTest {
 protected:
  using LayerRiderTest::LayerRiderTest;
};

TEST_F(SpriteGroupTest, InitSetsTheWorkAreaAndSlotsOfEachGroup) {
  for (const GroupCase& g : kGroups) {
    SCOPED_TRACE(g.name);
    // The 5 extra units show that the init keeps the fraction of the position. Layer 3 is 1-based
    // here and is stored as 2.
    Spawn(40 * kPx + 5, 300 * kPx, 3, 227);
    // Markers in two slots that the init must leave alone; both are read back below.
    Poke<uint32_t>(object_ + 72, 0x1111);
    Poke<uint32_t>(object_ + 76, 0x2222);
    RunInit(g.init);
    ASSERT_NE(work_, 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), g.size);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
    EXPECT_EQ(static_cast<int32_t>(Slot(168)), g.priority);
    EXPECT_EQ(WorkInt(0), 40 * kPx + 5 + g.dx * kPx);
    EXPECT_EQ(WorkInt(4), 300 * kPx + g.dy * kPx);
    EXPECT_EQ(WorkWord(8), 2u);
    EXPECT_EQ(WorkWord(12), 0u);
    // Only the first group keeps its kind, in the word past the others' areas.
    if (g.size == 20) {
      EXPECT_EQ(WorkWord(16), 227u);
    }
    EXPECT_EQ(Slot(64), Addr(g.update));
    EXPECT_EQ(Slot(68), Addr(g.draw));
    EXPECT_EQ(Slot(84), Addr(g.release));
    EXPECT_EQ(Slot(72), 0x1111u);
    EXPECT_EQ(Slot(76), 0x2222u);
    EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
    EXPECT_EQ(Enlisted(), 0u);
  }
}

TEST_F(SpriteGroupTest, SpawnLayerZeroAndOneBothGiveLayerZero) {
  // The stored layer is the spawn layer less one, but not below 0: 1 gives 0, and 0 and -5 are
  // held at 0 instead of indexing before the layer words.
  for (int32_t layer : {0, 1, -5}) {
    Spawn(0, 0, layer);
    RunInit(sym::Unit29_101B_Init);
    EXPECT_EQ(WorkWord(8), 0u) << layer;
  }
}

TEST_F(SpriteGroupTest, FullHeapEnlistsTheGroupBeforeItWritesAnything) {
  for (const GroupCase& g : kGroups) {
    SCOPED_TRACE(g.name);
    FillHeap();
    // Marker values: if the init wrote its priority or update slot before testing the allocation,
    // they would be gone.
    Poke<uint32_t>(object_ + 168, 130);
    Poke<uint32_t>(object_ + 64, 0x4444);
    const size_t before = Enlisted();
    Call(g.init, object_);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304), 0u);
    EXPECT_EQ(Enlisted(), before + 1);
    EXPECT_EQ(CallsOf(sym::EnlistObject).back().r[0], object_);
    EXPECT_EQ(Slot(168), 130u);
    EXPECT_EQ(Slot(64), 0x4444u);
    EXPECT_EQ(Slot(84), 0u);
  }
}

TEST_F(SpriteGroupTest, RidesItsLayerAndLeavesAtTheBound) {
  for (const GroupCase& g : kGroups) {
    SCOPED_TRACE(g.name);
    struct Row {
      bool paused;
      int32_t start_y;  // relative to the bound, in 16.16 units
      bool leaves;
    };
    // The update takes the layer's y displacement of 1 unit off first and then tests the bound. A
    // start 1 unit above it lands on the bound and leaves; 2 units above ends 1 unit short and
    // stays. Being paused does not hold back the removal.
    for (const Row& r : {Row{false, 1, true}, Row{false, 2, false}, Row{true, 1, true}}) {
      Spawn(0, 0, 3);
      RunInit(g.init);
      SetWorkWord(0, static_cast<uint32_t>(10 * kPx));
      SetWorkWord(4, static_cast<uint32_t>(g.bound * kPx + r.start_y));
      SetLayer(2, 3 * kPx, kPx / 2, 1);
      SetLayer(1, 100 * kPx, 100 * kPx, 100 * kPx);  // another layer's words are not read
      SetPaused(r.paused);
      const size_t before = Enlisted();
      Call(g.update, object_);
      // The drift is left out while paused; the displacement never is.
      EXPECT_EQ(WorkInt(0), 10 * kPx + (r.paused ? 0 : 3 * kPx) - kPx / 2) << r.start_y;
      EXPECT_EQ(WorkInt(4), g.bound * kPx + r.start_y - 1) << r.start_y;
      EXPECT_EQ(Enlisted() - before, r.leaves ? 1u : 0u) << r.start_y;
      // The next group's init runs before its first row sets the pause word, so the word must not
      // stay set.
      SetPaused(false);
      }
  }
}

// Points are relative to the group's screen point; ExpectDrawn adds kSx and kSy.
struct DrawnPoint {
  uint32_t id;
  int32_t x, y;  // pixels
};

class SpriteGroupDrawTest : public SpriteGroupTest {
 protected:
  // A group at world (100.75, 50.25) px under a view origin of (-1.5, 2.5)
  // px: the origin's fraction is dropped toward zero, so the screen point is
  // (101.75, 48.25) px.
  void Place(CodeSymbol init, uint32_t kind) {
    Spawn(0, 0, 2, kind);
    RunInit(init);
    // Replaces what the init derived from the spawn position, since each group adds its own offset
    // there.
    SetWorkWord(0, static_cast<uint32_t>(100 * kPx + 3 * kPx / 4));
    SetWorkWord(4, static_cast<uint32_t>(50 * kPx + kPx / 4));
    SetView(-3 * kPx / 2, 5 * kPx / 2);
    // The sprites' layer is the sum of these two words, 30 + 4 = 34; the 30 replaces the priority
    // set by the init.
    Poke<uint32_t>(object_ + 168, 30);
    Poke<uint32_t>(object_ + 184, 4);
  }
  static constexpr int32_t kSx = 101 * kPx + 3 * kPx / 4, kSy = 48 * kPx + kPx / 4;

  void ExpectDrawn(const std::vector<DrawnPoint>& expected) {
    ASSERT_EQ(drawn_.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const DrawnSprite& s = drawn_[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(s.id, expected[i].id);
      EXPECT_EQ(s.x, kSx + expected[i].x * kPx);
      EXPECT_EQ(s.y, kSy + expected[i].y * kPx);
      EXPECT_EQ(s.layer, 34u);
      // A failed draw has no entry, so there is no corner to read; its id and requested place are
      // still compared above.
      if (s.entry == 0) continue;
      // The point is the sprite's top-left corner.
      EXPECT_EQ(SpriteX(s), s.x);
      EXPECT_EQ(SpriteY(s), s.y);
      EXPECT_EQ(Header(s), kEntryHeader);
    }
  }
};

TEST_F(SpriteGroupDrawTest, FirstGroupDrawsTheSetOfItsKind) {
  struct Row {
    uint32_t kind;
    std::vector<DrawnPoint> sprites;
  };
  // Kind 227 picks the first set; 228 and 0 both give the second, so that set is not tied to one
  // kind. The sets differ in the third sprite's x as well as in their ids: 72 against 56.
  const Row rows[] = {
      {227, {{983, 0, 0}, {984, 32, 0}, {985, 72, 0}, {986, 96, 0}}},
      {228, {{987, 0, 0}, {988, 32, 0}, {989, 56, 0}, {990, 96, 0}}},
      {0, {{987, 0, 0}, {988, 32, 0}, {989, 56, 0}, {990, 96, 0}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    drawn_.clear();
    Place(sym::Unit29_101A_Init, r.kind);
    Call(sym::Unit29_101A_Draw, object_);
    ExpectDrawn(r.sprites);
  }
}

TEST_F(SpriteGroupDrawTest, TableGroupsDrawEightSpritesAtTheirOffsets) {
  struct Row {
    CodeSymbol init, draw;
    DataSymbol table;
    uint32_t first_id;
  };
  // The negative values matter: -8 is stored as 0xFFF8, and reading it without sign would put the
  // sprite 65528 pixels away.
  const int16_t offsets[8][2] = {{0, 0}, {16, -8}, {-32, 4}, {127, -128}, {-1, 1}, {5, 60}, {-70, -3}, {2, 2}};
  for (const Row& r : {Row{sym::Unit29_101B_Init, sym::Unit29_101B_Draw, sym::SpriteGroupOffsetsB, 943},
                       Row{sym::Unit29_101C_Init, sym::Unit29_101C_Draw, sym::SpriteGroupOffsetsC, 935}}) {
    SCOPED_TRACE(r.first_id);
    drawn_.clear();
    for (uint32_t i = 0; i < 8; ++i) {
      // Each entry takes four bytes, a 16-bit x followed by a 16-bit y, in whole pixels. The ids
      // simply count up from the group's first: 943 to 950 for B and 935 to 942 for C.
      Poke<uint16_t>(Addr(r.table) + 4 * i, static_cast<uint16_t>(offsets[i][0]));
      Poke<uint16_t>(Addr(r.table) + 4 * i + 2, static_cast<uint16_t>(offsets[i][1]));
    }
    Place(r.init, 0);
    Call(r.draw, object_);
    std::vector<DrawnPoint> expected;
    for (uint32_t i = 0; i < 8; ++i) expected.push_back({r.first_id + i, offsets[i][0], offsets[i][1]});
    ExpectDrawn(expected);
  }
}

TEST_F(SpriteGroupDrawTest, FullSpriteListStillTriesEverySprite) {
  Place(sym::Unit29_101A_Init, 227);
  // With every draw failing, the group must neither write through the null entry nor stop early:
  // all four ids are still asked for.
  draw_fails_ = true;
  Call(sym::Unit29_101A_Draw, object_);
  ExpectDrawn({{983, 0, 0}, {984, 32, 0}, {985, 72, 0}, {986, 96, 0}});
}

class SpriteGroupBuilds : public LayerRiderTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SpriteGroupBuilds() : LayerRiderTest(*GetParam()) {}
};

// The game block's layer and view words lie 4 bytes lower outside the first
// character's modules; the group reads the build's own.
TEST_P(SpriteGroupBuilds, ReadsTheLayerAndViewWordsOfTheBuild) {
  const bool first_character = GetParam() == &kSelaRuzareraBuild || GetParam() == &kSelaNormalBuild;
  EXPECT_EQ(Build().view_offsets, first_character ? 160u : 156u);
  EXPECT_EQ(Build().layer_step_words, first_character ? 208u : 204u);
  EXPECT_EQ(Build().layer_positions, first_character ? 272u : 268u);
  // C's offset of (-100, -99) turns this spawn point into (-100, 1) pixels.
  Spawn(0, 100 * kPx, 1);
  RunInit(sym::Unit29_101C_Init);
  SetLayer(0, 2 * kPx, kPx, 3 * kPx);
  Call(sym::Unit29_101C_Update, object_);
  // A drift of 2 less a displacement of 1 moves x from -100 to -99, and y goes from 1 to -2
  // pixels, far from the bound of -280.
  EXPECT_EQ(WorkInt(0), -100 * kPx + kPx);
  EXPECT_EQ(WorkInt(4), kPx - 3 * kPx);
  SetView(10 * kPx, 20 * kPx);
  Call(sym::Unit29_101C_Draw, object_);
  ASSERT_EQ(drawn_.size(), 8u);
  // The view origin is subtracted: -99 - 10 = -109 and -2 - 20 = -22 pixels. Only the first sprite
  // is placed here, and it sits on the group's point itself.
  EXPECT_EQ(drawn_[0].x, -100 * kPx + kPx - 10 * kPx);
  EXPECT_EQ(drawn_[0].y, -2 * kPx - 20 * kPx);
}

INSTANTIATE_TEST_SUITE_P(Builds, SpriteGroupBuilds, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
