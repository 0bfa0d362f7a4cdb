/*
 * Runs a cycle of two phases that hand over to each other, frame by frame, and compares what it
 * starts with exact frame numbers and parameter words. The tasks, moves and objects it starts are
 * only recorded by the fixture's doubles, so a started task counts as ended unless its handle is
 * in running_, and the mover rests only when a test calls Arrive. Phase 2 is reached by way of
 * RunPhase1, after which the tests set positions in the owner's work area and read its satellite
 * slots and angles back. Random values are checked by replaying the module's generator from the
 * same seed, so the number and order of draws matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "generated/module/stage/phase_cycles.h"
#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kPx = 0x10000;
// The double of AimAtTargetPlayer returns this whatever its arguments are, so a released satellite
// must show exactly this angle.
constexpr uint32_t kTargetAngle = 100;

// The module seed as the cycle advances it.
uint32_t NextSeed(uint32_t& seed) { return seed = seed * 1103515245u + 12345u; }
// The upper bound is included: n = 10 gives 0 to 10. The caller's seed moves on with each draw, so
// calls must come in the module's own order.
uint32_t RandomBelow(uint32_t& seed, uint32_t n) { return (NextSeed(seed) >> 16) % (n + 1); }

class PhaseCycleBTest : public PhaseCycleTest {
 protected:
  PhaseCycleBTest() {
    for (CodeSymbol symbol : {sym::CycleBMoveTask, sym::CycleBHoldTask, sym::G2ATrackStarter, sym::MarkTask30}) {
      RegisterRoutine(ThisImage(), symbol);
    }
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [](PPCContext& ctx, uint8_t*) { ctx.r3 = kTargetAngle; });
    // Curve 1 of the owner's pattern: the point at t is (t, 7) in pixels.
    RegisterRoutine(ThisImage(), sym::UnitPatternStep, [this](PPCContext& ctx, uint8_t*) {
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.r4) * kPx);
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r6), 7 * kPx);
    });
    // A straight line stands in for the sine: entry a holds 256 * a, which lets the expected swing
    // be worked out by plain arithmetic.
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, a * 0x100, a);
    SetWord(sym::RandomSeed, 0xBEEF);
  }
  gp<G2AWorkArea> W() { return gp<G2AWorkArea>(work_); }
  // Compares the whole list, so it holds only while exactly one 5-pool record runs and that record
  // has reached `step`.
  bool InPhase(CodeSymbol step) { return Pool5Routines() == std::vector<uint32_t>{Addr(step)}; }
  // The second argument of each MarkTask30 call is the handle of the task signalled. The list
  // covers the whole test in call order, including phase 1.
  std::vector<uint32_t> Signals() {
    std::vector<uint32_t> out;
    for (const auto& call : calls()) {
      if (call.address == Addr(sym::MarkTask30)) out.push_back(static_cast<uint32_t>(call.r[1]));
    }
    return out;
  }
  // Phase 1 run to its end with the mover always at rest.
  void RunPhase1() {
    StartCycle(sym::CycleBPhase1Init);
    // Phase 1 keeps starting new moves, and each one replaces the main routine, so Arrive has to
    // be repeated after every frame.
    for (int i = 0; i < 1000 && !InPhase(sym::CycleBPhase2Step); ++i) {
      Frame();
      Arrive(sym::CycleBHoldTask);
    }
    ASSERT_TRUE(InPhase(sym::CycleBPhase2Step));
  }
};

TEST_F(PhaseCycleBTest, PhaseOneRunsItsScheduleOfTasks) {
  StartCycle(sym::CycleBPhase1Init);
  Frame();
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].routine, Addr(sym::CycleBMoveTask));
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{4, 120 * kPx, 240 * kPx}));
  EXPECT_EQ(Peek<uint32_t>(work_ + 16), 4u);
  // Arrive is never called here, so the schedule is shown to run on without waiting for the mover.
  // With running_ empty, the frames below come from the timers alone.
  RunUntil([&] { return InPhase(sym::CycleBPhase2Step); });
  struct Expected {
    CodeSymbol routine;
    int frame;
  };
  // The gaps between steps are 65, 49, 129, 49, 49 and 65 frames: 66 + 65 = 131, 131 + 49 = 180,
  // 180 + 129 = 309 and so on. Tasks sharing a frame must also start in the order listed.
  const std::vector<Expected> expected = {
      {sym::G2ASegmentAimedFanStarter, 66}, {sym::StartPartOrderH, 131},    {sym::StartPartOrderG, 131},
      {sym::G2AStreamSpawnerStarter, 180},  {sym::G2AAimedFanStarter, 309}, {sym::StartPartOrderB, 358},
      {sym::G2APincerFanStarter, 407},      {sym::StartPartOrderA, 472},    {sym::StartPartOrderF, 472},
      {sym::StartPartOrderE, 472},
  };
  ASSERT_EQ(tasks_.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(tasks_[i].routine, Addr(expected[i].routine)) << i;
    EXPECT_EQ(tasks_[i].frame, expected[i].frame) << i;
  }
  EXPECT_EQ(frame_, 505);
  // The segment fan is signalled when the stream has ended, the aimed fan
  // once the pincer fan has ended.
  EXPECT_EQ(Signals(), (std::vector<uint32_t>{tasks_[0].handle, tasks_[4].handle}));
}

TEST_F(PhaseCycleBTest, PhaseOneWaitsForItsTasksToEnd) {
  StartCycle(sym::CycleBPhase1Init);
  // 129 is also the gap in the undisturbed schedule (309 - 180), so the timer starts to count only
  // when the stream has ended.
  EXPECT_EQ(FramesAfterEnd(sym::G2AStreamSpawnerStarter, sym::G2AAimedFanStarter, 300), 129);
  // The last state waits for the segment fan.
  running_.insert(TasksOf(sym::G2ASegmentAimedFanStarter)[0].handle);
  // From the aimed fan to the end of the phase takes 505 - 309 = 196 frames, so after 600 only the
  // held segment fan can keep phase 1 going.
  for (int i = 0; i < 600; ++i) Frame();
  EXPECT_TRUE(InPhase(sym::CycleBPhase1Step));
  running_.clear();
  RunUntil([&] { return InPhase(sym::CycleBPhase2Step); });
  EXPECT_TRUE(InPhase(sym::CycleBPhase2Step));
}

TEST_F(PhaseCycleBTest, PhaseOneWandersSlowlyThenFastOnceEachMoveHasEnded) {
  const uint32_t handle = StartCycle(sym::CycleBPhase1Init);
  Frame();
  Arrive(sym::CycleBHoldTask);
  // With its timer of 192 the first slow move would come after the
  // schedule's switch to fast moves (frame 179): shorten it to see one.
  const uint32_t memory = Call<uint32_t>(sym::AllocTaskMemory5, manager_, handle, 0u);
  Poke<int32_t>(memory + 4, 3);
  // Taken before the first wander draw; from here the local seed is stepped along with the
  // module's.
  uint32_t seed = WordAt(sym::RandomSeed);
  RunUntil([&] { return moves_.size() == 2; });
  EXPECT_EQ(moves_[1].frame, 5);
  // x is drawn before y. Division truncates toward zero, so (rx - 5) / 2 runs from -2 to 2 and x
  // from 104 to 136 in steps of 8; rx = 4, 5 and 6 all give 120. In the same way y runs from 234
  // to 266.
  const int32_t rx = static_cast<int32_t>(RandomBelow(seed, 10)), ry = static_cast<int32_t>(RandomBelow(seed, 8));
  EXPECT_EQ(moves_[1].words, (std::vector<uint32_t>{2, static_cast<uint32_t>(((rx - 5) / 2 + 15) * 8) * kPx,
                                                    static_cast<uint32_t>(250 + (ry - 4) / 2 * 8) * kPx}));
  // A slow move ends only when the mover rests; the next follows a frame
  // later.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(moves_.size(), 2u);
  Arrive(sym::CycleBHoldTask);
  Frame();
  EXPECT_EQ(moves_.size(), 2u);
  Frame();
  ASSERT_EQ(moves_.size(), 3u);
  // The third move's target is not checked, but its two draws must be taken to keep the local seed
  // level with the module's.
  RandomBelow(seed, 10);
  RandomBelow(seed, 8);
  // The slow move is still under way when the schedule asks for fast
  // moves: the next move waits for it.
  while (frame_ < 250) Frame();
  EXPECT_EQ(moves_.size(), 3u);
  // The first fast move starts on the very next frame after the rest, whereas the slow move above
  // and the fast one below come a frame later.
  Arrive(sym::CycleBHoldTask);
  Frame();
  ASSERT_EQ(moves_.size(), 4u);
  // Fast moves use wider ranges: fx from 0 to 16 gives x from 56 to 184, and fy from 0 to 6 gives
  // y from 226 to 274.
  const int32_t fx = static_cast<int32_t>(RandomBelow(seed, 16)), fy = static_cast<int32_t>(RandomBelow(seed, 6));
  EXPECT_EQ(moves_[3].words, (std::vector<uint32_t>{5, static_cast<uint32_t>((fx + 7) * 8) * kPx,
                                                    static_cast<uint32_t>(226 + fy * 8) * kPx}));
  // Each fast move follows a frame after the end of the last.
  Frame();
  EXPECT_EQ(moves_.size(), 4u);
  Arrive(sym::CycleBHoldTask);
  Frame();
  EXPECT_EQ(moves_.size(), 4u);
  Frame();
  EXPECT_EQ(moves_.size(), 5u);
  EXPECT_EQ(moves_[4].words[0], 5u);
}

TEST_F(PhaseCycleBTest, PhaseTwoPlacesEighteenObjectsAndReleasesThemOneByOne) {
  RunPhase1();
  ASSERT_EQ(moves_.back().routine, Addr(sym::G2ATrackStarter));
  EXPECT_EQ(moves_.back().words, (std::vector<uint32_t>{4, 120 * kPx, 270 * kPx}));
  // Drops what phase 1 recorded, so that the counts and indices below belong to phase 2 alone.
  objects_.clear();
  tasks_.clear();
  W()->origin_x = 100 * kPx;
  W()->origin_y = 80 * kPx;
  const int start = frame_;
  RunUntil([&] { return InPhase(sym::CycleBPhase1Step); });
  ASSERT_EQ(objects_.size(), 18u);
  for (uint32_t i = 0; i < 18; ++i) {
    EXPECT_EQ(objects_[i].routine, 212u);
    EXPECT_EQ(objects_[i].words[0], 100 * kPx);
    // Two position words come before the parameter block, so words 5 to 8 here are block words 3
    // to 6: the owner, the object's index, 0 and 6.
    EXPECT_EQ(std::vector<uint32_t>(objects_[i].words.begin() + 5, objects_[i].words.begin() + 9),
              (std::vector<uint32_t>{owner_, i, 0, 6}));
    // One object every third frame: the first 2 frames after the start, the last at 2 + 3 * 17 =
    // 53.
    EXPECT_EQ(objects_[i].frame - start, static_cast<int>(2 + 3 * i)) << i;
  }
  const std::vector<Started> fan = TasksOf(sym::G2ACurveFanStarter);
  const std::vector<Started> walks = TasksOf(sym::G2ACurveWalkStarter);
  ASSERT_EQ(fan.size(), 1u);
  EXPECT_EQ(fan[0].frame, objects_[17].frame + 48);
  ASSERT_EQ(walks.size(), 8u);
  EXPECT_EQ(walks[0].frame, fan[0].frame + 65);
  for (size_t i = 1; i < 8; ++i) EXPECT_EQ(walks[i].frame - walks[i - 1].frame, 65);
  for (const Started& walk : walks) EXPECT_EQ(walk.words[1], 1u);
  EXPECT_EQ(walks[0].words[2], 4u);
  // Every satellite released exactly once, aimed at the target.
  for (const SatelliteSlot& s : W()->satellite_slots) {
    EXPECT_EQ(s.released.get(), 1u);
    EXPECT_EQ(s.release_angle.get(), kTargetAngle);
    EXPECT_EQ(s.release_delay.get(), 0);
  }
  EXPECT_EQ(W()->Tail().walk_stop.get(), 1);
  EXPECT_EQ(Signals().back(), fan[0].handle);
}

TEST_F(PhaseCycleBTest, PhaseTwoDrawsItsRandomBitAndThenItsDelaysInOrder) {
  StartCycle(sym::CycleBPhase1Init);
  uint32_t seed_before = 0;
  for (int i = 0; i < 1000 && !InPhase(sym::CycleBPhase2Step); ++i) {
    // Overwritten before each frame, so after the loop it holds the seed as it stood before the
    // frame in which phase 2 took over.
    seed_before = WordAt(sym::RandomSeed);
    Frame();
    Arrive(sym::CycleBHoldTask);
  }
  ASSERT_TRUE(InPhase(sym::CycleBPhase2Step));
  uint32_t seed = seed_before;
  const uint32_t bit = (NextSeed(seed) >> 16) & 1;
  for (uint32_t k = 0; k < 18; ++k) {
    // Delays are even numbers from 8 to 40: a remainder of 5 gives 8 + 2 * 5 = 18.
    EXPECT_EQ(W()->satellite_slots[k].release_delay.get(), static_cast<int32_t>(8 + 2 * ((NextSeed(seed) >> 16) % 17)))
        << k;
    EXPECT_EQ(W()->satellite_slots[k].released.get(), 0u);
  }
  // Equal seeds show that this frame drew exactly 19 numbers, the bit and the 18 delays. The bit
  // itself only comes to light in the first walk's block, checked last.
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(W()->Tail().arm_angle.get(), 256u);
  EXPECT_EQ(W()->Tail().swing_angle.get(), 256u);
  RunUntil([&] { return !TasksOf(sym::G2ACurveWalkStarter).empty(); });
  EXPECT_EQ(TasksOf(sym::G2ACurveWalkStarter)[0].words[0], bit);
}

TEST_F(PhaseCycleBTest, TheFormationFollowsBothCurves) {
  RunPhase1();
  W()->origin_x = 100 * kPx;
  W()->origin_y = 80 * kPx;
  W()->part_records[21].anchor_x = 10 * kPx;
  W()->part_records[21].anchor_y = 20 * kPx + 0x8000;  // fractions are dropped
  W()->part_records[22].anchor_x = 200 * kPx;
  W()->part_records[22].anchor_y = -30 * kPx;
  // A released satellite no longer belongs to the formation, so the marker in its x must survive
  // the frame.
  W()->satellite_slots[4].released = 1;
  W()->satellite_slots[4].x = 0x1234;
  Frame();
  for (uint32_t k = 0; k < 9; ++k) {
    if (k == 4) continue;
    EXPECT_EQ(static_cast<uint32_t>(W()->satellite_slots[k].x.get()), 16 * k * kPx) << k;
    EXPECT_EQ(W()->satellite_slots[k].y.get(), static_cast<int32_t>(7 * kPx));
  }
  EXPECT_EQ(W()->satellite_slots[4].x.get(), 0x1234);
  // Curve 2 runs from its start over (100, 32) twice to its end.
  EXPECT_EQ(W()->satellite_slots[9].x.get(), static_cast<int32_t>(10 * kPx));
  EXPECT_EQ(W()->satellite_slots[9].y.get(), static_cast<int32_t>(20 * kPx));
  EXPECT_EQ(W()->satellite_slots[17].x.get(), static_cast<int32_t>(200 * kPx));
  EXPECT_EQ(W()->satellite_slots[17].y.get(), -30 * static_cast<int32_t>(kPx));
  // The middle point, t = 64: (P0 + 3 P1 + 3 P2 + P3) / 8 in pixels + 512.
  const int32_t mid_x = ((522 + 6 * 612 + 712) * 64 * 64 * 64) >> 21;
  // The x sum is 522 + 3672 + 712 = 4906; 64 cubed shifted right by 21 divides it by 8, giving
  // 613, and less 512 the result is 101 pixels. For y, 4278 gives 534 and so 22. The 512 keeps the
  // sums positive for the shift although one anchor is at -30.
  const int32_t mid_y = ((532 + 6 * 544 + 482) * 64 * 64 * 64) >> 21;
  EXPECT_EQ(W()->satellite_slots[13].x.get(), (mid_x - 512) * static_cast<int32_t>(kPx));
  EXPECT_EQ(W()->satellite_slots[13].y.get(), (mid_y - 512) * static_cast<int32_t>(kPx));
}

TEST_F(PhaseCycleBTest, TheAimTurnsEveryFourthFrameAndTheSwingFollowsTheSine) {
  // Phase 2's block comes out of used units: its swing phase goes on from
  // what they held.
  SoilTaskMemoryUnits(2);
  RunPhase1();
  std::vector<uint32_t> aims, swings;
  for (int i = 0; i < 12; ++i) {
    // Read before the frame because Frame raises the counter after the tick; this is the value the
    // cycle sees.
    const uint32_t counter = WordAt(sym::StageFrameCounter);
    Frame();
    aims.push_back(W()->Tail().arm_angle);
    swings.push_back(W()->Tail().swing_angle);
    if ((counter & 3) != 0) {
      EXPECT_EQ(aims.size() > 1 ? aims[aims.size() - 2] : 256u, aims.back()) << i;
    }
  }
  // Any 12 frames in a row hold three whose counter is a multiple of 4, so the result does not
  // depend on where the counter stood.
  EXPECT_EQ(aims.back(), 256u - 3);
  // Swing phase held + 2, held + 4, ...: 256 + (256 * (phase & 511) * 16 >> 11).
  for (size_t i = 0; i < swings.size(); ++i) {
    const uint32_t phase = (kTaskMemoryLeftover + 2 * static_cast<uint32_t>(i + 1)) & 511;
    EXPECT_EQ(swings[i], 256 + ((256 * phase * 16) >> 11)) << i;
  }
}

TEST_F(PhaseCycleBTest, TheLastStateTurnsBothAnglesBackThroughTheShorterWay) {
  RunPhase1();
  // Short delays bring the last state on quickly; the release of slot 17 is taken as the sign that
  // it has been reached.
  for (SatelliteSlot& s : W()->satellite_slots) s.release_delay = 1;
  RunUntil([&] { return W()->satellite_slots[17].released.get() == 1; });
  W()->Tail().arm_angle = 0;
  W()->Tail().swing_angle = 250;
  Frame();
  // 0 is equally far from 256 both ways; the angle goes down and wraps to 511.
  EXPECT_EQ(W()->Tail().arm_angle.get(), 511u);
  EXPECT_EQ(W()->Tail().swing_angle.get(), 251u);
  for (int i = 0; i < 10; ++i) Frame();
  // The swing needs only six steps from 250 and then stays at 256, while the arm has gone on by
  // one a frame: 511 - 10 = 501.
  EXPECT_EQ(W()->Tail().swing_angle.get(), 256u);
  EXPECT_EQ(W()->Tail().arm_angle.get(), 501u);
}

TEST_F(PhaseCycleBTest, ObjectAndTaskBlocksCarryOnlyTheirWordsWhateverTheStackHeld) {
  RunPhase1();
  objects_.clear();
  SoilStack();
  RunUntil([&] { return !objects_.empty(); });
  EXPECT_EQ(std::vector<uint32_t>(objects_[0].words.begin() + 2, objects_[0].words.end()),
            (std::vector<uint32_t>{0, 0, 0, owner_, 0, 0, 6, 0, 0, 0, 0}));
  // Soiled again just before the walk, since the frames run in between have used the stack
  // themselves.
  SoilStack();
  RunUntil([&] { return !TasksOf(sym::G2ACurveWalkStarter).empty(); });
  const std::vector<uint32_t> words = TasksOf(sym::G2ACurveWalkStarter)[0].words;
  // Word 0 is left out because it carries phase 2's random bit.
  EXPECT_EQ(std::vector<uint32_t>(words.begin() + 1, words.end()), (std::vector<uint32_t>{1, 4, 0}));
}

}  // namespace
}  // namespace orvane::module
