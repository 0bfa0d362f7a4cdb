// The tiled layer: its start words and random phases, the drift and wrap of
// its tiles, the fade, the follow-up object started through the stage's
// state word, and the wobbling tile grid it draws.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/layer_targets_fixture.h"

namespace orvane::module {
namespace {

// An arbitrary nonzero address for the follow-up slot. The tests look for it in the update word of
// the record that gets started.
constexpr uint32_t kFollowUpRoutine = 0x82001230;

// The constructor already runs Init once, so each test begins with a live layer and with work_
// naming its work area. Tests then set single work words and call Update or Draw alone. The
// request word lies outside the work area, so it is set and read by symbol.
class TiledLayerTest : public LayerTargetsTest {
 protected:
  TiledLayerTest() {
    RegisterRoutine(ThisImage(), sym::ResetObjectRecord);
    // The layer's scroll moves x by (3, 0) pixels and y by 2 pixels.
    RegisterRoutine(ThisImage(), sym::ApplyLayerScroll, [this](PPCContext& c, uint8_t*) {
      // The stub records the layer number from r3 and adds to the words that r4 and r6 point at.
      // Values are 16.16 fixed point, so 0x30000 is three pixels.
      scroll_layers_.push_back(static_cast<uint32_t>(c.r3));
      Poke<int32_t>(static_cast<uint32_t>(c.r4), Peek<int32_t>(static_cast<uint32_t>(c.r4)) + 0x30000);
      Poke<int32_t>(static_cast<uint32_t>(c.r6), Peek<int32_t>(static_cast<uint32_t>(c.r6)) + 0x20000);
    });
    Poke<uint32_t>(object_ + 100, 3);
    Poke<int32_t>(object_ + 168, 130);
    SetGameWord(84, 2);
    SetWord(sym::TiledLayerFollowUp, kFollowUpRoutine);
    Poke<uint32_t>(object_ + 2304, 0);
    Call(sym::Unit29XP_Init, object_);
    work_ = TakenWork();
  }
  // Signed view of a work word: offsets such as -0x800000 (-128 pixels) would compare as huge
  // numbers if left unsigned.
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  void Update() { Call(sym::Unit29XP_Update, object_); }
  // The stage's state word as the tests walk it: 1 is a raised request, 2 is counting, 3 is done,
  // and release puts it back to 0.
  uint32_t State() { return WordAt(sym::Unit29XPRequest); }
  gp<ObjectRecord> Record(uint32_t i) { return gp<ObjectRecord>(object_ + i * kObjectRecordSize); }

  std::vector<uint32_t> scroll_layers_;
};

TEST_F(TiledLayerTest, InitFillsTheGridAndDrawsThreeRandomValues) {
  // Spawner 94 starts the layer at intensity 208, the other value tried at 160.
  for (const uint32_t spawner : {0u, 94u}) {
    Poke<uint32_t>(object_ + 4, spawner);
    // Read before Init, because the constructor's own Init has already moved the seed on.
    const uint32_t seed = WordAt(sym::RandomSeed);
    Poke<uint32_t>(object_ + 2304, 0);
    Call(sym::Unit29XP_Init, object_);
    work_ = TakenWork();
    // Init must take exactly three values in this order. The first gives word 100, the second goes
    // into word 104, and the third is shared by words 40 and 52 through different bits.
    const uint32_t first = SeedAfter(seed, 1), second = SeedAfter(seed, 2), third = SeedAfter(seed, 3);
    EXPECT_EQ(WordAt(sym::RandomSeed), third);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), Addr(sym::Unit29XP_Init));
    for (const uint32_t offset : {0u, 4u, 8u, 12u}) EXPECT_EQ(W(offset), -0x800000) << offset;
    EXPECT_EQ(W(16), 0);
    EXPECT_EQ(W(20), 0);
    EXPECT_EQ(W(32), 2);
    EXPECT_EQ(W(36), 2);
    EXPECT_EQ(WorkWord(40), (third >> 16) & 15);
    EXPECT_EQ(W(44), 4);
    EXPECT_EQ(W(48), 4);
    EXPECT_EQ(WorkWord(52), (third >> 24) & 15);
    EXPECT_EQ(W(56), 2);
    EXPECT_EQ(W(60), spawner == 94 ? 208 : 160);
    for (const uint32_t offset : {64u, 68u, 72u, 76u}) EXPECT_EQ(W(offset), 1) << offset;
    EXPECT_EQ(WorkWord(96), spawner);
    EXPECT_EQ(WorkWord(100), (first >> 16) & 511);
    // Word 104 lies 31 to 62 above word 100 and is not masked: a start of 500 with the largest
    // draw gives 500 + 31 + 31 = 562.
    EXPECT_EQ(WorkWord(104), ((first >> 16) & 511) + 31 + ((second >> 16) & 31));
    EXPECT_EQ(W(108), 2);
    EXPECT_EQ(W(112), 0);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 130);  // the layer stays as started
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Unit29XP_Draw));
  }
}

// Each offset is moved first and wrapped afterwards, by one tile of 0x1000000 (256 pixels). The
// comparison is strict: 0xFCF000 + 0x31000 is exactly 0x1000000 and stays, while one unit more
// becomes 1. The negative side mirrors this.
TEST_F(TiledLayerTest, TilesDriftRideLayerTwoAndWrap) {
  struct Case {
    int32_t x, y;          // tile offsets before
    int32_t want_x, want_y;
  };
  // x moves by 3 + 1/16 pixels, y by 2 - 1 pixels.
  const Case cases[] = {
      {0, 0, 0x31000, 0x10000},
      {0xFCF000, 0xFF0000, 0x1000000, 0x1000000},    // exactly one tile stays
      {0xFCF001, 0xFF0001, 1, 1},                    // past one tile wraps back
      {-0x1031000, -0x1010000, -0x1000000, -0x1000000},
      {-0x1031001, -0x1010001, -1, -1},
  };
  for (const Case& k : cases) {
    SetWorkWord(20, static_cast<uint32_t>(k.x));
    SetWorkWord(16, static_cast<uint32_t>(k.y));
    Update();
    EXPECT_EQ(W(20), k.want_x) << k.x;
    EXPECT_EQ(W(16), k.want_y) << k.y;
  }
  // One scroll call per update, each for layer 2.
  EXPECT_EQ(scroll_layers_, std::vector<uint32_t>(std::size(cases), 2u));
}

// The request is raised beforehand to show that a pause also holds back the step from state 1 to
// 2, besides drift and wobble.
TEST_F(TiledLayerTest, PausedLayerNeitherDriftsNorCounts) {
  SetWord(sym::ModulePauseWord, 1);
  SetWord(sym::Unit29XPRequest, 1);
  const int32_t wobble = W(100);
  Update();
  EXPECT_EQ(W(20), 0);
  EXPECT_EQ(W(100), wobble);
  EXPECT_EQ(State(), 1u);
  EXPECT_TRUE(scroll_layers_.empty());
}

// The fade needs both a nonzero defeat word and course 2. It takes 2 per update and stops at 0, so
// an intensity of 1 ends at 0 and not at -1.
TEST_F(TiledLayerTest, FadeRunsOnTheThirdCourseOnceTheStageSaysSo) {
  struct Case {
    uint32_t defeat_word, course;
    int32_t intensity, want;
  };
  const Case cases[] = {
      {0, 2, 160, 160}, {1, 1, 160, 160}, {1, 2, 160, 158}, {1, 2, 1, 0}, {1, 2, 2, 0}, {1, 2, 0, 0},
  };
  for (const Case& k : cases) {
    SetWord(sym::EnemyDefeatWord, k.defeat_word);
    // The course is set in the layer's own work word, which is where Update looks for it.
    SetWorkWord(108, k.course);
    SetWorkWord(60, static_cast<uint32_t>(k.intensity));
    Update();
    EXPECT_EQ(W(60), k.want) << k.defeat_word << " " << k.course << " " << k.intensity;
  }
}

// The phase counts down modulo 512, so 0 is followed by 511, the last index of the sine table.
TEST_F(TiledLayerTest, WobbleStepsBackAroundTheTurn) {
  SetWorkWord(100, 0);
  Update();
  EXPECT_EQ(W(100), 511);
  Update();
  EXPECT_EQ(W(100), 510);
}

// The first update turns the request into state 2, and that state lasts through update 90, when
// word 112 has reached 0. The next update finds the count used up, starts the follow-up and sets
// state 3.
TEST_F(TiledLayerTest, RaisedStateStartsTheFollowUpNinetyOneFramesLater) {
  SetWord(sym::Unit29XPRequest, 1);
  for (int frame = 0; frame < 90; ++frame) {
    Update();
    ASSERT_EQ(State(), 2u) << frame;
  }
  EXPECT_EQ(W(112), 0);
  EXPECT_TRUE(CallsOf(sym::ResetObjectRecord).empty());
  Update();
  EXPECT_EQ(State(), 3u);
  // Record 0 is the layer itself: the next one is the first free record.
  ASSERT_EQ(CallsOf(sym::ResetObjectRecord).size(), 1u);
  EXPECT_EQ(CallsOf(sym::ResetObjectRecord)[0].r[0], Record(1).address());
  EXPECT_EQ(Record(1)->update.get(), kFollowUpRoutine);
  EXPECT_EQ(Record(1)->x.get(), 1);
  EXPECT_EQ(Record(1)->y.get(), 0);
  EXPECT_EQ(Record(1)->type.get(), 159u);
  // State 3 holds, so one request starts one object.
  Update();  // done: nothing more starts
  EXPECT_EQ(CallsOf(sym::ResetObjectRecord).size(), 1u);
}

// Neither failure may leave the layer stuck in state 2, or it would try again on each later
// update. Both cases therefore expect state 3 and no reset of a record.
TEST_F(TiledLayerTest, FollowUpWithoutRecordOrRoutineStillEndsTheCount) {
  struct Case {
    bool table_full;
    uint32_t routine;
  };
  for (const Case& k : {Case{true, kFollowUpRoutine}, Case{false, 0}}) {
    // Starts at 1 because record 0 is the running layer.
    for (uint32_t i = 1; i < kObjectCount; ++i) Record(i)->active = k.table_full ? 1 : 0;
    // A marker value that tells an untouched slot from one that was written with 0.
    Record(1)->update = 0xDEADBEEF;
    SetWord(sym::TiledLayerFollowUp, k.routine);
    SetWord(sym::Unit29XPRequest, 2);
    // State 2 with a count of 0 is the very update on which the follow-up is due, which saves
    // running the 90 before it.
    SetWorkWord(112, 0);
    Update();
    EXPECT_EQ(State(), 3u);
    EXPECT_TRUE(CallsOf(sym::ResetObjectRecord).empty());
    // Without a routine the free record's update slot still takes the 0.
    EXPECT_EQ(Record(1)->update.get(), k.table_full ? 0xDEADBEEFu : 0u);
  }
}

TEST_F(TiledLayerTest, IdleAndDoneStatesCountNothing) {
  for (const uint32_t state : {0u, 3u, 7u}) {
    SetWord(sym::Unit29XPRequest, state);
    SetWorkWord(112, 5);
    Update();
    EXPECT_EQ(State(), state);
    EXPECT_EQ(W(112), 5);
  }
}

// The expected list is built from the grid formula, row by row, and compared by index, so the
// drawing order counts too. With these offsets two columns and three rows pass the bounds, which
// makes six sprites.
TEST_F(TiledLayerTest, DrawsTheVisibleTilesOfTheWobblingGrid) {
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  SetWorkWord(100, 512 + 40);  // only the low nine bits count
  // Only the low byte of the intensity reaches the sprite header: 0x1A5 shows up there as 0xA500.
  SetWorkWord(60, 0x1A5);
  SetWorkWord(20, 0x10000);
  SetWorkWord(16, -0x20000);
  Call(sym::Unit29XP_Draw, object_);
  const int32_t dx = 127 * WordAt(sym::SineTable512, 40) / 2;
  // Index 168 is 40 plus a quarter turn of 128, which turns the sine table into a cosine.
  const int32_t dy = 127 * static_cast<int32_t>(WordAt(sym::SineTable512, 168)) / 2;
  std::vector<std::pair<int32_t, int32_t>> want;
  for (int32_t row = 0; row < 4; ++row) {
    for (int32_t column = 0; column < 3; ++column) {
      const int32_t x = column * 0x1000000 + dx + 0x10000 - 0x800000;
      const int32_t y = row * 0x1000000 + dy - 0x20000 - 0x800000;
      // The visible range is -128 to 368 pixels in x and -128 to 448 in y, with both ends
      // excluded.
      if (x > -0x800000 && x < 0x1700000 && y > -0x800000 && y < 0x1C00000) want.push_back({x, y});
    }
  }
  ASSERT_EQ(drawn_.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const DrawnSprite& s = drawn_[i];
    EXPECT_EQ(s.id, 1221u) << i;
    EXPECT_EQ(s.x, want[i].first) << i;
    EXPECT_EQ(s.y, want[i].second) << i;
    EXPECT_EQ(s.layer, 115u) << i;
    EXPECT_EQ(Header(s), kEntryHeader | 0x02210000u | 0xA500u) << i;
    EXPECT_EQ(Colour(s), 0x808080u) << i;
  }
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), want.size());
}

TEST_F(TiledLayerTest, GridBoundsAreOpenAtBothEnds) {
  // The wobble is zero at d = 0 in x; the first column then sits at the
  // grid's x alone.
  struct Case {
    int32_t base_x;
    size_t columns;  // of the first row drawn
  };
  SetWorkWord(100, 128);  // sin 1, cos 0
  const int32_t dx = 127 * 4096 / 2;
  // The first pair puts column 0 on the left bound and then one unit inside it. The second pair
  // does the same with column 2 at the right bound: 368 - 512 leaves column 0 at -144, out of
  // sight, so column 1 is drawn alone until column 2 comes in.
  for (const Case& k : {Case{-0x800000 - dx, 1}, Case{-0x800000 - dx + 1, 2}, Case{0x1700000 - dx - 0x2000000, 1},
                        Case{0x1700000 - dx - 0x2000000 - 1, 2}}) {
    drawn_.clear();
    SetWorkWord(0, static_cast<uint32_t>(k.base_x));
    SetWorkWord(4, 0);
    SetWorkWord(16, 0);
    Call(sym::Unit29XP_Draw, object_);
    size_t first_row = 0;
    // With the y base, the y offset and the cosine all 0, the first row sits at y = 0 and the
    // others at multiples of 256, so this counts one row.
    for (const DrawnSprite& s : drawn_) first_row += s.y == 0 ? 1 : 0;
    EXPECT_EQ(first_row, k.columns) << k.base_x;
  }
}

// Intensity 0 skips the whole grid. Release resets the state word even in mid-count, since that
// word outlives the layer and would otherwise carry state 2 over to the next one.
TEST_F(TiledLayerTest, FadedLayerDrawsNothingAndReleaseClearsTheState) {
  SetWorkWord(60, 0);
  Call(sym::Unit29XP_Draw, object_);
  EXPECT_TRUE(drawn_.empty());
  SetWord(sym::Unit29XPRequest, 2);
  Call(sym::Unit29XP_Release, object_);
  EXPECT_EQ(State(), 0u);
}

}  // namespace
}  // namespace orvane::module
