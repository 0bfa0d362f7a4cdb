// The sliding panel, the layer decoration and the haze layer: their inits
// (and the special mode's start in every library), motion, exits and draws,
// the haze layer's stages and its tile scroll per library, the seed after
// the inits that draw, and the mend (a heap without room).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace scenery_objects_test {

constexpr int32_t kPx = 0x10000;

// Runs one scenery object at a time: InitObject makes its work block, the tests set words in it,
// call an update or draw, and read the words back. The build descriptor is held by reference and
// must outlive the test; it supplies the offsets that differ between libraries.
class SceneryTest : public EnemyTest {
 protected:
  explicit SceneryTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build), build_(build) {
    UseGameSineTable();
    // Both are registered without a body, so their effects are judged from the call log: an object
    // that leaves shows as one more EnlistObject call, and riding a layer as the arguments of
    // ApplyLayerScroll.
    for (CodeSymbol s : {sym::EnlistObject, sym::ApplyLayerScroll}) RegisterRoutine(ThisImage(), s);
    SetWord(sym::RandomSeed, kSeed);
    Poke<uint32_t>(object_ + 2300, game_block_);
  }
  // Frees the heaps first, so that a loop can init again and again without running out of room.
  // The init stands in the object's routine word at 64, as a successful init is expected to
  // replace it there.
  uint32_t InitObject(CodeSymbol init) {
    FreeHeaps();
    Poke<uint32_t>(object_ + 64, Addr(init));
    work_ = Init(init);
    return work_;
  }
  // Sets both words together each way, so a loop over the two modes leaves nothing behind from the
  // pass before.
  void SetSpecialMode(bool on) {
    SetGameWord(build_.play_kind_words.kind, on ? 2 : 0);
    SetGameWord(build_.play_kind_words.late_phases, on ? 1 : 0);
  }
  int32_t SWork(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  // The count grows over a whole test, so compare it with a value taken just before the call.
  size_t Enlisted() const { return CallsOf(sym::EnlistObject).size(); }

  static constexpr uint32_t kSeed = 0x13579BD;
  const BuildDescriptor& build_;
};

// The same tests on each library's descriptor, for behaviour or offsets that may differ between
// them.
class SceneryLibraryTest : public SceneryTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SceneryLibraryTest() : SceneryTest(*GetParam()) {}
};

// ---- [panel] ---------------------------------------------------------------

TEST_P(SceneryLibraryTest, PanelStartsAtItsFixedPointOrLeavesInTheSpecialMode) {
  for (const bool special : {false, true}) {
    SCOPED_TRACE(special);
    SetSpecialMode(special);
    // A position the panel must ignore: its x still comes out as -40.
    Poke<int32_t>(object_ + 32, 77 * kPx);
    ASSERT_NE(InitObject(sym::SlidingPanelInit), 0u);
    EXPECT_EQ(SWork(0), -40 * kPx);
    // In the special mode the panel starts exactly on its exit limit of -896, so the first slide
    // takes it below. That mode comes last in the loop, which the update after the loop depends
    // on.
    EXPECT_EQ(SWork(4), special ? -896 * kPx : 0);
    EXPECT_EQ(SWork(8), 44);
    EXPECT_EQ(SWork(12), 256);
    EXPECT_EQ(SWork(16), 2);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::SlidingPanelUpdate));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::SlidingPanelDraw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::EmptyRoutineSlidingPanel));
  }
  // A panel of the special mode leaves at its first update.
  const size_t before = Enlisted();
  Call(sym::SlidingPanelUpdate, object_);
  EXPECT_EQ(Enlisted(), before + 1);
}

TEST_P(SceneryLibraryTest, PanelSlidesDriftsWithItsLayerAndLeavesBelow896) {
  SetSpecialMode(false);
  InitObject(sym::SlidingPanelInit);
  const int32_t drift = 3 * kPx;
  SetGameWord(build_.layer_step_words + 8, static_cast<uint32_t>(drift));
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused);
    SetWord(sym::ModulePauseWord, paused ? 1 : 0);
    SetWorkWord(0, 0);
    SetWorkWord(4, 0);
    Call(sym::SlidingPanelUpdate, object_);
    // A pause stops the layer's drift but not the panel's own slide.
    EXPECT_EQ(SWork(0), GameSine(256) * 44 + (paused ? 0 : drift));
    // The angle runs in 512 steps to a turn, so y uses the sine a quarter turn on: 256 + 128 =
    // 384.
    EXPECT_EQ(SWork(4), GameSine(384) * 44);
  }
  SetWord(sym::ModulePauseWord, 0);
  SetWorkWord(12, 512);  // standing: speed along angle 0 moves y only
  SetWorkWord(8, 0);
  // With the speed at 0, y stays where it is put, which pins the limit exactly: -896 stays and one
  // unit of 1/65536 pixel less leaves.
  for (const int32_t y : {-896 * kPx, -896 * kPx - 1}) {
    SCOPED_TRACE(y);
    SetWorkWord(4, static_cast<uint32_t>(y));
    const size_t before = Enlisted();
    Call(sym::SlidingPanelUpdate, object_);
    EXPECT_EQ(Enlisted(), before + (y < -896 * kPx ? 1 : 0));
  }
}

TEST_P(SceneryLibraryTest, PanelDrawsEightPiecesByTheirCorners) {
  InitObject(sym::SlidingPanelInit);
  for (uint32_t i = 0; i < 8; ++i) {
    // Each piece is a pair of signed halfwords, x then y, in whole pixels: piece 3 gets (30, -15).
    Poke<int16_t>(Addr(sym::SlidingPanelPieces) + 4 * i, static_cast<int16_t>(10 * i));
    Poke<int16_t>(Addr(sym::SlidingPanelPieces) + 4 * i + 2, static_cast<int16_t>(-5 * static_cast<int>(i)));
  }
  // Offsets of 4.25 and -2.25, whose fractions must not count. They act as 4 and -2, not -3, so
  // the panel's origin is drawn at -40 - 4 = -44 and 100 + 2 = 102.
  SetGameWord(build_.view_offsets, static_cast<uint32_t>(4 * kPx + 0x4000));
  SetGameWord(build_.view_offsets + 4, static_cast<uint32_t>(-2 * kPx - 0x4000));
  SetWorkWord(0, static_cast<uint32_t>(-40 * kPx));
  SetWorkWord(4, static_cast<uint32_t>(100 * kPx));
  // The entries come centred on the point given, which they also keep.
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
    const DrawnSprite s{static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                        static_cast<uint32_t>(c.r6), Alloc(52)};
    // The corner is put 16 and 8 pixels away from the point, so the check at the end passes only
    // if the draw routine itself moves the corner onto the point.
    Poke<int32_t>(s.entry + 4, s.x - 16 * kPx);
    Poke<int32_t>(s.entry + 8, s.y - 8 * kPx);
    Poke<int32_t>(s.entry + 12, s.x);
    Poke<int32_t>(s.entry + 16, s.y);
    drawn_.push_back(s);
    // The draw routine gets the entry back in r3 and needs it to change the corner.
    c.r3 = s.entry;
  });
  drawn_.clear();
  Call(sym::SlidingPanelDraw, object_);
  ASSERT_EQ(drawn_.size(), 8u);
  for (uint32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn_[i].id, 1382 + i);
    // Piece 3 lands at x = -44 + 30 = -14 and y = 102 - 15 = 87.
    const int32_t x = (-44 + 10 * static_cast<int32_t>(i)) * kPx, y = (102 - 5 * static_cast<int32_t>(i)) * kPx;
    EXPECT_EQ(drawn_[i].x, x);
    EXPECT_EQ(drawn_[i].y, y);
    EXPECT_EQ(drawn_[i].layer, 110u);
    // The corner takes the point drawn at.
    EXPECT_EQ(Peek<int32_t>(drawn_[i].entry + 4), x);
    EXPECT_EQ(Peek<int32_t>(drawn_[i].entry + 8), y);
  }
}

// Without room in the heap a scenery object leaves at once and installs no
// routine.
TEST_F(SceneryTest, InitsWithoutRoomLeaveAtOnce) {
  for (CodeSymbol init : {sym::SlidingPanelInit, sym::LayerDecorationInit, sym::HazeLayerInit}) {
    FreeHeaps();
    // Marks the blocks as taken after the heaps were freed, so the init finds no room.
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
    Poke<uint32_t>(object_ + 64, Addr(init));
    // Starts at 0 so that a draw routine installed in spite of the failure would show.
    Poke<uint32_t>(object_ + 68, 0);
    const size_t before = Enlisted();
    Call(init, object_);
    EXPECT_EQ(Enlisted(), before + 1);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(init));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), 0u);
    // The seed is untouched, so an init that fails must not have drawn a random number first;
    // otherwise later random results would shift.
    EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
  }
}

// ---- [decoration] ----------------------------------------------------------

TEST_F(SceneryTest, DecorationStartsOnARandomFrameOfItsLayer) {
  struct Row {
    int32_t layer_number;
    uint32_t layer;
  };
  // The object's layer number counts from 1 and the stored layer from 0: 3 gives 2, while 0 and 1
  // both give 0.
  for (const Row r : {Row{0, 0}, Row{1, 0}, Row{3, 2}}) {
    SCOPED_TRACE(r.layer_number);
    // Each init draws from the seed, so it is set back for every row.
    SetWord(sym::RandomSeed, kSeed);
    Poke<int32_t>(object_ + 100, r.layer_number);
    Poke<int32_t>(object_ + 32, 12 * kPx);
    Poke<int32_t>(object_ + 36, 34 * kPx);
    InitObject(sym::LayerDecorationInit);
    EXPECT_EQ(WordAt(sym::RandomSeed), Steps(kSeed, 1));
    // The start frame is the low 4 bits of the upper half of the new seed, a value from 0 to 15.
    EXPECT_EQ(WorkWord(16), (Steps(kSeed, 1) >> 16) & 15);
    EXPECT_EQ(SWork(0), 12 * kPx);
    EXPECT_EQ(SWork(4), 34 * kPx);
    EXPECT_EQ(SWork(8), 2);
    EXPECT_EQ(SWork(12), 2);
    EXPECT_EQ(WorkWord(20), r.layer);
  }
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::LayerDecorationUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::LayerDecorationDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::EmptyRoutineLayerDecoration));
}

TEST_F(SceneryTest, DecorationRidesItsLayerStepsEveryThirdUpdateAndLeavesBelow76) {
  Poke<int32_t>(object_ + 100, 2);
  InitObject(sym::LayerDecorationInit);
  SetWorkWord(16, 14);
  std::vector<uint32_t> frames;
  for (int k = 0; k < 6; ++k) {
    Call(sym::LayerDecorationUpdate, object_);
    frames.push_back(WorkWord(16));
  }
  // The wait starts at 2, so two updates pass and the third steps the frame, then again three
  // updates later. The count runs on to 16 here; the wrap to 16 frames is left to the draw.
  EXPECT_EQ(frames, (std::vector<uint32_t>{14, 14, 15, 15, 15, 16}));
  const auto scroll = CallsOf(sym::ApplyLayerScroll).back();
  // Layer number 2 is passed as layer 1, and the last two arguments are the addresses of x and y
  // in the work block, so the scroll can move the object in place.
  EXPECT_EQ(scroll.r[0], 1u);
  EXPECT_EQ(scroll.r[1], work_);
  EXPECT_EQ(scroll.r[2], work_);
  EXPECT_EQ(scroll.r[3], work_ + 4);

  for (const int32_t y : {-76 * kPx, -76 * kPx - 1}) {
    SCOPED_TRACE(y);
    SetWorkWord(4, static_cast<uint32_t>(y));
    // With no wait left, the next update is due to step the frame. The object that leaves keeps
    // its old frame, so the exit is decided before the step.
    SetWorkWord(8, 0);
    const size_t before = Enlisted();
    const uint32_t frame = WorkWord(16);
    Call(sym::LayerDecorationUpdate, object_);
    const bool left = y < -76 * kPx;
    EXPECT_EQ(Enlisted(), before + (left ? 1 : 0));
    EXPECT_EQ(WorkWord(16), left ? frame : frame + 1);
  }
}

TEST_P(SceneryLibraryTest, DecorationDrawsItsFrameOffTheView) {
  InitObject(sym::LayerDecorationInit);
  // 0x23 & 15 is 3, which gives sprite 1390 + 3 = 1393.
  SetWorkWord(16, 0x23);  // only the low 4 bits count
  SetWorkWord(0, static_cast<uint32_t>(50 * kPx));
  SetWorkWord(4, static_cast<uint32_t>(60 * kPx));
  // A fraction just short of a whole pixel, which must be dropped: x is 50 - 10 = 40, less 8 for
  // the sprite, so 32. For y it is 60 - 0 - 12 = 48.
  SetGameWord(build_.view_offsets, static_cast<uint32_t>(10 * kPx + 0xFFFF));
  SetGameWord(build_.view_offsets + 4, 0);
  drawn_.clear();
  Call(sym::LayerDecorationDraw, object_);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, 1393u);
  EXPECT_EQ(drawn_[0].x, 32 * kPx);
  EXPECT_EQ(drawn_[0].y, 48 * kPx);
  EXPECT_EQ(drawn_[0].layer, 50u);
}

// ---- [haze] ----------------------------------------------------------------

TEST_P(SceneryLibraryTest, HazeStartsWaitingOrInItsLastStage) {
  for (const bool special : {false, true}) {
    SCOPED_TRACE(special);
    SetSpecialMode(special);
    SetWord(sym::RandomSeed, kSeed);
    InitObject(sym::HazeLayerInit);
    // The init advances the seed four times; the first result gives the sway angle, 0 to 511. A
    // changed number of draws would alter every random result that follows.
    EXPECT_EQ(WordAt(sym::RandomSeed), Steps(kSeed, 4));
    EXPECT_EQ(WorkWord(136), (Steps(kSeed, 1) >> 16) & 511);
    EXPECT_EQ(SWork(0), -180 * kPx);
    EXPECT_EQ(SWork(24), 0);
    // The special mode begins in stage 30 with alpha 160 and speed 2.0, the values at which stage
    // 20 hands over in the stage test below.
    EXPECT_EQ(SWork(88), special ? 160 : 128);
    EXPECT_EQ(SWork(108), special ? 0x20000 : 0x18000);
    EXPECT_EQ(SWork(104), special ? 30 : 0);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::HazeLayerUpdate));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::HazeLayerDraw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::EmptyRoutineHazeLayer));
  }
}

TEST_P(SceneryLibraryTest, HazeDriftsClimbsAndScrollsItsTiles) {
  SetSpecialMode(false);
  InitObject(sym::HazeLayerInit);
  SetGameWord(build_.layer_step_words, static_cast<uint32_t>(2 * kPx));
  SetWorkWord(0, static_cast<uint32_t>(-180 * kPx));
  SetWorkWord(20, 0);
  SetWorkWord(136, 1);
  Call(sym::HazeLayerUpdate, object_);
  // Word 16 takes x as it was before this update's drift, so it trails word 0 by one step until a
  // pause lets it catch up.
  EXPECT_EQ(SWork(16), -180 * kPx);
  EXPECT_EQ(SWork(0), -178 * kPx);
  EXPECT_EQ(SWork(20), -0x18000);
  // The angle goes down by 2 an update and wraps within 512: 1 - 2 becomes 511.
  EXPECT_EQ(WorkWord(136), 511u);
  SetWord(sym::ModulePauseWord, 1);
  Call(sym::HazeLayerUpdate, object_);
  EXPECT_EQ(SWork(16), -178 * kPx);
  EXPECT_EQ(SWork(0), -178 * kPx);
  SetWord(sym::ModulePauseWord, 0);

  // The grid's y restarts once at -256.5 or below.
  for (const int32_t y : {-0x1008000 + 1, -0x1008000}) {
    SetWorkWord(20, static_cast<uint32_t>(y));
    Call(sym::HazeLayerUpdate, object_);
    // The restart comes before the climb, so at -256.5 the result is 0 - 1.5 and not 0.
    EXPECT_EQ(SWork(20), (y <= -0x1008000 ? 0 : y) - 0x18000);
  }

  // The tile scroll: +0.25 a frame, wrapping once past 256.0; backward by
  // 4.0 where the library scrolls back, wrapping once no longer above 0.
  const bool back = build_.haze_tile_scroll < 0;
  struct Row {
    int32_t before, after;
  };
  // Traced at the edges: backward, 4.0 reaches 0 and becomes 256.0, and 1.0 reaches -3.0 and
  // becomes 253.0. Forward, 255.75 reaches exactly 256.0 and stays, while 256.0 passes it and
  // becomes 0.25.
  const std::vector<Row> rows =
      back ? std::vector<Row>{{4 * kPx + 1, 1}, {4 * kPx, 256 * kPx}, {kPx, 253 * kPx}}
           : std::vector<Row>{{256 * kPx - 0x4000, 256 * kPx}, {256 * kPx, 0x4000}, {0, 0x4000}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.before);
    SetWorkWord(24, static_cast<uint32_t>(r.before));
    Call(sym::HazeLayerUpdate, object_);
    EXPECT_EQ(SWork(24), r.after);
  }
}

// Each row writes the stage, alpha, speed, clock and frame afresh and runs one update, so rows do
// not depend on each other and can be added in any order.
TEST_P(SceneryLibraryTest, HazeStagesFollowTheSequenceClock) {
  struct Row {
    int32_t stage, clock;
    uint32_t frame;
    int32_t alpha, speed;
    int32_t stage_after, alpha_after, speed_after;
  };
  // Speed steps in pixels. In the third row frame 32 is a multiple of both 8 and 32, so both steps
  // are due: alpha is already at its top of 255 and stays, and the speed goes from 1.5 to 1.5625.
  // The rows of stage 30 use clock 0 to show that the last stage no longer waits for the clock.
  const int32_t sixteenth = 0x1000, eighth = 0x2000;
  const Row rows[] = {
      {0, 205, 0, 128, 0x18000, 0, 128, 0x18000},                 // waits for its clock
      {0, 206, 8, 128, 0x18000, 0, 129, 0x18000},                 // alpha every 8 frames
      {0, 206, 32, 255, 0x18000, 0, 255, 0x18000 + sixteenth},    // speed every 32
      {0, 206, 32, 200, 4 * kPx, 10, 201, 4 * kPx},               // fast enough: next stage
      {10, 312, 0, 200, 4 * kPx, 10, 200, 4 * kPx},
      {10, 313, 1, 200, 4 * kPx, 10, 199, 4 * kPx},               // alpha down every frame
      {10, 313, 4, 64, 4 * kPx, 10, 64, 4 * kPx - sixteenth},     // to 64 at most
      {10, 313, 4, 64, kPx, 20, 64, kPx},                         // slow enough: next stage
      {20, 419, 0, 64, kPx, 20, 64, kPx},
      {20, 420, 4, 64, kPx, 20, 65, kPx + eighth},
      {20, 420, 4, 159, 2 * kPx, 30, 160, 2 * kPx},               // alpha 160: last stage
      {20, 420, 5, 159, kPx, 20, 159, kPx},
      {30, 0, 4, 160, kPx, 30, 160, kPx + eighth},
      {30, 0, 4, 160, 2 * kPx, 30, 160, 2 * kPx},
  };
  InitObject(sym::HazeLayerInit);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stage * 1000 + r.clock);
    SetWorkWord(104, static_cast<uint32_t>(r.stage));
    SetWorkWord(88, static_cast<uint32_t>(r.alpha));
    SetWorkWord(108, static_cast<uint32_t>(r.speed));
    // The sequence clock's offset differs per library, hence the shift; a fixed 180 would write
    // another word in some of them.
    SetGameWord(180 - build_.late_words_shift, static_cast<uint32_t>(r.clock));
    SetWord(sym::StageFrameCounter, r.frame);
    Call(sym::HazeLayerUpdate, object_);
    EXPECT_EQ(SWork(104), r.stage_after);
    EXPECT_EQ(SWork(88), r.alpha_after);
    EXPECT_EQ(SWork(108), r.speed_after);
  }
}

TEST_P(SceneryLibraryTest, HazeDrawsNineTranslucentTilesOnTheScreen) {
  InitObject(sym::HazeLayerInit);
  SetWorkWord(16, static_cast<uint32_t>(-180 * kPx));
  SetWorkWord(20, static_cast<uint32_t>(-10 * kPx));
  SetWorkWord(24, static_cast<uint32_t>(kPx / 4));
  SetWorkWord(88, 0x1A5);  // only the low byte counts
  SetWorkWord(136, 600);   // its low 9 bits: 88
  // This view offset must have no effect: the expected positions below leave it out, as the tiles
  // are placed on the screen and not in the scene.
  SetGameWord(build_.view_offsets, static_cast<uint32_t>(50 * kPx));
  // Starts the tally at 3, so that 12 afterwards shows nine tiles added to the count and not a
  // count that was overwritten.
  SetWord(sym::FrameTallies, 3, 9);
  drawn_.clear();
  Call(sym::HazeLayerDraw, object_);
  ASSERT_EQ(drawn_.size(), 9u);
  // The sway is 381 times the sine in x and 127 times the sine a quarter turn on in y.
  const int32_t bx = -180 * kPx + 381 * GameSine(88), by = -10 * kPx + 127 * GameSine(88 + 128);
  for (uint32_t k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    // The tiles go row by row, 256 pixels apart: k = 5 is column 2 of row 1.
    const int32_t i = static_cast<int32_t>(k % 3), j = static_cast<int32_t>(k / 3);
    EXPECT_EQ(drawn_[k].id, 1221u);
    EXPECT_EQ(drawn_[k].x, kPx / 4 + 256 * kPx * i + bx);
    EXPECT_EQ(drawn_[k].y, by + 256 * kPx * j);
    EXPECT_EQ(drawn_[k].layer, 111u);
    // The low byte of the alpha word, 0xA5, goes into bits 8 to 15 of the entry's header.
    EXPECT_EQ(Header(drawn_[k]), kEntryHeader | 0x02210000u | 0xA500u);
  }
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), 12u);
  // Without sprites nothing is marked or counted.
  draw_fails_ = true;
  Call(sym::HazeLayerDraw, object_);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), 12u);
}

// Runs every SceneryLibraryTest case once per descriptor; the plain SceneryTest cases run on the
// default one only.
INSTANTIATE_TEST_SUITE_P(Libraries, SceneryLibraryTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace scenery_objects_test
}  // namespace orvane::module
