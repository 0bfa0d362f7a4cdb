/*
 * The tests start burst tasks by their starter symbols, run them one step at a time and compare
 * what the fixture recorded with values worked out on the host. The first run belongs to the
 * starter and later runs to the worker, so run numbers are counted after the starter's. BurstTest
 * plants an entry table and an origin, lets a burst run to its end and replays the seed's draws in
 * order to predict speeds and directions. BurstSetUpTest reuses that fixture for the marks left in
 * the work area, the links given to thrown objects and a full pool. ElementLinkTest repeats the
 * link check on each build.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/core_sub_task_fixture.h"

namespace orvane::module {
namespace {

// Distance from one table entry to the next. FillTable writes just the first 16 bytes of each
// entry and leaves the other 20 as they are.
constexpr uint32_t kEntrySize = 36;
// The origin poked into the record's words +12 and +16. Expected positions are this plus the
// entry's offset.
constexpr int32_t kElementX = 100 * kPx, kElementY = 50 * kPx;

// The element bursts of the timed core and the twin bursts of the
// three-block core, as rows over their workers.
struct BurstCase {
  const char* name;
  CodeSymbol starter;
  std::vector<uint32_t> parameters;
  uint32_t record;  // its offset in the work area
  DataSymbol table;
  int steps;
  // Runs are counted from 1 after the starter's own. Ten steps three runs apart give 1, 4, 7 and
  // finally 1 + 3 * 9 = 28; eight steps two apart end on 1 + 2 * 7 = 15.
  std::vector<int> step_runs;   // the first runs with a step, and the last
  int32_t layer, second_layer;  // the objects' layers, from the object's 20
  int32_t mirror;               // the x offsets are multiplied by this
  int32_t lane_x;               // and this is added
  int32_t base, spread, turn;   // the first direction: base + draw(spread) + turn
  bool fast_first;              // 144 + 2 draw(16), else 72 + draw(16)
  bool fast_second;             // 2 (draw(16) + 72), else 72 + draw(16)
  // The expected seed must skip this many draws before the first step is replayed. With a wrong
  // count every predicted speed and angle shifts to the wrong draw.
  int set_up_draws;             // the draws before the first step
  bool first_value;             // the first object takes the entry's value
  // The second object's value word for entry 0 (value 0) and entry 1 (value 1).
  uint32_t second_value_even, second_value_odd;
};

// Parameterised by BurstCase, yet also the base of plain TEST_F tests. Those must not call
// GetParam, which GoogleTest allows only inside a parameterised test.
class BurstTest : public CoreSubTaskTest, public ::testing::WithParamInterface<BurstCase> {
 protected:
  explicit BurstTest(const BuildDescriptor& build = kSelaRuzareraBuild) : CoreSubTaskTest(build) {
    // Words +168 and +184 add up to the object's layer: 12 + 8 = 20. The expected layers 24, 25
    // and 26 lie 4, 5 and 6 above it.
    Poke<uint32_t>(object_ + 168, 12);
    Poke<uint32_t>(object_ + 184, 8);
    // Distinct values, so that a link call's arguments show which object word each one came from.
    Poke<uint32_t>(object_ + 12, 0xAB);
    Poke<uint32_t>(object_ + 2328, 0xC1);
    Poke<uint32_t>(object_ + 2332, 0xC2);
  }
  // Entry i: kind 0x40 + i, value i, offsets (i + 1, -2 i) pixels.
  void FillTable(DataSymbol table, int steps) {
    for (int i = 0; i < steps; ++i) {
      const uint32_t e = Addr(table) + kEntrySize * i;
      Poke<uint32_t>(e, 0x40 + i);
      // The high half is filled with 7 while the tests expect plain i in the thrown objects. A
      // burst that stored the whole word instead of its low half would fail.
      Poke<uint32_t>(e + 4, 0x70000 + i);
      // The x offset is i + 1 so that even entry 0 moves the object, which makes the mirrored
      // cases differ from the plain ones on the first step.
      Poke<int32_t>(e + 8, (i + 1) * kPx);
      Poke<int32_t>(e + 12, -2 * i * kPx);
    }
  }
  std::vector<xrt::testkit::RecordedCall> Velocities() { return CallsOf(sym::SetVelocityFromAngle); }
};

// Runs one burst from start to end, then checks its timing, positions, layers, first-step draws
// and the seed left behind. The later checks rely on the order in which the fixture logged
// objects: two per step, the first object at the even index.
TEST_P(BurstTest, ThrowsEachEntryOnItsStepAndEnds) {
  const BurstCase& k = GetParam();
  FillTable(k.table, k.steps);
  const uint32_t p = work_ + k.record;
  Poke<int32_t>(p + 12, kElementX);
  Poke<int32_t>(p + 16, kElementY);
  SetSeed(0x1234);
  const uint32_t handle = Start(k.starter, k.parameters);
  // This run is the starter's and must leave the task alive; it is not counted below.
  ASSERT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(CallsOf(sym::PushSoundCommandC).size(), 1u);

  std::vector<int> step_runs;
  int ended = 0;
  // The longest case ends on run 37, so the limit of 60 stops a burst that fails to end without
  // cutting a correct one short.
  for (int run = 1; run <= 60 && ended == 0; ++run) {
    // A step is recognised by the log of thrown objects growing during the run, whether or not
    // that run also ends the task.
    const size_t before = thrown_.size();
    if (RunTask(handle) == 0) ended = run;
    if (thrown_.size() != before) step_runs.push_back(run);
  }
  // The first three step runs fix the period and the last one fixes the length; the number of
  // steps follows from the object count below.
  EXPECT_EQ(std::vector<int>(step_runs.begin(), step_runs.begin() + 3),
            std::vector<int>(k.step_runs.begin(), k.step_runs.begin() + 3));
  EXPECT_EQ(step_runs.back(), k.step_runs.back());
  // The task ends in the same run as its last step, with no idle run after it.
  EXPECT_EQ(ended, k.step_runs.back());
  EXPECT_FALSE(Running(handle));
  // Asserted rather than expected because the loops below index the log up to 2 * steps - 1.
  ASSERT_EQ(thrown_.size(), 2u * k.steps);
  EXPECT_EQ(particles_.size(), 3u * k.steps);

  // Both objects of a step start at the entry's offset from the record.
  for (int i = 0; i < k.steps; ++i) {
    // Entry 2 of the mirrored case lies at 100 - 3 = 97 pixels, where the unmirrored one lies at
    // 103. The lane shift is added after the mirroring and is not mirrored itself.
    const int32_t x = kElementX + k.mirror * (i + 1) * kPx + k.lane_x;
    EXPECT_EQ(thrown_[2 * i].x, x) << i;
    EXPECT_EQ(thrown_[2 * i + 1].x, x) << i;
    EXPECT_EQ(thrown_[2 * i].y, kElementY - 2 * i * kPx) << i;
  }
  const auto spawns = CallsOf(sym::SpawnPoolObject);
  // Index 2 is the first object of the second step, so its kind is entry 1's, 0x40 + 1.
  EXPECT_EQ(spawns[2].r[0], 0x41u);
  EXPECT_EQ(spawns[0].r[1], static_cast<uint64_t>(k.layer));
  EXPECT_EQ(spawns[1].r[1], static_cast<uint64_t>(k.second_layer));

  // The first step's draws, in the order the step makes them.
  HostSeed s{SeedAfter(0x1234, k.set_up_draws)};
  // One draw gives the direction shared by both objects and the three effects. For TwinBLeftLane
  // it is 248 + draw + 96, so 344 plus the draw.
  const int32_t d = k.base + static_cast<int32_t>(s.Int(k.spread)) + k.turn;
  // Each draw is its own statement because the order is what is being tested: direction, first
  // speed, second speed, second object's turn.
  const uint32_t speed = k.fast_first ? 144 + 2 * s.Int(16) : 72 + s.Int(16);
  const uint32_t second_speed = k.fast_second ? 2 * (s.Int(16) + 72) : 72 + s.Int(16);
  const int32_t second_d = d + static_cast<int32_t>(s.Int(32)) - 16;
  const auto v = Velocities();
  EXPECT_EQ(v[0].r[0], records_[0]);
  EXPECT_EQ(v[0].r[1], speed);
  EXPECT_EQ(static_cast<int32_t>(v[0].r[2]), d);
  EXPECT_EQ(v[1].r[1], second_speed);
  EXPECT_EQ(static_cast<int32_t>(v[1].r[2]), second_d);
  // Each effect turns from d by a draw of its own.
  for (uint32_t e = 0; e < 3; ++e) {
    // The effect holds its angle as a halfword, so the expected sum is cut to 16 bits before
    // comparing.
    EXPECT_EQ(Peek<uint16_t>(particles_[e] + 26), static_cast<uint16_t>(d + static_cast<int32_t>(s.Mod(65)) - 32));
  }
  // A step takes seven draws: four for the two objects and one for each of the three effects.
  // ElementA ends after 0 + 7 * 10 = 70 draws, TwinBLeftLane after 1 + 7 * 12 = 85.
  EXPECT_EQ(Seed(), SeedAfter(0x1234, k.set_up_draws + 7 * k.steps));

  // Record 2 is the first object of entry 1. Entry 0 has value 0 and could not tell a copied value
  // from an unwritten one.
  EXPECT_EQ(Peek<uint32_t>(records_[2] + 100), k.first_value ? 1u : 0u);
  EXPECT_EQ(Peek<uint32_t>(records_[1] + 112), 2u);
  EXPECT_EQ(Peek<uint32_t>(records_[1] + 140), 112u);
  EXPECT_EQ(Peek<uint32_t>(records_[1] + 100), k.second_value_even);
  EXPECT_EQ(Peek<uint32_t>(records_[3] + 100), k.second_value_odd);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Workers, BurstTest,
    ::testing::Values(
        BurstCase{"ElementA", sym::ElementBurstStarterA, {}, 6000, sym::ElementBurstTableA, 10, {1, 4, 7, 28}, 24, 24, 1, 0, 240, 32, 0, true, true, 0, false, 0, 1},
        BurstCase{"ElementBRight", sym::ElementBurstStarterB, {}, 5496, sym::ElementBurstTableB, 13, {1, 4, 7, 37}, 24, 24, 1, 0, 240, 32, -96, false, false, 1, false, 0, 1},
        BurstCase{"ElementBLeftMirrors", sym::ElementBurstStarterC, {}, 5412, sym::ElementBurstTableB, 13, {1, 4, 7, 37}, 24, 24, -1, 0, 240, 32, 96, false, false, 1, false, 0, 1},
        BurstCase{"TwoBlockElementC", sym::ElementBurstStarterD, {}, 7988, sym::ElementBurstTableC, 10, {1, 4, 7, 28}, 24, 24, 1, 0, 240, 32, 0, true, true, 0, false, 0, 1},
        BurstCase{"TwinA", sym::TwinBurstStarterA, {1}, 10784 + 88, sym::TwinBurstTableA, 8, {1, 3, 5, 15}, 25, 26, 1, 0, 240, 32, 0, false, true, 0, true, 2, 2},
        BurstCase{"TwinBLeftLane", sym::TwinBurstStarterB, {1}, 10784 + 88 * 30, sym::TwinBurstTableB, 12, {1, 4, 7, 34}, 25, 26, 1, -0x140000, 248, 16, 96, false, true, 1, true, 10, 2},
        BurstCase{"TwinBRightLane", sym::TwinBurstStarterC, {1}, 10784 + 88 * 29, sym::TwinBurstTableB, 12, {1, 4, 7, 34}, 25, 26, 1, 0x140000, 248, 16, -96, false, true, 1, true, 10, 2},
        BurstCase{"TwinDLane", sym::TwinBurstStarterD, {0}, 10784 + 88, sym::TwinBurstTableB, 12, {1, 4, 7, 34}, 25, 26, 1, 0x140000, 248, 16, -96, false, true, 0, true, 10, 2}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

constexpr uint32_t kFlags60 = 60, kMode64 = 64, kFlags68 = 68, kHidden72 = 72;
// Part n's address in the work area, for 88-byte parts. Part 30 is at 10784 + 2640 = 13424, the
// same offset the TwinBLeftLane row spells out.
uint32_t PartAt(uint32_t work, uint32_t n) { return work + 10784 + 88 * n; }

class BurstSetUpTest : public BurstTest {};

TEST_F(BurstSetUpTest, TheFirstElementRunMarksTheElement) {
  const uint32_t p = work_ + 6000;
  // A value the burst is expected to leave alone; the last check would show a write to it.
  Poke<int32_t>(p + kMode64, 7);
  Poke<int32_t>(work_ + 36, 0x3636);
  const uint32_t handle = Start(sym::ElementBurstStarterA);
  RunTask(handle);
  EXPECT_EQ(Peek<int32_t>(BlockOf(handle) + 12), 0x3636);
  EXPECT_EQ(Peek<int32_t>(BlockOf(handle) + 8), 23);
  // The second run is the worker's first, and the element's flag words are read after it.
  RunTask(handle);
  EXPECT_EQ(Peek<uint32_t>(p + kFlags60), 1u);
  EXPECT_EQ(Peek<uint32_t>(p + kFlags68), 1u);
  EXPECT_EQ(Peek<int32_t>(p + kMode64), 7);
}

TEST_F(BurstSetUpTest, ASideElementTurnsTheCoreOutward) {
  // Both directions use the same work words +40 and +44, so each pass restarts the seed and checks
  // them before the next pass overwrites them.
  for (const int32_t direction : {1, -1}) {
    const uint32_t p = work_ + (direction > 0 ? 5496 : 5412);
    SetSeed(0x777);
    const uint32_t handle = Start(direction > 0 ? sym::ElementBurstStarterB : sym::ElementBurstStarterC);
    RunTask(handle);
    EXPECT_EQ(Peek<int32_t>(BlockOf(handle) + 28), direction);
    RunTask(handle);
    HostSeed s{0x777};
    EXPECT_EQ(Peek<int32_t>(p + kMode64), 3);
    EXPECT_EQ(Peek<uint32_t>(p + kFlags60), 1u);
    EXPECT_EQ(Work(40), 48);
    // The draw is the first from the seed. The right side gives 208 + 251 = 459 plus the draw, the
    // left -208 + 251 = 43 plus the draw.
    EXPECT_EQ(Work(44), 208 * direction + static_cast<int32_t>(s.Int(16)) + 251);
  }
}

TEST_F(BurstSetUpTest, TwinStartersMarkTheirParts) {
  struct Row {
    CodeSymbol starter;
    uint32_t part;
    int32_t frame, word_64, mode;
    uint32_t flagged;  // the part whose flag word becomes 1, or 0
  };
  for (const Row& row : {Row{sym::TwinBurstStarterB, 30, 0, 1, 5, 0}, Row{sym::TwinBurstStarterC, 29, 0, 1, 5, 0},
                         Row{sym::TwinBurstStarterD, 1, 9, 0, 1, 13}, Row{sym::TwinBurstStarterE, 1, 9, 0, 1, 12}}) {
    // Parts 12 and 13 are cleared in each pass along with the row's own part, so a flag set by an
    // earlier row cannot satisfy a later one.
    for (uint32_t n : {row.part, 12u, 13u}) {
      for (uint32_t b = 0; b < 88; b += 4) Poke<uint32_t>(PartAt(work_, n) + b, 0);
    }
    // A nonzero first word shows which starters reset it: B and C leave 0, D and E leave the 9.
    Poke<int32_t>(PartAt(work_, row.part), 9);
    SetWork(36, 0);
    SetSeed(0x99);
    const uint32_t handle = Start(row.starter, {0});
    RunTask(handle);
    const uint32_t p = PartAt(work_, row.part);
    EXPECT_EQ(Peek<int32_t>(p), row.frame);
    EXPECT_EQ(Peek<int32_t>(p + kMode64), row.word_64);
    EXPECT_EQ(Peek<int32_t>(p + kFlags68), row.mode);
    if (row.flagged != 0) {
      EXPECT_EQ(Peek<uint32_t>(PartAt(work_, row.flagged) + kHidden72), 1u);
    }
    if (row.word_64 == 1) {
      // The sway's random part is drawn inline from the seed: 0 to 16.
      const int32_t lane = row.part == 30 ? -1 : 1;
      HostSeed s{0x99};
      EXPECT_EQ(Work(36), 48);
      // Part 30 gives 43 to 59 and part 29 gives 459 to 475, as the draw runs from 0 to 16.
      EXPECT_EQ(Work(40), 208 * lane + static_cast<int32_t>(s.Mod(17)) + 251);
      EXPECT_EQ(Seed(), SeedAfter(0x99, 1));
    } else {
      EXPECT_EQ(Seed(), 0x99u);
    }
    // The task is still alive here, so it is killed before the next row starts its own.
    Call<uint32_t>(sym::KillTask20, manager_, handle);
  }
}

TEST_F(BurstSetUpTest, TheFirstTwinRunShowsTheLowerParts) {
  const uint32_t handle = Start(sym::TwinBurstStarterA, {1});
  RunTask(handle);
  RunTask(handle);
  EXPECT_EQ(Peek<int32_t>(PartAt(work_, 1) + kFlags68), 2);
  EXPECT_EQ(Peek<uint32_t>(PartAt(work_, 14) + kHidden72), 1u);
  EXPECT_EQ(Peek<uint32_t>(PartAt(work_, 15) + kHidden72), 1u);
}

TEST_F(BurstSetUpTest, OnlyALinkSlotWithFlagOneLinksTheFirstObjects) {
  FillTable(sym::TwinBurstTableA, 8);
  // The flag 2 burst runs first and must add no link. The eight links counted afterwards then all
  // belong to the flag 1 burst.
  for (const uint32_t flag : {2u, 1u}) {
    SetWork(15696 + 20, static_cast<int32_t>(flag));
    for (uint32_t w = 0; w < 4; ++w) SetWork(15700 + 20 + 4 * w, static_cast<int32_t>(0x500 + w));
    // Clearing the log makes record 2 * i the first object of step i in the burst that links.
    records_.clear();
    const uint32_t handle = Start(sym::TwinBurstStarterA, {1});
    RunToEnd(handle);
  }
  const auto links = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(links.size(), 8u);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(links[i].r[0], records_[2 * i]);
  EXPECT_EQ(std::vector<uint64_t>(links[0].r + 1, links[0].r + 6),
            (std::vector<uint64_t>{0xAB, 0x500, 0x501, 0x502, 0x503}));
}

// The two-block core's burst marks element 6, keeps the core's word +32
// and links both objects of every step to the hitter of the core's defeat
// request; a missing second object is left alone.
TEST_F(BurstSetUpTest, TheTwoBlockBurstLinksBothObjectsToTheCoreHitter) {
  FillTable(sym::ElementBurstTableC, 10);
  const uint32_t p = work_ + 7988;
  Poke<int32_t>(p + kMode64, 7);
  SetWork(32, 0x3232);
  for (uint32_t w = 0; w < 4; ++w) SetWork(9072 + 4 * w, static_cast<int32_t>(0x900 + w));
  const uint32_t handle = Start(sym::ElementBurstStarterD);
  RunTask(handle);
  EXPECT_EQ(Peek<int32_t>(BlockOf(handle) + 12), 0x3232);
  EXPECT_EQ(Peek<uint32_t>(BlockOf(handle) + 4), p);
  const auto sound = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(std::vector<uint64_t>(sound[0].r, sound[0].r + 4), (std::vector<uint64_t>{5, 94, 60, 33}));
  // The count starts after the starter's run above, so it agrees with the last step run of the
  // TwoBlockElementC row.
  EXPECT_EQ(RunToEnd(handle), 28);
  EXPECT_EQ(Peek<uint32_t>(p + kFlags60), 1u);
  EXPECT_EQ(Peek<uint32_t>(p + kFlags68), 1u);
  EXPECT_EQ(Peek<int32_t>(p + kMode64), 7);

  const auto links = CallsOf(sym::SetObjectTarget);
  // Ten steps with two objects each, logged in the order the records were made.
  ASSERT_EQ(links.size(), 20u);
  for (uint32_t i = 0; i < 20; ++i) {
    EXPECT_EQ(links[i].r[0], records_[i]) << i;
    EXPECT_EQ(std::vector<uint64_t>(links[i].r + 1, links[i].r + 6),
              (std::vector<uint64_t>{0xAB, 0x900, 0x901, 0x902, 0x903}));
  }
  EXPECT_TRUE(CallsOf(sym::SetObjectTargetTwoWords).empty());

  // With the pool full both links go to no record and nothing is written.
  ring_full_ = true;
  records_.clear();
  const uint32_t again = Start(sym::ElementBurstStarterD);
  RunTask(again);
  RunTask(again);
  const auto full = CallsOf(sym::SetObjectTarget);
  // The call log still holds the 20 links of the first burst, so the new pair sits at indices 20
  // and 21.
  ASSERT_EQ(full.size(), 22u);
  EXPECT_EQ(full[20].r[0], 0u);
  EXPECT_EQ(full[21].r[0], 0u);
}

TEST_F(BurstSetUpTest, AFullPoolStillDrawsAndSteps) {
  FillTable(sym::ElementBurstTableA, 10);
  ring_full_ = true;
  SetSeed(0x4321);
  const uint32_t handle = Start(sym::ElementBurstStarterA);
  RunTask(handle);
  EXPECT_EQ(RunToEnd(handle), 28);
  EXPECT_EQ(thrown_.size(), 20u);
  // No origin is written in this test, so the last object's x is just entry 9's offset, 9 + 1
  // pixels.
  EXPECT_EQ(thrown_.back().x, 10 * kPx);
  // Ten steps of seven draws are made although no object could be had, so a full pool does not
  // shift the seed for what comes after.
  EXPECT_EQ(Seed(), SeedAfter(0x4321, 70));
}

// The element bursts link their first objects to the player who defeated
// the core, with the library's own form of the target routine.
class ElementLinkTest : public CoreSubTaskTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ElementLinkTest() : CoreSubTaskTest(*GetParam()) {}
};

TEST_P(ElementLinkTest, LinksToTheDefeatingPlayer) {
  Poke<uint32_t>(object_ + 12, 0xAB);
  Poke<uint32_t>(object_ + 2328, 0xC1);
  Poke<uint32_t>(object_ + 2332, 0xC2);
  const bool two_words = GetParam() == &kSelaNormalBuild;
  // The hitter's two words lie 4 bytes further on in the build whose target routine takes two
  // words.
  const uint32_t hitter = two_words ? 7704 : 7700;
  SetWork(hitter, 0x2020);
  SetWork(hitter + 4, 0x3030);
  const uint32_t handle = Start(sym::ElementBurstStarterA);
  RunTask(handle);
  RunTask(handle);
  const auto links = CallsOf(two_words ? sym::SetObjectTargetTwoWords : sym::SetObjectTarget);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(CallsOf(two_words ? sym::SetObjectTarget : sym::SetObjectTargetTwoWords).size(), 0u);
  EXPECT_EQ(links[0].r[0], records_.at(0));
  // The short form passes just the hitter's two words. The long form puts object word +12 before
  // them and words +2328 and +2332 after them.
  const std::vector<uint64_t> args(links[0].r + 1, links[0].r + (two_words ? 3 : 6));
  EXPECT_EQ(args, two_words ? (std::vector<uint64_t>{0x2020, 0x3030})
                            : (std::vector<uint64_t>{0xAB, 0x2020, 0x3030, 0xC1, 0xC2}));
}

INSTANTIATE_TEST_SUITE_P(Builds, ElementLinkTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
