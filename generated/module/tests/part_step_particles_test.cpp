/*
 * Runs the part-step tasks from starter to end and checks the particles they throw, the part's
 * final frame and state, and the random seed they leave. A test sets up the part, starts a task,
 * then steps it run by run while particles_b_ collects the spawn calls. HostSeed replays the same
 * random sequence from kSeed, so expected values must be drawn in the task's own order. Further
 * cases cover a full particle ring, a part whose state changes midway and a lack of task memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/unit_c_parts_fixture.h"

namespace orvane::module {
namespace {

// Positions are in units of kPx per pixel, so scatter offsets are multiplied by kPx before they
// are added.
constexpr int32_t kStepX = 100 * kPx, kStepY = 60 * kPx;
constexpr int32_t kStepLayer = 13;  // the owner's depth base 10 plus its offset 3

class PartStepParticlesTest : public UnitCPartsTest {
 protected:
  // These two values make up kStepLayer, so the constant must change along with them.
  PartStepParticlesTest() { SetDepth(10, 3); }

  // Runs the starter, then the worker until it ends; the run it ended on,
  // with the particle calls each run made.
  int RunToEnd(uint32_t handle, std::vector<size_t>* per_run = nullptr) {
    // EXPECT is needed here because ASSERT can only be used in functions returning void.
    EXPECT_EQ(RunTask(handle), 1u);
    for (int run = 1; run <= 60; ++run) {
      const size_t before = particles_b_.size();
      const uint32_t result = RunTask(handle);
      if (per_run) per_run->push_back(particles_b_.size() - before);
      if (result == 0) return run;
    }
    return 0;
  }
};

// The side is the sign put on the turning angle: +1 makes the base climb, -1 makes it fall.
struct SprayCase {
  const char* name;
  CodeSymbol starter;
  uint32_t part;
  int32_t side;
};

class PartStepSprayTest : public PartStepParticlesTest, public ::testing::WithParamInterface<SprayCase> {};

// Four particles every second run, their base turning with the frame: 132
// and up by 8 a spray for side +1, 380 and down by 8 for side -1.
TEST_P(PartStepSprayTest, SpraysEverySecondRunTurningWithTheFrame) {
  const SprayCase& k = GetParam();
  // The part starts at frame 6 but must end at 31 after 31 runs, which shows that the starter sets
  // the count back to zero.
  SetPart(k.part, 6, 0);
  SetPartAt(k.part, kStepX, kStepY);
  std::vector<size_t> per_run;
  EXPECT_EQ(RunToEnd(Start(k.starter), &per_run), 31);
  EXPECT_EQ(Frame(k.part), 31);
  EXPECT_EQ(State(k.part), 3);
  // Runs count from 1 and the vector from 0. The even runs 2 to 30 make 15 sprays of four, the 60
  // particles expected below.
  for (size_t run = 1; run <= per_run.size(); ++run)
    EXPECT_EQ(per_run[run - 1], run % 2 == 0 && run < 31 ? 4u : 0u) << run;

  HostSeed seed{kSeed};
  ASSERT_EQ(particles_b_.size(), 60u);
  for (uint32_t spray = 0; spray < 15; ++spray) {
    // The mask keeps the angle within 128 steps, also for a negative side, and the factor 4 scales
    // it to headings. In the first spray, 33 gives 132, while -33 & 127 is 95 and gives 380.
    const uint32_t base = ((k.side * (1 + 2 * static_cast<int32_t>(spray) + 32)) & 127) * 4;
    EXPECT_EQ(base, k.side > 0 ? 132 + 8 * spray : 380 - 8 * spray);
    for (uint32_t g = 0; g < 4; ++g) {
      const SpawnCall& p = particles_b_[4 * spray + g];
      // The draws go x, y, then heading for each particle. Separate declarators are evaluated left
      // to right, which keeps that order; as arguments of one call they could be drawn in any
      // order.
      const int32_t dx = static_cast<int32_t>(seed.Mod(33)) - 16, dy = static_cast<int32_t>(seed.Mod(33)) - 16;
      const uint32_t heading = base + seed.Mod(33) - 16;
      EXPECT_EQ(p.kind, 4u);
      EXPECT_EQ(p.depth, kStepLayer + 5);
      EXPECT_EQ(p.heading, heading);
      EXPECT_EQ(p.fourth, 16 + g);
      EXPECT_EQ(p.x, kStepX + dx * kPx);
      EXPECT_EQ(p.y, kStepY + dy * kPx);
      EXPECT_EQ(p.value, heading);
      EXPECT_EQ(p.number, static_cast<uint32_t>(kStepLayer + 5));
      EXPECT_EQ(p.arg_kind, 4u);
      EXPECT_EQ(p.extra, 16 + g);
    }
  }
  // Equal seeds at the end show that the task made no draw beyond the three per particle.
  EXPECT_EQ(Seed(), seed.seed);
}

INSTANTIATE_TEST_SUITE_P(Starters, PartStepSprayTest,
                         ::testing::Values(SprayCase{"Spray19", sym::PartStepSprayStarter19, 19, +1},
                                           SprayCase{"Spray18", sym::PartStepSprayStarter18, 18, -1},
                                           SprayCase{"Spray17", sym::PartStepSprayStarter17, 17, +1},
                                           SprayCase{"Spray16", sym::PartStepSprayStarter16, 16, -1}),
                         [](const ::testing::TestParamInfo<SprayCase>& info) { return std::string(info.param.name); });

// Eight sparks fanned between 128 and 384 on each of the first six runs.
TEST_F(PartStepParticlesTest, SparksOnTheFirstSixFramesAndEndsAtFrame11) {
  SetPart(1, 3, 0);
  SetPartAt(1, kStepX, kStepY);
  std::vector<size_t> per_run;
  EXPECT_EQ(RunToEnd(Start(sym::PartStepSparkStarter1), &per_run), 11);
  EXPECT_EQ(per_run, (std::vector<size_t>{8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Frame(1), 11);
  EXPECT_EQ(State(1), 1);

  HostSeed seed{kSeed};
  for (const SpawnCall& p : particles_b_) {
    // The remainder runs from 0 to 256, so both 128 and 384 can occur. It is the one draw per
    // spark, as the position is not scattered.
    const uint32_t heading = seed.Mod(257) + 128;
    EXPECT_EQ(p.kind, 4u);
    EXPECT_EQ(p.depth, kStepLayer + 9);
    EXPECT_EQ(p.heading, heading);
    EXPECT_EQ(p.fourth, 8u);
    EXPECT_EQ(p.x, kStepX);
    EXPECT_EQ(p.y, kStepY);
    EXPECT_EQ(p.value, heading);
    EXPECT_EQ(p.number, static_cast<uint32_t>(kStepLayer + 9));
    EXPECT_EQ(p.arg_kind, 4u);
    EXPECT_EQ(p.extra, 8u);
  }
  EXPECT_EQ(Seed(), seed.seed);
}

// A full particle ring gives no particles; the draws are still made.
TEST_F(PartStepParticlesTest, AFullRingLeavesTheSeedAsAFreeOneDoes) {
  particles_full_ = true;
  SetPart(1, 0, 0);
  EXPECT_EQ(RunToEnd(Start(sym::PartStepSparkStarter1)), 11);
  HostSeed seed{kSeed};
  for (int n = 0; n < 48; ++n) seed.Next();
  EXPECT_EQ(Seed(), seed.seed);
}

// The two headings lie 48 to either side of 256: 208 for part 32 and 304 for part 31.
struct BurstCase {
  const char* name;
  CodeSymbol starter;
  uint32_t part;
  uint32_t heading;
};

class PartStepBurstTest : public PartStepParticlesTest, public ::testing::WithParamInterface<BurstCase> {};

// Thirty particles of styles 16 to 45 scattered up to 16 pixels about the
// point 16.0 above the part, turned -16 to +15 from the burst's heading.
TEST_P(PartStepBurstTest, ThrowsTheScatterBurstAboveThePartAtFrame23) {
  const BurstCase& k = GetParam();
  SetPart(k.part, 0, 0);
  SetPartAt(k.part, kStepX, kStepY);
  const uint32_t handle = Start(k.starter);
  ASSERT_EQ(RunTask(handle), 1u);
  // The first 22 worker runs must throw nothing and keep the task alive; run 23 throws the whole
  // burst and ends it.
  for (int run = 1; run < 23; ++run) {
    ASSERT_EQ(RunTask(handle), 1u);
    EXPECT_TRUE(particles_b_.empty());
  }
  EXPECT_EQ(RunTask(handle), 0u);
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(Frame(k.part), 23);
  EXPECT_EQ(State(k.part), 1);

  HostSeed seed{kSeed};
  ASSERT_EQ(particles_b_.size(), 30u);
  for (uint32_t n = 0; n < 30; ++n) {
    const SpawnCall& p = particles_b_[n];
    const int32_t dx = static_cast<int32_t>(seed.Mod(33)) - 16, dy = static_cast<int32_t>(seed.Mod(33)) - 16;
    // The turn is a mask of 0 to 31, not the remainder by 33 used for the scatter, so it reaches
    // +15 but not +16.
    const uint32_t heading = k.heading + (seed.Next() & 31) - 16;
    EXPECT_EQ(p.kind, 4u);
    EXPECT_EQ(p.depth, kStepLayer + 5);
    EXPECT_EQ(p.heading, heading);
    EXPECT_EQ(p.fourth, 16 + n);
    EXPECT_EQ(p.x, kStepX + dx * kPx);
    EXPECT_EQ(p.y, kStepY - 16 * kPx + dy * kPx);
    EXPECT_EQ(p.value, heading);
    EXPECT_EQ(p.extra, 16 + n);
  }
  EXPECT_EQ(Seed(), seed.seed);
}

INSTANTIATE_TEST_SUITE_P(Starters, PartStepBurstTest,
                         ::testing::Values(BurstCase{"Burst32", sym::PartStepBurstStarter32, 32, 208},
                                           BurstCase{"Burst31", sym::PartStepBurstStarter31, 31, 304}),
                         [](const ::testing::TestParamInfo<BurstCase>& info) { return std::string(info.param.name); });

// Shared by the take-over and the memory tests, which need just a starter and the part it works
// on.
struct TakenCase {
  const char* name;
  CodeSymbol starter;
  uint32_t part;
};

class PartStepTakenOverTest : public PartStepParticlesTest, public ::testing::WithParamInterface<TakenCase> {};

// A part given another state ends the task on its next run, with nothing
// thrown and the frame kept.
TEST_P(PartStepTakenOverTest, EndsWithoutThrowingWhenThePartChangesState) {
  const TakenCase& k = GetParam();
  SetPart(k.part, 0, 0);
  const uint32_t handle = Start(k.starter);
  // The first run is the starter's and the next two the worker's, so the spark has thrown 16
  // particles by now and the spray four.
  RunTask(handle);
  RunTask(handle);
  RunTask(handle);
  const size_t thrown = particles_b_.size();
  const int32_t frame = Frame(k.part);
  // The frame is written back unchanged, so the state is the only difference the worker can react
  // to. State 2 is neither of the end states 1 and 3 seen above, so finding it afterwards shows
  // the task did not write its own.
  SetPart(k.part, frame, 2);
  EXPECT_EQ(RunTask(handle), 0u);
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(particles_b_.size(), thrown);
  EXPECT_EQ(Frame(k.part), frame);
  EXPECT_EQ(State(k.part), 2);
}

INSTANTIATE_TEST_SUITE_P(Workers, PartStepTakenOverTest,
                         ::testing::Values(TakenCase{"Spark", sym::PartStepSparkStarter1, 1},
                                           TakenCase{"Spray", sym::PartStepSprayStarter16, 16}),
                         [](const ::testing::TestParamInfo<TakenCase>& info) { return std::string(info.param.name); });

class PartStepParticlesMemoryTest : public PartStepParticlesTest, public ::testing::WithParamInterface<TakenCase> {};

// Without task memory a starter ends its own task and leaves the part.
TEST_P(PartStepParticlesMemoryTest, EndsWithoutABlockAndLeavesThePart) {
  const TakenCase& k = GetParam();
  SetPart(k.part, 7, 0);
  FillTaskMemory();
  const uint32_t handle = Start(k.starter);
  EXPECT_EQ(RunTask(handle), 0u);
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(Frame(k.part), 7);
  EXPECT_EQ(State(k.part), 0);
}

INSTANTIATE_TEST_SUITE_P(Starters, PartStepParticlesMemoryTest,
                         ::testing::Values(TakenCase{"Burst", sym::PartStepBurstStarter32, 32},
                                           TakenCase{"Spark", sym::PartStepSparkStarter1, 1},
                                           TakenCase{"Spray", sym::PartStepSprayStarter19, 19}),
                         [](const ::testing::TestParamInfo<TakenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::module
