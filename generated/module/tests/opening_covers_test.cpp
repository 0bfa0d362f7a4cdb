// The opening covers: their inits, the opening timelines of B, C and E, the
// effect pattern and sound of E, and the sine-shaped offsets of B's and C's
// draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "generated/module/tests/layer_targets_fixture.h"

namespace orvane::module {
namespace {

// Byte offsets into the work area of covers B and C. E's area is laid out differently, so its
// tests use plain numbers.
constexpr uint32_t kX = 0, kY = 4, kSpeed = 8, kAngle = 12, kLayer = 16, kState = 20, kTimer = 24, kReload = 28,
                   kStep = 32;

class CoverTest : public LayerTargetsTest {
 protected:
  // The object stands at x 64.0, y 80.0 on layer 3, which C and E store as layer index 2. Pattern
  // addresses 4 and 7 are the ones C and E ask for.
  CoverTest() {
    Poke<int32_t>(object_ + 32, 0x400000);
    Poke<int32_t>(object_ + 36, 0x500000);
    Poke<int32_t>(object_ + 100, 3);
    SetWord(sym::EffectPatternAddresses, 0xC0C0, 4);
    SetWord(sym::EffectPatternAddresses, 0xE0E0, 7);
  }
  // Several inits run on the same object, so the work pointer is zeroed first and an area left by
  // an earlier init can't pass for the new one.
  void Init(CodeSymbol init) {
    Poke<uint32_t>(object_ + 2304, 0);
    Call(init, object_);
    work_ = TakenWork();
  }
  // The table has 512 entries for a full turn, and the mask wraps larger angles.
  int32_t Sine(uint32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, a & 511)); }
};

TEST_F(CoverTest, InitsOfTheCovers) {
  SetWord(sym::CoverOpenRequest, 1);
  SetGameWord(228 - Build().late_words_shift, 0x100000);
  Init(sym::Unit29XB_Init);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(WordAt(sym::CoverOpenRequest), 0u);
  // B ignores the object's position and layer. It starts at -40.0 less the game block's 16.0, so x
  // is -56.0, with y at 400.0 and layer index 1. C, below, copies the object's place.
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kX)), -0x280000 - 0x100000);
  EXPECT_EQ(WorkWord(kY), 0x1900000u);
  EXPECT_EQ(WorkWord(kLayer), 1u);
  EXPECT_EQ(WorkWord(kTimer), 1u);
  EXPECT_EQ(WorkWord(kReload), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::EmptyRoutineUnit29XB));

  Init(sym::Unit29XC_Init);
  EXPECT_EQ(WorkWord(kX), 0x400000u);
  EXPECT_EQ(WorkWord(kY), 0x500000u);
  EXPECT_EQ(WorkWord(kLayer), 2u);
  EXPECT_EQ(WorkWord(kTimer), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit29XC_Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::EmptyRoutineUnit29XC));

  Poke<uint32_t>(object_ + 84, 0x1234);
  Poke<uint32_t>(object_ + 164, 9);
  Init(sym::Unit29XE_Init);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), Addr(sym::Unit29XE_Init));
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 108u);
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(WorkWord(4), 0x400000u);
  EXPECT_EQ(WorkWord(144), 2u);
  EXPECT_EQ(WorkWord(112), 9u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0x1234u);  // no release routine
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Unit29XE_Draw));
}

TEST_F(CoverTest, FullHeapListsTheCoverAndKeepsTheRequest) {
  SetWord(sym::CoverOpenRequest, 1);
  for (CodeSymbol init : {sym::Unit29XB_Init, sym::Unit29XC_Init, sym::Unit29XE_Init}) {
    FillHeap();
    Init(init);
    EXPECT_EQ(work_, 0u);
  }
  EXPECT_EQ(Enlisted(), 3u);
  // The request survives because B takes it only once it has a work area.
  EXPECT_EQ(WordAt(sym::CoverOpenRequest), 1u);
}

// Cover B: closed until requested, then a step every second frame; gone on
// the frame the step reaches 128.
TEST_F(CoverTest, RequestedCoverOpensOverTwoHundredFiftySixFrames) {
  Init(sym::Unit29XB_Init);
  // The init leaves y at 400.0. Zero keeps the cover well above the -256.0 limit at which it would
  // leave by itself.
  SetWorkWord(kY, 0);
  Call(sym::Unit29XB_Update, object_);
  EXPECT_EQ(WorkWord(kState), 0u);
  Call(sym::RequestCoverOpen);
  EXPECT_EQ(WordAt(sym::CoverOpenRequest), 1u);
  // The update that sees the request only changes the state. The count starts with the next one:
  // 128 steps at two updates each, from a reload of 1, make 256.
  Call(sym::Unit29XB_Update, object_);
  EXPECT_EQ(WorkWord(kState), 1u);
  int frames = 0;
  // The frame limit ends the loop even if the cover never goes.
  while (Enlisted() == 0 && frames < 1000) {
    Call(sym::Unit29XB_Update, object_);
    ++frames;
  }
  EXPECT_EQ(frames, 256);
  EXPECT_EQ(WorkWord(kStep), 128u);
  EXPECT_EQ(WorkWord(kState), 2u);
  EXPECT_EQ(WordAt(sym::CoverOpenRequest), 1u);  // the request stays set
  Call(sym::Unit29XB_Update, object_);            // open: nothing more
  EXPECT_EQ(Enlisted(), 1u);
}

TEST_F(CoverTest, CoverBLeavesBelowMinus256AndMovesOnItsOwn) {
  Init(sym::Unit29XB_Init);
  SetWorkWord(kY, static_cast<uint32_t>(-0x1000000));
  Call(sym::Unit29XB_Update, object_);
  EXPECT_EQ(Enlisted(), 0u);
  // The limit is strict: exactly -256.0 stays, and the smallest fraction below it leaves.
  SetWorkWord(kY, static_cast<uint32_t>(-0x1000001));
  Call(sym::Unit29XB_Update, object_);
  EXPECT_EQ(Enlisted(), 1u);
  // Its own motion along its angle.
  SetWorkWord(kX, 0);
  SetWorkWord(kY, 0);
  SetWorkWord(kSpeed, 3);
  SetWorkWord(kAngle, 128);
  Call(sym::Unit29XB_Update, object_);
  // With angle 128, a quarter turn, x moves by the table's value at the angle itself and y by the
  // value 128 further on, each times the speed.
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kX)), Sine(128) * 3);
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kY)), Sine(256) * 3);
}

TEST_F(CoverTest, ClockCoverOpensOnlyAtTheExactClock) {
  Init(sym::Unit29XC_Init);
  for (const int32_t clock : {1423, 1425}) {
    SetClock(clock);
    Call(sym::Unit29XC_Update, object_);
    EXPECT_EQ(WorkWord(kState), 0u) << clock;
  }
  SetClock(1424);
  Call(sym::Unit29XC_Update, object_);
  EXPECT_EQ(WorkWord(kState), 1u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest), 4u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 4), 0xC0C0u);
  // The first request is wiped so that the check after the loop can see only a second one.
  SetWord(sym::EffectPatternRequest, 0, 4);
  int frames = 0;
  while (Enlisted() == 0 && frames < 1000) {
    Call(sym::Unit29XC_Update, object_);
    ++frames;
  }
  // C steps on every update, so its 128 steps take 128 frames, half of B's time. The clock stays
  // at 1424 meanwhile, which no longer matters once the state is 1.
  EXPECT_EQ(frames, 128);
  // The pattern starts again as it opens fully.
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 4), 0xC0C0u);
}

TEST_F(CoverTest, OpeningStructureTimeline) {
  Init(sym::Unit29XE_Init);
  struct Frame {
    int32_t clock;
    uint32_t frame_counter;
    bool rumbles;
  };
  SetClock(431);
  Call(sym::Unit29XE_Update, object_);
  EXPECT_EQ(WorkWord(96), 0u);
  EXPECT_EQ(WorkWord(100), 0u);
  uint32_t sounds = 0;
  // Three parts grow by 1.0 a frame from clock 432 and stop at 104.0, 80.0 and 49.0. The growth
  // counts updates, not clock ticks: after 50 updates the clock has only reached 438 while the
  // first two parts stand at 50.0.
  for (uint32_t f = 0; f < 120; ++f) {
    SetClock(432 + static_cast<int32_t>(f) / 8);  // the clock runs slower than the frames
    SetWord(sym::StageFrameCounter, f);
    Call(sym::Unit29XE_Update, object_);
    const int32_t grown = static_cast<int32_t>(f) + 1;
    EXPECT_EQ(static_cast<int32_t>(WorkWord(100)), std::min(grown, 104) * 0x10000) << f;
    EXPECT_EQ(static_cast<int32_t>(WorkWord(104)), std::min(grown, 80) * 0x10000) << f;
    EXPECT_EQ(static_cast<int32_t>(WorkWord(108)), std::min(grown, 49) * 0x10000) << f;
    // A sound goes out on every fourth stage frame while the second part is below 80. That covers
    // frames 0, 4 and so on to 76, 20 sounds in all.
    if (grown < 80 && f % 4 == 0) ++sounds;
  }
  EXPECT_EQ(CallsOf(sym::PushSoundCommandB).size(), sounds);
  const auto sound = CallsOf(sym::PushSoundCommandB).back();
  EXPECT_EQ(sound.r[0], 6u);
  EXPECT_EQ(sound.r[1], 127u);
  EXPECT_EQ(sound.r[2], 80u);
  EXPECT_EQ(sound.r[3], 50u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest), 7u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 4), 0xE0E0u);
  // The clock reaches 446 by the last frame: still there; from 464 it goes.
  EXPECT_EQ(Enlisted(), 0u);
  SetClock(464);
  Call(sym::Unit29XE_Update, object_);
  EXPECT_EQ(Enlisted(), 1u);
}

TEST_F(CoverTest, CoverBDrawsLidsAndFrameWithTheirOffsets) {
  // Each table entry is a pair of 16-bit whole units, x then y, here given distinct values so that
  // swapped or shifted entries show.
  for (uint32_t i = 0; i < 4; ++i) {
    Poke<int16_t>(Addr(sym::Unit29XBOffsets) + 4 * i, static_cast<int16_t>(i));
    Poke<int16_t>(Addr(sym::Unit29XBOffsets) + 4 * i + 2, static_cast<int16_t>(2 * i));
  }
  struct Case {
    int32_t step, timer, reload;
  };
  // The cases are closed, on a step, and halfway to the next step. The draw tests write the work
  // words themselves and run no init.
  for (const Case& k : {Case{0, 1, 1}, Case{40, 1, 1}, Case{40, 0, 1}}) {
    drawn_.clear();
    SetWorkWord(kX, 0x100000);
    SetWorkWord(kY, 0x200000);
    SetWorkWord(kStep, static_cast<uint32_t>(k.step));
    SetWorkWord(kTimer, static_cast<uint32_t>(k.timer));
    SetWorkWord(kReload, static_cast<uint32_t>(k.reload));
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Call(sym::Unit29XB_Draw, object_);
    int32_t lid = 0, frame = 0;
    if (k.step != 0) {
      const int32_t a0 = Sine(static_cast<uint32_t>(k.step)) * 2048;
      // Between steps the lids move on by half the difference to the next step, which smooths a
      // motion that steps only every second frame. The frame pieces keep the unsmoothed value.
      const int32_t a = k.timer == k.reload ? a0 : a0 + (Sine(static_cast<uint32_t>(k.step) + 1) * 2048 - a0) / 2;
      // The order of the divisions matters. The lid offset is cut to whole units both before and
      // after scaling, so a whole part of 5 gives 5 * 272 / 128 = 10 units. The frame offset keeps
      // its fraction.
      lid = a / 0x10000 * 272 / 128 * 0x10000;
      frame = a0 * -160 / 128;
    }
    ASSERT_EQ(drawn_.size(), 24u);
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(drawn_[i].id, 1599 + i);
      EXPECT_EQ(drawn_[i].x, 0x100000 + static_cast<int32_t>(i) * 0x10000);
      EXPECT_EQ(drawn_[i].y, 0x200000 + static_cast<int32_t>(2 * i) * 0x10000 + (i < 2 ? lid : frame)) << k.step;
      EXPECT_EQ(drawn_[i].layer, i < 2 ? 108u : 100u);
      EXPECT_EQ(Header(drawn_[i]), kEntryHeader | (i < 2 ? 0x0223C000u : 0x02060000u));
    }
    // After the four table pieces come twenty tiles 16 units apart, so the last, entry 23, lies 19
    // * 16 units to the right.
    EXPECT_EQ(drawn_[23].id, 1603u);
    EXPECT_EQ(drawn_[23].x, 0x100000 + 19 * 16 * 0x10000);
    EXPECT_EQ(drawn_[23].y, 0x200000 - 120 * 0x10000 + frame);
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 24u);
  }
}

TEST_F(CoverTest, CoverCSlidesItsTenPieces) {
  SetWorkWord(kX, 0x100000);
  SetWorkWord(kY, 0x200000);
  SetWorkWord(kStep, 64);
  Call(sym::Unit29XC_Draw, object_);
  const int32_t a = Sine(64) * 2048;
  ASSERT_EQ(drawn_.size(), 10u);
  for (uint32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(drawn_[i].id, 1589 + i);
    EXPECT_EQ(drawn_[i].layer, 110u);
    // Pieces 0 and 1 move only in y, 2 to 5 toward lower x and 6 to 9 toward higher x by the same
    // amount.
    const int32_t dx = i < 2 ? 0 : (i < 6 ? a * -104 / 128 : a * 104 / 128);
    const int32_t dy = i < 2 ? a * -208 / 128 : 0;
    EXPECT_EQ(drawn_[i].x, 0x100000 + dx) << i;
    EXPECT_EQ(drawn_[i].y, 0x200000 + dy) << i;
    EXPECT_EQ(Header(drawn_[i]), kEntryHeader);
  }
}

}  // namespace
}  // namespace orvane::module
