/*
 * Runs the spray, counter, swing and thrust tasks one frame at a time and compares positions,
 * random draws, spawned records and end frames with values worked out on the host. A test seeds
 * work words, sine entries and sometimes the random seed, starts a routine, and runs it once to
 * get past the starter; frames are counted from 1 after that. The thrust test instead starts its
 * task directly on a prepared block, so there the first run is frame 1. Lists such as movers_ and
 * listed_ collect what a task creates and outlive a loop's cases. The last suite repeats a few
 * checks for each library, where some work offsets differ.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/phase_task_fixture.h"

namespace orvane::module {
namespace phase_task_tests {

constexpr uint32_t kAtArcBase = 1684;
// Byte offsets into the work area for the fixture's default build. For kSelaNormalBuild the
// library test adds 12 to the link offset and 4 to the serial offset, giving 35148 and 35236.
constexpr uint32_t kAtLinks = 35136, kAtSpawnSerial = 35232;

// The work words at 8 and 12 hold a reference position of (100, 150) pixels, and expected
// positions are offsets from it. The counter's spawn on side 1, for instance, lies at x 100 + 28 =
// 128 and y 150 - 92 = 58.
class SpraySwingTest : public PhaseTaskTest {
 protected:
  explicit SpraySwingTest(const BuildDescriptor& build = kSelaRuzareraBuild) : PhaseTaskTest(build) {
    SetWork(8, 100 * kOne);
    SetWork(12, 150 * kOne);
    // The arc spray's table: entry k has kind 10 + k, word 0x12340000 + k
    // and the offsets (k, -k) pixels.
    const uint32_t table = Addr(sym::ArcSprayTable);
    // Entries are 36 bytes apart and hold different offsets, so a wrong index or stride shows up
    // in the mover positions: entry 5 on side 1 moves the start to x 105 and y 145 before the sine
    // terms.
    for (uint32_t k = 0; k < 23; ++k) {
      Poke<uint32_t>(table + 36 * k, 10 + k);
      Poke<uint32_t>(table + 36 * k + 4, 0x12340000 + k);
      Poke<int32_t>(table + 36 * k + 8, static_cast<int32_t>(k) * kOne);
      Poke<int32_t>(table + 36 * k + 12, -static_cast<int32_t>(k) * kOne);
    }
  }
  // Sets target link record j at `links` (flag 1 and the words 11 to 44).
  void SetLink(uint32_t links, uint32_t j) {
    // A record is 20 bytes, the flag and then four words, so record 1 has its flag at links + 20
    // and 11, 22, 33 and 44 from links + 24 on. Unequal words reveal which of them reached which
    // argument of SetObjectTarget.
    SetWork(links + 20 * j, 1);
    for (uint32_t w = 1; w <= 4; ++w) SetWork(links + 20 * j + 4 * w, static_cast<int32_t>(11 * w));
  }
};

}  // namespace phase_task_tests

using namespace phase_task_tests;

TEST_F(SpraySwingTest, ArcSprayEmits23MoversEveryThirdFrame) {
  struct Case {
    const char* name;
    CodeSymbol starter;
    int32_t side;
    uint32_t ramp;
    CodeSymbol throw_task;
  };
  const std::vector<Case> cases = {{"right", sym::ArcSprayStartRight, 1, 1, sym::StartPartThrowA},
                                   {"left", sym::ArcSprayStartLeft, -1, 0, sym::StartPartThrowB}};
  Poke<int32_t>(object_ + 168, 130);
  Poke<int32_t>(object_ + 184, 4);
  Poke<uint32_t>(object_ + 12, 5);
  SetWork(kAtArcBase, 200);
  SetLink(kAtLinks, 1);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The angle lies 48 units from the arc base, at 152 for the right and 248 for the left. The
    // entry 128 further on, a quarter of the 512-unit turn, supplies the y part.
    const uint32_t a = static_cast<uint32_t>(200 - 48 * k.side);
    SetSine(a, 3000);
    SetSine(a + 128, 5000);
    // Without this clearing, the left case would also count the right case's sound, movers and
    // particles. Reseeding gives both cases the same random sequence.
    listed_.clear();
    movers_.clear();
    mover_records_.clear();
    particles_.clear();
    ClearCalls();
    SetSeed(42);

    const uint32_t handle = Start(k.starter, {1});
    EXPECT_EQ(RunTask(handle), 1u);
    EXPECT_EQ(RoutineOf(handle), Addr(sym::ArcSprayTask));
    const auto sounds = CallsOf(sym::PushSoundCommandC);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(std::vector<uint64_t>(sounds[0].r, sounds[0].r + 4), (std::vector<uint64_t>{5, 95, 50, 35}));
    const uint32_t m = Block(handle);
    EXPECT_EQ(Peek<int32_t>(m + 28), k.side);
    EXPECT_EQ(Peek<uint32_t>(m + 4), work_ + Ramp(k.ramp));
    EXPECT_EQ(Peek<int32_t>(m + 8), 143);
    EXPECT_EQ(Peek<uint32_t>(m + 56), 1u);

    std::vector<int> frames;
    int end = 0;
    // The bound of 80 lies past the expected end, so a task that never finishes leaves end at 0
    // and fails the check instead of hanging. The last mover comes on frame 1 + 3 * 22 = 67, the
    // same frame in which the task returns 0.
    for (int frame = 1; frame <= 80 && end == 0; ++frame) {
      const size_t before = movers_.size();
      if (RunTask(handle) == 0) end = frame;
      if (movers_.size() != before) frames.push_back(frame);
    }
    EXPECT_EQ(end, 67);
    ASSERT_EQ(frames.size(), 23u);
    for (size_t n = 0; n < frames.size(); ++n) EXPECT_EQ(frames[n], static_cast<int>(1 + 3 * n));
    EXPECT_EQ(Work(Ramp(k.ramp) + 64), 1);
    EXPECT_EQ(Work(48), 48);
    EXPECT_EQ(Params20(k.throw_task, 2), (std::vector<int32_t>{1, 0}));

    // The first frame draws the drift heading, then each step its heading,
    // its speed and the particles' three turns.
    HostSeed seed{42};
    // HostSeed replays the draws on the host, so their order matters: one here, then five for each
    // mover, 1 + 23 * 5 = 116 in all. An extra or missing draw in the task upsets the expectations
    // after it and the final seed comparison.
    EXPECT_EQ(Work(52), k.side * 208 + static_cast<int32_t>(seed.Int(16)) + 251);
    const auto velocities = CallsOf(sym::SetVelocityFromAngle);
    const auto targets = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(velocities.size(), 23u);
    ASSERT_EQ(targets.size(), 23u);
    ASSERT_EQ(particles_.size(), 69u);
    for (uint32_t n = 0; n < 23; ++n) {
      SCOPED_TRACE(n);
      const int32_t h = static_cast<int32_t>(seed.Int(16)) - 16 * k.side + 248;
      const int32_t v = (static_cast<int32_t>(seed.Int(16)) + 72) * 2;
      // The side mirrors the table's x offset but not its y offset: mover 4 starts from x 104 on
      // the right and 96 on the left, and from y 146 on both, before the sine terms are added.
      EXPECT_EQ(movers_[n].x, 100 * kOne + k.side * static_cast<int32_t>(n) * kOne + 3000 * 1024);
      EXPECT_EQ(movers_[n].y, 150 * kOne - static_cast<int32_t>(n) * kOne + (5000 - 2048) * 1024);
      EXPECT_EQ(velocities[n].r[0], mover_records_[n]);
      EXPECT_EQ(static_cast<int32_t>(velocities[n].r[1]), v);
      EXPECT_EQ(static_cast<int32_t>(velocities[n].r[2]), h);
      EXPECT_EQ(Peek<uint32_t>(mover_records_[n] + 164), 2u);
      EXPECT_EQ(Peek<uint32_t>(mover_records_[n] + 100), n);
      EXPECT_EQ(std::vector<uint64_t>(targets[n].r, targets[n].r + 6),
                (std::vector<uint64_t>{mover_records_[n], 5, 11, 22, 33, 44}));
      for (uint32_t q = 0; q < 3; ++q) {
        // Subtracting 32 from Mod(65) centres the scatter on the mover's heading h. The turn is
        // kept in 16 bits, so the host value is cut to the same width before comparing.
        EXPECT_EQ(Peek<uint16_t>(particles_[3 * n + q] + 26),
                  static_cast<uint16_t>(h + static_cast<int32_t>(seed.Mod(65)) - 32));
      }
    }
    EXPECT_EQ(Seed(), seed.seed);
    EXPECT_FALSE(Running(handle));
    // The throw task and anything else the spray started would otherwise stay in the pool for the
    // next case.
    Call<uint32_t>(sym::KillAllTasks20, manager_);
  }
}

TEST_F(SpraySwingTest, ArcSprayWithFullPoolsStillDrawsAndLinksNothingFurther) {
  pools_full_ = true;
  SetWork(kAtLinks, 0);
  SetSeed(7);
  const uint32_t handle = Start(sym::ArcSprayStartRight, {0});
  RunTask(handle);
  RunTask(handle);
  ASSERT_EQ(movers_.size(), 1u);
  // A full pool yields record 0, yet the velocity call is still made with it; just the target call
  // is left out.
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle)[0].r[0], 0u);
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
  // One draw for the drift, two for the mover and three for its particles: the sequence advances
  // exactly as it does when the pools have room, so a full pool can't change later random results.
  EXPECT_EQ(Seed(), SeedAfter(7, 1 + 2 + 3));
}

TEST_F(SpraySwingTest, RisingCounterRaisesItsLevelAndSpawnsOncePastFive) {
  struct Case {
    const char* name;
    CodeSymbol starter;
    int32_t side;
    uint32_t ramp;
    int32_t step;
    int end_frame;  // 0: still running after 60 frames
  };
  const std::vector<Case> cases = {
      {"right", sym::RisingCounterStartRight, 1, 5, 2, 10},
      {"left", sym::RisingCounterStartLeft, -1, 4, 2, 10},
      {"a step of 0 never ends", sym::RisingCounterStartRight, 1, 5, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    listed_.clear();
    // A step of 0 can't lift the level, so that case begins at 6, already past five. The spawn
    // still happens once, but the level stays at 6 and the task outlasts the 60 frames.
    SetWork(Ramp(k.ramp), k.step == 0 ? 6 : 0);
    SetWork(kAtSpawnSerial, 3);
    const uint32_t handle = Start(k.starter, {static_cast<uint32_t>(k.step), 1, 77});
    EXPECT_EQ(RunTask(handle), 1u);
    EXPECT_EQ(RoutineOf(handle), Addr(sym::RisingCounterTask));
    int end = 0;
    for (int frame = 1; frame <= 60 && end == 0; ++frame) {
      if (RunTask(handle) == 0) end = frame;
    }
    EXPECT_EQ(end, k.end_frame);
    ASSERT_EQ(listed_.size(), 1u);
    EXPECT_EQ(listed_[0].kind, 178u);
    EXPECT_EQ(listed_[0].x, (100 + 28 * k.side) * kOne);
    EXPECT_EQ(listed_[0].y, (150 - 92) * kOne);
    // The fourth word is the serial before the spawn, 3; the work word then advances to 4. The 77
    // is the third start parameter, passed through unchanged.
    EXPECT_EQ(listed_[0].words,
              (std::vector<int32_t>{0, 0, 0, 3, k.side, static_cast<int32_t>(object_), 77, 0, 0, 0, 0}));
    EXPECT_EQ(Work(kAtSpawnSerial), 4);
    EXPECT_EQ(Work(Ramp(k.ramp)), k.end_frame ? 0 : 6);
    if (!k.end_frame) Call<uint32_t>(sym::KillTask20, manager_, handle);
  }
}

TEST_F(SpraySwingTest, PartSwingSwingsOutOverAndBackThenHandsThePartBack) {
  struct Case {
    const char* name;
    CodeSymbol starter;
    uint32_t part;
    int32_t side;
    int32_t level;
    int end_frame;  // 0: still swinging out after 100 frames
  };
  const std::vector<Case> cases = {
      {"part 1", sym::PartSwingStart1, 1, 1, 1, 61},
      {"part 0", sym::PartSwingStart0, 0, -1, 1, 61},
      {"level 0 never turns", sym::PartSwingStart1, 1, 1, 0, 0},
  };
  SetWord(sym::GameBlockPointer, game_block_);
  GameBlock(game_block_).layer_x_offset(1) = 7 * kOne;
  SetWork(44, 1);
  SetWork(40, 1);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The checks below count turn tasks by routine and search for a shot from handle 1 upward, so
    // tasks left by an earlier case would be mistaken for this one's.
    Call<uint32_t>(sym::KillAllTasks20, manager_);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    const uint32_t p = k.part, part = 804 * p;
    SetWork(Ramp(p) + 12, 40 * kOne);
    SetWork(Ramp(p) + 16, 60 * kOne);
    SetWork(part + 92, 2 * kOne);
    SetWork(part + 96, 3 * kOne);
    SetWork(part + 164, 123);
    // The first and third cases both use part 1. The first leaves 1 and 3 in these words, which
    // would let the third skip its wait and pass the check for 3 without the task having written
    // it.
    SetWork(part + 76, 0);
    SetWork(part + 876, 0);

    const uint32_t handle = Start(k.starter, {77, static_cast<uint32_t>(k.level)});
    EXPECT_EQ(RunTask(handle), 1u);
    const uint32_t m = Block(handle);
    EXPECT_EQ(Peek<uint32_t>(m + 4), work_ + Ramp(p));
    EXPECT_EQ(Peek<uint32_t>(m + 8), work_ + part + 76);
    EXPECT_EQ(Peek<int32_t>(m + 20), 123);
    EXPECT_EQ(Peek<int32_t>(m + 24), k.side);
    EXPECT_EQ(Work(part + 168), 1);

    // Frame 1 sets the part moving to the swing's start and turns it.
    EXPECT_EQ(RunTask(handle), 1u);
    EXPECT_EQ(Work(Ramp(p) + 52), k.side == 1 ? 224 : 288);
    EXPECT_EQ(Work(part + 120), 32);
    EXPECT_EQ(Work(part + 140), 7);
    EXPECT_EQ(Work(part + 876), 3);
    EXPECT_EQ(TasksAt(sym::StartTurnPartTask), 2u);
    // The angle wraps to 9 bits: 48 - 256 = -208 becomes 304 for part 1, and -48 - 256 = -304
    // becomes 208 for part 0.
    EXPECT_EQ(Params20(sym::StartTurnPartTask, 2),
              (std::vector<int32_t>{static_cast<int32_t>(p), (48 * k.side - 256) & 511}));
    // Frame 2 waits for the part, frame 3 for its turn task; frame 4 finds
    // both done.
    EXPECT_EQ(RunTask(handle), 1u);
    EXPECT_EQ(Peek<int32_t>(m + 0), 1);
    SetWork(part + 76, 1);
    SetWork(part + 124, 4);
    EXPECT_EQ(RunTask(handle), 1u);
    EXPECT_EQ(Peek<int32_t>(m + 0), 1);  // its turn task still runs
    const uint32_t turn = Peek<uint32_t>(m + 56);
    Call<uint32_t>(sym::KillTask20, manager_, turn);
    // Frame 1 started two turn tasks with neighbouring handles, and the block keeps the later one.
    // Both are killed here to stand for turns that have finished, which lets the next run leave
    // state 1.
    Call<uint32_t>(sym::KillTask20, manager_, turn - 1);
    EXPECT_EQ(RunTask(handle), 1u);
    EXPECT_EQ(Peek<int32_t>(m + 0), 2);
    EXPECT_EQ(Work(part + 124), 7);

    int end = 0;
    for (int frame = 5; frame <= 100 && end == 0; ++frame) {
      if (RunTask(handle) == 0) end = frame;
    }
    // With level 0 the task is still in state 2 after frame 100, so that case is killed by hand
    // and skips the checks on the shot and the returned part.
    EXPECT_EQ(end, k.end_frame);
    if (!k.end_frame) {
      EXPECT_EQ(Peek<int32_t>(m + 0), 2);
      Call<uint32_t>(sym::KillTask20, manager_, handle);
      continue;
    }
    // The shot at the turning point, and the part handed back.
    uint32_t shot = 0;
    for (uint32_t h = 1; h < 200 && shot == 0; ++h) {
      if (Routine30(h) == Addr(sym::SwingShotStart1)) shot = h;
    }
    ASSERT_NE(shot, 0u);
    EXPECT_EQ(Params30(shot, 3), (std::vector<uint32_t>{77, k.side >= 0 ? 1u : 0u, 1}));
    EXPECT_EQ(Work(Ramp(p) + 52), 256 - 48 * k.side);
    EXPECT_EQ(Work(part + 140), 7);
    EXPECT_EQ(Work(part + 124), 0);
    EXPECT_EQ(Work(part + 120), 16);
    EXPECT_EQ(Work(part + 132), (150 - 48) * kOne);
    // On top of the reference x come the layer offset of 7 and 92 pixels toward the side: 199 for
    // part 1 and 15 for part 0.
    EXPECT_EQ(Work(part + 128), (7 + 92 * k.side + 100) * kOne);
    EXPECT_EQ(Work(part + 168), 0);
    EXPECT_EQ(Work(part + 876), 3);
  }
}

TEST_F(SpraySwingTest, PartSwingOverTheTopIsCircularOnlyOnItsOwnSide) {
  struct Case {
    const char* name;
    CodeSymbol starter;
    int32_t from;    // the swing angle before the step (9 units a step)
    int32_t cosine;  // at the angle it reaches
    int32_t y;
  };
  const std::vector<Case> cases = {
      {"right up to 128", sym::PartSwingStart1, 119, 100, 128000},
      {"right past 128", sym::PartSwingStart1, 120, 100, 102400},
      {"left from 384", sym::PartSwingStart0, 393, 100, 128000},
      {"left before 384", sym::PartSwingStart0, 392, -100, -102400},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t handle = Start(k.starter, {0, 1});
    RunTask(handle);
    const uint32_t m = Block(handle);
    // Writing state 3, the angle and a zero at offset 52 puts the task straight into the swing
    // over the top, so one run tests a single step at the boundary.
    Poke<int32_t>(m + 0, 3);
    Poke<int32_t>(m + 40, k.from);
    Poke<int32_t>(m + 52, 0);
    const int32_t side = Peek<int32_t>(m + 24);
    // A step is 9 units toward the side, so the cases reach 128, 129, 384 and 383. At 128 and 384
    // the cosine is scaled by 1280 (100 gives 128000); one unit beyond, by 1024 (100 gives
    // 102400).
    const uint32_t reached = static_cast<uint32_t>(k.from + 9 * (side == 1 ? 1 : -1));
    SetSine(reached + 128, k.cosine);
    EXPECT_EQ(RunTask(handle), 1u);
    EXPECT_EQ(Peek<int32_t>(m + 40), static_cast<int32_t>(reached));
    EXPECT_EQ(Work(804 * Peek<uint32_t>(m + 28) + 88), k.y);
    Call<uint32_t>(sym::KillTask20, manager_, handle);
  }
}

TEST_F(SpraySwingTest, PartThrustPushesFiresAFanAndSwingsBack) {
  struct Case {
    const char* name;
    bool raised;  // other code raises the record's level above 8 as it waits
  };
  // The thrust angle is 100, so 228 is its cosine entry, and 356 and 484 are the same pair half a
  // turn on. These aren't real sines: with four different values, each product in the sums below
  // can be traced to its entry.
  SetSine(100, 1000);
  SetSine(228, 2000);
  SetSine(356, 300);
  SetSine(484, 400);
  SetSine(128, 4096);
  for (const Case& k : std::vector<Case>{{"swings back", false}, {"held by the level", true}}) {
    SCOPED_TRACE(k.name);
    listed_.clear();
    const uint32_t r = work_ + Ramp(2), q = Alloc(64);
    SetWork(Ramp(2) + 12, 30 * kOne);
    SetWork(Ramp(2) + 16, 40 * kOne);
    const uint32_t handle =
        StartWithBlock(sym::PartThrustTask, {0, static_cast<int32_t>(r), static_cast<int32_t>(q), 0, 0, 100, 5});
    EXPECT_EQ(RunTask(handle), 1u);
    EXPECT_EQ(Peek<int32_t>(q + 32), 300 * 256 + 1000 * 64);
    for (int frame = 2; frame <= 32; ++frame) RunTask(handle);
    // The first frame adds 64 times the sine and the 32 frames together 1056 times, on top of a
    // start of 256 times the opposite entry.
    EXPECT_EQ(Peek<int32_t>(q + 32), 300 * 256 + 1000 * 1056);
    EXPECT_EQ(Peek<int32_t>(q + 36), 400 * 256 + 2000 * 1056);
    ASSERT_EQ(listed_.size(), 8u);
    for (int32_t n = 0; n < 8; ++n) {
      EXPECT_EQ(listed_[n].kind, 179u);
      EXPECT_EQ(listed_[n].x, 30 * kOne);
      EXPECT_EQ(listed_[n].y, 40 * kOne);
      // The fourth word counts up from the block's last value, 5, and the seventh spreads the
      // eight records 32 units apart, from 0 to 224.
      EXPECT_EQ(listed_[n].words, (std::vector<int32_t>{0, 0, 0, 5 + n, 1, 0, 32 * n, 32, 0, 0, 0}));
    }
    EXPECT_EQ(Work(Ramp(2)), 0);
    EXPECT_EQ(Work(Ramp(2) + 68), 1);
    // The thrust has just reset the level to 0. Raising it to 20, above the limit of 8, keeps the
    // task waiting, so it neither ends nor writes the 128 at q + 28.
    if (k.raised) SetWork(Ramp(2), 20);

    int end = 0;
    for (int frame = 33; frame <= 120 && end == 0; ++frame) {
      if (RunTask(handle) == 0) end = frame;
    }
    if (k.raised) {
      EXPECT_EQ(end, 0);
      EXPECT_EQ(Peek<int32_t>(q + 28), 0);
      Call<uint32_t>(sym::KillTask20, manager_, handle);
      continue;
    }
    EXPECT_EQ(end, 97);
    EXPECT_EQ(Work(Ramp(2) + 68), 0);
    EXPECT_EQ(Peek<int32_t>(q + 28), 128);
    EXPECT_EQ(Peek<int32_t>(q + 32), 1000 * 512 + 3 * 300 * 256);
    EXPECT_EQ(Peek<int32_t>(q + 36), 2000 * 512 + 3 * 400 * 256);
  }
}

// ---- [per library] ----------------------------------------------------------

class PhaseTaskLibraryTest : public SpraySwingTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static in GoogleTest, so it can be called here although the WithParamInterface
  // base is constructed after SpraySwingTest.
  PhaseTaskLibraryTest() : SpraySwingTest(*GetParam()) {}
};

TEST_P(PhaseTaskLibraryTest, LateWordsAndLinkRecordsLieWhereTheLibraryKeepsThem) {
  // The parameter is a pointer and is compared by address, so a copy of the descriptor would not
  // count as the later build.
  const bool later = GetParam() == &kSelaNormalBuild;
  const uint32_t late = later ? 4 : 0, links = later ? 12 : 0;

  // Nonzero values go in first, so the zeros checked below must have been written by the deploy
  // task at this library's offsets.
  SetWork(35236 + late, 9);
  SetWork(35244 + late, 9);
  const uint32_t deploy = Start(sym::BurstDeployStart);
  RunTask(deploy);
  EXPECT_EQ(Work(35236 + late), 0);
  EXPECT_EQ(Work(35240 + late), 1);
  EXPECT_EQ(Work(35244 + late), 0);

  SetWork(kAtSpawnSerial + late, 7);
  // A level of 6 is already past five, so the counter spawns on its first frame after the starter.
  SetWork(Ramp(5), 6);
  const uint32_t counter = Start(sym::RisingCounterStartRight, {1, 5, 0});
  RunTask(counter);
  RunTask(counter);
  ASSERT_EQ(listed_.size(), 1u);
  EXPECT_EQ(listed_[0].words[3], 7);
  EXPECT_EQ(Work(kAtSpawnSerial + late), 8);

  SetLink(kAtLinks + links, 2);
  const uint32_t spray = Start(sym::ArcSprayStartLeft, {2});
  RunTask(spray);
  RunTask(spray);
  const auto targets = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(targets.size(), 1u);
  // The link words in the library's form: all four after the owner's class
  // word, or the first two alone.
  if (Build().object_target == ObjectTargetVersion::kSwitchAndPlayer) {
    EXPECT_EQ(targets[0].r[1], 11u);
    EXPECT_EQ(targets[0].r[2], 22u);
  } else {
    EXPECT_EQ(targets[0].r[2], 11u);
    EXPECT_EQ(targets[0].r[5], 44u);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, PhaseTaskLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace orvane::module
