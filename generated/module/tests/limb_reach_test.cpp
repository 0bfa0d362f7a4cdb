/*
 * Drives the limb reach tasks frame by frame against a test work area and checks them through raw
 * byte offsets. A starter receives its cycle count as a parameter, and its first run fills four
 * slots in the task block and hands the same handle over to the reach task. Later runs move each
 * slot through its states: 1 before the reach starts, 2 while path points are built, 3 while
 * settling, 4 after arrival, then 1 again for another cycle. The last test exhausts task memory
 * and checks that neither starters nor workers leave a trace.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/phase_task_fixture.h"

namespace orvane::module {
namespace phase_task_tests {

// The cubic's point at u (0..128) by repeated interpolation, in whole pixels.
int64_t CasteljauPixel(const int32_t p[4], uint32_t u) {
  // Widened to 64 bits because each level multiplies the scale by 128, so values near 2000 grow by
  // 2^21 and would overflow 32 bits.
  int64_t a[4] = {p[0], p[1], p[2], p[3]};
  for (int level = 3; level > 0; --level) {
    // Working upward in place is sound because a[j + 1] still holds the previous level's value
    // when a[j] is replaced.
    for (int j = 0; j < level; ++j) a[j] = a[j] * (128 - u) + a[j + 1] * u;
  }
  // Three levels scale by 128^3 = 2^21, which the division removes. Control points are stored with
  // 512 added, so 552 at u = 0 comes back as pixel 40.
  return a[0] / (int64_t{1} << 21) - 512;  // all terms positive: truncation is the floor
}

}  // namespace phase_task_tests

using namespace phase_task_tests;

TEST_F(PhaseTaskTest, LimbStartersFillTheirSlotsFromTheirTables) {
  struct Case {
    const char* name;
    CodeSymbol starter;
    DataSymbol tables;
    uint32_t direction;
    int draws;
  };
  for (const Case& k : std::vector<Case>{{"A", sym::LimbReachStartA, sym::LimbReachTablesA, 1, 0},
                                         {"B draws once", sym::LimbReachStartB, sym::LimbReachTablesB, 0, 1}}) {
    SCOPED_TRACE(k.name);
    // The arguments are four control points as x, y pairs, then the delay and the limb number of
    // each slot. Slot 0 drives limb 6, so a mix-up between slot and limb numbers would show.
    SetLimbTables(k.tables, {600, 700, 800, 900, 1000, 1100, 1200, 1300}, {5, 0, 7, 9}, {6, 1, 2, 3});
    SetWork(Limb(2) + 172, 2);  // limb 2 still holds: not driven
    SetSeed(77);
    const uint32_t handle = Start(k.starter, {3});
    EXPECT_EQ(RunTask(handle), 1u);
    EXPECT_EQ(RoutineOf(handle), Addr(sym::LimbReachTask));
    EXPECT_EQ(Seed(), SeedAfter(77, k.draws));
    const uint32_t m = Block(handle);
    EXPECT_EQ(Peek<uint32_t>(m + 160), 4u);
    EXPECT_EQ(Peek<uint32_t>(m + 268), k.direction);
    const std::vector<uint32_t> limbs = {6, 1, 2, 3};
    // Slot 2 keeps delay 0 although its table entry is 7, because its limb is held. Slot 1 has a
    // real delay of 0, so only the state tells the two apart.
    const std::vector<uint32_t> states = {1, 1, 0, 1}, delays = {5, 0, 0, 9};
    for (uint32_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Peek<uint32_t>(m + 4 * i), states[i]);
      // The limb's address is stored even for a slot that is not driven; the control points at
      // +176 are not copied for it.
      EXPECT_EQ(Peek<uint32_t>(m + 32 + 4 * i), work_ + Limb(limbs[i]));
      if (states[i] == 0) {
        EXPECT_EQ(Work(Limb(limbs[i]) + 176), 0);
        continue;
      }
      EXPECT_EQ(Peek<uint32_t>(m + 96 + 4 * i), delays[i]);
      EXPECT_EQ(Peek<uint32_t>(m + 172 + 4 * i), limbs[i]);
      EXPECT_EQ(Peek<uint32_t>(m + 272 + 4 * i), 3u);
      EXPECT_EQ(Peek<uint32_t>(m + 304 + 4 * i), 4u);
      EXPECT_EQ(Work(Limb(limbs[i]) + 176), 600);
      EXPECT_EQ(Work(Limb(limbs[i]) + 204), 1300);
    }
    Call<uint32_t>(sym::KillTask20, manager_, handle);
    // Releases limb 2 so that the hold does not outlast this test's cases.
    SetWork(Limb(2) + 172, 0);
  }
}

TEST_F(PhaseTaskTest, LimbPathFollowsTheCubicOfItsControlPoints) {
  const int32_t px[4] = {512 + 40, 512 + 300, 512 + 900, 512 + 1400};
  const int32_t py[4] = {512 + 1500, 512 + 20, 512 + 700, 512 + 60};
  SetLimbTables(sym::LimbReachTablesA, {px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3]}, {0, 0, 0, 0});
  const uint32_t handle = Start(sym::LimbReachStartA, {1});
  RunTask(handle);
  // The first frame starts the reach; four points a frame complete the
  // path 32 frames later.
  for (int frame = 1; frame <= 33; ++frame) RunTask(handle);
  const uint32_t m = Block(handle);
  EXPECT_EQ(Peek<int32_t>(m + 64), 128);
  EXPECT_EQ(Peek<int32_t>(m + 0), 3);
  for (uint32_t t = 0; t < 128; ++t) {
    SCOPED_TRACE(t);
    // The 128 points are spread over u = 0 to 126, not 128: t = 1 still gives 0, t = 64 gives 63
    // and t = 127 gives 126. The path therefore stops just short of the last control point.
    const uint32_t u = 127 * t / 128;
    EXPECT_EQ(Work(Limb(0) + 212 + 8 * t), CasteljauPixel(px, u) * kOne);
    EXPECT_EQ(Work(Limb(0) + 216 + 8 * t), CasteljauPixel(py, u) * kOne);
  }
}

// Limbs that stay where they are (the sine table is 0): 10 pixels right of
// their base point, on a path that stands still at the same point, so that
// they arrive at once and are home at the end of each retraction.
TEST_F(PhaseTaskTest, LimbReachRunsItsCyclesAndEndsWhenEveryLimbIsDone) {
  for (uint32_t mode : {0u, 2u}) {
    SCOPED_TRACE(mode);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetWork(40, static_cast<int32_t>(mode));
    SetLimbTables(sym::LimbReachTablesA, {522, 512, 522, 512, 522, 512, 522, 512}, {0, 0, 0, 0});
    for (uint32_t k = 0; k < 4; ++k) {
      // Base (50, 88) plus the path's constant offset (522 - 512, 512 - 512) = (10, 0) gives (60,
      // 88), exactly the position set below.
      SetWork(Limb(k) + 112, 50);
      SetWork(Limb(k) + 116, 88);
      SetWork(Limb(k) + 8, 60 * kOne);
      SetWork(Limb(k) + 12, 88 * kOne);
      SetWork(Limb(k) + 40, 1234);
    }
    angle_ = 100;
    const uint32_t handle = Start(sym::LimbReachStartA, {2});
    RunTask(handle);
    const uint32_t m = Block(handle);
    const CodeSymbol reach = mode == 2 ? sym::LimbReachShotStartVariant : sym::LimbReachShotStart;
    const CodeSymbol retract = mode == 2 ? sym::LimbRetractShotStartVariant : sym::LimbRetractShotStart;

    // Delay 0: the reach shots start on the task's first frame.
    EXPECT_EQ(RunTask(handle), 1u);
    for (uint32_t i = 0; i < 4; ++i) {
      const uint32_t shot = Peek<uint32_t>(m + 204 + 4 * i);
      EXPECT_EQ(Routine30(shot), Addr(reach));
      EXPECT_EQ(Params30(shot, 4), (std::vector<uint32_t>{work_ + Limb(i), 1, 3 - i, 0}));
    }
    // Four points a frame complete the path on frame 33; the limbs are on
    // it and arrive.
    ClearCalls();
    // These 31 frames build 31 * 4 = 124 points, so no limb may arrive yet; the next frame reaches
    // 128.
    for (int frame = 2; frame <= 32; ++frame) RunTask(handle);
    EXPECT_TRUE(CallsOf(sym::SparkBurstA).empty());
    RunTask(handle);
    EXPECT_EQ(Peek<int32_t>(m + 64), 128);
    const auto bursts = CallsOf(sym::SparkBurstA);
    // Four limbs arrive on the same frame with two bursts each. The first pair points in opposite
    // directions: (100 - 256) & 511 = 356, and 100.
    ASSERT_EQ(bursts.size(), 8u);
    EXPECT_EQ(bursts[0].r[0], object_);
    EXPECT_EQ(static_cast<int32_t>(bursts[0].r[1]), 60 * kOne);
    EXPECT_EQ(static_cast<int32_t>(bursts[0].r[2]), 88 * kOne);
    EXPECT_EQ(bursts[0].r[3], static_cast<uint64_t>((100 - 256) & 511));
    EXPECT_EQ(bursts[1].r[3], 100u);
    const auto headings = CallsOf(sym::AngleStep);
    ASSERT_FALSE(headings.empty());
    EXPECT_EQ(static_cast<int32_t>(headings.back().r[0]), 10 * kOne);  // from point 0 toward point 4
    EXPECT_EQ(Work(Limb(0) + 172), 2);
    EXPECT_EQ(Work(Limb(0) + 0), 1);
    EXPECT_EQ(Work(Limb(0) + 108), 100);
    EXPECT_EQ(Work(Limb(0) + 44), 1234);
    EXPECT_EQ(Work(Limb(0) + 104), 1234);
    EXPECT_EQ(Peek<int32_t>(m + 0), 4);

    // 32 frames of hold, then the retract shot; 16 frames of retraction.
    for (int frame = 34; frame <= 64; ++frame) RunTask(handle);
    EXPECT_EQ(Work(Limb(0) + 172), 2);
    // Frame 65 is the 32nd hold frame. It releases the limb and fires the retract shot, but the
    // path count does not shrink until frame 66.
    RunTask(handle);
    EXPECT_EQ(Work(Limb(0) + 172), 0);
    EXPECT_EQ(Work(Limb(0) + 4), 0);
    EXPECT_EQ(Routine30(Peek<uint32_t>(m + 236)), Addr(retract));
    EXPECT_EQ(Params30(Peek<uint32_t>(m + 236), 2), (std::vector<uint32_t>{work_ + Limb(0), 0}));
    // The record is looked up once and kept; its halfword at +8 is the stop signal, still 0 on
    // frame 80 and 1 on frame 81.
    const uint32_t reach_record = Call<uint32_t>(sym::FindTaskRecord30, manager_, Peek<uint32_t>(m + 204));
    for (int frame = 66; frame <= 80; ++frame) RunTask(handle);
    EXPECT_EQ(Peek<uint16_t>(reach_record + 8), 0u);
    // Retraction drops eight points a frame: 128 - 15 * 8 = 8 after frame 80.
    EXPECT_EQ(Peek<int32_t>(m + 64), 8);
    RunTask(handle);  // frame 81: home, and the reach shot is told to stop
    EXPECT_EQ(Peek<uint16_t>(reach_record + 8), 1u);
    EXPECT_EQ(Peek<int32_t>(m + 0), 1);
    EXPECT_EQ(Peek<int32_t>(m + 304), 5);

    // The second reach at five points a frame leaves the path at 130.
    for (int frame = 82; frame <= 108; ++frame) RunTask(handle);
    // Frame 82 only starts the reach, then 26 frames of five points give 130. The count may pass
    // 128 because it is not trimmed to the path's nominal length.
    EXPECT_EQ(Peek<int32_t>(m + 64), 130);
    EXPECT_EQ(Work(Limb(0) + 212 + 8 * 129), 10 * kOne);
    // Hold, then retraction 130, 122, ..., 2, 0: the cycles are done.
    uint32_t result = 1;
    int frames = 108;
    // The frame limit keeps a task that never finishes from hanging the test.
    while (result == 1 && frames < 300) {
      result = RunTask(handle);
      ++frames;
    }
    EXPECT_EQ(result, 0u);
    // 32 frames of hold, then 17 of retraction: sixteen steps of eight bring 130 down to 2, and
    // one more ends at 0.
    EXPECT_EQ(frames, 108 + 32 + 17);
    EXPECT_FALSE(Running(handle));
  }
}

TEST_F(PhaseTaskTest, LimbBatchesStopAtTheEndOfTheLimbsPathRoom) {
  SetLimbTables(sym::LimbReachTablesA, {522, 600, 522, 600, 522, 600, 522, 600}, {0, 0, 0, 0});
  // Marks the start of limb 1, so that points written past limb 0's room would be noticed.
  for (uint32_t w = 0; w < 8; ++w) SetWork(Limb(1) + 4 * w, 0x5A5A5A5A);
  const uint32_t handle = Start(sym::LimbReachStartA, {200});
  RunTask(handle);
  const uint32_t m = Block(handle);
  // Limb 0 after some 200 cycles: 204 points a frame, 100 of them done.
  for (uint32_t i = 1; i < 4; ++i) Poke<int32_t>(m + 4 * i, 5);
  Poke<int32_t>(m + 0, 2);
  Poke<int32_t>(m + 64, 100);
  Poke<int32_t>(m + 304, 204);
  RunTask(handle);
  // An unlimited batch would reach 100 + 204 = 304; the count stops at 250, making 249 the last
  // point written.
  EXPECT_EQ(Peek<int32_t>(m + 64), 250);
  EXPECT_EQ(Work(Limb(0) + 212 + 8 * 249), 10 * kOne);
  for (uint32_t w = 0; w < 8; ++w) EXPECT_EQ(Peek<uint32_t>(work_ + Limb(1) + 4 * w), 0x5A5A5A5Au);
}

TEST_F(PhaseTaskTest, LimbSteeringTakesTheApproachFactorUpTo23Pixels) {
  struct Case {
    const char* name;
    int32_t dx, dy;  // from the limb to its target, 16.16
    int32_t factor;
  };
  // The distance is estimated as the larger component plus half the smaller: (6, 4) gives 8 and so
  // entry 108, where the true length of about 7.2 would give 107. The limit is compared in 16.16,
  // since a single unit beyond 23 pixels already takes the fixed factor 56.
  const std::vector<Case> cases = {
      {"far", 40 * kOne, 0, 56},    {"just beyond 23", 23 * kOne + 1, 0, 56},
      {"at 23", 23 * kOne, 0, 123}, {"estimate with half the smaller", 6 * kOne, 4 * kOne, 108},
      {"near", 0, kOne / 2, 100},
  };
  for (uint32_t d = 0; d < 24; ++d) SetWord(sym::LimbApproachSpeedTable, 100 + d, d);
  // With the angle at 128, x moves by the sine entry at the angle and y by the entry 128 further
  // on. The unequal values 4096 and -3 expose swapped axes or a lost sign.
  SetSine(128, 4096);
  SetSine(256, -3);
  angle_ = 128;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetLimbTables(sym::LimbReachTablesA, {512, 512, 512, 512, 512, 512, 512, 512}, {0, 0, 0, 0});
    SetWork(Limb(0) + 172, 0);
    SetWork(Limb(0) + 112, 0);
    SetWork(Limb(0) + 116, 0);
    // Base point and path offset are both 0, so the target is the origin and the negated distance
    // places the limb.
    SetWork(Limb(0) + 8, -k.dx);
    SetWork(Limb(0) + 12, -k.dy);
    const uint32_t handle = Start(sym::LimbReachStartA, {1});
    RunTask(handle);
    const uint32_t m = Block(handle);
    Poke<int32_t>(m + 0, 3);  // settling on the base point (t = 0)
    RunTask(handle);
    EXPECT_EQ(Work(Limb(0) + 8), -k.dx + 4096 * k.factor);
    EXPECT_EQ(Work(Limb(0) + 12), -k.dy - 3 * k.factor);
    Call<uint32_t>(sym::KillTask20, manager_, handle);
  }
}

// ---- [every starter without task memory] ------------------------------------

TEST_F(PhaseTaskTest, StartersWithoutTaskMemoryEndAndWriteNothing) {
  const std::vector<CodeSymbol> starters = {
      sym::LimbReachStartA,         sym::LimbReachStartB,        sym::BurstDeployStart,   sym::PartLaunchStart,
      sym::PartControlStart0,       sym::PartControlStart1,      sym::ArcSprayStartRight, sym::ArcSprayStartLeft,
      sym::RisingCounterStartRight, sym::RisingCounterStartLeft, sym::PartSwingStart1,    sym::PartSwingStart0};
  // Non-zero control points make a copy into the work area visible in the byte comparison below.
  SetLimbTables(sym::LimbReachTablesA, {600, 600, 600, 600, 600, 600, 600, 600}, {0, 0, 0, 0});
  SetLimbTables(sym::LimbReachTablesB, {600, 600, 600, 600, 600, 600, 600, 600}, {0, 0, 0, 0});
  FillTaskMemory();
  // Taken after all setup, so any difference later comes from the tasks themselves.
  const std::vector<uint8_t> before = PeekBytes(work_, kPhaseWorkSize);
  SetSeed(5);
  for (CodeSymbol starter : starters) {
    const uint32_t handle = Start(starter, {1, 1, 1});
    EXPECT_EQ(RunTask(handle), 0u);
    EXPECT_FALSE(Running(handle));
  }
  // Nor do the workers, whether their starters are here or elsewhere.
  for (CodeSymbol worker : {sym::LimbReachTask, sym::BurstDeployTask, sym::PartLaunchTask, sym::PartPulseTask,
                            sym::ArcSprayTask, sym::RisingCounterTask, sym::PartSwingTask, sym::PartThrustTask}) {
    const uint32_t handle = Start(worker);
    EXPECT_EQ(RunTask(handle), 0u);
    EXPECT_FALSE(Running(handle));
  }
  EXPECT_EQ(PeekBytes(work_, kPhaseWorkSize), before);
  // Starter B normally draws one random number, so an unchanged seed shows that it gives up before
  // drawing.
  EXPECT_EQ(Seed(), 5u);
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandC).empty());
  EXPECT_TRUE(CallsOf(sym::SetupCoreHitBoxes).empty());
}

}  // namespace orvane::module
