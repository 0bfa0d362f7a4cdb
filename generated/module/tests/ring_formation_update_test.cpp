// The fourth character's sixteen-piece formation frame: the end test with
// its bursts, the centre's move, the ring's layout and spin, the window,
// the hit flash and the animation.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kDamage = 0, kX = 16, kY = 20, kFrameCountdown = 36, kFrameLength = 40, kFrame = 44,
                   kSpeed = 52, kHeading = 68, kLayer = 120, kEntry = 124, kTint = 128, kHitFrames = 132,
                   kPieces = 168, kSpin = 744, kRadius = 764, kGuard = 776;
// An offset into the parent, not into the work area. A nonzero word there ends the formation.
constexpr uint32_t kEndWord = 35156;
// One pixel in 16.16 fixed point.
constexpr int32_t kUnit = 0x10000;

class RingFormationUpdateTest : public ModuleTest {
 protected:
  // Builds a formation that survives an update: a live entry with two chained nodes, a centre
  // inside the window and a radius of 40. The sine table has 512 steps to a turn and a peak of
  // 4096; the expectations read the same table, so they do not depend on that scale.
  RingFormationUpdateTest() : ModuleTest(kVostikNormalBuild) {
    for (uint32_t a = 0; a < 512; ++a) {
      SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(4096 * std::sin(a * std::numbers::pi / 256)))), a);
    }
    SetWord(sym::GameBlockPointer, game_);
    // Calls to these routines are recorded and their own work is not done, so the radius stays at
    // 40 while the frame is tested. The growth has its own test below.
    for (CodeSymbol s : {sym::FormationStateStep, sym::FormationPieceBurst, sym::EnlistObject}) {
      RegisterRoutine(ThisImage(), s);
    }
    Poke<uint32_t>(object_ + 2304, work_);
    Poke<int32_t>(object_ + 100, 2);  // window index 1
    // Word 0 of the work area holds the parent's address, through which the update reaches
    // kEndWord.
    Poke<uint32_t>(work_ + kDamage, parent_);
    Poke<int32_t>(work_ + kX, 120 * kUnit);
    Poke<int32_t>(work_ + kY, 100 * kUnit);
    Poke<uint32_t>(work_ + kLayer, 2);
    Poke<uint32_t>(work_ + kEntry, entry_);
    Poke<uint32_t>(entry_ + 8, 1);
    // The entry links to its first node at +28, and each node links to the next by its first word;
    // the update has to follow the chain to see hits on the second node.
    Poke<uint32_t>(entry_ + 28, node_a_);
    Poke<uint32_t>(node_a_, node_b_);
    Poke<int32_t>(work_ + kRadius, 40);
  }
  // The frame as the object list runs it, through the update the ring's
  // init stores.
  void Update() { Call(sym::SegmentRingUpdate, object_); }
  int32_t Work(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  // Reduces the angle itself, so callers can pass sums such as a + 128 that run past 511.
  int32_t Sine(uint32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, a & 511)); }
  // Sixteen pieces of 36 bytes fill 168 to 743, right up to kSpin at 744.
  uint32_t Piece(uint32_t i) { return work_ + kPieces + 36 * i; }

  // These blocks are allocated after the base class is built and before the constructor's body
  // runs, which is why the body can already link them together.
  uint32_t game_ = Alloc(4096);
  uint32_t object_ = Alloc(2400);
  uint32_t work_ = Alloc(1024);
  // Large enough to hold the word at kEndWord, 35156.
  uint32_t parent_ = Alloc(35200);
  uint32_t entry_ = Alloc(64);
  uint32_t node_a_ = Alloc(64), node_b_ = Alloc(64);
};

TEST_F(RingFormationUpdateTest, MovesTheCentreAndLaysOutEveryPiece) {
  Poke<int32_t>(work_ + kSpeed, 3);
  Poke<uint32_t>(work_ + kHeading, 0x200 + 100);  // low 9 bits used
  // The last value before the wrap. The pieces are laid out with 511, and only then does the spin
  // step on to 0.
  Poke<int32_t>(work_ + kSpin, 511);
  Poke<int32_t>(game_ + 204 + 4 * 2, 0x8000);  // layer 2's scroll
  Update();
  // The scroll of half a pixel is added to X alone. Y takes the sine a quarter turn further on,
  // 100 + 128 = 228.
  const int32_t x = 120 * kUnit + 0x8000 + Sine(100) * 3;
  const int32_t y = 100 * kUnit + Sine(228) * 3;
  EXPECT_EQ(Work(kX), x);
  EXPECT_EQ(Work(kY), y);
  for (uint32_t i = 0; i < 16; ++i) {
    // 512 / 16 = 32 units between neighbours. Piece 0 lands on (612 + 511) & 511 = 99 and piece 15
    // on 67.
    const uint32_t a = (0x200 + 100 + 511 + 32 * i) & 511;
    EXPECT_EQ(Peek<int32_t>(Piece(i) + 4), static_cast<int32_t>(a)) << i;
    EXPECT_EQ(Peek<int32_t>(Piece(i) + 8), Sine(a) * 40) << i;
    EXPECT_EQ(Peek<int32_t>(Piece(i) + 12), Sine(a + 128) * 40) << i;
    // Words +8 and +12 are offsets from the centre, +16 and +20 positions. The positions use the
    // centre after this frame's move, so the move must come before the layout.
    EXPECT_EQ(Peek<int32_t>(Piece(i) + 16), x + Sine(a) * 40) << i;
    EXPECT_EQ(Peek<int32_t>(Piece(i) + 20), y + Sine(a + 128) * 40) << i;
  }
  EXPECT_EQ(Work(kSpin), 0);  // the spin wraps
  EXPECT_EQ(CallsOf(sym::FormationStateStep).size(), 1u);
  EXPECT_TRUE(CallsOf(sym::EnlistObject).empty());
  // A frozen scroll moves only along the heading.
  SetWord(sym::ModulePauseWord, 1);
  Update();
  EXPECT_EQ(Work(kX), x + Sine(100) * 3);
}

TEST_F(RingFormationUpdateTest, SpinTurnsOnceEvery512Frames) {
  Poke<int32_t>(work_ + kSpin, 7);
  // One unit a frame: 7 climbs to 511, wraps to 0 and is back at 7 after 512 updates.
  for (int i = 0; i < 512; ++i) Update();
  EXPECT_EQ(Work(kSpin), 7);
}

TEST_F(RingFormationUpdateTest, EndingBurstsAllSixteenPiecesAndLeaves) {
  struct Row {
    const char* name;
    uint32_t end_word, player_0, player_1;
  };
  const Row rows[] = {{"parent ends it", 1, 0, 0}, {"first player's unit", 0, 1, 0}, {"second player's unit", 0, 0, 1}};
  for (const Row& r : rows) {
    // Every row writes all three words, which clears the trigger left by the row before, and
    // switches the entry on again.
    Poke<uint32_t>(parent_ + kEndWord, r.end_word);
    Poke<uint32_t>(game_ + 1448 + 12, r.player_0);
    Poke<uint32_t>(game_ + 1644 + 12, r.player_1);
    Poke<uint32_t>(entry_ + 8, 1);
    // Recorded calls pile up over the rows, so each row is judged by the difference.
    const size_t bursts = CallsOf(sym::FormationPieceBurst).size();
    const size_t steps = CallsOf(sym::FormationStateStep).size();
    Update();
    const auto calls = CallsOf(sym::FormationPieceBurst);
    ASSERT_EQ(calls.size() - bursts, 16u) << r.name;
    for (uint32_t i = 0; i < 16; ++i) {
      EXPECT_EQ(calls[bursts + i].r[0], work_);
      EXPECT_EQ(calls[bursts + i].r[1], Piece(i));
      EXPECT_EQ(calls[bursts + i].r[2], i);
    }
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u) << r.name;
    // The frame that ends the formation does not run the state step any more.
    EXPECT_EQ(CallsOf(sym::FormationStateStep).size(), steps) << r.name;
    EXPECT_EQ(CallsOf(sym::EnlistObject).back().r[0], object_);
  }
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 3u);
}

// The window, with window index 1's offset added to x: strict bounds on
// both sides; leaving it removes the formation without bursts.
TEST_F(RingFormationUpdateTest, LeavingTheWindowRemovesWithoutBursts) {
  // With 10 pixels added, the X limits of -104 and 344 show up at -114 and 334 in the rows. Y has
  // no such offset and is held between -64 and 384.
  Poke<int32_t>(game_ + 220 + 4 * 1, 10 * kUnit);
  struct Row {
    int32_t x, y;
    bool inside;
  };
  // Each limit is tried exactly, where the formation leaves, and one fixed-point step inside,
  // where it stays.
  const Row rows[] = {{0, 100 * kUnit, true},
                      {-114 * kUnit + 1, 100 * kUnit, true},  {-114 * kUnit, 100 * kUnit, false},
                      {334 * kUnit - 1, 100 * kUnit, true},   {334 * kUnit, 100 * kUnit, false},
                      {0, -64 * kUnit + 1, true},               {0, -64 * kUnit, false},
                      {0, 384 * kUnit - 1, true},               {0, 384 * kUnit, false}};
  for (const Row& r : rows) {
    Poke<int32_t>(work_ + kX, r.x);
    Poke<int32_t>(work_ + kY, r.y);
    Poke<uint32_t>(entry_ + 8, 1);
    const size_t removed = CallsOf(sym::EnlistObject).size();
    Update();
    EXPECT_EQ(CallsOf(sym::EnlistObject).size() - removed, r.inside ? 0u : 1u) << r.x << " " << r.y;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.inside ? 1u : 0u);
  }
  EXPECT_TRUE(CallsOf(sym::FormationPieceBurst).empty());
}

TEST_F(RingFormationUpdateTest, HitsOnConsecutiveFramesAlternateTheTint) {
  const uint32_t expected[] = {0x808080, 0xC0C000, 0x808080, 0xC0C000};
  for (uint32_t frame = 0; frame < 4; ++frame) {
    // Even frames hit the first node and odd frames the second, with different flag bits, so
    // either node and either bit has to count as a hit.
    Poke<uint32_t>(frame % 2 == 0 ? node_a_ + 20 : node_b_ + 20, frame % 2 == 0 ? 0x400 : 0x1);
    Update();
    // The count of hit frames picks the colour: the first hit is shown plain, the second tinted,
    // and so on. The update also clears the flags, so one hit is not counted again on the next
    // frame.
    EXPECT_EQ(Peek<uint32_t>(work_ + kTint), expected[frame]) << frame;
    EXPECT_EQ(Peek<uint32_t>(node_a_ + 20), 0u);
    EXPECT_EQ(Peek<uint32_t>(node_b_ + 20), 0u);
  }
  EXPECT_EQ(Peek<uint32_t>(work_ + kHitFrames), 4u);
  // Flags outside the mask, or none: plain.
  Poke<uint32_t>(node_a_ + 20, 0x1000);
  // A flag that does not count brings the plain tint back and leaves the count at 4, so the
  // alternation would resume where it stopped.
  Update();
  EXPECT_EQ(Peek<uint32_t>(work_ + kTint), 0x808080u);
  EXPECT_EQ(Peek<uint32_t>(work_ + kHitFrames), 4u);
  // Without a collision entry nothing of the flash is touched.
  Poke<uint32_t>(work_ + kEntry, 0);
  Poke<uint32_t>(work_ + kTint, 0x123456);
  Update();
  EXPECT_EQ(Peek<uint32_t>(work_ + kTint), 0x123456u);
}

TEST_F(RingFormationUpdateTest, GuardCountdownAndAnimation) {
  Poke<int32_t>(work_ + kGuard, 2);
  Poke<int32_t>(work_ + kFrameCountdown, 0);
  Poke<int32_t>(work_ + kFrameLength, 1);
  Poke<int32_t>(work_ + kFrame, 22);
  // A length of 1 holds each frame for two updates. The countdown of 0 moves 22 to 23 at once and
  // is reloaded, the next update uses it up, and the third wraps from 23 to 0.
  const int32_t frames[] = {23, 23, 0, 0, 1};
  const int32_t guards[] = {1, 0, 0, 0, 0};
  for (int k = 0; k < 5; ++k) {
    Update();
    EXPECT_EQ(Work(kFrame), frames[k]) << k;
    EXPECT_EQ(Work(kGuard), guards[k]) << k;
  }
  // A negative guard word is lifted to 0.
  Poke<int32_t>(work_ + kGuard, -5);
  Update();
  EXPECT_EQ(Work(kGuard), 0);
}

// The ring's growth on this work area: state +112, radius +764 up to +768,
// speed +52 up to +56 (not in mode 2, word +772), the centre's Y, and the
// grown ring's speed countdown +60 with its period +64.
TEST_F(RingFormationUpdateTest, TheStateStepGrowsTheRing) {
  // The radius grows by 8 and stops at the full radius. State 0 is left only when the step goes
  // past it: 92 + 8 = 100 stays, 93 + 8 = 101 is cut to 100 and moves on. A centre above the
  // screen moves on early, so state 1 still has to finish the growth. There the speed rises by 1
  // when the countdown is out, even beyond the top speed.
  constexpr uint32_t kState = 112, kTop = 56, kCountdown = 60, kPeriod = 64, kFull = 768, kMode = 772;
  const struct {
    const char* name;
    uint32_t state, mode;
    int32_t radius, speed, countdown, y;
    uint32_t state_after;
    int32_t radius_after, speed_after, countdown_after;
  } rows[] = {
      {"growing", 0, 0, 40, 3, 5, 100, 0, 48, 4, 5},
      {"growing to the full radius", 0, 0, 92, 3, 5, 100, 0, 100, 4, 5},
      {"past the full radius", 0, 0, 93, 3, 5, 100, 1, 100, 4, 5},
      {"at the top speed", 0, 0, 40, 6, 5, 100, 0, 48, 6, 5},
      {"mode 2 keeps the speed", 0, 2, 40, 3, 5, 100, 0, 48, 3, 5},
      {"centre above the screen", 0, 0, 40, 3, 5, -1, 1, 48, 4, 5},
      {"grown, countdown running", 1, 0, 96, 3, 1, 100, 1, 100, 3, 0},
      {"grown, countdown out", 1, 0, 96, 9, 0, 100, 1, 100, 10, 7},
      {"other state", 2, 0, 40, 3, 0, -1, 2, 40, 3, 0},
  };
  // The fixture only records calls to the growth step, so the module's own routine has to be put
  // back before it can be tested.
  UseModuleRoutine(sym::SegmentRingGrow);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Poke<uint32_t>(work_ + kState, row.state);
    Poke<uint32_t>(work_ + kMode, row.mode);
    Poke<int32_t>(work_ + kRadius, row.radius);
    Poke<int32_t>(work_ + kFull, 100);
    Poke<int32_t>(work_ + kSpeed, row.speed);
    Poke<int32_t>(work_ + kTop, 6);
    Poke<int32_t>(work_ + kCountdown, row.countdown);
    Poke<int32_t>(work_ + kPeriod, 7);
    Poke<int32_t>(work_ + kY, row.y);
    // Called directly, not through Update, so the centre's Y is tested as poked, without a move
    // beforehand.
    Call(sym::SegmentRingGrow, object_);
    EXPECT_EQ(Peek<uint32_t>(work_ + kState), row.state_after);
    EXPECT_EQ(Work(kRadius), row.radius_after);
    EXPECT_EQ(Work(kSpeed), row.speed_after);
    EXPECT_EQ(Work(kCountdown), row.countdown_after);
  }
}

// A piece's burst is the segment ring's: the same work words and the same
// piece position. The frame and the growth run at the ring's update and
// growth.
class RingFormationPieceBurst : public ModuleTest {
 protected:
  RingFormationPieceBurst() : ModuleTest(kVostikNormalBuild) {}
};

// The tests above record calls under the formation's names but call the segment ring's routines.
// That works only while each pair is one and the same routine, which is checked here.
TEST_F(RingFormationPieceBurst, ThePieceBurstIsTheSegmentRings) {
  ExpectSameRoutine(sym::FormationPieceBurst, sym::SegmentRingBurst);
  ExpectSameRoutine(sym::FormationUpdate, sym::SegmentRingUpdate);
  ExpectSameRoutine(sym::FormationStateStep, sym::SegmentRingGrow);
}

}  // namespace
}  // namespace orvane::module
