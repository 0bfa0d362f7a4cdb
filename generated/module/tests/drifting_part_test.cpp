// The drifting part: its set-up per mode (with a full list and a full
// heap), the end gate, the shrink, the straight flight and drift, mode 1's
// edge pops, mode 2's twin shots and top pop, the visible area, its drawing
// and its release.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/part_objects_fixture.h"

namespace orvane::module::drifting_part_tests {
namespace {

// Byte offsets into the part's work area, for use with W and SetW. kX and kY must stay adjacent,
// since the hit box is given only the address of kX.
constexpr uint32_t kParentWork = 0, kAdjust = 4, kX = 8, kY = 12, kSize = 16, kShrink = 20, kShrinkPeriod = 24,
                   kShot = 28, kShotPeriod = 32, kShotAngle = 36, kShotStep = 40, kSpeed = 44, kHeading = 48,
                   kLoopTimer = 52, kLoopFrame = 56, kOwner = 60, kColour = 64, kShown = 68, kMode = 76, kList = 80,
                   kEntrySize = 84;

// Drives the part by calling its init, update, draw and release symbols on object_, then reads the
// results from the work area and from the doubles' records.
class DriftPartTest : public PartObjectTest {
 protected:
  // Speed 0 and no drift unless a test moves the part.
  void SetUpPart(uint32_t mode, int32_t x = 100 * kU, int32_t y = 150 * kU,
                 std::vector<uint32_t> parameters = {0, 0, 40, 3, 2}) {
    // The mode has to be in place before the init, which copies it to kMode and picks the
    // countdowns by it. The parameters are speed, heading and size, followed by two words that
    // show up only in mode 0, as the first shrink wait and the adjust value.
    SetMode(mode);
    Spawn(x, y, parameters);
    Call(sym::DriftPartInit, object_);
    // A fatal assertion returns from this helper only, which is why the helper must return void.
    ASSERT_NE(Work(), 0u);
  }
  void Update() { Call(sym::DriftPartUpdate, object_); }
  uint32_t List() { return static_cast<uint32_t>(W(kList)); }
  // Valid only while List() is nonzero; with a full list there is no record to follow.
  uint32_t Entry() { return Peek<uint32_t>(List() + 28); }
  // Counts calls of the whole test so far, so tests that loop over rows compare a count taken
  // before and after instead.
  bool Enlisted() { return Calls(sym::EnlistObject) != 0; }
};

TEST_F(DriftPartTest, SetUpPerMode) {
  // Only mode 0 takes its shrink wait (3) and adjust (2) from the parameters. Mode 1 has a fixed
  // wait of 16 and period of 2, mode 2 has shot countdowns in their place, and mode 3 has neither.
  // Mode 2's shot angle starts at the heading, here 64.
  const struct {
    uint32_t mode;
    int32_t shrink, shrink_period, shot, shot_period, shot_angle, shot_step, adjust;
  } kRows[] = {
      {0, 3, 1, 0, 0, 0, 0, 2},
      {1, 16, 2, 0, 0, 0, 0, 0},
      {2, 0, 0, 16, 2, 64, 4, 0},
      {3, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& row : kRows) {
    // The same object is used for each row, so its work-area words are cleared to look freshly
    // spawned.
    Poke<uint32_t>(object_ + 2304, 0);
    Poke<uint32_t>(object_ + 2308, 0);
    SetUpPart(row.mode, 100 * kU, 150 * kU, {24, 64, 40, 3, 2});
    EXPECT_EQ(W(kParentWork), static_cast<int32_t>(parent_work_));
    EXPECT_EQ(W(kX), 100 * kU);
    EXPECT_EQ(W(kY), 150 * kU);
    EXPECT_EQ(W(kSpeed), 24);
    EXPECT_EQ(W(kHeading), 64);
    EXPECT_EQ(W(kSize), 40);
    EXPECT_EQ(W(kShrink), row.shrink) << row.mode;
    EXPECT_EQ(W(kShrinkPeriod), row.shrink_period) << row.mode;
    EXPECT_EQ(W(kShot), row.shot) << row.mode;
    EXPECT_EQ(W(kShotPeriod), row.shot_period) << row.mode;
    EXPECT_EQ(W(kShotAngle), row.shot_angle) << row.mode;
    EXPECT_EQ(W(kShotStep), row.shot_step) << row.mode;
    EXPECT_EQ(W(kAdjust), row.adjust) << row.mode;
    EXPECT_EQ(W(kMode), static_cast<int32_t>(row.mode));
    EXPECT_EQ(W(kOwner), static_cast<int32_t>(object_));
    EXPECT_EQ(W(kColour), 0x00808080);
    EXPECT_EQ(W(kEntrySize), 14);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 100);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2320), Addr(sym::DriftPartInit));
    // The three routines go to +64, +68 and +84, while +72 has to stay empty.
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::DriftPartUpdate));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::DriftPartDraw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::DriftPartRelease));
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0u);

    const uint32_t list = List(), entry = Entry();
    // Calls pile up over the rows, so the last one belongs to this row.
    EXPECT_EQ(CallsOf(sym::AddSpriteToList).back().r[0], 1u);
    EXPECT_EQ(CallsOf(sym::AddSpriteToList).back().r[1], 21u);
    EXPECT_EQ(Peek<uint32_t>(list + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry + 24), 31u);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<uint32_t>(entry + 32 + 4 * k), 14u);
    // The box holds the address of the position and not a copy, so it follows the part without
    // being rewritten on each move.
    EXPECT_EQ(Peek<uint32_t>(entry + 60), Work() + kX);
  }
}

TEST_F(DriftPartTest, FullListLeavesThePartWithoutHitBoxes) {
  // The flag has to be set before the init, which asks for the record once and keeps the 0 it
  // gets.
  list_full_ = true;
  SetUpPart(0);
  EXPECT_EQ(List(), 0u);
  EXPECT_EQ(W(kEntrySize), 14);
  // Every later use of the record is skipped.
  Update();
  // Having been inside once and now far above the top, the part takes its leaving path, which
  // would switch the record off if there were one.
  SetW(kShown, 1);
  SetW(kY, -100 * kU);
  Update();
  EXPECT_TRUE(Enlisted());
  Call(sym::DriftPartRelease, object_);
  EXPECT_EQ(Released(), 0u);
}

TEST_F(DriftPartTest, FullHeapEnlistsAndInstallsNothing) {
  FillHeap();
  // Spawn and init are called directly because SetUpPart asserts that a work area exists.
  Spawn(100 * kU, 150 * kU, {0, 0, 40, 3, 2});
  // A marker other than 0 tells an untouched slot from one that was cleared.
  Poke<uint32_t>(object_ + 64, 0xAAAA);
  Call(sym::DriftPartInit, object_);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0xAAAAu);
  EXPECT_EQ(Calls(sym::AddSpriteToList), 0u);
}

TEST_F(DriftPartTest, EndGateBreaksUpQuietly) {
  // Each row raises one cause alone: either nonzero value in the parent's link word, or one of the
  // two halt signals.
  const struct {
    const char* name;
    uint32_t link;
    uint32_t halt_a, halt_b;
  } kRows[] = {{"ParentLinkOne", 1, 0, 0}, {"ParentLinkTwo", 2, 0, 0}, {"HaltA", 0, 1, 0}, {"HaltB", 0, 0, 1}};
  for (const auto& row : kRows) {
    SetUpPart(1);
    // The link and both signals are written in every row, so nothing raised by the row before
    // stays on.
    SetLink(kSecondLink, {row.link, 0, 0, 0, 0});
    SetEndSignal(0, row.halt_a);
    SetEndSignal(1, row.halt_b);
    const size_t pieces = pieces_.size(), enlisted = Calls(sym::EnlistObject);
    // An odd value is planted in the shrink countdown; finding 50 again afterwards shows that the
    // gate comes before the countdown is lowered.
    SetW(kShrink, 50);
    Update();
    EXPECT_EQ(pieces_.size(), pieces + 1) << row.name;
    EXPECT_EQ(pieces_.back().kind, 6u) << row.name;
    EXPECT_EQ(Calls(sym::EnlistObject), enlisted + 1) << row.name;
    // The absence of a sound sets this ending apart from the edge pop, which plays one.
    EXPECT_EQ(Calls(sym::PushSoundCommandC), 0u) << row.name;
    EXPECT_EQ(W(kShrink), 50) << row.name;  // nothing else of the update ran
  }
}

// Mode 0 with no first wait shrinks on the first update; the step never
// goes below 16.
TEST_F(DriftPartTest, ShrinksOnItsCountdownDownTo16) {
  // Size 18 with wait 0 steps to 17 and 16 on the first two updates, then holds at the floor for
  // the other three.
  SetUpPart(0, 100 * kU, 150 * kU, {0, 0, 18, 0, 0});
  std::vector<int32_t> steps;
  for (int i = 0; i < 5; ++i) {
    Update();
    steps.push_back(W(kSize));
  }
  EXPECT_EQ(steps, (std::vector<int32_t>{17, 16, 16, 16, 16}));

  // Mode 1 ignores the wait of 0 passed here and uses its own 16 and 2.
  SetUpPart(1, 100 * kU, 150 * kU, {0, 0, 30, 0, 0});
  steps.clear();
  for (int i = 0; i < 22; ++i) {
    Update();
    steps.push_back(W(kSize));
  }
  // 16 frames to the first step (the countdown reaching 0), then every 2nd.
  EXPECT_EQ(steps[14], 30);
  // Index i holds the size after update i + 1, so the first step, on update 16, is at index 15 and
  // the second, on update 18, at index 17.
  EXPECT_EQ(steps[15], 29);
  EXPECT_EQ(steps[16], 29);
  EXPECT_EQ(steps[17], 28);
}

TEST_F(DriftPartTest, FliesStraightAndDriftsUnlessPaused) {
  // A turn has 512 units, so heading 128 is a quarter turn and points along +x. The y part reads
  // the sine a quarter turn further on, at 256.
  SetUpPart(3, 100 * kU, 150 * kU, {10, 128, 40, 0, 0});
  SetWord(sym::DriftTable, static_cast<uint32_t>(2 * kU));
  Update();
  EXPECT_EQ(W(kX), 100 * kU + 10 * GameSine(128) + 2 * kU);
  EXPECT_EQ(W(kY), 150 * kU + 10 * GameSine(256));
  SetWord(sym::ModulePauseWord, 1);
  Update();
  // The pause stops the drift but not the flight: two updates give 20 sines in x, while the drift
  // of 2.0 was added only once.
  EXPECT_EQ(W(kX), 100 * kU + 20 * GameSine(128) + 2 * kU);
}

TEST_F(DriftPartTest, Mode1PopsAtAnEdgeWithABurstBackIntoTheScreen) {
  // The burst heads away from the edge that was reached: 128 from the left, 384 from the right, 0
  // from the top and 256 from the bottom. A position exactly on a line already counts as reached.
  // The strong flag selects 4 and 64 for the third and fourth words, otherwise 2 and 128.
  const struct {
    int32_t x, y;
    bool strong;
    uint32_t heading, third, fourth;
  } kRows[] = {
      {8 * kU, 150 * kU, true, 128, 4, 64}, {232 * kU, 150 * kU, false, 384, 2, 128},
      {100 * kU, 16 * kU, true, 0, 4, 64},  {100 * kU, 352 * kU, true, 256, 4, 64},
      {8 * kU, 352 * kU, true, 256, 4, 64},  // the later test wins
  };
  for (const auto& row : kRows) {
    bullets_.clear();
    SetStrong(row.strong);
    SetUpPart(1, row.x, row.y);
    const size_t sounds = Calls(sym::PushSoundCommandC), enlisted = Calls(sym::EnlistObject);
    Update();
    EXPECT_EQ(Calls(sym::PushSoundCommandC), sounds + 1);
    ASSERT_EQ(bullets_.size(), 1u) << row.x << "," << row.y;
    const FiredBullet& b = bullets_[0];
    EXPECT_EQ(b.routine, Addr(sym::FireEnemyBullet));
    EXPECT_EQ(b.shooter, object_);
    EXPECT_EQ(b.kind, 44u);
    EXPECT_EQ(b.x, row.x);
    EXPECT_EQ(b.y, row.y);
    EXPECT_EQ(b.speed, -40);
    EXPECT_EQ(b.angle, row.heading);
    EXPECT_EQ(b.words[0], row.third);
    EXPECT_EQ(b.words[1], row.fourth);
    EXPECT_EQ(b.words[2], 1u);
    EXPECT_EQ(Calls(sym::EnlistObject), enlisted + 1);
  }
  // Just inside every line: no pop.
  bullets_.clear();
  // One fixed-point step inside the left and the bottom line is enough to keep the part alive, so
  // both comparisons include the line itself.
  SetUpPart(1, 8 * kU + 1, 352 * kU - 1);
  Update();
  EXPECT_TRUE(bullets_.empty());
}

TEST_F(DriftPartTest, Mode2FiresTwinShotsOnThe17thFrameThenEvery3rd) {
  SetStrong(true);
  // With the strong flag set this word gives the shot speed, negated: 30 becomes -30.
  SetWord(sym::ShotParamWord, 30);
  SetUpPart(2, 100 * kU, 150 * kU, {0, 200, 40, 0, 0});
  std::vector<int> frames;
  for (int frame = 1; frame <= 23; ++frame) {
    const size_t before = bullets_.size();
    Update();
    if (bullets_.size() != before) {
      EXPECT_EQ(bullets_.size(), before + 2);
      frames.push_back(frame);
    }
  }
  // The wait of 16 is used up by the first 16 updates and the pair leaves on the next one. The
  // period of 2 works alike, with two idle frames between pairs.
  EXPECT_EQ(frames, (std::vector<int>{17, 20, 23}));
  // The first pair, at shot angle 200 + 17 x 4.
  const uint32_t angle = 200 + 17 * 4;
  for (uint32_t i = 0; i < 2; ++i) {
    const FiredBullet& b = bullets_[i];
    // The two shots start on opposite sides of the turning angle. Here 268 + 128 gives 396, and
    // 268 + 384 = 652 wraps to 140.
    const uint32_t a = (angle + (i == 0 ? 128 : 512 - 128)) & 511;
    EXPECT_EQ(b.routine, Addr(sym::FireEnemyBulletVariant3));
    EXPECT_EQ(b.kind, 45u);
    EXPECT_EQ(b.x, 100 * kU + 384 * GameSine(a));
    EXPECT_EQ(b.y, 150 * kU + 384 * GameSine(a + 128));
    EXPECT_EQ(b.speed, -30);
    // The bullets fly along the part's heading of 200; the turning angle only places their
    // starting points.
    EXPECT_EQ(b.angle, 200u);
    EXPECT_EQ(b.words[0], 1u);
    EXPECT_EQ(b.words[1], 16u);
    EXPECT_EQ(b.words[2], 4u);
    EXPECT_EQ(b.words[3], 1u);
  }
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);  // no draws while the byte is set
}

TEST_F(DriftPartTest, Mode2WithoutTheStateByteFiresOnADrawOfZero) {
  SetUpPart(2, 100 * kU, 150 * kU);
  SeedModel model{kSeed};
  size_t expected = 0;
  for (int frame = 1; frame <= 17 + 3 * 30; ++frame) {
    Update();
    // The draw must stay last in this condition: the model may step only on frames where the part
    // itself draws, or the two seeds run apart. A draw of 0 to 3 has to give 0, over 31 chances
    // from frame 17 to 107.
    if (frame >= 17 && (frame - 17) % 3 == 0 && model.Draw(3) == 0) expected += 2;
  }
  EXPECT_EQ(bullets_.size(), expected);
  // Without this check the test would also pass if no shot were ever due.
  EXPECT_GT(expected, 0u);
  EXPECT_EQ(bullets_.empty() ? -25 : bullets_[0].speed, -25);
  // Equal seeds at the end show that the part drew exactly as often as the model, also on the
  // frames without shots.
  EXPECT_EQ(WordAt(sym::RandomSeed), model.seed);
}

TEST_F(DriftPartTest, Mode2PopsAtTheTop) {
  for (const bool strong : {true, false}) {
    bullets_.clear();
    SetStrong(strong);
    SetWord(sym::ShotParamWord, 30);
    SetUpPart(2, 100 * kU, 16 * kU);
    const size_t sounds = Calls(sym::PushSoundCommandC), enlisted = Calls(sym::EnlistObject);
    // The shot wait still stands at 16, so a bullet seen after this one update can only come from
    // the pop.
    Update();
    EXPECT_EQ(Calls(sym::PushSoundCommandC), sounds + 1);
    EXPECT_EQ(Calls(sym::EnlistObject), enlisted + 1);
    ASSERT_EQ(bullets_.size(), strong ? 1u : 0u);
    if (strong) {
      EXPECT_EQ(bullets_[0].kind, 48u);
      // The pop's burst is slower than the twin shots by 8: 8 - 30 = -22.
      EXPECT_EQ(bullets_[0].speed, 8 - 30);
      EXPECT_EQ(bullets_[0].angle, 0u);
      EXPECT_EQ(bullets_[0].words[0], 6u);
      EXPECT_EQ(bullets_[0].words[1], 42u);
      EXPECT_EQ(bullets_[0].words[2], 2u);
    }
  }
}

TEST_F(DriftPartTest, LeavesOnlyAfterHavingBeenInside) {
  // Spawned below the screen: not removed while it never was inside.
  SetUpPart(0, 100 * kU, 400 * kU);
  for (int i = 0; i < 3; ++i) Update();
  EXPECT_FALSE(Enlisted());
  EXPECT_EQ(W(kShown), 0);
  // Inside with the layer's offset, then out.
  Poke<uint32_t>(object_ + 100, 2);
  // The offset index is one below the layer number, so index 1 serves layer 2. It brings x 330 to
  // 230, which counts as inside and sets kShown.
  SetLayerOffset(1, -100 * kU);
  SetW(kX, 330 * kU);
  SetW(kY, 100 * kU);
  Update();
  EXPECT_EQ(W(kShown), 1);
  EXPECT_FALSE(Enlisted());
  // The extents were 14 after the init, so the updates have resized the box by now.
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<uint32_t>(Entry() + 32 + 4 * k), 4u);
  // Without the offset x is 330 again, which is outside, and this time kShown lets the part go.
  SetLayerOffset(1, 0);
  Update();
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Peek<uint32_t>(List() + 8), 0u);
}

TEST_F(DriftPartTest, DrawsItsCoreAndGlowBySize) {
  const struct {
    int32_t size;
    uint32_t core, glow;
    bool offset;
  } kRows[] = {{16, 38874 + 10, 396, true}, {46, 38874 + 30, 419, true}, {47, 38905 + 1, 419, false}};
  // The size is scaled to a level with integer division: 31 x 16 / 47 = 10, 31 x 46 / 47 = 30 and
  // 31 x 47 / 47 = 31. Up to level 30 the core is the sprite at 38874 plus the level; at 31 the
  // loop starting at 38905 takes over.
  for (const auto& row : kRows) {
    SetUpPart(0);
    for (uint32_t level = 0; level < 31; ++level) {
      // Each level has two signed bytes, x then y, in whole units. Using the level itself as x
      // shows that the right row was read; there is no row for level 31, whose core is drawn
      // without an offset.
      Poke<int8_t>(Addr(sym::CoreOffsetTable) + 2 * level, static_cast<int8_t>(level));
      Poke<int8_t>(Addr(sym::CoreOffsetTable) + 2 * level + 1, static_cast<int8_t>(-1));
    }
    SetW(kSize, row.size);
    SetW(kColour, 0x00445566);
    drawn_.clear();
    const uint32_t flagged = FlaggedSprites();
    Call(sym::DriftPartDraw, object_);
    ASSERT_EQ(drawn_.size(), 2u);
    const int32_t level = 31 * row.size / 47;
    EXPECT_EQ(drawn_[0].id, row.core);
    EXPECT_EQ(drawn_[0].x, 100 * kU + (row.offset ? level * kU : 0));
    EXPECT_EQ(drawn_[0].y, 150 * kU - (row.offset ? kU : 0));
    EXPECT_EQ(drawn_[0].layer, 212u);
    EXPECT_EQ(Colour(drawn_[0]), 0x00445566u);
    EXPECT_EQ(drawn_[1].id, row.glow);
    EXPECT_EQ(drawn_[1].x, 100 * kU);
    EXPECT_EQ(drawn_[1].layer, 213u);
    EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 0x02218000u);
    // The work area's colour reaches the core only; the glow has its own fixed one.
    EXPECT_EQ(Colour(drawn_[1]), 0x00FF00FFu);
    // Two sprites are drawn but only the glow raises the tally.
    EXPECT_EQ(FlaggedSprites(), flagged + 1);
  }
}

// At level 31 the first draw already shows frame 1; then each frame shows
// for two draws, 7 wrapping to 0.
TEST_F(DriftPartTest, LoopAnimationAtFullSize) {
  SetUpPart(1);
  SetW(kSize, 47);
  std::vector<uint32_t> frames;
  for (int i = 0; i < 16; ++i) {
    drawn_.clear();
    Call(sym::DriftPartDraw, object_);
    frames.push_back(drawn_[0].id - 38905);
  }
  EXPECT_EQ(frames, (std::vector<uint32_t>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 0, 0}));
  // Sixteen draws are eight frames of two draws each, so timer and frame end where they began.
  EXPECT_EQ(W(kLoopTimer), 0);
  EXPECT_EQ(W(kLoopFrame), 0);
}

TEST_F(DriftPartTest, NothingDrawnLeavesTheCountAlone) {
  SetUpPart(1);
  // With each draw refused, the tally has to follow what was really drawn and not what was asked
  // for.
  draw_fails_ = true;
  const uint32_t flagged = FlaggedSprites();
  Call(sym::DriftPartDraw, object_);
  EXPECT_EQ(FlaggedSprites(), flagged);
}

TEST_F(DriftPartTest, ReleaseQueuesTheRecordOrSwitchesItOff) {
  SetUpPart(1);
  SetReleased(0);
  Call(sym::DriftPartRelease, object_);
  EXPECT_EQ(Released(), 1u);
  EXPECT_EQ(ReleasedEntry(0), List());
  EXPECT_EQ(Peek<uint32_t>(List() + 8), 0u);

  // A full queue: not queued, but switched off all the same.
  SetUpPart(1);
  // The queue's capacity differs by build, so it is taken from the build descriptor.
  SetReleased(Build().sprite_list_entries);
  Call(sym::DriftPartRelease, object_);
  EXPECT_EQ(Released(), Build().sprite_list_entries);
  EXPECT_EQ(Peek<uint32_t>(List() + 8), 0u);
}

}  // namespace
}  // namespace orvane::module::drifting_part_tests
