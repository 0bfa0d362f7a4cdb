/*
 * These tests run a pair of movers kept in the shared work area, first through one approach step
 * on its own, then through the task that drives both. The fixture fills the speed and sine tables
 * with plain number patterns and puts a stub in place of the direction routine, so each expected
 * speed and position can be worked out by hand. The task needs two runs before anything moves: the
 * starter's run clears the holds and hands over to the worker, whose run sets targets and steps
 * the movers.
 */
#include <gtest/gtest.h>

#include <string>

#include "generated/module/tests/unit_c_parts_fixture.h"

namespace orvane::module {
namespace {

// Both movers share the G2AArm field layout, so adding one of these bases to a G2AArm field offset
// reaches that field in the chosen mover.
constexpr size_t kMoverA = offsetof(G2AWorkArea, mover_a), kMoverB = offsetof(G2AWorkArea, mover_b);
// The side offset is subtracted from x for mover A and added for mover B, while the rise is
// subtracted from y for both.
constexpr int32_t kSideOffset = 0xE1F00, kRise = 0xEC800;

class TwinMoverTest : public UnitCPartsTest {
 protected:
  TwinMoverTest() {
    // Row i: within (i + 1) x 8 pixels (twice its threshold) the speed is 2i.
    for (uint32_t i = 0; i < 24; ++i) {
      // Each row is two words, threshold then speed. Row 4 holds 20 x kPx and 8, so it serves
      // distances above 32 and up to 40 pixels.
      SetWord(sym::ApproachSpeedTable, (i + 1) * 4 * kPx, 2 * i);
      SetWord(sym::ApproachSpeedTable, 2 * i, 2 * i + 1);
    }
    // A straight line instead of a real sine gives every angle its own value, from -700 to 833, so
    // a wrong index shows up in the position. The negative entries wrap in unsigned arithmetic and
    // read back as signed.
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(3 * a) - 700, a);
    // The stub reads direction_ when it is called, not when it is registered.
    RegisterRoutine(ThisImage(), sym::DirectionBetween, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = direction_; });
  }

  int32_t Mover(size_t mover, size_t field) { return Work(mover + field); }
  void SetMover(size_t mover, size_t field, int32_t value) { SetWork(mover + field, value); }
  void PlaceMover(size_t mover, int32_t x, int32_t y, int32_t tx, int32_t ty) {
    SetMover(mover, offsetof(G2AArm, mover_x), x);
    SetMover(mover, offsetof(G2AArm, mover_y), y);
    SetMover(mover, offsetof(G2AArm, mover_target_x), tx);
    SetMover(mover, offsetof(G2AArm, mover_target_y), ty);
  }

  uint32_t direction_ = 0x12345;  // the mover keeps its low 16 bits
};

struct ApproachCase {
  const char* name;
  int32_t dx, dy;  // from the mover to its target
  int32_t speed;
  // In the cases below this is 0 for speeds 0 and 2, and 1 from speed 6 up.
  uint32_t result;
};

class MoverApproachTest : public TwinMoverTest, public ::testing::WithParamInterface<ApproachCase> {};

// The distance is the larger difference plus half the smaller; the first
// row whose doubled threshold it doesn't pass gives the speed.
TEST_P(MoverApproachTest, PicksTheSpeedByTheDistance) {
  const ApproachCase& k = GetParam();
  PlaceMover(kMoverA, 50 * kPx, 60 * kPx, 50 * kPx + k.dx, 60 * kPx + k.dy);
  EXPECT_EQ(Call<uint32_t>(sym::MoverApproachStep, work_ + kMoverA), k.result);
  EXPECT_EQ(Mover(kMoverA, offsetof(G2AArm, mover_speed)), k.speed);
  EXPECT_EQ(Mover(kMoverA, offsetof(G2AArm, mover_angle)), 0x2345);
  const auto calls = CallsOf(sym::DirectionBetween);
  ASSERT_EQ(calls.size(), 1u);
  // The target goes in first and the mover's own position second; swapping the pairs would turn
  // the heading round.
  EXPECT_EQ(static_cast<int32_t>(calls[0].r[0]), 50 * kPx + k.dx);
  EXPECT_EQ(static_cast<int32_t>(calls[0].r[1]), 60 * kPx + k.dy);
  EXPECT_EQ(static_cast<int32_t>(calls[0].r[2]), 50 * kPx);
  EXPECT_EQ(static_cast<int32_t>(calls[0].r[3]), 60 * kPx);
}

// Worked distances: 30 and -10 pixels give 30 + 5 = 35, which passes 32 but not 40, so speed 8.
// 200 and 100 give 250, past the last limit of 192, and the last row's 46 still applies.
INSTANTIATE_TEST_SUITE_P(Distances, MoverApproachTest,
                         ::testing::Values(ApproachCase{"AtTheTarget", 0, 0, 0, 0},
                                           ApproachCase{"InsideTheFirstRow", -8 * kPx, 0, 0, 0},
                                           ApproachCase{"OnTheSecondRowsEdge", 0, 16 * kPx, 2, 0},
                                           ApproachCase{"LargerPlusHalfTheSmaller", 30 * kPx, -10 * kPx, 8, 1},
                                           ApproachCase{"JustPastARow", 24 * kPx + 1, 0, 6, 1},
                                           ApproachCase{"BeyondEveryRow", -200 * kPx, 100 * kPx, 46, 1}),
                         [](const ::testing::TestParamInfo<ApproachCase>& info) {
                           // GoogleTest builds the test name from this, so each case name must be
                           // unique and free of spaces and punctuation.
                           return std::string(info.param.name);
                         });

TEST_F(TwinMoverTest, BothMoversHeadForMirroredPointsBesideTheirParts) {
  SetPartAt(33, 300 * kPx, 50 * kPx);
  SetPartAt(34, 600 * kPx, 52 * kPx);
  PlaceMover(kMoverA, 0, 0, 0, 0);
  PlaceMover(kMoverB, 300 * kPx, 0, 0, 0);
  SetMover(kMoverA, offsetof(G2AArm, mover_hold), 5);
  SetMover(kMoverB, offsetof(G2AArm, mover_hold), 5);
  SetMover(kMoverA, offsetof(G2AArm, mover_active), 1);
  SetMover(kMoverB, offsetof(G2AArm, mover_active), 1);
  const uint32_t handle = Start(sym::TwinMoverStarter);
  ASSERT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(Mover(kMoverA, offsetof(G2AArm, mover_hold)), 0);
  EXPECT_EQ(Mover(kMoverB, offsetof(G2AArm, mover_hold)), 0);
  EXPECT_EQ(RoutineOf(handle), Addr(sym::TwinMoverWorker));

  ASSERT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(Mover(kMoverA, offsetof(G2AArm, mover_target_x)), 300 * kPx - kSideOffset);
  EXPECT_EQ(Mover(kMoverA, offsetof(G2AArm, mover_target_y)), 50 * kPx - kRise);
  EXPECT_EQ(Mover(kMoverB, offsetof(G2AArm, mover_target_x)), 600 * kPx + kSideOffset);
  EXPECT_EQ(Mover(kMoverB, offsetof(G2AArm, mover_target_y)), 52 * kPx - kRise);
  // The two values lie 32 either side of 256, mirrored like the targets.
  EXPECT_EQ(Mover(kMoverA, offsetof(G2AArm, mover_param)), 288);
  EXPECT_EQ(Mover(kMoverB, offsetof(G2AArm, mover_param)), 224);

  // Both are far off: the last row's speed, along heading 0x2345 & 511.
  const int32_t sine = 3 * (0x2345 & 511) - 700, cosine = 3 * ((0x2345 + 128) & 511) - 700;
  EXPECT_EQ(Mover(kMoverA, offsetof(G2AArm, mover_speed)), 46);
  EXPECT_EQ(Mover(kMoverA, offsetof(G2AArm, mover_x)), 46 * sine);
  EXPECT_EQ(Mover(kMoverA, offsetof(G2AArm, mover_y)), 46 * cosine);
  EXPECT_EQ(Mover(kMoverB, offsetof(G2AArm, mover_x)), 300 * kPx + 46 * sine);
  EXPECT_EQ(Mover(kMoverA, offsetof(G2AArm, mover_active)), 1);
  EXPECT_EQ(Mover(kMoverB, offsetof(G2AArm, mover_active)), 1);
}

// A held mover keeps its target and still approaches it; a slow mover is
// marked inactive, and nothing here sets it active again.
TEST_F(TwinMoverTest, AHeldTargetStaysAndASlowMoverGoesInactive) {
  SetPartAt(33, 100 * kPx, 50 * kPx);
  SetPartAt(34, 140 * kPx, 50 * kPx);
  PlaceMover(kMoverA, 10 * kPx, 10 * kPx, 12 * kPx, 10 * kPx);
  SetMover(kMoverA, offsetof(G2AArm, mover_active), 1);
  SetMover(kMoverB, offsetof(G2AArm, mover_active), 1);
  const uint32_t handle = Start(sym::TwinMoverStarter);
  RunTask(handle);
  // The hold must be set after the first run, because the starter clears it. The target is then 2
  // pixels away, inside row 0, which gives speed 0.
  SetMover(kMoverA, offsetof(G2AArm, mover_hold), 1);
  RunTask(handle);
  EXPECT_EQ(Mover(kMoverA, offsetof(G2AArm, mover_target_x)), 12 * kPx);
  EXPECT_EQ(Mover(kMoverA, offsetof(G2AArm, mover_target_y)), 10 * kPx);
  EXPECT_EQ(Mover(kMoverA, offsetof(G2AArm, mover_speed)), 0);
  EXPECT_EQ(Mover(kMoverA, offsetof(G2AArm, mover_active)), 0);
  EXPECT_EQ(Mover(kMoverB, offsetof(G2AArm, mover_active)), 1);

  // 100 pixels passes row 11's limit of 96 but not row 12's 104, hence speed 24.
  PlaceMover(kMoverA, 0, 0, 100 * kPx, 0);
  RunTask(handle);
  EXPECT_EQ(Mover(kMoverA, offsetof(G2AArm, mover_speed)), 24);
  EXPECT_EQ(Mover(kMoverA, offsetof(G2AArm, mover_active)), 0);
}

// Without task memory the task ends at once and the holds stay.
TEST_F(TwinMoverTest, StarterWithoutABlockEndsAndKeepsTheHolds) {
  SetMover(kMoverA, offsetof(G2AArm, mover_hold), 5);
  SetMover(kMoverB, offsetof(G2AArm, mover_hold), 6);
  // Memory has to be full before the starter's first run, which is where it would get its block.
  FillTaskMemory();
  const uint32_t handle = Start(sym::TwinMoverStarter);
  EXPECT_EQ(RunTask(handle), 0u);
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(Mover(kMoverA, offsetof(G2AArm, mover_hold)), 5);
  EXPECT_EQ(Mover(kMoverB, offsetof(G2AArm, mover_hold)), 6);
}

}  // namespace
}  // namespace orvane::module
