/*
 * Follows one enemy type through its movement by running its guest motion routine frame by frame
 * and reading its work words by byte offset. Word 16 holds the step: 0 opens an orbit around the
 * parent, 1 circles while streams fire, 2 holds after the parent's signal and 3 dives. Words 8 and
 * 12 are the anchor; words 28 and 32 are the body, which circles the anchor until the dive puts it
 * on top. Most later steps are reached by running the earlier ones, so the frame counts in the
 * tests depend on each other.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/child_fixture.h"

namespace orvane::module {
namespace {

// The aim double returns this for any position, so expected angles are written as offsets from it.
constexpr uint32_t kTargetAngle = 77;
// A byte offset into the parent's work, not a word index.
constexpr uint32_t kStepSignalWord = 1688;

class Type1a7Test : public ChildTest {
 protected:
  Type1a7Test() {
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer,
                    [](PPCContext& ctx, uint8_t*) { ctx.r3 = kTargetAngle; });
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletBasic, [this](PPCContext& ctx, uint8_t*) {
      // The block comes as the seventh argument and the angle as the sixth, in r8. The fields are
      // copied during the call, because the memory belongs to the caller.
      const uint32_t block = static_cast<uint32_t>(ctx.r9);
      bool zero = true;
      // i / 4 is the word index, so bytes 8 to 15, which hold side and parameter, are left out of
      // the zero check.
      for (uint32_t i = 0; i < 72; ++i) zero = zero && (i / 4 == 2 || i / 4 == 3 || Peek<uint8_t>(block + i) == 0);
      second_kind.push_back({Peek<int32_t>(block + 8), Peek<int32_t>(block + 12),
                             static_cast<uint32_t>(ctx.r8), zero});
    });
  }
  // The parent stands at 100, 150 and the child starts at 90, 140, so a check can tell which of
  // the two a position was taken from.
  void Spawn(uint32_t pattern, uint32_t sense = 0) {
    Poke<int32_t>(parent_work() + 8, 100 * kPixel);
    Poke<int32_t>(parent_work() + 12, 150 * kPixel);
    MakeChild(90 * kPixel, 140 * kPixel, pattern, sense);
    Run(sym::Type1a7Init);
  }
  void Motion(int frames) {
    for (int i = 0; i < frames; ++i) Run(sym::Type1a7Motion);
  }
  int32_t Word(uint32_t offset) { return static_cast<int32_t>(ChildWord(offset)); }
  struct SecondKind {
    int32_t side, parameter;
    uint32_t angle;
    bool otherwise_zero;  // nothing but side and parameter in the block
  };
  std::vector<SecondKind> second_kind;
};

TEST_F(Type1a7Test, SetsUp) {
  SetWord(sym::RandomSeed, 7);
  Spawn(1);
  EXPECT_EQ(Peek<uint32_t>(child() + 2316), 276u);
  EXPECT_EQ(Peek<uint32_t>(child() + 2320), Addr(sym::Type1a7Init));
  EXPECT_EQ(ChildWord(0), parent_work());
  EXPECT_EQ(Word(8), 90 * kPixel);
  EXPECT_EQ(Word(12), 140 * kPixel);
  EXPECT_EQ(Word(40), 3);
  EXPECT_EQ(Word(44), 1);
  EXPECT_EQ(Word(48), 1);
  // 16 and 6 fit the dive's timing, with a first pair on frame 17 and then one every 7 frames. The
  // 12 after them is the parameter that the second kind of shot starts with.
  EXPECT_EQ(Word(56), 16);
  EXPECT_EQ(Word(60), 6);
  EXPECT_EQ(Word(64), 12);
  EXPECT_EQ(Word(80), 128);
  EXPECT_EQ(Word(88), 1);
  EXPECT_EQ(Word(100), 1);
  EXPECT_EQ(Word(156), 1);
  EXPECT_EQ(Word(200), 1);
  EXPECT_EQ(Seed(), SeedAfter(7, 2));
  EXPECT_EQ(ChildWord(160), (SeedAfter(7, 2) >> 16) & 7);
  EXPECT_EQ(Peek<int32_t>(child() + 168), 216);
  EXPECT_EQ(Peek<uint32_t>(child() + 64), Addr(sym::Type1a7Update));
  EXPECT_EQ(Peek<uint32_t>(child() + 68), Addr(sym::Type1a7Draw));
  EXPECT_EQ(Peek<uint32_t>(child() + 72), Addr(sym::Type1a7Motion));
  EXPECT_EQ(Peek<uint32_t>(child() + 84), Addr(sym::Type1a7Remove));
  const uint32_t entry = ChildWord(204);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::GuestReturnOneType1a7));
  EXPECT_EQ(Peek<uint32_t>(entry + 36), ChildWork());
  const uint32_t cell = Cell(entry, 0);
  EXPECT_EQ(Peek<uint32_t>(cell + 24), 61u);
  for (uint32_t offset : {32u, 36u, 40u, 44u}) EXPECT_EQ(Peek<uint32_t>(cell + offset), 8u);
  EXPECT_EQ(Peek<uint32_t>(cell + 60), ChildWork() + 8);
  // Word 40 is the orbit's angle step per frame. Sense 5 reverses it just as 1 does in the orbit
  // test.
  Spawn(1, 5);
  EXPECT_EQ(Word(40), -3);
}

TEST_F(Type1a7Test, OpensOntoAnEllipseAroundItsParent) {
  Poke<int32_t>(Addr(sym::SineTable512) + 4 * 6, 0x100);
  // 134 is 6 + 128, a quarter turn further in a table of 512, and so gives the cosine of angle 6.
  // Unequal values for sine and cosine would expose a swap.
  Poke<int32_t>(Addr(sym::SineTable512) + 4 * 134, 0x80);
  for (int32_t sense : {1, -1}) {
    Spawn(0, sense < 0 ? 1 : 0);
    // Two steps turn the orbit to angle 6 (or -6, which the table has as 0).
    Motion(2);
    EXPECT_EQ(Word(24), 8);
    EXPECT_EQ(Word(36), 6 * sense);
    EXPECT_EQ(Word(8), 100 * kPixel);
    EXPECT_EQ(Word(12), 150 * kPixel);
    if (sense > 0) {
      // The radius grows by 4 a frame and is 8 here. That puts x at 4 * 0x100 * 8 = 8192 units
      // from the centre and y at 2 * 0x80 * 8 = 2048; the factors 4 and 2 make the ellipse twice
      // as wide as it is high.
      EXPECT_EQ(Word(28), 100 * kPixel + 4 * (0x100 * 8));
      EXPECT_EQ(Word(32), 150 * kPixel + 2 * (0x80 * 8));
    }
  }
  // Full size after 80 frames, and the streams start.
  Spawn(0);
  // One frame short of full size: the radius is 79 * 4 = 316, so the step and the stream switch
  // must still be 0.
  Motion(79);
  EXPECT_EQ(Word(16), 0);
  EXPECT_EQ(Word(76), 0);
  Motion(1);
  EXPECT_EQ(Word(16), 1);
  EXPECT_EQ(Word(24), 320);
  EXPECT_EQ(Word(76), 1);
}

TEST_F(Type1a7Test, StreamsCloseInEverySecondFrame) {
  for (uint8_t state : {0, 1}) {
    SetPlayerState(state);
    Spawn(0);
    ClearCalls();
    // The first volley falls on frame 80 itself and 70 more follow on every second frame, which
    // makes 71 volleys of two shots.
    Motion(80 + 2 * 70);
    const auto shots = CallsOf(sym::FireEnemyBulletChecked);
    ASSERT_EQ(shots.size(), 2u * 71);
    // Player state 0 widens the spread by 12. Its first volley is aimed at 77 + 103 + 12 = 192 and
    // 77 - 103 - 12 = -38; the latter wraps as unsigned, and the 32-bit casts below let it match.
    const uint32_t e = state == 0 ? 12 : 0;
    for (size_t v = 0; v < 71; ++v) {
      // s from (126 + 80) / 2 = 103 down to 40 after 63 volleys.
      const uint32_t s = v < 63 ? 103 - static_cast<uint32_t>(v) : 40;
      EXPECT_EQ(shots[2 * v].r[1], 55u);
      EXPECT_EQ(static_cast<uint32_t>(shots[2 * v].r[5]), kTargetAngle + s + e) << v;
      EXPECT_EQ(static_cast<uint32_t>(shots[2 * v + 1].r[5]), kTargetAngle - s - e) << v;
    }
    // The streams leave from the body; without the pattern switch no
    // second kind is fired.
    EXPECT_EQ(shots.back().r[2], ChildWord(28));
    EXPECT_TRUE(second_kind.empty());
  }
}

TEST_F(Type1a7Test, ThePatternMixesTheSecondKindIntoEveryEighthClosedVolley) {
  Spawn(1);
  DirtyStack();
  // Volley v falls on frame 80 + 2v, so these 318 frames end with volley 119. The spread is first
  // closed at volley 63, and the multiples of 8 from 64 to 112 give seven shots.
  Motion(80 + 2 * 63 + 2 * 8 * 7);
  // Volleys 64, 72, ... (counted from 0) are the closed multiples of 8.
  ASSERT_EQ(second_kind.size(), 7u);
  // The parameter drops by one after every second shot, when both sides have used the same value.
  const int32_t params[] = {12, 12, 11, 11, 10, 10, 9};
  for (size_t i = 0; i < second_kind.size(); ++i) {
    const int32_t side = i % 2 == 0 ? -1 : 1;
    EXPECT_EQ(second_kind[i].side, side) << i;
    EXPECT_EQ(second_kind[i].parameter, params[i]) << i;
    // 52 is the closed spread of 40 plus the 12 that player state 0 adds.
    EXPECT_EQ(second_kind[i].angle, side > 0 ? kTargetAngle + 52 : kTargetAngle - 52) << i;
    EXPECT_TRUE(second_kind[i].otherwise_zero) << i;
  }
  // Its parameter stops at 4.
  Motion(2 * 8 * 20);
  EXPECT_EQ(Word(64), 4);
  EXPECT_EQ(second_kind.back().parameter, 4);
}

TEST_F(Type1a7Test, HoldsOnTheSignalThenDivesFiringPairs) {
  Spawn(0);
  // The orbit reaches full size at frame 80, so the signal arrives during step 1.
  Motion(100);
  Poke<uint32_t>(parent_work() + kStepSignalWord, 1);
  ClearCalls();
  Motion(1);
  EXPECT_EQ(Word(16), 2);
  EXPECT_EQ(Word(76), 0);
  EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).size(), 0u);
  // After these 96 frames the counter in word 20 is down to 0, but the step changes one frame
  // later.
  Motion(96);
  EXPECT_EQ(Word(16), 2);
  EXPECT_EQ(Word(20), 0);
  const int32_t orbit_angle = Word(36);
  Motion(1);  // the 97th frame leaves the orbit
  EXPECT_EQ(Word(16), 3);
  EXPECT_EQ(Word(52), 1);
  EXPECT_EQ(Word(132), static_cast<int32_t>(kTargetAngle));
  EXPECT_EQ(Word(36), orbit_angle);  // no orbit step once it has left
  const auto aim = CallsOf(sym::AimAtTargetPlayer).back();
  // The aim is taken from the anchor, not from the body out on the orbit.
  EXPECT_EQ(static_cast<int32_t>(aim.r[1]), Word(8));
  EXPECT_EQ(static_cast<int32_t>(aim.r[2]), Word(12));

  ClearCalls();
  ninth_arguments.clear();
  std::vector<int> pairs;
  std::vector<int32_t> speeds;
  for (int frame = 1; frame <= 40; ++frame) {
    const size_t before = CallsOf(sym::FireEnemyBullet).size();
    Motion(1);
    speeds.push_back(Word(128));
    if (CallsOf(sym::FireEnemyBullet).size() != before) pairs.push_back(frame);
  }
  EXPECT_EQ(pairs, (std::vector<int>{17, 24, 31, 38}));
  // speeds[k] is read after frame k + 1: 1 after frame 2, 2 after frame 4 and 20 after frame 40, a
  // gain of one every second frame.
  EXPECT_EQ(speeds[1], 1);
  EXPECT_EQ(speeds[3], 2);
  EXPECT_EQ(speeds[39], 20);
  const auto shots = CallsOf(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 8u);
  for (size_t p = 0; p < 4; ++p) {
    EXPECT_EQ(shots[2 * p].r[1], 55u);
    // The fifth argument falls by 2 with each pair: -16, -18, -20, -22.
    EXPECT_EQ(static_cast<int32_t>(shots[2 * p].r[4]), -16 - 2 * static_cast<int32_t>(p));
    EXPECT_EQ(static_cast<uint32_t>(shots[2 * p].r[5]), kTargetAngle - 144);
    EXPECT_EQ(static_cast<uint32_t>(shots[2 * p + 1].r[5]), kTargetAngle + 144);
    EXPECT_EQ(shots[2 * p].r[6], 7u);
    EXPECT_EQ(shots[2 * p].r[7], 32u);
  }
  EXPECT_EQ(Word(28), Word(8));
  EXPECT_EQ(Word(32), Word(12));
}

TEST_F(Type1a7Test, DivesOverFramesAtAGrowingSpeed) {
  Poke<int32_t>(Addr(sym::SineTable512) + 4 * 128, 0x10000);  // cos 0
  Spawn(0);
  // Writing the step by hand skips the opening and the hold. No aim has been taken either, so the
  // dive runs at angle 0, where the table entry set above moves y by 0x10000 per unit of speed.
  SetChildWord(16, 3);
  SetChildWord(52, 1);
  const int32_t y0 = Word(12);
  // As the frame step runs them: the update moves the anchor, the motion
  // puts the body on it and speeds up every second frame.
  const int32_t moved[] = {0, 0, 1, 2, 4, 6, 9};
  // An update uses the speed left by the motion before it. The seven updates see speeds 0, 0, 1,
  // 1, 2, 2, 3, whose running sums are the expected distances. With the motion run first, the
  // anchor would already move in the second round.
  for (int32_t expected : moved) {
    RunSlot(64);
    EXPECT_EQ(Word(12), y0 + expected * 0x10000);
    RunSlot(72);
    EXPECT_EQ(Word(32), Word(12));
  }
}

TEST_F(Type1a7Test, WithoutItsParentTheOrbitStandsStill) {
  for (ParentGone how : kParentGoneWays) {
    // Undoes the loss from the previous round before a new child is attached.
    RestoreParent();
    Spawn(0);
    Motion(100);
    Poke<uint32_t>(parent_work() + kStepSignalWord, 1);
    LoseParent(how);
    // Changed after the loss, so a motion that still read the parent would pull the anchor to x =
    // 0.
    Poke<int32_t>(parent_work() + 8, 0);
    Motion(1);
    // Neither the stale signal nor the stale position is taken.
    EXPECT_EQ(Word(16), 1) << int(how);
    EXPECT_EQ(Word(8), 100 * kPixel) << int(how);
    // The next round uses the parent again, and a signal left at 1 would end its orbit within the
    // first 100 frames. The position needs no such reset, because Spawn writes it anew.
    Poke<uint32_t>(parent_work() + kStepSignalWord, 0);
  }
}

TEST_F(Type1a7Test, DrawsItsBodyOnTheOrbitAndTheRestAtTheAnchor) {
  Spawn(0);
  // Frame 2 gives the ids 10814 + 2 and 10942 + 2 expected below.
  SetChildWord(160, 2);
  // Puts the body away from the anchor, which is still at the spawn point 90, 140, so that a
  // sprite drawn at the wrong one of the two shows up.
  SetChildWord(28, 11 * kPixel);
  SetChildWord(32, 12 * kPixel);
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  Run(sym::Type1a7Draw);
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_EQ(sprites[0].id, 10816u);
  EXPECT_EQ(sprites[0].x, 11 * kPixel);
  EXPECT_EQ(sprites[0].y, 12 * kPixel);
  EXPECT_EQ(SpriteMode(sprites[0]), 0x11000000u | 0x0223C000u);
  EXPECT_EQ(sprites[1].id, 10944u);
  EXPECT_EQ(sprites[1].x, 90 * kPixel);
  EXPECT_EQ(SpriteMode(sprites[1]), 0x11000000u | 0x0221FF00u);
  EXPECT_EQ(sprites[2].id, 45204u);
  EXPECT_EQ(sprites[2].y, 140 * kPixel);
  EXPECT_EQ(SpriteColour(sprites[2]), 0x802080u);
  for (const Sprite& s : sprites) EXPECT_EQ(s.layer, 214u);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 3u);
}

TEST_F(Type1a7Test, ASetUpWithoutRoomEndsTheObjectWritingNothing) {
  // With no hit entry to be had, both the entry word at work + 204 and the removal routine at
  // child + 84 must stay zero.
  entries_left = 0;
  Spawn(0);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(ChildWord(204), 0u);
  EXPECT_EQ(Peek<uint32_t>(child() + 84), 0u);
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  MakeChild(0, 0, 0, 0);
  // Cleared between MakeChild and the setup, so that a write by the failing setup would be
  // noticed.
  Poke<uint32_t>(child() + 2304, 0);
  Run(sym::Type1a7Init);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Peek<uint32_t>(child() + 2304), 0u);
}

}  // namespace
}  // namespace orvane::module
