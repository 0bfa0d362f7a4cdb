// The drifting decorations: their inits, their moves (layer or drift only),
// frame steps, removal bounds and N's wrap, and the request words of the
// requested object.

#include <gtest/gtest.h>

#include <cstdint>

#include "generated/module/tests/layer_targets_fixture.h"

namespace orvane::module {
namespace {

// Each test runs a decoration's init on the fixture's object, then checks the work area it took,
// or overwrites a few of its words so that a single update lands exactly on an edge. The init has
// to come first, because the updates work on the area that it leaves in work_. Leaving is observed
// through Enlisted(), a running total over the whole test, so the tests compare either the total
// or the difference around one call. Positions are 16.16 fixed point: 0x10000 is one pixel.
class DecorationTest : public LayerTargetsTest {
 protected:
  explicit DecorationTest(const BuildDescriptor& build = kSelaRuzareraBuild) : LayerTargetsTest(build) {
    // The tests predict the seed word after a known number of draws, which holds only if the
    // module's own RandomInt advances it.
    UseModuleRoutine(sym::RandomInt);
    Poke<int32_t>(object_ + 32, 0x400000);
    Poke<int32_t>(object_ + 36, 0x500000);
    Poke<int32_t>(object_ + 100, 3);
  }
  void Init(CodeSymbol init) {
    // Cleared first, so that the area of an earlier init in the same test cannot pass for a new
    // one when the allocation fails.
    Poke<uint32_t>(object_ + 2304, 0);
    Call(init, object_);
    work_ = TakenWork();
  }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
};

TEST_F(DecorationTest, InitsOfTheDecorations) {
  SetGameWord(236 - Build().late_words_shift, 0x100000);
  const uint32_t seed = WordAt(sym::RandomSeed);
  Init(sym::Unit29XA_Init);
  EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(seed, 1));
  // The start x of 0x400000 gains 0x300000 and loses the game word set above: 0x700000 - 0x100000
  // = 0x600000.
  EXPECT_EQ(W(0), 0x700000 - 0x100000);
  EXPECT_EQ(W(4), 0xA00000);
  EXPECT_EQ(W(16), 3);
  // The starting frame is the low four bits of the draw's upper half, so it lies in 0 to 15 and
  // matches the 16-frame cycle.
  EXPECT_EQ(WorkWord(20), (SeedAfter(seed, 1) >> 16) & 15);
  EXPECT_EQ(W(24), 1);
  EXPECT_EQ(W(28), 1);
  EXPECT_EQ(W(32), 128);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::EmptyRoutineUnit29XA));

  Init(sym::Unit29XL_Init);
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 80u);
  EXPECT_EQ(W(0), 0x780000);
  EXPECT_EQ(W(40), 1);
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Unit29XL_Draw));

  // M is drawn mirrored when it starts left of the middle.
  for (const int32_t x : {0x77FFFF, 0x780000}) {
    Poke<int32_t>(object_ + 32, x);
    Init(sym::Unit29XM_Init);
    EXPECT_EQ(WorkWord(32), x < 0x780000 ? 1u : 0u) << x;
    EXPECT_EQ(W(28), 2);
    EXPECT_EQ(Peek<uint32_t>(object_ + 168), 119u);
  }

  // Read again here because A's init has already advanced the seed; N's single draw is predicted
  // from this value.
  const uint32_t before_n = WordAt(sym::RandomSeed);
  Init(sym::Unit29XN_Init);
  EXPECT_EQ(WorkWord(24), game_block_);
  EXPECT_EQ(W(32), 2);
  EXPECT_EQ(W(40), 0x100000);
  EXPECT_EQ(W(44), 0x480000);
  EXPECT_EQ(W(100), 96);
  EXPECT_EQ(WorkWord(116), (SeedAfter(before_n, 1) >> 16) % 512);

  // O takes its mode from this word of the object and keeps it in its work area at 24.
  Poke<uint32_t>(object_ + 164, 2);
  Init(sym::Unit29XO_Init);
  EXPECT_EQ(WorkWord(8), game_block_);
  EXPECT_EQ(W(24), 2);
  EXPECT_EQ(W(84), 0);

  Init(sym::Unit29XP_Init);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 116u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit29XP_Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Unit29XP_Release));
}

TEST_F(DecorationTest, FullHeapListsEveryDecoration) {
  const uint32_t seed = WordAt(sym::RandomSeed);
  for (CodeSymbol init : {sym::Unit29XA_Init, sym::Unit29XL_Init, sym::Unit29XM_Init, sym::Unit29XN_Init,
                          sym::Unit29XO_Init, sym::Unit29XP_Init}) {
    FillHeap();
    Init(init);
    EXPECT_EQ(work_, 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  }
  EXPECT_EQ(Enlisted(), 6u);
  // An unchanged seed shows that the inits that draw do so only after they have their work area.
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
}

// A drifts with its layer's step only; it is removed before its frame
// steps, and its frames cycle through 16.
TEST_F(DecorationTest, DecorationADriftsAndCyclesItsFrames) {
  Init(sym::Unit29XA_Init);
  // The object's layer is 3 and A uses it as the index directly: word 3 lies 12 bytes in. Had the
  // update used the 0x70000 given to SetLayer instead, x would show it.
  SetGameWord(Build().layer_step_words + 12, 0x20000);
  SetLayer(3, 0x70000, 0x30000, 0x40000);  // the copies and shifts play no part
  SetWorkWord(0, 0);
  SetWorkWord(4, 0);
  SetWorkWord(20, 15);
  SetWorkWord(24, 0);
  Call(sym::Unit29XA_Update, object_);
  EXPECT_EQ(W(0), 0x20000);
  EXPECT_EQ(W(4), 0);
  EXPECT_EQ(W(20), 0);  // 15 wraps to 0
  SetWord(sym::ModulePauseWord, 1);
  Call(sym::Unit29XA_Update, object_);
  EXPECT_EQ(W(0), 0x20000);
  SetWord(sym::ModulePauseWord, 0);
  // One unit beyond -72 pixels (0x480000 is 72 * 0x10000), which makes A leave.
  SetWorkWord(4, static_cast<uint32_t>(-0x480001));
  // With the timer at 0 a frame step is due, so an unchanged frame below proves that the removal
  // returns before the step.
  SetWorkWord(24, 0);
  const int32_t frame = W(20);
  Call(sym::Unit29XA_Update, object_);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_EQ(W(20), frame);  // no frame step on the frame it leaves
}

TEST_F(DecorationTest, RemovalBoundsOfLAndM) {
  Init(sym::Unit29XL_Init);
  SetWorkWord(4, static_cast<uint32_t>(-0x7FFFFFFF));
  Call(sym::Unit29XL_Update, object_);
  EXPECT_EQ(Enlisted(), 0u);  // L never leaves by itself
  Init(sym::Unit29XM_Init);
  // M's bound is -148 pixels, and exactly on it M stays; one unit less, set further down, makes it
  // leave.
  SetWorkWord(4, static_cast<uint32_t>(-0x940000));
  Call(sym::Unit29XM_Update, object_);
  EXPECT_EQ(Enlisted(), 0u);
  EXPECT_EQ(W(24), 0);  // timer 1 -> 0
  Call(sym::Unit29XM_Update, object_);
  EXPECT_EQ(W(24), 1);
  SetWorkWord(4, static_cast<uint32_t>(-0x940001));
  Call(sym::Unit29XM_Update, object_);
  EXPECT_EQ(Enlisted(), 1u);
  // The timer went 1, 0, 1 over the first two updates and would now be 0; it is still 1 because M
  // leaves before its timer runs.
  EXPECT_EQ(W(24), 1);
}

TEST_F(DecorationTest, DecorationNWrapsOncePerFrameAndLeavesAtTheExactClock) {
  Init(sym::Unit29XN_Init);
  struct Case {
    int32_t from, to;
  };
  // A positive value loses 0x800000, one at or below -0x800000 gains it, and those between stay.
  // 0x900000 becomes 0x100000, which is still positive and wraps again only in the next frame, to
  // -0x700000.
  for (const Case& k : {Case{0x900000, 0x100000}, Case{0x100000, -0x700000}, Case{0, 0},
                        Case{-0x800000, 0}, Case{-0xFFFFFF, -0x7FFFFF}, Case{-1, -1}}) {
    SetWorkWord(0, static_cast<uint32_t>(k.from));
    SetWorkWord(4, static_cast<uint32_t>(k.from));
    Call(sym::Unit29XN_Update, object_);
    EXPECT_EQ(W(0), k.to) << k.from;
    EXPECT_EQ(W(4), k.to) << k.from;
  }
  // The clock is compared for equality: 1160 is past the leaving time and N still stays, so a
  // skipped 1159 would leave it in place.
  for (const int32_t clock : {1158, 1160}) {
    SetClock(clock);
    Call(sym::Unit29XN_Update, object_);
    EXPECT_EQ(W(80), clock);
  }
  EXPECT_EQ(Enlisted(), 0u);
  SetClock(1159);
  Call(sym::Unit29XN_Update, object_);
  EXPECT_EQ(Enlisted(), 1u);
}

TEST_F(DecorationTest, DecorationOByMode) {
  struct Case {
    uint32_t mode;
    int32_t clock;
    bool leaves;
    int32_t x;  // after one frame from 0 with drift 0x20000 and shift 0x10000
  };
  // Mode 0 leaves from clock 162 and mode 1 from 1424, while modes 2 and 3 are still there at
  // 5000. Mode 2 moves by the drift alone, 0x20000; the others also subtract the layer's shift,
  // 0x20000 - 0x10000 = 0x10000. The move is made even in the frame O leaves.
  for (const Case& k : {Case{0, 161, false, 0x10000}, Case{0, 162, true, 0x10000}, Case{1, 1423, false, 0x10000},
                        Case{1, 1424, true, 0x10000}, Case{2, 5000, false, 0x20000}, Case{3, 5000, false, 0x10000}}) {
    Poke<uint32_t>(object_ + 164, k.mode);
    Init(sym::Unit29XO_Init);
    SetWorkWord(0, 0);
    SetLayer(0, 0x20000, 0x10000, 0);
    SetGameWord(Build().layer_step_words, 0x20000);
    SetClock(k.clock);
    const size_t before = Enlisted();
    Call(sym::Unit29XO_Update, object_);
    EXPECT_EQ(Enlisted() - before, k.leaves ? 1u : 0u) << k.mode << " " << k.clock;
    EXPECT_EQ(W(0), k.x) << k.mode;
  }
}

TEST_F(DecorationTest, RequestWordsOfTheRequestedObject) {
  struct Case {
    uint32_t before, after;
  };
  // Only a zero word is raised to 1; a 2 is kept, so asking again cannot set the request back.
  for (const Case& k : {Case{0, 1}, Case{1, 1}, Case{2, 2}}) {
    SetWord(sym::Unit29XPRequest, k.before);
    Call(sym::RequestUnit29XP);
    EXPECT_EQ(WordAt(sym::Unit29XPRequest), k.after) << k.before;
  }
  // The last row left the word at 2, so the 0 below is written by the release.
  Call(sym::Unit29XP_Release, object_);
  EXPECT_EQ(WordAt(sym::Unit29XPRequest), 0u);
}

// The clock and the drift words lie four bytes lower in the later
// characters' builds.
class DecorationBuildTest : public DecorationTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  DecorationBuildTest() : DecorationTest(*GetParam()) {}
};

TEST_P(DecorationBuildTest, ClockAndDriftOfTheBuild) {
  Poke<uint32_t>(object_ + 164, 2);
  Init(sym::Unit29XO_Init);
  // The offsets are written out instead of taken from the descriptor, so that a wrong layout there
  // fails. Mode 2 ignores the shift, which gives 0x400000 + 0x30000 = 0x430000.
  Poke<int32_t>(game_block_ + (GetParam()->late_words_shift ? 204 : 208), 0x30000);
  Call(sym::Unit29XO_Update, object_);
  EXPECT_EQ(W(0), 0x430000);
  Init(sym::Unit29XN_Init);
  Poke<int32_t>(game_block_ + (GetParam()->late_words_shift ? 176 : 180), 1159);
  Call(sym::Unit29XN_Update, object_);
  EXPECT_EQ(Enlisted(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Builds, DecorationBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
