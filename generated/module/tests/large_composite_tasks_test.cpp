/*
 * Runs the sub-tasks of the large composite one frame at a time and compares the words they leave
 * in the work area, the records they ask for and the random numbers they draw with values computed
 * on the host. A test plants its input words or tables, starts a task, then steps it with RunTask,
 * which gives 0 on the run that ends the task. Tasks begun through a starter spend their first run
 * on setup, so the loops count worker runs after it. Where chance is involved, a HostSeed with the
 * same seed repeats the draws in the same order, and comparing the final seeds shows up an extra
 * or missing draw. Recorded calls pile up during a test, so counts are taken relative to an
 * earlier size.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/large_composite_fixture.h"

namespace orvane::module {
namespace large_composite_task_tests {

// A full turn is 512 units, so adding a quarter turn of 128 makes the sine a cosine; the sum may
// pass 511.
int32_t Cosine(uint32_t a) { return GameSine(a + 128); }

class CompositeTasksTest : public LargeCompositeTest {
 protected:
  explicit CompositeTasksTest(const BuildDescriptor& build = kSelaRuzareraBuild) : LargeCompositeTest(build) {
    Poke<int32_t>(object_ + 168, 100);  // the owner's draw order, 100 + 20
    Poke<int32_t>(object_ + 184, 20);
  }
  // The sum of the two draw-order words set in the constructor. Attachments are expected at this
  // depth and burst sparks two above it, at 122.
  static constexpr int32_t kDepth = 120;
};

// ---- part turns -----------------------------------------------------------------

TEST_F(CompositeTasksTest, APartTurnsFourUnitsAFrameToItsTarget) {
  struct Case {
    uint32_t part;
    int32_t from, target;
    std::vector<int32_t> angles;  // after each run of the worker
  };
  // From 0 to 500 the short way is down through the wrap, 12 units in three runs. A part already
  // at its target still takes one worker run, and the last step is cut short, 4 to 6, rather than
  // passing the target.
  const std::vector<Case> cases = {
      {0, 0, 500, {508, 504, 500}},
      {1, 100, 100, {100}},
      {1, 0, 6, {4, 6}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.target);
    const uint32_t angle = 804 * k.part + 164;
    SetWork(angle, k.from);
    const uint32_t handle = Start(sym::StartTurnPartTask, {k.part, static_cast<uint32_t>(k.target)});
    EXPECT_EQ(RunTask(handle), 1u);
    std::vector<int32_t> angles;
    // The cap of ten makes a worker that never ends fail the comparison below instead of hanging
    // the test.
    while (angles.size() < 10) {
      const uint32_t result = RunTask(handle);
      angles.push_back(Work(angle));
      if (result == 0) break;
    }
    EXPECT_EQ(angles, k.angles);
    EXPECT_FALSE(Running(handle));
  }
}

// ---- arc sweeps -------------------------------------------------------------------

TEST_F(CompositeTasksTest, TheSweepsGrowAfterTheirDelaysAlongTheirArcs) {
  struct Case {
    CodeSymbol starter;
    uint32_t record;  // work offset
    uint32_t angle;
    int32_t delay;
  };
  // The four arcs mirror each other about 256: 200 and 312 lie 56 units to either side, 192 and
  // 320 lie 64. The delays stagger them by two runs.
  const std::vector<Case> cases = {
      {sym::StartSweepOffsetA, 28764, 200, 6},
      {sym::StartSweepOffsetB, 28476, 312, 4},
      {sym::StartSweepOffsetC, 28188, 192, 2},
      {sym::StartSweepOffsetD, 27900, 320, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.angle);
    // A stale phase, so that the 0 after the first run shows the starter resets the record.
    SetWork(k.record + 28, 77);
    const uint32_t handle = Start(k.starter);
    EXPECT_EQ(RunTask(handle), 1u);
    EXPECT_EQ(Work(k.record + 28), 0);
    // Flipping bit 256 gives the opposite direction: 200 becomes 456, and 312 becomes 56.
    const uint32_t b = (k.angle & 511) ^ 256;
    for (int32_t run = 1;; ++run) {
      const uint32_t result = RunTask(handle);
      // The phase stays 0 through the delay, then gains 2 a run up to a quarter turn. With a delay
      // of 6, run 7 gives 2 and run 70 gives 128.
      const int32_t phase = run <= k.delay ? 0 : std::min(2 * (run - k.delay), 128);
      ASSERT_EQ(Work(k.record + 28), phase) << run;
      // The swing follows the sine of the phase, so it grows quickly at first and levels off near
      // 128. The product is divided last, because the integer division drops the fraction.
      const int32_t w = GameSine(static_cast<uint32_t>(phase)) * 512 / 4096;
      // The point is the sum of two arms: a fixed one of 3 * 256 along the opposite direction, and
      // the growing one along the sweep's own angle.
      EXPECT_EQ(Work(k.record + 32), GameSine(k.angle) * w + 3 * GameSine(b) * 256) << run;
      EXPECT_EQ(Work(k.record + 36), Cosine(k.angle) * w + 3 * Cosine(b) * 256) << run;
      if (result == 0) {
        // The task ends on the run that reaches phase 128, which is 70, 68, 66 or 64 for the four
        // delays.
        EXPECT_EQ(run, 64 + k.delay);
        break;
      }
      ASSERT_LT(run, 80);
    }
  }
}

// ---- limb countdowns ----------------------------------------------------------------

TEST_F(CompositeTasksTest, EachLimbIsHandedStateFourWhenItsRandomDelayRunsOut) {
  // The table maps a slot to a limb, and the shuffled order tells the two apart: slot 0 drives
  // limb 3, whose state word is at 1692 + 2216 * 3 + 172 = 8512.
  const uint32_t limbs[8] = {3, 0, 6, 1, 5, 2, 7, 4};
  for (uint32_t i = 0; i < 8; ++i) SetWord(sym::SlotLimbTable, limbs[i], i);
  // Only states above 1 are replaced. Slots 1, 3 and 5 hold 1, 0 and -1 and must keep them after
  // their delays have run out.
  const int32_t busy[8] = {2, 1, 5, 0, 3, -1, 9, 4};  // by slot
  for (uint32_t i = 0; i < 8; ++i) SetWork(1692 + 2216 * limbs[i] + 172, busy[i]);
  SetSeed(0x1234);
  HostSeed host{0x1234};
  int32_t delays[8];
  // One draw per slot, in slot order, gives a delay of 0, 3, 6 or 9 runs.
  for (int32_t& d : delays) d = static_cast<int32_t>(3 * (host.Next() & 3));
  const uint32_t handle = Start(sym::StartSlotCountdownTask);
  EXPECT_EQ(RunTask(handle), 1u);
  // The seeds already agree after the starter's run, so the eight delays are drawn there and not
  // when a slot comes due.
  EXPECT_EQ(Seed(), host.seed);
  int32_t last = 0;
  for (int32_t d : delays) last = std::max(last, d);
  for (int32_t run = 1;; ++run) {
    const uint32_t result = RunTask(handle);
    for (uint32_t i = 0; i < 8; ++i) {
      // The hand-over comes on the run after the delay has passed: a delay of 0 acts on run 1, a
      // delay of 3 on run 4.
      const bool handed = run > delays[i] && busy[i] > 1;
      EXPECT_EQ(Work(1692 + 2216 * limbs[i] + 172), handed ? 4 : busy[i]) << i << " run " << run;
    }
    if (result == 0) {
      // The longest delay is served on run last + 1, and the task needs one more run to end. The
      // largest possible delay, 9, would end it on run 11, well under the limit of 20.
      EXPECT_EQ(run, last + 2);
      break;
    }
    ASSERT_LT(run, 20);
  }
}

// ---- homing point ---------------------------------------------------------------------

class HomingPointTest : public CompositeTasksTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The build has to reach the base fixture while it is constructed, so the parameter is read here
  // and not in the test body.
  HomingPointTest() : CompositeTasksTest(*GetParam()) {}
};

// It slows by one every fourth frame, turning toward its target as it does,
// and drifts with layer 1 unless the game is frozen.
TEST_P(HomingPointTest, ThePointSlowsTurnsAndDriftsWithLayerOne) {
  const BuildDescriptor& build = *GetParam();
  for (const bool frozen : {false, true}) {
    SCOPED_TRACE(frozen);
    Poke<int32_t>(game_block_ + build.layer_step_words + 4, 5);
    // A decoy: the drift must come from the word 4 bytes further on, which holds 5. Reading this
    // one would throw x off by 1000 a frame.
    Poke<int32_t>(game_block_ + build.layer_step_words, 1000);
    SetWord(sym::ModulePauseWord, frozen ? 1 : 0);
    const uint32_t point = work_ + 728 + 60 * 2;
    Poke<int32_t>(point + 48, 50 * kPx);
    Poke<int32_t>(point + 52, 60 * kPx);
    aim_ = 100;
    // The block's second word, 2, selects the point, which matches the 60 * 2 in the address
    // above.
    const uint32_t handle = StartWithBlock(sym::HomingPointTask, 16, {0, 2});
    EXPECT_EQ(RunTask(handle), 1u);
    EXPECT_EQ(Peek<int16_t>(point + 56), 32);
    EXPECT_EQ(Peek<uint16_t>(point + 58), 224);
    // The host model starts from the state after the first run, which sets speed and heading but
    // does not move the point yet.
    int32_t x = 50 * kPx, y = 60 * kPx, speed = 32, countdown = 3;
    uint32_t heading = 224;
    for (uint32_t run = 2;; ++run) {
      const uint32_t result = RunTask(handle);
      // Counting 3 down past 0 takes four runs, so the first slow-down falls on run 5. Speed 32
      // then reaches 0 on run 5 + 4 * 31 = 129.
      if (--countdown < 0) {
        countdown = 3;
        // Turning comes before the speed test, so the aiming routine is asked on the final
        // slow-down as well.
        heading = TurnAngle(aim_, heading, 4);
        if (--speed <= 0) {
          EXPECT_EQ(result, 0u);
          EXPECT_EQ(run, 129u);
          EXPECT_EQ(Peek<int16_t>(point + 56), 0);
          break;
        }
      }
      // The move uses the heading and speed just updated, so run 5 already travels at 31 along the
      // new heading. The layer's drift is added to x alone.
      x += GameSine(heading) * speed + (frozen ? 0 : 5);
      y += Cosine(heading) * speed;
      ASSERT_EQ(result, 1u) << run;
      ASSERT_EQ(Peek<int32_t>(point + 48), x) << run;
      ASSERT_EQ(Peek<int32_t>(point + 52), y) << run;
      ASSERT_EQ(Peek<uint16_t>(point + 58), heading) << run;
    }
    // One pass slows the point 32 times and aims once each time. The calls of both passes add up,
    // hence the check for a multiple of 32.
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size() % 32, 0u);
  }
}

// The offset of the layer steps is taken from the build descriptor, so the test is repeated for
// the builds in AllBuilds.
INSTANTIATE_TEST_SUITE_P(Builds, HomingPointTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- spark bursts ----------------------------------------------------------------------

TEST_F(CompositeTasksTest, ASparkBurstMakesTenAttemptsAroundItsPoint) {
  for (const CodeSymbol burst : {sym::SparkBurstA, sym::SparkBurstB}) {
    for (const bool full : {false, true}) {
      SCOPED_TRACE(full);
      pools_full_ = full;
      sparks_.clear();
      SetSeed(99);
      HostSeed host{99};
      const size_t before = CallsOf(sym::SpawnParticleB).size();
      Call(burst, object_, 40 * kPx, 70 * kPx, 300u);
      const auto calls = CallsOf(sym::SpawnParticleB);
      // A full pool does not cut the burst short: the ten requests are made even though each
      // returns 0.
      ASSERT_EQ(calls.size() - before, 10u);
      for (uint32_t i = 0; i < 10; ++i) {
        // The draws must stay in the order x, y, heading; the two declarators here are evaluated
        // left to right. Each offset is -4 to 4 pixels.
        const int32_t dx = static_cast<int32_t>(host.Mod(9)) - 4, dy = static_cast<int32_t>(host.Mod(9)) - 4;
        // The heading spreads over 32 units around the one passed in: 300 gives 284 to 315.
        const int32_t h = 300 + static_cast<int32_t>(host.Next() & 31) - 16;
        const auto& call = calls[before + i];
        EXPECT_EQ(call.r[0], 4u);
        EXPECT_EQ(call.r[1], static_cast<uint32_t>(kDepth + 2));
        EXPECT_EQ(static_cast<int32_t>(call.r[2]), h);
        EXPECT_EQ(call.r[3], 16 + i);
        // The position is read from the creation words at the moment of the request, so they have
        // to be set before the spawner is called.
        EXPECT_EQ(sparks_[i].x, 40 * kPx + dx * kPx);
        EXPECT_EQ(sparks_[i].y, 70 * kPx + dy * kPx);
      }
      EXPECT_EQ(Seed(), host.seed);
    }
  }
}

// ---- piece set --------------------------------------------------------------------------

class PieceSetTest : public CompositeTasksTest {
 protected:
  PieceSetTest() {
    for (uint32_t n = 0; n < 7; ++n) {
      const uint32_t e = Addr(sym::PieceSetTable) + 36 * n;
      // The last word is the particle count. Entry 3 has 0 and entry 5 has -1, and both spawn
      // none; entries 1, 2 and 4 give 1, 2 and 1, four in all.
      const int32_t words[9] = {static_cast<int32_t>(30 + n),
                                static_cast<int32_t>(0x50000 + n),
                                static_cast<int32_t>(n) * kPx,
                                -static_cast<int32_t>(n) * kPx,
                                static_cast<int32_t>(2 + n),
                                static_cast<int32_t>(8 * n),
                                static_cast<int32_t>(n + 1),
                                40,
                                n == 3   ? 0
                                : n == 5 ? -1
                                         : static_cast<int32_t>(n % 3)};
      for (uint32_t w = 0; w < 9; ++w) Poke<int32_t>(e + 4 * w, words[w]);
    }
  }
  // The particles entry n spawns.
  static int32_t Particles(uint32_t n) { return n == 3 || n == 5 ? 0 : static_cast<int32_t>(n % 3); }
};

TEST_F(PieceSetTest, SevenPiecesWithTheirParticlesAroundThePoint) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    pools_full_ = full;
    movers_.clear();
    particles_.clear();
    const uint32_t pair = Words({10u * kPx, 20u * kPx});
    SetSeed(5);
    HostSeed host{5};
    Call(sym::SpawnPieceSet, pair, 33u);
    // Refused requests are recorded too, so seven are expected in both passes.
    ASSERT_EQ(movers_.size(), 7u);
    size_t particle = 0;
    for (uint32_t n = 0; n < 7; ++n) {
      SCOPED_TRACE(n);
      const SpawnedRecord& m = movers_[n];
      EXPECT_EQ(m.kind, 30 + n);
      EXPECT_EQ(m.depth, 33u);
      EXPECT_EQ(m.x, (10 + static_cast<int32_t>(n)) * kPx);
      EXPECT_EQ(m.y, (20 - static_cast<int32_t>(n)) * kPx);
      // Piece n heads within 8 units of 64 * n, so piece 1 gets 56 to 72. The draw stands outside
      // the check for a full pool because a refused piece uses up its random number as well. Piece
      // 0 may come out negative; the cast to unsigned wraps by a multiple of 512 and keeps the
      // direction.
      const int32_t h = static_cast<int32_t>(64 * n + host.Mod(17)) - 8;
      const int32_t speed = static_cast<int32_t>(2 + n);
      // A refused piece has record 0 and therefore no fields to read.
      if (!full) {
        EXPECT_EQ(Peek<int32_t>(m.record + 108), h);
        EXPECT_EQ(Peek<int32_t>(m.record + 104), speed);
        EXPECT_EQ(Peek<int32_t>(m.record + 36), speed * GameSine(static_cast<uint32_t>(h)));
        EXPECT_EQ(Peek<int32_t>(m.record + 40), speed * Cosine(static_cast<uint32_t>(h)));
        EXPECT_EQ(Peek<int32_t>(m.record + 140), 112);
        EXPECT_EQ(Peek<int32_t>(m.record + 112), static_cast<int32_t>(n + 1));
        EXPECT_EQ(Peek<uint32_t>(m.record + 100), n);
      }
      // Particles do not depend on their piece: they are requested at its position even when the
      // piece was refused.
      for (int32_t k = 0; k < Particles(n); ++k, ++particle) {
        ASSERT_LT(particle, particles_.size());
        EXPECT_EQ(particles_[particle].kind, 40u);
        EXPECT_EQ(particles_[particle].x, m.x);
        EXPECT_EQ(particles_[particle].y, m.y);
      }
    }
    EXPECT_EQ(particles_.size(), particle);
    EXPECT_EQ(Seed(), host.seed);
  }
}

// ---- part spark run ---------------------------------------------------------------------

TEST_F(CompositeTasksTest, APartSparkRunBurstsOnItsFirstFiveStepsAndReleasesThePart) {
  for (const uint32_t p : {0u, 1u}) {
    SCOPED_TRACE(p);
    const uint32_t part = 804 * p;
    // Stale values across the 48 words from 208 to 396, so that the zeros on run 2 show they were
    // cleared.
    for (uint32_t w = 208; w < 400; w += 4) SetWork(part + w, 9);
    SetWork(part + 84, 11 * kPx);
    SetWork(part + 88, 12 * kPx);
    SetWork(part + 164, 200);
    SetWork(part + 168, 1);
    SetWork(part + 184, 77);
    SetWork(part + 124, 5);
    SetWork(part + 76, 0);
    const uint32_t ramp = 33020 + 88 * p;
    SetWork(ramp + 12, 100 * kPx);
    SetWork(ramp + 16, 50 * kPx);
    // The worker is started directly with a block filled here, so there is no starter run; its
    // second word is the part number.
    const uint32_t handle = StartWithBlock(sym::PartSparkTask, 96, {0, p, 1, 2});
    std::vector<uint32_t> bursts;
    uint32_t runs = 0;
    for (uint32_t run = 1; run < 40; ++run) {
      sparks_.clear();
      const uint32_t result = RunTask(handle);
      if (!sparks_.empty()) {
        EXPECT_EQ(sparks_.size(), 10u);
        bursts.push_back(run);
        // The burst centre lies 8 pixels below the ramp's position and 8 to the side, left for
        // part 0 and right for part 1: 100 becomes 92 or 108, and 50 becomes 58.
        const int32_t cx = (p == 0 ? 92 : 108) * kPx;
        for (const SpawnedRecord& s : sparks_) {
          EXPECT_LE(std::abs(s.x - cx), 4 * kPx);
          EXPECT_LE(std::abs(s.y - 58 * kPx), 4 * kPx);
        }
      }
      if (run == 2) {
        EXPECT_EQ(Work(part + 80), 1);
        EXPECT_EQ(Work(part + 188), 128);
        EXPECT_EQ(Work(part + 192), 200);
        EXPECT_EQ(Work(part + 168), 0);
        // The part's position, 11 and 12 pixels, is copied into two x, y pairs.
        for (uint32_t w : {404u, 412u}) EXPECT_EQ(Work(part + w), 11 * kPx);
        for (uint32_t w : {408u, 416u}) EXPECT_EQ(Work(part + w), 12 * kPx);
        for (uint32_t w = 208; w < 400; w += 4) EXPECT_EQ(Work(part + w), 0) << w;
        SetWork(part + 164, 300);  // the later bursts keep the first angle
      }
      if (result == 0) {
        runs = run;
        break;
      }
    }
    EXPECT_EQ(runs, 23u);
    // Bursts are three runs apart. After the fifth, on run 14, the task goes on for nine more runs
    // without sparks.
    EXPECT_EQ(bursts, (std::vector<uint32_t>{2, 5, 8, 11, 14}));
    EXPECT_EQ(Work(part + 180), 15);
    EXPECT_EQ(Work(part + 184), 0);
    EXPECT_EQ(Work(part + 76), 1);
    EXPECT_EQ(Work(part + 124), 0);
  }
}

// ---- ramp record throw ------------------------------------------------------------------

TEST_F(CompositeTasksTest, AThrowFliesTheRecordOutAndBurstsAtItsSide) {
  // The whole table is filled, but only entries 8 to 14 are expected to be used; their kinds of 60
  // + n are the 68 to 74 checked below.
  for (uint32_t n = 0; n < 23; ++n) {
    const uint32_t e = Addr(sym::ArcSprayTable) + 36 * n;
    Poke<uint32_t>(e, 60 + n);
    Poke<uint32_t>(e + 4, 0x30000 + n);
    Poke<int32_t>(e + 8, 2 * kPx);
    Poke<int32_t>(e + 12, 3 * kPx);
  }
  // Zero particle counts in the piece set, so that the seven particles counted below can only come
  // from the arc pieces.
  for (uint32_t n = 0; n < 7; ++n) Poke<uint32_t>(Addr(sym::PieceSetTable) + 36 * n + 32, 0);
  struct Case {
    CodeSymbol starter;
    int32_t side;
    uint32_t phase;  // the composite's phase word
  };
  // The third case repeats the first with another phase word: the record flies the same way, but
  // its part does not turn.
  const std::vector<Case> cases = {
      {sym::StartPartThrowA, 1, 3}, {sym::StartPartThrowB, -1, 3}, {sym::StartPartThrowA, 1, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.side);
    SCOPED_TRACE(k.phase);
    movers_.clear();
    particles_.clear();
    const uint32_t p = k.side == 1 ? 1 : 0;
    const uint32_t ramp = 33020 + 88 * p, part = 804 * p;
    SetWork(ramp + 12, 100 * kPx);
    SetWork(ramp + 16, 80 * kPx);
    SetWork(ramp + 72, 0);
    SetWork(part + 164, 10);
    SetWork(1684, 128);
    SetWork(31768, static_cast<int32_t>(k.phase));
    // Two candidate origins for the piece set; side 1 must take this one and side -1 the next,
    // which the x of the eighth piece tells apart.
    SetWork(34600, 7 * kPx);
    SetWork(34456, 9 * kPx);
    SetSeed(3);
    HostSeed host{3};
    const size_t sounds = CallsOf(sym::PushSoundCommandC).size();
    const uint32_t handle = Start(k.starter, {0xABCD});
    EXPECT_EQ(RunTask(handle), 1u);
    int32_t speed = static_cast<int32_t>(host.Int(4)) + 24;
    const uint32_t a = static_cast<uint32_t>(128 - 48 * k.side);
    int32_t x = 100 * kPx, y = 80 * kPx;
    uint32_t run = 1;
    for (;; ++run) {
      const uint32_t result = RunTask(handle);
      // The record moves at the current speed before the speed gains 4. Over 19 runs a starting
      // speed s adds up to 19 * s + 4 * 171.
      x += speed * GameSine(a);
      y += speed * Cosine(a);
      speed += 4;
      if (run == 1) {
        EXPECT_EQ(Work(part + 120), 20);
        EXPECT_EQ(Work(part + 128), k.side == 1 ? 272 * kPx : -32 * kPx);
        EXPECT_EQ(Work(part + 140), 4);
      }
      if (result == 0) break;
      ASSERT_LT(run, 40u);
    }
    EXPECT_EQ(run, 19u);
    EXPECT_EQ(Work(ramp + 12), x);
    EXPECT_EQ(Work(ramp + 16), y);
    EXPECT_EQ(Work(ramp + 72), 1);
    // In phase 3 the part turns 6 units a run toward its side, 114 in all. From 10 that gives 124
    // for side 1, and -104 wrapped to 408 for side -1.
    EXPECT_EQ(Work(part + 164), k.phase == 3 ? (10 + 6 * k.side * 19) & 511 : 10);
    // Seven arc pieces with a particle each, the piece set and the end piece.
    ASSERT_EQ(movers_.size(), 7u + 7u + 1u);
    EXPECT_EQ(particles_.size(), 7u);
    for (uint32_t n = 0; n < 7; ++n) EXPECT_EQ(movers_[n].kind, 68 + n);
    EXPECT_EQ(movers_[7].x, (k.side == 1 ? 7 : 9) * kPx);
    EXPECT_EQ(movers_[14].kind, 6u);
    const auto calls = CallsOf(sym::PushSoundCommandC);
    ASSERT_EQ(calls.size(), sounds + 1);
    EXPECT_EQ(calls.back().r[1], 95u);
    // One draw to start, three a step, seven for the piece set and one for
    // the end piece.
    for (uint32_t i = 0; i < 7 * 3 + 7 + 1; ++i) host.Next();
    // The starting speed has already taken one draw from the host, so 29 more make the total of
    // 30. Next can stand in for the ranged draws because only the number of steps matters here.
    EXPECT_EQ(Seed(), host.seed);
  }
}

// ---- piece sprays ----------------------------------------------------------------------------

TEST_F(CompositeTasksTest, ASprayFansPiecesToTheSideItsParameterNames) {
  for (uint32_t n = 0; n < 10; ++n) {
    const uint32_t e = Addr(sym::PieceSprayTable) + 36 * n;
    Poke<uint32_t>(e, 50 + n);
    Poke<uint32_t>(e + 4, 0x70000 + n);
    Poke<int32_t>(e + 8, 10 * kPx);
    Poke<int32_t>(e + 12, 4 * kPx);
    Poke<int32_t>(e + 16, static_cast<int32_t>(n));
  }
  struct Case {
    CodeSymbol starter;
    uint32_t parameter;
    int32_t side;
    bool b;
  };
  // The same parameter sends the two sprays to opposite sides: 3 is left for A and right for B, 5
  // the reverse.
  const std::vector<Case> cases = {{sym::StartPieceSprayA, 3, -1, false},
                                   {sym::StartPieceSprayA, 5, 1, false},
                                   {sym::StartPieceSprayB, 5, -1, true},
                                   {sym::StartPieceSprayB, 3, 1, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.parameter);
    SCOPED_TRACE(k.b);
    movers_.clear();
    const uint32_t source = 80 + 48 * k.parameter;
    SetWork(source + 12, 100 * kPx);
    SetWork(source + 16, 30 * kPx);
    SetSeed(21);
    HostSeed host{21};
    const size_t sounds = CallsOf(sym::PushSoundCommandC).size();
    const size_t velocities = CallsOf(sym::SetVelocityFromAngle).size();
    const uint32_t handle = Start(k.starter, {k.parameter});
    EXPECT_EQ(RunTask(handle), 1u);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandC).size(), sounds + 1);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandC).back().r[1], k.b ? 91u : 92u);
    // The sound belongs to the starter's run; the 28 worker runs that follow must not repeat it.
    EXPECT_EQ(RunsToEnd(handle), 28u);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandC).size(), sounds + 1);
    ASSERT_EQ(movers_.size(), 20u);
    const auto v = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(v.size(), velocities + 20);
    for (uint32_t step = 0; step < 10; ++step) {
      SCOPED_TRACE(step);
      // A uses the table's offset of 10 pixels, while B starts 3 pixels closer to the source.
      const int32_t x = 100 * kPx + k.side * (k.b ? 7 : 10) * kPx;
      EXPECT_EQ(movers_[2 * step].x, x);
      EXPECT_EQ(movers_[2 * step + 1].y, 34 * kPx);
      EXPECT_EQ(movers_[2 * step].kind, 50 + step);
      // A step takes seven draws in this order: first heading, first speed, second speed, second
      // heading, then three particle jitters. For A, side -1 gives headings 368 to 400 and side 1
      // gives 112 to 144.
      const int32_t h = k.b ? 248 - 40 * k.side + static_cast<int32_t>(host.Mod(17))
                            : 240 - 128 * k.side + static_cast<int32_t>(host.Mod(33));
      const int32_t speed1 = static_cast<int32_t>(step) + (k.b ? 72 : 40) + static_cast<int32_t>(host.Mod(17));
      const int32_t speed2 = static_cast<int32_t>(step) + (k.b ? 72 : 56) + static_cast<int32_t>(host.Mod(17));
      // The second piece scatters up to 16 units around the first one's heading, not around the
      // base heading.
      const int32_t h2 = h - 16 + static_cast<int32_t>(host.Mod(33));
      EXPECT_EQ(static_cast<int32_t>(v[velocities + 2 * step].r[1]), speed1);
      EXPECT_EQ(static_cast<int32_t>(v[velocities + 2 * step].r[2]), h);
      EXPECT_EQ(static_cast<int32_t>(v[velocities + 2 * step + 1].r[1]), speed2);
      EXPECT_EQ(static_cast<int32_t>(v[velocities + 2 * step + 1].r[2]), h2);
      const uint32_t second = movers_[2 * step + 1].record;
      EXPECT_EQ(Peek<int32_t>(second + 112), 2);
      EXPECT_EQ(Peek<uint32_t>(second + 100), step);
      EXPECT_EQ(Peek<int32_t>(second + 140), 112);
      for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t u = host.Next();
        const int32_t jitter = k.b ? static_cast<int32_t>(u % 49) - 24 : static_cast<int32_t>(u % 129) - 64;
        // The particle list is not cleared between cases, so the current case owns its last 30
        // entries. The field is 16 bits wide, so the expected heading is cut to the same width.
        EXPECT_EQ(Peek<uint16_t>(particles_[particles_.size() - 30 + 3 * step + i].record + 26),
                  static_cast<uint16_t>(h + jitter));
      }
    }
    EXPECT_EQ(Seed(), host.seed);
  }
}

// ---- colour-effect fades ---------------------------------------------------------------------

TEST_F(CompositeTasksTest, AFadeFallsFromFullAndSwitchesItsEffectOffAtZero) {
  struct Case {
    CodeSymbol starter;
    uint32_t level;
    CodeSymbol off;
  };
  for (const Case& k : {Case{sym::StartEffectFadeA, 35028, sym::SetPriorityEffectOff},
                        Case{sym::StartEffectFadeB, 3816, sym::SetPriorityEffectOffB},
                        // The four-part unit's battle phase starts the second fade.
                        Case{sym::QuadPartBattleTask, 3816, sym::SetPriorityEffectOffB}}) {
    SCOPED_TRACE(k.level);
    const size_t offs = CallsOf(k.off).size();
    const uint32_t handle = Start(k.starter);
    EXPECT_EQ(RunTask(handle), 1u);
    EXPECT_EQ(Work(k.level), 255);
    // The level runs 247, 239 and so on down to 7. One more step of 8 would go below zero, so the
    // run after the loop must store exactly 0.
    for (int32_t level = 247; level > 0; level -= 8) {
      EXPECT_EQ(RunTask(handle), 1u);
      EXPECT_EQ(Work(k.level), level);
    }
    // The effect stays on while the level is above 0 and is switched off on the same run that ends
    // the task.
    EXPECT_EQ(CallsOf(k.off).size(), offs);
    EXPECT_EQ(RunTask(handle), 0u);
    EXPECT_EQ(Work(k.level), 0);
    ASSERT_EQ(CallsOf(k.off).size(), offs + 1);
    EXPECT_EQ(CallsOf(k.off).back().r[0], manager_);
    EXPECT_FALSE(Running(handle));
  }
  // Of the three fades only the first turns its effect on through this routine; the other two use
  // the second effect, whose creation the next test checks.
  EXPECT_EQ(CallsOf(sym::SetPriorityEffectOn).size(), 1u);
}

TEST_F(CompositeTasksTest, TheSecondFadeCreatesItsColourEffect) {
  const uint32_t handle = Start(sym::StartEffectFadeB);
  RunTask(handle);
  EXPECT_EQ(static_cast<uint32_t>(Work(3820)), 0xFFFFFFu);
  const uint32_t effect = WordAt(sym::PriorityEffectHandleB);
  ASSERT_NE(effect, 0u);
  const uint32_t entry = manager_ + 5840;  // the first entry of the list
  EXPECT_EQ(Peek<uint16_t>(entry + 92), effect);
  EXPECT_EQ(Peek<uint16_t>(entry + 94), 30u);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), Addr(sym::ColourEffectTaskB));
  // The effect is handed the addresses of the colour and level words in the work area, not their
  // values.
  EXPECT_EQ(Peek<uint32_t>(entry + 12), work_ + 3820);
  EXPECT_EQ(Peek<uint32_t>(entry + 16), work_ + 3816);
  for (uint32_t w = 20; w < 92; w += 4) EXPECT_EQ(Peek<uint32_t>(entry + w), 0u) << w;

  // With the priority list full the handle is 0.
  while (Peek<uint16_t>(manager_ + 5836) < 30) Call(sym::CreatePriorityTask, manager_, 1u, 0u, 0u);
  RunTask(Start(sym::StartEffectFadeB));
  // The earlier fade left a non-zero handle here, so 0 shows that the failed creation overwrites
  // it.
  EXPECT_EQ(WordAt(sym::PriorityEffectHandleB), 0u);
}

// ---- attachment pairs ---------------------------------------------------------------------------

TEST_F(CompositeTasksTest, AttachmentPairsAreAddedAtTheirOffsetsAndRemovedBySerial) {
  struct Case {
    CodeSymbol add, remove;
    uint32_t serials;
    int32_t dx, dy;
  };
  for (const Case& k : {Case{sym::AddAttachmentPairA, sym::RemoveAttachmentPairA, 19428, 48, -32},
                        Case{sym::AddAttachmentPairB, sym::RemoveAttachmentPairB, 19420, 64, 32}}) {
    SCOPED_TRACE(k.serials);
    attached_.clear();
    Call(k.add, object_);
    ASSERT_EQ(attached_.size(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
      // The nine words of the attachment block. The first of the pair goes to the left, with a
      // negative x, and the two differ only in x and in the 232 or 280.
      const std::vector<uint32_t> expected = {2,
                                              work_ + 8,
                                              static_cast<uint32_t>((i == 0 ? -k.dx : k.dx) * kPx),
                                              static_cast<uint32_t>(k.dy * kPx),
                                              kDepth,
                                              kDepth,
                                              work_ + 32,
                                              i == 0 ? 232u : 280u,
                                              0};
      EXPECT_EQ(attached_[i], expected);
    }
    // The double counts serials upward, so the first attachment has the lower one and is stored
    // first.
    EXPECT_EQ(static_cast<uint32_t>(Work(k.serials)), serial_ - 1);
    EXPECT_EQ(static_cast<uint32_t>(Work(k.serials + 4)), serial_);
    // A serial of 0 is skipped; the words stay as they are.
    SetWork(k.serials, 0);
    const size_t before = CallsOf(sym::DetachObjectEntry).size();
    Call(k.remove, object_);
    const auto calls = CallsOf(sym::DetachObjectEntry);
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back().r[0], object_);
    EXPECT_EQ(calls.back().r[1], serial_);
    EXPECT_EQ(static_cast<uint32_t>(Work(k.serials + 4)), serial_);
  }
  attach_full_ = true;
  Call(sym::AddAttachmentPairA, object_);
  // With nothing attached the routine still stores what it was given, so the second word loses the
  // serial left by the earlier case.
  EXPECT_EQ(Work(19428), 0);
  EXPECT_EQ(Work(19432), 0);
}

// ---- task memory --------------------------------------------------------------------------------

// A starter or worker that gets no task memory ends at once and writes
// nothing: no sound, no draw, no record reset.
TEST_F(CompositeTasksTest, WithoutTaskMemoryATaskEndsAtOnce) {
  FillTaskMemory();
  SetSeed(8);
  // A marker in the first sweep's phase word; a starter that got as far as its setup would reset
  // it to 0.
  SetWork(28764 + 28, 40);
  const size_t sounds = CallsOf(sym::PushSoundCommandC).size();
  for (const CodeSymbol routine :
       {sym::StartTurnPartTask, sym::TurnPartTask, sym::StartSweepOffsetA, sym::SweepOffsetTask,
        sym::StartSlotCountdownTask, sym::SlotCountdownTask, sym::HomingPointTask, sym::PartSparkTask,
        sym::StartPartThrowA, sym::PartThrowTask, sym::StartPieceSprayA, sym::PieceSprayTaskB}) {
    SCOPED_TRACE(routine.index);
    // The list mixes starters with workers started directly, since a worker has to obtain its own
    // memory too.
    const uint32_t handle = Start(routine, {3, 4});
    EXPECT_EQ(RunTask(handle), 0u);
    EXPECT_FALSE(Running(handle));
  }
  EXPECT_EQ(Seed(), 8u);
  EXPECT_EQ(Work(28764 + 28), 40);
  EXPECT_EQ(CallsOf(sym::PushSoundCommandC).size(), sounds);
  EXPECT_TRUE(movers_.empty());
}

}  // namespace large_composite_task_tests
}  // namespace orvane::module
