/*
 * Drives phase tasks one run at a time and checks the words they leave in the owner's work memory.
 * A test seeds that memory, starts a task and calls RunTask once per frame; 1 means the task goes
 * on and 0 that it has ended. A starter's first run does the setup and swaps the task's routine,
 * so frame counts begin after it. Tasks started along the way are not run, so they still stand at
 * their starter routines. Random values are predicted by a HostSeed with the guest's seed, which
 * holds only while both draw in the same order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "generated/module/tests/phase_task_fixture.h"

namespace orvane::module {
namespace phase_task_tests {

// Byte offsets into the owner's work memory. Emitter records lie 88 bytes apart from kAtEmitters,
// and the word at kAtHitGroup holds the address of a group, not the group itself.
constexpr uint32_t kAtEmitters = 32680;
constexpr uint32_t kAtHitGroup = 34308;
constexpr uint32_t kAtDeployWord = 35236, kAtFormationWord = 35240, kAtDeployed = 35244;
constexpr uint32_t kAtPartSize = 804;

// Part records are 804 bytes apart, so word 184 of part 1 is at 804 + 184 = 988.
uint32_t PartWord(uint32_t p, uint32_t offset) { return kAtPartSize * p + offset; }

}  // namespace phase_task_tests

using namespace phase_task_tests;

// The stages are one setup run, 16 burst frames, 60 waiting frames, the opening run, 50 more
// frames and the ending run, 129 runs in all. Each check depends on the exact number of runs
// before it.
TEST_F(PhaseTaskTest, BurstDeploymentBurstsThenOpensDeploysAndHandsOver) {
  const int32_t angles[4] = {64, 256, 300, 480};
  for (uint32_t i = 0; i < 4; ++i) {
    SetWord(sym::BurstAngleTable, static_cast<uint32_t>(angles[i]), i);
    SetWork(kAtEmitters + 88 * i, static_cast<int32_t>(100 + 10 * i) * kOne);
    SetWork(kAtEmitters + 88 * i + 4, 50 * kOne);
  }
  SetWork(8, 120 * kOne);
  SetWork(12, 80 * kOne);
  // The first hit group has four boxes: the fifth that the deployment
  // opens is missing.
  const uint32_t group = Alloc(40);
  std::vector<uint32_t> boxes;
  for (uint32_t b = 0; b < 4; ++b) boxes.push_back(Alloc(100));
  // The boxes form a linked list: the group's word +28 points to the first, and word +0 of a box
  // points to the next.
  Poke<uint32_t>(group + 28, boxes[0]);
  for (uint32_t b = 0; b + 1 < 4; ++b) Poke<uint32_t>(boxes[b], boxes[b + 1]);
  SetWork(kAtHitGroup, static_cast<int32_t>(group));
  // A nonzero start value lets the check for 0 after the first run show that the setup clears this
  // word.
  SetWork(kAtDeployed, 9);
  SetSeed(1234);

  const uint32_t handle = Start(sym::BurstDeployStart);
  EXPECT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(RoutineOf(handle), Addr(sym::BurstDeployTask));
  EXPECT_EQ(Work(kAtDeployWord), 0);
  EXPECT_EQ(Work(kAtFormationWord), 1);
  EXPECT_EQ(Work(kAtDeployed), 0);

  // Sixteen frames of four bursts, each drawing four values, emitter 0
  // first.
  HostSeed seed{1234};
  for (int frame = 0; frame < 16; ++frame) EXPECT_EQ(RunTask(handle), 1u);
  ASSERT_EQ(listed_.size(), 64u);
  for (uint32_t n = 0; n < 64; ++n) {
    SCOPED_TRACE(n);
    const uint32_t frame = n / 4, i = n % 4;
    uint32_t u[4];
    // The four draws are taken before any check because the checks use them out of order: x needs
    // the third draw, while the angle needs the first.
    for (uint32_t& v : u) v = seed.Next();
    const Listed& l = listed_[n];
    EXPECT_EQ(l.kind, 179u);
    // The remainder of 9 less 4 gives a spread of -4 to 4 around the emitter's x. For y,
    // subtracting 52 gives -52 to -44, so the effect starts 44 to 52 above the emitter.
    EXPECT_EQ(l.x, static_cast<int32_t>(100 + 10 * i) * kOne + (static_cast<int32_t>(u[2] % 9) - 4) * kOne);
    EXPECT_EQ(l.y, 50 * kOne + (static_cast<int32_t>(u[3] % 9) - 52) * kOne);
    // Angles wrap at 512. Here 64 and 256 give side 1, while 300 and 480 give -1; 256 itself
    // belongs to the first side.
    const int32_t side = (angles[i] & 511) <= 256 ? 1 : -1;
    EXPECT_EQ(l.words, (std::vector<int32_t>{0, 0, 0, static_cast<int32_t>(frame * i), side, 1,
                                             angles[i] + static_cast<int32_t>(u[0] % 17) - 8,
                                             48 + static_cast<int32_t>(u[1] % 5), 0, 0, 0}));
  }
  // Equal seeds after 16 * 4 * 4 = 256 draws show that the task made no further draw.
  EXPECT_EQ(Seed(), seed.seed);

  // 60 frames later the hit groups open and the limbs spread out.
  for (int frame = 0; frame < 60; ++frame) RunTask(handle);
  EXPECT_TRUE(CallsOf(sym::UnitAccessorC).empty());
  EXPECT_EQ(RunTask(handle), 1u);
  // Only the fourth box gets its word +8 set; the missing fifth must not stop the rest of the
  // opening.
  for (uint32_t b = 0; b < 4; ++b) EXPECT_EQ(Peek<uint32_t>(boxes[b] + 8), b == 3 ? 1u : 0u);
  EXPECT_EQ(Routines20(), (std::vector<uint32_t>{Addr(sym::BurstDeployTask), Addr(sym::StartEffectFadeA)}));
  const auto opened = CallsOf(sym::UnitAccessorC);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].r[0], object_);
  EXPECT_EQ(opened[0].r[1], 1u);
  EXPECT_EQ(Work(19452), -99 * kOne);
  EXPECT_EQ(Work(19456), -28 * kOne);
  EXPECT_EQ(Work(19460), 99 * kOne);
  EXPECT_EQ(Work(19464), -28 * kOne);
  // The two angles mirror each other around 256: 256 + 64 = 320 and 256 - 64 = 192.
  for (auto [r, angle] : {std::pair{6u, 320}, std::pair{7u, 192}}) {
    EXPECT_EQ(Work(Ramp(r) + 52), angle);
    EXPECT_EQ(Work(Ramp(r) + 68), 2);
    EXPECT_EQ(Work(Ramp(r) + 76), 1);
  }
  EXPECT_EQ(Work(kAtDeployed), 1);
  for (uint32_t k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    // Limbs are placed from the owner's position (120, 80): even ones at 120 - 91 = 29, odd ones
    // at 120 + 91 = 211, all at 80 - 28 = 52. Their angles mirror too, as 512 - 48 = 464.
    EXPECT_EQ(Work(Limb(k) + 8), (k % 2 == 0 ? 29 : 211) * kOne);
    EXPECT_EQ(Work(Limb(k) + 12), 52 * kOne);
    EXPECT_EQ(Work(Limb(k) + 32), k % 2 == 0 ? 48 : 464);
  }

  // 50 frames later the next phase starts.
  for (int frame = 0; frame < 50; ++frame) EXPECT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(RunTask(handle), 0u);
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(TasksAt(sym::StartLevelRamp01), 1u);
  // The ending run also clears what the opening set, so ramps 6 and 7 and the deployed word are
  // free for the next phase.
  EXPECT_EQ(Work(Ramp(6) + 76), 0);
  EXPECT_EQ(Work(Ramp(7) + 76), 0);
  EXPECT_EQ(Work(kAtDeployed), 0);
}

TEST_F(PhaseTaskTest, PartLaunchLaunchesPartOneThenPartZeroAndEndsAfter32Drifts) {
  SetWork(8, 100 * kOne);
  SetWork(12, 60 * kOne);
  SetWork(34300, 0);
  SetSeed(99);
  const uint32_t handle = Start(sym::PartLaunchStart);
  EXPECT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(RoutineOf(handle), Addr(sym::PartLaunchTask));
  const uint32_t m = Block(handle);
  const auto setups = CallsOf(sym::SetupCoreHitBoxes);
  ASSERT_EQ(setups.size(), 1u);
  EXPECT_EQ(setups[0].r[0], object_);
  EXPECT_EQ(setups[0].r[1], m);
  HostSeed seed{99};
  // Each of the eight block words takes one draw and lies between 10 and 10 + 3 * 5 = 25, in steps
  // of 3.
  for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(Peek<int32_t>(m + 12 + 4 * k), 10 + 3 * static_cast<int32_t>(seed.Mod(6)));
  EXPECT_EQ(Seed(), seed.seed);
  EXPECT_EQ(Work(31768), 1);
  EXPECT_EQ(Work(30272), 1);
  EXPECT_EQ(Work(Ramp(0) + 72), 1);
  EXPECT_EQ(Work(Ramp(1) + 72), 1);

  // Part 1 leaves on frame 31, part 0 on frame 43; the task ends with the
  // 32nd drift step on frame 96. Step counter 0 steps every third frame
  // once its first countdown has run out.
  std::vector<int32_t> counter0, after_restart;
  int launch1 = 0, launch0 = 0, end = 0;
  for (int frame = 1; frame <= 120 && end == 0; ++frame) {
    const int32_t before = Work(31788);
    const uint32_t result = RunTask(handle);
    // The launch frames are latched on the first sighting. The started task stays at its starter
    // routine, so without the check for 0 every later frame would overwrite the value.
    if (launch1 == 0 && TasksAt(sym::PartControlStart1) == 1) launch1 = frame;
    if (launch0 == 0 && TasksAt(sym::PartControlStart0) == 1) launch0 = frame;
    // Only changes are logged, so the expected list holds the order of values and not their
    // timing. Twelve entries are enough to show the wrap from 10 to 0 and the step after it.
    if (Work(31788) != before) (frame > 70 ? after_restart : counter0).push_back(Work(31788));
    // The counter is set after this frame's change check, so the 24 is not logged as a step. The
    // next change then lands in after_restart and must be 0, not 25.
    if (frame == 70) {
      // A cycling counter restarts after 25 steps.
      SetWork(31788, 24);
      ASSERT_EQ(Work(31856), 1);
    }
    if (result == 0) end = frame;
  }
  EXPECT_EQ(launch1, 31);
  EXPECT_EQ(launch0, 43);
  EXPECT_EQ(end, 96);
  ASSERT_GE(counter0.size(), 12u);
  EXPECT_EQ(std::vector<int32_t>(counter0.begin(), counter0.begin() + 12),
            (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1}));
  ASSERT_FALSE(after_restart.empty());
  EXPECT_EQ(after_restart[0], 0);

  // Both parts start at the owner's x of 100 and at y 60 - 32 = 28. Their second points lie 60 to
  // either side, at x 160 for part 1 and 40 for part 0, both at y 60 + 62 = 122.
  for (auto [p, angle, dx] : {std::tuple{1u, 192, 60}, std::tuple{0u, 320, -60}}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(Work(PartWord(p, 84)), 100 * kOne);
    EXPECT_EQ(Work(PartWord(p, 88)), 28 * kOne);
    EXPECT_EQ(Work(PartWord(p, 164)), angle);
    EXPECT_EQ(Work(PartWord(p, 128)), (100 + dx) * kOne);
    EXPECT_EQ(Work(PartWord(p, 132)), 122 * kOne);
    EXPECT_EQ(Work(PartWord(p, 120)), 4);
    EXPECT_EQ(Work(PartWord(p, 140)), 4);
    EXPECT_EQ(Work(PartWord(p, 124)), 0);
  }
  // The 32 drift steps add 16384 and -98304 each, giving 524288 and -3145728 in total.
  EXPECT_EQ(Work(34300), 32 * 16384);
  EXPECT_EQ(Work(34304), -32 * 98304);
  EXPECT_EQ(Work(31700), 0);
  EXPECT_EQ(Work(31768), 2);
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(Routines20(), (std::vector<uint32_t>{Addr(sym::PartControlStart1), Addr(sym::PartControlStart0),
                                                 Addr(sym::StartEffectFadeA), Addr(sym::StartSweepOffsetD),
                                                 Addr(sym::StartSweepOffsetC), Addr(sym::StartSweepOffsetB),
                                                 Addr(sym::StartSweepOffsetA)}));
  EXPECT_EQ(CallsOf(sym::UnitAccessorC).size(), 1u);
}

// Word 184 of a part names the task that controls it. A new control task ends the one named there
// and then stores its own handle.
TEST_F(PhaseTaskTest, PartControlTakesThePartOverFromItsPreviousTask) {
  struct Case {
    CodeSymbol starter;
    uint32_t part;
  };
  for (const Case& k : std::vector<Case>{{sym::PartControlStart0, 0}, {sym::PartControlStart1, 1}}) {
    SCOPED_TRACE(k.part);
    const uint32_t previous = Start(sym::GuestReturnOne);
    // An identical task that the part does not name must survive, which shows that the old task is
    // found by its handle and not by its routine.
    const uint32_t bystander = Start(sym::GuestReturnOne);
    SetWork(PartWord(k.part, 184), static_cast<int32_t>(previous));
    SetWork(Ramp(k.part) + 72, 1);
    const uint32_t handle = Start(k.starter);
    EXPECT_EQ(RunTask(handle), 1u);
    EXPECT_FALSE(Running(previous));
    EXPECT_TRUE(Running(bystander));
    EXPECT_EQ(Work(PartWord(k.part, 184)), static_cast<int32_t>(handle));
    EXPECT_EQ(Work(Ramp(k.part) + 72), 0);
    EXPECT_EQ(RoutineOf(handle), Addr(sym::PartSparkTask));
    const uint32_t m = Block(handle);
    EXPECT_EQ(Peek<uint32_t>(m + 0), 0u);
    EXPECT_EQ(Peek<uint32_t>(m + 4), k.part);
    EXPECT_EQ(Peek<uint32_t>(m + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(m + 12), 2u);
  }
}

TEST_F(PhaseTaskTest, ColourEffectStartsItsPriorityTaskAtFullWhite) {
  const uint32_t handle = Start(sym::StartColourEffectA);
  EXPECT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(RoutineOf(handle), Addr(sym::EffectFadeTaskA));
  EXPECT_EQ(Work(35028), 255);
  EXPECT_EQ(Work(35032), 0xFFFFFF);
  const uint32_t entry = manager_ + offsetof(TaskManager, entries);
  // The handle is kept in the tinted figure task's word, which the figure
  // task switches stop and resume.
  EXPECT_EQ(WordAt(sym::FigureTintedTaskHandle), Peek<uint16_t>(entry + 92));
  // Without this check the comparison above would also pass if no handle had been stored and both
  // words were 0.
  EXPECT_NE(WordAt(sym::FigureTintedTaskHandle), 0u);
  EXPECT_EQ(Peek<uint16_t>(entry + 94), 30u);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), Addr(sym::ColourEffectTaskA));
  // The entry holds the addresses of the two work words, not their values.
  EXPECT_EQ(Peek<uint32_t>(entry + 12), work_ + 35032);
  EXPECT_EQ(Peek<uint32_t>(entry + 16), work_ + 35028);
}

TEST_F(PhaseTaskTest, PartPulseCountsToSixWhileItsGateIsOpen) {
  struct Case {
    const char* name;
    int32_t gate;
    int end_frame;  // 0: still running after 20 frames
  };
  for (const Case& k : std::vector<Case>{{"open", 0, 5}, {"closed", 1, 0}}) {
    SCOPED_TRACE(k.name);
    // Nonzero marks tell the two outcomes apart: the ending run clears both words, while a closed
    // gate leaves them at 3 and 77.
    SetWork(PartWord(1, 200), 3);
    SetWork(PartWord(1, 204), 77);
    const uint32_t handle = StartWithBlock(sym::PartPulseTask, {k.gate, 1, 0, 1});
    int end = 0;
    for (int frame = 1; frame <= 20 && end == 0; ++frame) {
      if (RunTask(handle) == 0) end = frame;
    }
    EXPECT_EQ(end, k.end_frame);
    EXPECT_EQ(Work(PartWord(1, 200)), k.end_frame ? 0 : 3);
    EXPECT_EQ(Work(PartWord(1, 204)), k.end_frame ? 0 : 77);
    // A task behind a closed gate does not end by itself, so it is killed here.
    if (!k.end_frame) Call<uint32_t>(sym::KillTask20, manager_, handle);
  }
}

}  // namespace orvane::module
