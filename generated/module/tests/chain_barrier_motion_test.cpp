// The chain barrier's motion routines: the end pieces' run to the edges and
// their rise, the creeping links, and what each mode fires, over frames;
// the base library's state-byte rules against the other libraries' direct
// shots.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/chain_barrier_fixture.h"

namespace orvane::module {
namespace {

// Runs barriers frame by frame and checks what their motion routines leave in the work words and
// hand to the firing routines. MakeBarrier runs the init for one mode, RunStraight or poked words
// then replace the directions and positions it wrote, and Frame runs the update before the motion
// routine. Recorded calls are compared by frame, order and argument. MakeFiringChain skips the run
// to the edges for tests of the finished chain. The last tests repeat the firing rules for each
// library, picking the expected values by its descriptor's flags.
constexpr int32_t kAimedGrowth = 0x1249, kGrowth = 0x7C1, kSoftGrowth = 0x444;
// What the aiming double returns. A shot that carries 77 as its direction took it from the aim
// call, not from a work word.
constexpr uint32_t kAim = 77;
// Run straight out from x = 120, both end pieces reach their edge on this
// frame (their speed grows by one every frame).
constexpr int kArrivalFrame = 62;

// Base of the plain tests and of the per-library ones below, which is why the build is a
// constructor argument; the plain tests take the default.
class BarrierMotionTest : public BarrierTest {
 protected:
  explicit BarrierMotionTest(const BuildDescriptor& build = kSelaRuzareraBuild) : BarrierTest(build) {
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [](PPCContext& ctx, uint8_t*) { ctx.r3 = kAim; });
  }
  // A barrier whose end pieces have both arrived and whose chain switch is
  // on and about to fire; end piece 1 at (0, y1), end piece 2 at (240, y2).
  void MakeFiringChain(uint32_t mode, uint8_t state, int32_t y1, int32_t y2) {
    // The init has to come first because it writes these same words. It leaves the rise words at
    // 0, so the next update keeps the pieces at the heights set here.
    MakeBarrier(mode, state);
    SetChildWord(kState, 1);
    SetChildWord(kArrived, 1);
    SetChildWord(kArrived + 4, 1);
    SetChildWord(kEnd1, 0);
    SetChildWord(kEnd1 + 4, static_cast<uint32_t>(y1));
    SetChildWord(kEnd2, 240 * kPixel);
    SetChildWord(kEnd2 + 4, static_cast<uint32_t>(y2));
    // The switch on with its countdown at 0 makes a volley due on the next frame. A pair count of
    // 0 in word 220 keeps mode 2's pairs from firing where the library counts them.
    SetChildWord(172, 4);
    SetChildWord(164, 0);
    SetChildWord(220, 0);
  }
  // Drawn by the init, 256 to 288 for side flag 0, so the expected directions are stated relative
  // to it.
  uint32_t heading() { return ChildWord(340); }
  // The frames (counted from 1) on which `routine` was called, once per call.
  std::vector<int> FramesCalling(CodeSymbol routine, int frames) {
    std::vector<int> out;
    for (int f = 1; f <= frames; ++f) {
      // Only the growth of the list during the frame counts, so calls recorded earlier do no harm.
      // Two calls on frame 7 give 7, 7.
      const size_t before = CallsOf(routine).size();
      Frame();
      for (size_t i = before; i < CallsOf(routine).size(); ++i) out.push_back(f);
    }
    return out;
  }
};

TEST_F(BarrierMotionTest, EndPiecesRunToTheirEdgesFasterEveryFrameAndRiseOnceThere) {
  MakeBarrier(0);
  RunStraight();
  Frame();
  // The sine table holds -4096 at 384 and +4096 at 128, so at speed 1 each piece moves a sixteenth
  // of a pixel outward.
  EXPECT_EQ(W(kEnd1), kParentX - 4096);
  EXPECT_EQ(W(kEnd2), kParentX + 4096);
  EXPECT_EQ(W(36), 1);
  // After n frames a piece has gone n(n+1)/2 sixteenths of a pixel. The edge is 120 pixels away,
  // or 1920 sixteenths: frame 61 reaches 1891 and frame 62 reaches 1953. The piece is then put
  // exactly on the edge, as the checks after the next frame show.
  Frames(kArrivalFrame - 2);
  EXPECT_EQ(W(kArrived), 0);
  EXPECT_EQ(W(kState), 0);
  Frame();
  EXPECT_EQ(W(kEnd1), 0);
  EXPECT_EQ(W(kEnd2), 240 * kPixel);
  for (uint32_t e = 0; e < 2; ++e) {
    // Arrival clears the run speed and puts one growth into the rise word; the height itself first
    // changes on the next frame.
    EXPECT_EQ(W(36 + 4 * e), 0);
    EXPECT_EQ(W(kArrived + 4 * e), 1);
    EXPECT_EQ(W(kRise + 4 * e), kAimedGrowth);
  }
  EXPECT_EQ(W(kState), 1);
  EXPECT_EQ(W(kPhase), 0);

  Frame();
  // The update subtracts the rise speed before the motion routine adds to it, so the first step is
  // one growth although the word already holds two.
  EXPECT_EQ(W(kEnd1 + 4), kStartY - kAimedGrowth);
  EXPECT_EQ(W(kRise), 2 * kAimedGrowth);
  EXPECT_EQ(W(kPhase), 5);
  // The phase wraps within 0..255.
  SetChildWord(kPhase, 253);
  Frame();
  // 253 + 5 = 258, and 258 - 256 = 2.
  EXPECT_EQ(W(kPhase), 2);
}

TEST_F(BarrierMotionTest, OneEndPieceRisesWhileTheOtherStillRuns) {
  MakeBarrier(1);
  RunStraight();
  SetChildWord(kEnd1, 60 * kPixel);
  SetChildWord(kEnd2, 60 * kPixel);
  // End piece 1 has 60 pixels to go (frame 44), end piece 2 180 (frame 76).
  Frames(50);
  EXPECT_EQ(W(kArrived), 1);
  EXPECT_EQ(W(kArrived + 4), 0);
  EXPECT_EQ(W(kState), 0);
  // Frames 44 to 50 each add one growth, the arrival frame included, which makes 7.
  EXPECT_EQ(W(kRise), 7 * kGrowth);
  EXPECT_EQ(W(kRise + 4), 0);
  EXPECT_LT(W(kEnd1 + 4), kStartY);
  EXPECT_EQ(W(kEnd2 + 4), kStartY);
  Frames(26);
  EXPECT_EQ(W(kArrived + 4), 1);
  // The state word turns to 1 with the second arrival, on frame 50 + 26 = 76, not with the first.
  EXPECT_EQ(W(kState), 1);
}

// Mode 1's 300 a frame goes to counter A of the frame tallies, the load
// counter that the frame slowdown estimate reads.
TEST_F(BarrierMotionTest, AnEndPieceThatNeverArrivesKeepsTheBarrierWhileMode1Accumulates) {
  MakeBarrier(1);
  SetChildWord(kRunDirection, 0);  // straight down: never at an edge
  SetWord(sym::FrameTallies, 1000, kObjectLoadTally);
  // Far longer than a mode 1 barrier lasts when its pieces do arrive: from this start it is gone
  // by about frame 170.
  Frames(400);
  EXPECT_FALSE(Enlisted());
  EXPECT_EQ(W(kRise), 0);
  EXPECT_EQ(WordAt(sym::FrameTallies, kObjectLoadTally), 1000u + 400 * 300);
}

TEST_F(BarrierMotionTest, Mode0FiresEightAimedVolleysEveryThirdFrameWhileSpreading) {
  struct Row {
    uint8_t state;
    int32_t first_speed, step;
  };
  // The state byte picks the speeds: 0, 6 and so on to 42 when set, -15, -12 and so on to 6 when
  // clear.
  for (const Row& row : {Row{1, 0, 6}, Row{0, -15, 3}}) {
    SCOPED_TRACE(static_cast<int>(row.state));
    MakeBarrier(0, row.state);
    RunStraight();
    ClearCalls();
    const std::vector<int> frames = FramesCalling(sym::FireEnemyBulletChecked, 80);
    std::vector<int> expected;
    // Two shots on each of frames 1, 4 and so on to 22. The 80 frames run on past the arrival on
    // frame 62 to show that nothing follows.
    for (int v = 0; v < 8; ++v) expected.insert(expected.end(), {1 + 3 * v, 1 + 3 * v});
    EXPECT_EQ(frames, expected);
    const auto aims = CallsOf(sym::AimAtTargetPlayer);
    const auto shots = CallsOf(sym::FireEnemyBulletChecked);
    ASSERT_EQ(aims.size(), 16u);
    ASSERT_EQ(shots.size(), 16u);
    for (size_t i = 0; i < shots.size(); ++i) {
      SCOPED_TRACE(i);
      // End piece 2 first, then end piece 1, each aimed from where it is.
      EXPECT_EQ(aims[i].r[0], child());
      // The shot has one more argument ahead of the position than the aim call, so the same x and
      // y sit one register later.
      EXPECT_EQ(shots[i].r[2], aims[i].r[1]);
      EXPECT_EQ(shots[i].r[3], aims[i].r[2]);
      EXPECT_EQ(static_cast<int32_t>(shots[i].r[2]) > kParentX, i % 2 == 0);
      EXPECT_EQ(shots[i].r[0], child());
      EXPECT_EQ(shots[i].r[1], 40u);
      EXPECT_EQ(static_cast<int32_t>(shots[i].r[4]), row.first_speed + row.step * static_cast<int32_t>(i / 2));
      EXPECT_EQ(shots[i].r[5], kAim);
      EXPECT_EQ(shots[i].r[6], 0u);
    }
    // Word 196 holds the volleys still to come, 8 after the init.
    EXPECT_EQ(W(196), 0);
    EXPECT_TRUE(CallsOf(sym::AllocBullet).empty());
  }
}

TEST_F(BarrierMotionTest, Mode0VolleysLeftWhenBothEndPiecesArriveAreNeverFired) {
  MakeBarrier(0);
  RunStraight();
  SetChildWord(kEnd1, kPixel);
  SetChildWord(kEnd2, 239 * kPixel);
  ClearCalls();
  // Both arrive on frame 6, after the volleys of frames 1 and 4.
  Frames(100);
  // One pixel is 16 sixteenths; frame 5 reaches 15 and frame 6 reaches 21. Two volleys of two
  // shots make 4, and 8 - 2 leaves 6 unfired.
  EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).size(), 4u);
  EXPECT_EQ(W(196), 6);
}

TEST_F(BarrierMotionTest, Mode1StreamsEverySixthFrameAndTurnsThemWithTheStateByteClearToo) {
  for (uint8_t state : {1, 0}) {
    SCOPED_TRACE(static_cast<int>(state));
    MakeBarrier(1, state);
    RunStraight();
    ClearCalls();
    // The ninth arguments are a list of their own, emptied here so that index i means the same
    // shot in both lists.
    ninth_arguments.clear();
    const std::vector<int> frames = FramesCalling(sym::FireEnemyBullet, 20);
    EXPECT_EQ(frames, state ? (std::vector<int>{1, 1, 7, 7, 13, 13, 19, 19}) : std::vector<int>{});
    // The direction turns by 16 on frames 1, 7, 13 and 19 even when the state byte holds the shots
    // back. It isn't wrapped to 512: a heading of 256 ends at 576.
    EXPECT_EQ(ChildWord(188), heading() + 256 + 4 * 16);
    if (!state) continue;
    const auto shots = CallsOf(sym::FireEnemyBullet);
    for (size_t i = 0; i < shots.size(); ++i) {
      SCOPED_TRACE(i);
      const int32_t d = static_cast<int32_t>(heading() + 256 + 16 * (i / 2));
      EXPECT_EQ(shots[i].r[1], 59u);
      EXPECT_EQ(static_cast<int32_t>(shots[i].r[2]) > kParentX, i % 2 == 0);
      EXPECT_EQ(static_cast<int32_t>(shots[i].r[4]), -28);
      // End piece 1 fires the mirror image of end piece 2's direction.
      EXPECT_EQ(static_cast<int32_t>(shots[i].r[5]), i % 2 == 0 ? d : -d);
      EXPECT_EQ(shots[i].r[6], 4u);
      EXPECT_EQ(shots[i].r[7], 128u);
      EXPECT_EQ(ninth_arguments[i], 1u);
    }
  }
}

TEST_F(BarrierMotionTest, Mode1ChainFiresAfter73FramesLowEnoughThenEveryFifthFrame) {
  // Starts the pieces at 264 pixels instead of 114. By the end of the delay 72 rising frames have
  // added 72 * 73 / 2 = 2628 growths, about 80 pixels, so the chain is still near 184; from 114 it
  // would be near 34.
  Poke<int32_t>(parent_work() + 12, 200 * kPixel);
  MakeBarrier(1);
  RunStraight();
  ClearCalls();
  DirtyStack();
  const std::vector<int> frames = FramesCalling(sym::AllocBullet, kArrivalFrame + 72 + 6);
  // The delay counts from the arrival frame on: 73 frames, then the switch
  // is on, and the next frame brings the first volley.
  const int first = kArrivalFrame + 73;
  // One shot for each of the five links, on frames 135 and 140; 140 is also the last frame run.
  EXPECT_EQ(frames, (std::vector<int>{first, first, first, first, first, first + 5, first + 5,
                                      first + 5, first + 5, first + 5}));
  const auto bullets = CallsOf(sym::AllocBullet);
  for (const auto& bullet : bullets) {
    EXPECT_EQ(bullet.r[0], 25u);
    EXPECT_EQ(static_cast<int32_t>(bullet.r[3]), -31);
    EXPECT_EQ(bullet.r[4], heading() + 512);
  }
  ASSERT_EQ(templates.size(), bullets.size());
  std::vector<uint32_t> expected(18, 0);
  expected[0] = child();
  // Word 0 is the barrier and the other 17 words are 0, although DirtyStack ran first.
  EXPECT_EQ(templates[0], expected);
}

TEST_F(BarrierMotionTest, AChainThatRisesAboveTheLineFirstNeverFires) {
  MakeBarrier(1);
  RunStraight();
  ClearCalls();
  // Long enough to leave the view: from 114 to -64 is 178 pixels, or 108 rising frames after the
  // arrival on frame 62.
  Frames(400);
  EXPECT_TRUE(Enlisted());
  EXPECT_TRUE(CallsOf(sym::AllocBullet).empty());
  // The switch never came on, so it was the height that stopped the chain during its delay.
  EXPECT_EQ(W(172), 0);
}

TEST_F(BarrierMotionTest, Mode1ChainShotsFollowTheHeightRuleAndTheNoFireWord) {
  struct Row {
    const char* what;
    uint8_t state;
    bool no_fire;
    size_t shots;
  };
  // End piece 2 at y 200, end piece 1 at 100: the five links at 200, 180,
  // 160, 140 and 120.
  for (const Row& row : {Row{"state byte set", 1, false, 5}, Row{"state byte clear", 0, false, 3},
                         Row{"no-fire word", 1, true, 0}}) {
    SCOPED_TRACE(row.what);
    // Phase 0 and a difference of 100 pixels over five links give steps of 20. With the state byte
    // clear the links at 200, 180 and 160 fire, and those at 140 and 120 are too high.
    MakeFiringChain(1, row.state, 100 * kPixel, 200 * kPixel);
    SetWord(sym::NoFireTimer, row.no_fire ? 1 : 0);
    ClearCalls();
    Frame();
    const auto bullets = CallsOf(sym::AllocBullet);
    ASSERT_EQ(bullets.size(), row.shots);
    for (size_t k = 0; k < bullets.size(); ++k) {
      EXPECT_EQ(static_cast<int32_t>(bullets[k].r[2]), (200 - 20 * static_cast<int32_t>(k)) * kPixel);
    }
  }
}

TEST_F(BarrierMotionTest, Mode2StreamsByTheStateByte) {
  struct Row {
    uint8_t state;
    CodeSymbol routine;
    std::vector<int> frames;
    int32_t turn;
  };
  const Row rows[] = {
      {1, sym::FireEnemyBullet, {8, 8, 11, 11, 14, 14, 17, 17, 20, 20}, 3},
      {0, sym::FireEnemyBulletVariant8, {17, 17}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.state));
    MakeBarrier(2, row.state);
    RunStraight();
    ClearCalls();
    ninth_arguments.clear();
    // The first countdown is 7 or 16, hence frame 8 or 17. The gap is the period plus one: 3
    // frames with the byte set, 5 with it clear, which puts the next pair on frame 22, past the 20
    // run here.
    EXPECT_EQ(FramesCalling(row.routine, 20), row.frames);
    const auto shots = CallsOf(row.routine);
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots[0].r[1], 59u);
    EXPECT_EQ(static_cast<int32_t>(shots[0].r[5]), static_cast<int32_t>(heading() + 256));
    EXPECT_EQ(static_cast<int32_t>(shots[1].r[5]), -static_cast<int32_t>(heading() + 256));
    EXPECT_EQ(ninth_arguments[0], static_cast<uint32_t>(-2));
    // One turn for each pair of shots: 5 * 3 = 15 with the byte set, 1 * 2 = 2 with it clear.
    EXPECT_EQ(ChildWord(188), heading() + 256 + row.turn * static_cast<uint32_t>(row.frames.size() / 2));
  }
}

TEST_F(BarrierMotionTest, Mode2DrawsPairDirectionsAtArrivalAndFiresOnePairOnceRisen) {
  struct Row {
    uint8_t state;
    CodeSymbol routine;
    int32_t speed;
    uint32_t a, b;
  };
  for (const Row& row : {Row{1, sym::FireEnemyBullet, -32, 64, 8}, Row{0, sym::FireEnemyBulletVariant8, -24, 16, 32}}) {
    SCOPED_TRACE(static_cast<int>(row.state));
    MakeBarrier(2, row.state);
    RunStraight();
    Frames(kArrivalFrame - 1);
    // Taken right before the arrival frame, so the two draws checked below are the arrival's own.
    const uint32_t seed = Seed();
    Frame();
    EXPECT_EQ(Seed(), SeedAfter(seed, 2));
    EXPECT_EQ(ChildWord(208), (SeedAfter(seed, 1) >> 16) % 512);
    EXPECT_EQ(ChildWord(212), (SeedAfter(seed, 2) >> 16) % 512);
    ClearCalls();
    ninth_arguments.clear();
    const uint32_t x1 = ChildWord(kEnd1), x2 = ChildWord(kEnd2);
    Frames(100);
    std::vector<xrt::testkit::RecordedCall> pairs;
    for (const auto& call : CallsOf(row.routine)) {
      // The streams pass 59 in this register and the risen pairs 58.
      if (call.r[1] == 58) pairs.push_back(call);
    }
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].r[2], x1 + 4 * kPixel);
    EXPECT_EQ(pairs[1].r[2], x2 - 4 * kPixel);
    for (uint32_t e = 0; e < 2; ++e) {
      EXPECT_EQ(static_cast<int32_t>(pairs[e].r[4]), row.speed);
      EXPECT_EQ(pairs[e].r[5], ChildWord(208 + 4 * e));
      EXPECT_EQ(pairs[e].r[6], row.a);
      EXPECT_EQ(pairs[e].r[7], row.b);
    }
    // The single pair moves the speed word from -16 to -24 and uses up the count of 1; the 100
    // frames would show a second one.
    EXPECT_EQ(W(216), -24);
    EXPECT_EQ(W(220), 0);
  }
}

TEST_F(BarrierMotionTest, Mode2ChainFiresDoubleVolleysOnlyWithTheStateByteSet) {
  for (uint8_t state : {1, 0}) {
    SCOPED_TRACE(static_cast<int>(state));
    MakeFiringChain(2, state, 150 * kPixel, 150 * kPixel);
    ClearCalls();
    Frame();
    const auto shots = CallsOf(sym::FireEnemyBulletChecked);
    // Seven links with two shots each, the slower number first in each couple: -31, then -35. With
    // the byte clear no shot leaves, yet the countdown checked below restarts.
    ASSERT_EQ(shots.size(), state ? 2 * 7u : 0u);
    for (size_t i = 0; i < shots.size(); ++i) {
      EXPECT_EQ(shots[i].r[1], 25u);
      EXPECT_EQ(static_cast<int32_t>(shots[i].r[4]), i % 2 == 0 ? -31 : -35);
      EXPECT_EQ(shots[i].r[5], heading() + 512);
      EXPECT_EQ(shots[i].r[6], 0u);
    }
    EXPECT_TRUE(CallsOf(sym::AllocBullet).empty());
    // The switch stays on and the countdown starts again.
    EXPECT_EQ(W(172), 4);
    EXPECT_EQ(W(164), 4);
  }
}

TEST_F(BarrierMotionTest, Mode2WithTheStateByteClearRisesSlowerAndStartsTheChainHigher) {
  struct Row {
    uint8_t state;
    int32_t rise;
    int32_t middle;  // the chain's middle
    bool counts;
  };
  // The two rows at 80 pixels differ in the state byte alone: set, the chain is already too high
  // to count down; clear, it still counts.
  const Row rows[] = {{1, kGrowth, 80 * kPixel, false}, {0, kSoftGrowth, 80 * kPixel, true},
                      {1, kGrowth, 96 * kPixel, true}, {0, kSoftGrowth, 64 * kPixel - 1, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.middle);
    MakeFiringChain(2, row.state, row.middle, row.middle);
    // The delay runs while the switch is off, so the switch turned on by the helper is undone.
    SetChildWord(172, 0);
    const int32_t delay = W(156);
    Frame();
    EXPECT_EQ(W(kRise), row.rise);
    EXPECT_EQ(W(156), row.counts ? delay - 1 : delay);
  }
}

// A row per library: the base library's state-byte rules against the
// direct shots of the others, and the library that keeps no pair count.
class BarrierMotionBuildTest : public BarrierMotionTest,
                               public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  BarrierMotionBuildTest() : BarrierMotionTest(*GetParam()) {}
  // True for the library whose firing depends on the state byte; it decides the expected values in
  // the tests below.
  bool base() { return GetParam()->player_state_fire_rules; }
};

TEST_P(BarrierMotionBuildTest, Mode0FiresThroughTheCheckedRoutineOrDirectly) {
  MakeBarrier(0, 0);
  RunStraight();
  ClearCalls();
  Frames(4);
  const auto direct = CallsOf(sym::AllocBullet);
  const auto checked = CallsOf(sym::FireEnemyBulletChecked);
  // Frames 1 and 4 fire two shots each, through one routine or the other but not both.
  const auto& shots = base() ? checked : direct;
  EXPECT_EQ(shots.size(), 4u);
  EXPECT_EQ((base() ? direct : checked).size(), 0u);
  if (base()) return;
  // Without the state byte's rules the speeds are those of the set byte.
  EXPECT_EQ(direct[0].r[0], 40u);
  EXPECT_EQ(direct[0].r[3], 0u);
  EXPECT_EQ(direct[2].r[3], 6u);
  EXPECT_EQ(direct[0].r[4], kAim);
  ASSERT_EQ(templates.size(), 4u);
  EXPECT_EQ(templates[0][0], child());

  SetWord(sym::NoFireTimer, 1);
  ClearCalls();
  Frames(3);
  EXPECT_TRUE(CallsOf(sym::AllocBullet).empty());
  // The speed goes on growing while the no-fire word is set: the volleys of frames 1, 4 and 7 add
  // 6 each, though the third fired nothing.
  EXPECT_EQ(W(192), 18);
}

TEST_P(BarrierMotionBuildTest, Mode1StreamsAndChainShotsIgnoreTheStateByteOutsideTheBase) {
  MakeBarrier(1, 0);
  RunStraight();
  ClearCalls();
  Frame();
  EXPECT_EQ(CallsOf(sym::FireEnemyBullet).size(), base() ? 0u : 2u);

  MakeFiringChain(1, 0, 100 * kPixel, 200 * kPixel);
  ClearCalls();
  Frame();
  EXPECT_EQ(CallsOf(sym::AllocBullet).size(), base() ? 3u : 5u);
}

TEST_P(BarrierMotionBuildTest, Mode2ChainRiseAndStreamsOutsideTheBaseAreThoseOfTheSetByte) {
  MakeFiringChain(2, 0, 150 * kPixel, 150 * kPixel);
  ClearCalls();
  Frame();
  EXPECT_EQ(W(kRise), base() ? kSoftGrowth : kGrowth);
  EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).size(), 0u);
  const auto direct = CallsOf(sym::AllocBullet);
  // Outside the base each of the seven links fires once, without the second shot at -35.
  ASSERT_EQ(direct.size(), base() ? 0u : 7u);
  for (const auto& bullet : direct) {
    EXPECT_EQ(bullet.r[0], 25u);
    EXPECT_EQ(static_cast<int32_t>(bullet.r[3]), -31);
  }

  MakeBarrier(2, 0);
  RunStraight();
  ClearCalls();
  // Long enough for the base's first pair with the byte clear, on frame 17.
  Frames(20);
  EXPECT_EQ(CallsOf(sym::FireEnemyBulletVariant8).empty(), !base());
  EXPECT_EQ(CallsOf(sym::FireEnemyBullet).empty(), base());
}

TEST_P(BarrierMotionBuildTest, Mode2RisenPairsByTheLibrarysPairRule) {
  const bool counts = GetParam()->barrier_counts_pairs;
  MakeBarrier(2, 1);
  RunStraight();
  Frames(kArrivalFrame);
  ClearCalls();
  ninth_arguments.clear();
  const std::vector<int> frames = FramesCalling(sym::FireEnemyBullet, 70);
  // Without a count the pairs go on every 33 frames, the period of 32 plus one, at speeds -16, -24
  // and -32. With a count there is one pair.
  EXPECT_EQ(frames, counts ? (std::vector<int>{1, 1}) : (std::vector<int>{1, 1, 34, 34, 67, 67}));
  const auto pairs = CallsOf(sym::FireEnemyBullet);
  for (size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pairs[i].r[1], 58u);
    const int32_t speed = counts ? -32 : -16 - 8 * static_cast<int32_t>(i / 2);
    EXPECT_EQ(static_cast<int32_t>(pairs[i].r[4]), speed);
    EXPECT_EQ(pairs[i].r[6], counts ? 64u : 32u);
    EXPECT_EQ(pairs[i].r[7], counts ? 8u : 16u);
    EXPECT_EQ(ninth_arguments[i], counts ? 1u : static_cast<uint32_t>(-1));
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, BarrierMotionBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
