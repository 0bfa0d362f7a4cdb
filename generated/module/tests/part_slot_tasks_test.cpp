/*
 * Steps the unit's fade, burst, salvo, volley and curve tasks through the task manager one frame
 * at a time and checks what they spawn, on which frames, and when they end. The fixture builds a
 * unit, then fills its muzzles and the burst and spray tables with values that reveal their own
 * index, so a wrong row or muzzle shows in the result. Spawners and setters are recording doubles,
 * read back through spawns_, particles_ and CallsOf. Random values are checked by a HostSeed
 * started from the same seed, which must draw in the same order as the code under test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "generated/module/tests/part_slot_unit_fixture.h"

namespace orvane::module {
namespace {

using namespace part_slot;

class PartSlotTaskTest : public PartSlotUnitTest {
 protected:
  PartSlotTaskTest() {
    RegisterRoutine(ThisImage(), sym::Type1a1DrawTask);
    // Init has to come before the pokes below: it sets work_, which the addresses are built from,
    // and the unit's set-up writes the muzzles itself.
    Init();
    Poke<uint32_t>(object_ + 12, 0xC1A55);  // the owner's link word
    Poke<int32_t>(object_ + 168, 20);       // depth 20 + 4
    Poke<int32_t>(object_ + 184, 4);
    SetWorkWord(36, 0xC0B1);  // the burst copy word
    // Muzzle m gets x = m << 20 and heading 10 * m, so a spawn at 19 << 20 can only come from
    // muzzle 19, and muzzle 4 has heading 40.
    for (uint32_t m = 0; m < 21; ++m) {
      const uint32_t muzzle = work_ + kMuzzles + 20 * m;
      Poke<int32_t>(muzzle, static_cast<int32_t>(m) << 20);
      Poke<int32_t>(muzzle + 4, 0x300000);
      Poke<int32_t>(muzzle + 8, 10 * static_cast<int32_t>(m));
    }
    // Rows are nine words long: the kind, a value whose high half is only a marker, then the x and
    // y offsets. Row 3, for example, starts at word 27 with kind 53.
    for (uint32_t k = 0; k < 13; ++k) {
      SetWord(sym::SlotBurstTable, 50 + k, 9 * k);
      SetWord(sym::SlotBurstTable, 0x12340000u + k, 9 * k + 1);
      SetWord(sym::SlotBurstTable, 0x20000u, 9 * k + 2);
      SetWord(sym::SlotBurstTable, static_cast<uint32_t>(-0x10000), 9 * k + 3);
    }
    for (uint32_t k = 0; k < 10; ++k) {
      SetWord(sym::SprayTable, 70 + k, 9 * k);
      SetWord(sym::SprayTable, 0xFFFF0000u + k, 9 * k + 1);
    }
  }
  // Runs frames until the task has ended (at most `limit`); the frames run.
  uint32_t RunUntilEnded(uint32_t handle, uint32_t limit) {
    uint32_t frames = 0;
    while (Running(handle) && frames < limit) {
      Frame();
      ++frames;
    }
    return frames;
  }
  std::vector<xrt::testkit::RecordedCall> Sounds() { return CallsOf(sym::PushSoundCommandC); }
};

TEST_F(PartSlotTaskTest, FadesTheWholeUnitWhiteOverThirtyTwoFrames) {
  const uint32_t handle = Start(sym::TintedUnitCreatorE);
  Frame();
  EXPECT_EQ(Peek<uint32_t>(work_ + offsetof(PartSlotUnitWork, fade_colour)), 0x00FFFFFFu);
  EXPECT_EQ(Peek<int32_t>(work_ + offsetof(PartSlotUnitWork, fade_level)), 255);
  // The picture task is looked up through the manager's priority list. With a count of one, the
  // head has to be the task that the fade started.
  const TaskManager& m = *gp<TaskManager>(manager_);
  ASSERT_EQ(m.priority_count.get(), 1u);
  const uint32_t picture = m.head;
  EXPECT_EQ(WordAt(sym::Type1a1OverlayTaskHandle), Peek<uint16_t>(picture + offsetof(PriorityTask, handle)));
  EXPECT_EQ(Peek<uint32_t>(picture + offsetof(PriorityTask, routine)), Addr(sym::Type1a1DrawTask));
  // The task's parameters are the addresses of the colour and the level, not their values, so the
  // picture follows the level as the fade changes it.
  const uint32_t params = picture + offsetof(PriorityTask, parameters);
  EXPECT_EQ(Peek<uint32_t>(params), work_ + offsetof(PartSlotUnitWork, fade_colour));
  EXPECT_EQ(Peek<uint32_t>(params + 4), work_ + offsetof(PartSlotUnitWork, fade_level));
  uint32_t runs = 0;
  while (Running(handle) && runs < 40) {
    Frame();
    ++runs;
    // The level falls by 8 a frame: 255 - 31 * 8 = 7. The 32nd step would give -1, so the level is
    // held at 0 and the task ends in that frame.
    if (runs == 31) {
      EXPECT_EQ(Peek<int32_t>(work_ + offsetof(PartSlotUnitWork, fade_level)), 7);
    }
  }
  EXPECT_EQ(runs, 32u);
  EXPECT_EQ(Peek<int32_t>(work_ + offsetof(PartSlotUnitWork, fade_level)), 0);
  ASSERT_EQ(CallsOf(sym::SuspendType1a1OverlayTask).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SuspendType1a1OverlayTask)[0].r[0], manager_);
}

// One part's burst: the starter and worker pair, the sign of the x offset, and whether the heading
// starts from muzzle 4 or from zero.
struct BurstRow {
  CodeSymbol starter, worker;
  uint32_t part;  // slot part and link index
  int32_t side;
  bool muzzle_heading;
};

TEST_F(PartSlotTaskTest, SlotBurstsThrowThirteenPhasesOffTheirPart) {
  const std::vector<BurstRow> rows = {{sym::SlotBurstStarter3, sym::SlotBurstWorker3, 0, -1, false},
                                      {sym::SlotBurstStarter4, sym::SlotBurstWorker4, 1, 1, false},
                                      {sym::SlotBurstStarter5, sym::SlotBurstWorker5, 2, -1, false},
                                      {sym::SlotBurstStarter6, sym::SlotBurstWorker6, 3, 1, true}};
  for (const BurstRow& r : rows) {
    SCOPED_TRACE(r.part);
    // The four rows share one unit, so the recordings are emptied first; the indices below count
    // from the start of this row's burst.
    ClearCalls();
    spawns_.clear();
    particles_.clear();
    const uint32_t part = work_ + kSlotParts + 84 * r.part;
    Poke<int32_t>(part + 12, 0x500000);
    Poke<int32_t>(part + 16, 0x600000);
    const uint32_t link = Link(r.part);
    // Five distinct link words let the checks tell which word reached which argument of
    // SetObjectTarget.
    for (uint32_t w = 0; w < 5; ++w) Poke<uint32_t>(link + 4 * w, 0x70 + w);
    SetSeed(0x1234567 + r.part);
    // Taken after SetSeed and before the task starts, so both generators begin at the same point.
    HostSeed seed{Seed()};

    const uint32_t handle = Start(r.starter);
    // The first frame runs only the starter: it pushes the sound and leaves the throwing to the
    // worker, which is why nothing has been spawned yet.
    Frame();
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(Sounds()[0].r[0], 5u);
    EXPECT_EQ(Sounds()[0].r[1], 95u);
    EXPECT_EQ(Sounds()[0].r[2], 50u);
    EXPECT_EQ(Sounds()[0].r[3], 35u);
    EXPECT_TRUE(spawns_.empty());

    std::vector<uint32_t> fired_on;
    // Frames are counted from the worker's first run. Thirteen phases three frames apart fire on
    // 1, 4, 7 and so on, the last on 1 + 3 * 12 = 37.
    for (uint32_t frame = 1; Running(handle) && frame < 60; ++frame) {
      const size_t before = spawns_.size();
      Frame();
      if (frame == 1) {
        EXPECT_EQ(Peek<uint32_t>(part + 60), 1u);
        EXPECT_EQ(Peek<uint32_t>(part + 68), 1u);
      }
      if (spawns_.size() != before) fired_on.push_back(frame);
    }
    ASSERT_EQ(fired_on.size(), 13u);
    EXPECT_EQ(fired_on.front(), 1u);
    EXPECT_EQ(fired_on.back(), 37u);
    EXPECT_FALSE(Running(handle));

    const auto velocities = CallsOf(sym::SetVelocityFromAngle);
    const auto targets = CallsOf(sym::SetObjectTarget);
    // A phase throws two objects and three particles, hence 26 and 39. Both objects get a
    // velocity, but only the first of the pair gets a target.
    ASSERT_EQ(spawns_.size(), 26u);
    ASSERT_EQ(particles_.size(), 39u);
    ASSERT_EQ(velocities.size(), 26u);
    ASSERT_EQ(targets.size(), 13u);
    const int32_t base = r.muzzle_heading ? 40 : 0;  // muzzle 4's heading
    for (uint32_t k = 0; k < 13; ++k) {
      SCOPED_TRACE(k);
      const Spawn& first = spawns_[2 * k];
      EXPECT_EQ(first.kind, 50 + k);
      // The unit's depth of 24 plus 4.
      EXPECT_EQ(first.depth, 28);
      // The table's x offset is mirrored by the side: 0x4E0000 for side -1 and 0x520000 for side
      // 1. The y offset is not mirrored.
      EXPECT_EQ(first.x, 0x500000 + 0x20000 * r.side);
      EXPECT_EQ(first.y, 0x5F0000);
      // The draws must stay in this order, seven to a phase: first heading, first speed, second
      // speed, second heading, then one for each particle. Without its draw, the heading falls by
      // 96 a phase, from base + 240 at k = 0 to base - 912 at k = 12.
      const int32_t h = base + static_cast<int32_t>(seed.Int(32)) - 96 * static_cast<int32_t>(k) + 240;
      const int32_t speed = static_cast<int32_t>(seed.Int(16)) + 72;
      EXPECT_EQ(static_cast<int32_t>(velocities[2 * k].r[1]), speed);
      EXPECT_EQ(static_cast<int32_t>(velocities[2 * k].r[2]), h);
      EXPECT_EQ(targets[k].r[0], first.record);
      EXPECT_EQ(targets[k].r[1], 0xC1A55u);
      EXPECT_EQ(targets[k].r[2], 0x71u);
      EXPECT_EQ(targets[k].r[5], 0x74u);
      const Spawn& second = spawns_[2 * k + 1];
      EXPECT_EQ(Peek<uint32_t>(second.record + 100), k);  // the low half of the value word
      EXPECT_EQ(Peek<int32_t>(second.record + 112), 2);
      EXPECT_EQ(Peek<int32_t>(second.record + 140), 112);
      EXPECT_EQ(static_cast<int32_t>(velocities[2 * k + 1].r[1]), static_cast<int32_t>(seed.Int(16)) + 72);
      EXPECT_EQ(static_cast<int32_t>(velocities[2 * k + 1].r[2]), h + static_cast<int32_t>(seed.Int(32)) - 16);
      for (uint32_t p = 0; p < 3; ++p) {
        const Spawn& particle = particles_[3 * k + p];
        EXPECT_EQ(particle.kind, p == 0 ? 0u : 24u);
        // The particle keeps its heading in 16 bits, so a negative one wraps: -912 is stored as
        // 64624. The expected value is cast to match.
        EXPECT_EQ(Peek<uint16_t>(particle.record + 26),
                  static_cast<uint16_t>(h - 32 + static_cast<int32_t>(seed.Int(64))));
      }
    }
    // Equal seeds at the end show that the burst made no draw beyond the ones followed above.
    EXPECT_EQ(Seed(), seed.seed);
  }
}

TEST_F(PartSlotTaskTest, SlotBurstsWithFullRingsStillDrawAndEnd) {
  // The spawners now return a null record. The burst must still make its seven draws a phase and
  // keep its timing, so the random sequence does not depend on free room.
  ring_full_ = true;
  SetSeed(99);
  HostSeed seed{99};
  const uint32_t handle = Start(sym::SlotBurstStarter4);
  // One starter frame plus the worker's 37.
  EXPECT_EQ(RunUntilEnded(handle, 60), 38u);
  for (uint32_t k = 0; k < 13 * 7; ++k) seed.Next();
  EXPECT_EQ(Seed(), seed.seed);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 13u);
}

TEST_F(PartSlotTaskTest, StartersWithoutTaskMemoryEndAtOnce) {
  const uint32_t hog = Start(sym::GuestReturnOne);
  // The block taken by this task leaves the starters too little memory for their own. They must
  // give up before pushing a sound, as the last check shows.
  ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory20, manager_, hog, 399u * 64u), 0u);
  for (CodeSymbol starter :
       {sym::SlotBurstStarter6, sym::MuzzleSalvoStarter, sym::SpraySalvoStarter, sym::MuzzleVolleyStarter}) {
    const uint32_t handle = Start(starter);
    Frame();
    EXPECT_FALSE(Running(handle));
  }
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(PartSlotTaskTest, MuzzleSalvoSpraysThenFiresTwoRowsOfVolleys) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    ring_full_ = full;
    ClearCalls();
    spawns_.clear();
    // The flags at offset 16 are cleared because the second pass reuses the unit and would
    // otherwise see the first pass's marks.
    for (uint32_t m = 0; m < 21; ++m) Poke<uint32_t>(work_ + kMuzzles + 20 * m + 16, 0);
    const uint32_t handle = Start(sym::MuzzleSalvoStarter);
    Frame();
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(Sounds()[0].r[1], 94u);
    EXPECT_EQ(RunUntilEnded(handle, 200), 147u);
    // Ten sprays, then a sound with each of the 15 volleys.
    EXPECT_EQ(Sounds().size(), 16u);
    // The sprays mark muzzle 20 and the 15 volleys mark 19 down to 5, so 0 to 4 stay clear.
    for (uint32_t m = 0; m < 21; ++m) {
      EXPECT_EQ(Peek<uint32_t>(work_ + kMuzzles + 20 * m + 16), m >= 5 ? 1u : 0u) << m;
    }
    if (!full) {
      // The first spray's objects of the spray table's first kind from the
      // last muzzle; a volley's shot of kind 11 with its five debris rows.
      EXPECT_EQ(spawns_[0].kind, 70u);
      EXPECT_EQ(spawns_[0].x, 20 << 20);
      EXPECT_EQ(spawns_[0].depth, 28);
      // Ten sprays of two objects, then 15 volleys of six. Within a volley the five debris objects
      // come first, so the first volley's shot is at index 20 + 5.
      EXPECT_EQ(spawns_.size(), 20u + 15u * 6u);
      EXPECT_EQ(spawns_[20 + 5].kind, 11u);
      EXPECT_EQ(spawns_[20 + 5].x, 19 << 20);
      EXPECT_EQ(Peek<uint32_t>(spawns_[20 + 5].record + 100), 4u);
      EXPECT_EQ(Peek<int32_t>(spawns_[20 + 5].record + 140), 80);
    }
  }
}

TEST_F(PartSlotTaskTest, SpraySalvoHandsOverToTheVolleysOnItsTenthSpray) {
  const uint32_t handle = Start(sym::SpraySalvoStarter);
  Frame();
  // Ten sprays three frames apart: 1 + 3 * 9 = 28. They fire from muzzle 0, two targeted objects
  // at a time.
  EXPECT_EQ(RunUntilEnded(handle, 60), 28u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 20u);
  EXPECT_EQ(Peek<uint32_t>(work_ + kMuzzles + 16), 1u);
  // The volley task started in the same pass of the task manager, which
  // ran its starter at once.
  const std::vector<uint32_t> tasks = Tasks(20);
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0], Addr(sym::MuzzleVolleyWorker));
  EXPECT_EQ(Sounds().size(), 2u);

  // The volley chain: three volleys from muzzles 3, 2 and 1, six frames
  // apart, without sounds of their own.
  ClearCalls();
  spawns_.clear();
  uint32_t frames = 0;
  while (!Tasks(20).empty() && frames < 40) {
    Frame();
    ++frames;
  }
  // Volleys on frames 1, 7 and 13. With six spawns each, the shots are at indices 5, 11 and 17.
  EXPECT_EQ(frames, 13u);
  for (uint32_t m = 1; m <= 3; ++m) EXPECT_EQ(Peek<uint32_t>(work_ + kMuzzles + 20 * m + 16), 1u);
  EXPECT_EQ(Peek<uint32_t>(work_ + kMuzzles + 20 * 4 + 16), 0u);
  ASSERT_EQ(spawns_.size(), 18u);
  EXPECT_EQ(spawns_[5].x, 3 << 20);
  EXPECT_EQ(spawns_[17].x, 1 << 20);
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(PartSlotTaskTest, DebrisBurstThrowsItsFiveRows) {
  for (uint32_t i = 0; i < 5; ++i) {
    const uint32_t row = Addr(sym::DebrisTable) + 36 * i;
    // The last word is the spark count: row 2 has zero and row 4 has -1, and both must give no
    // sparks.
    const std::vector<uint32_t> words = {30 + i,
                                         0,
                                         0x10000 * i,
                                         static_cast<uint32_t>(-0x20000),
                                         3,
                                         i,
                                         7 + i,
                                         60 + i,
                                         i == 2   ? 0u
                                         : i == 4 ? static_cast<uint32_t>(-1)
                                                  : 2u};
    for (uint32_t w = 0; w < 9; ++w) Poke<uint32_t>(row + 4 * w, words[w]);
  }
  const uint32_t point = Words({0x400000, 0x800000});
  SetSeed(7);
  HostSeed seed{7};
  Call(sym::DebrisBurst, point, 100, 33, 0x1111u);
  ASSERT_EQ(spawns_.size(), 5u);
  EXPECT_EQ(particles_.size(), 6u);  // rows 0, 1 and 3 with two sparks each
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const Spawn& s = spawns_[i];
    EXPECT_EQ(s.kind, 30 + i);
    EXPECT_EQ(s.depth, 33);
    EXPECT_EQ(s.x, 0x400000 + 0x10000 * static_cast<int32_t>(i));
    EXPECT_EQ(s.y, 0x7E0000);
    // One draw per row. Row 2, for example, gets 100 + 24 plus its draw. The seed check at the end
    // shows that sparks draw nothing.
    const uint32_t h = 100 + 8 * (i + 1) + seed.Int(16);
    EXPECT_EQ(Peek<int32_t>(s.record + 104), 12);
    EXPECT_EQ(Peek<uint32_t>(s.record + 108), h);
    EXPECT_EQ(Peek<int32_t>(s.record + 36), 12 * GameSine(h));
    EXPECT_EQ(Peek<int32_t>(s.record + 40), 12 * GameSine(h + 128));
    EXPECT_EQ(Peek<uint32_t>(s.record + 144), 0x1111u);
    EXPECT_EQ(Peek<int32_t>(s.record + 140), 112);
    EXPECT_EQ(Peek<int32_t>(s.record + 112), 7 + static_cast<int32_t>(i));
  }
  EXPECT_EQ(particles_[0].kind, 60u);
  // Row 2 has no sparks, so row 3's pair follows row 1's directly at indices 4 and 5.
  EXPECT_EQ(particles_[4].kind, 63u);
  EXPECT_EQ(WordAt(sym::CreationWords, 3), 33u);
  EXPECT_EQ(Seed(), seed.seed);
}

// The four points share x = 100 and differ only in y, so x must come out unchanged while y falls
// from 300.
TEST_F(PartSlotTaskTest, CurveMoveStepsTowardTheCurveAndEndsAtItsEnd) {
  // A task whose block holds the curve (the starter is the caller's).
  const std::vector<int32_t> points = {100, 300, 100, 200, 100, 100, 100, 0};
  auto start = [&]() {
    const uint32_t handle = Start(sym::GuestReturnOne);
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, 48u);
    Poke<uint32_t>(block, 0);
    for (uint32_t i = 0; i < 8; ++i) Poke<int32_t>(block + 4 + 4 * i, points[i]);
    // The routine is replaced before a frame runs, so the first run is already the worker's and
    // finds the block filled.
    Call<uint32_t>(sym::SetTaskRoutine20, manager_, handle, Addr(sym::CurveMoveWorker));
    return std::pair{handle, block};
  };
  SetWorkWord(8, 100 << 16);
  SetWorkWord(12, 300 << 16);
  SetWorkWord(20, 16);
  SetWorkWord(104, 0);
  // With no step the unit stays at the curve's start, the task running.
  auto [still, still_block] = start();
  for (uint32_t f = 0; f < 20; ++f) Frame();
  EXPECT_TRUE(Running(still));
  EXPECT_EQ(Peek<int32_t>(still_block + 40), 0);
  // The limit, 16 * 4096, is 0x10000: one whole unit in this 16.16 position.
  EXPECT_LE(std::abs(Peek<int32_t>(work_ + 12) - (300 << 16)), 16 * 4096);
  // The resting task must go first, or both tasks would move the same position words.
  Call<uint32_t>(sym::KillTask20, manager_, still);

  // Steps of 32: each point is reached before the next, then the end.
  SetWorkWord(104, 32);
  auto [moving, moving_block] = start();
  uint32_t frames = 0;
  while (Running(moving) && frames < 400) {
    Frame();
    ++frames;
  }
  EXPECT_FALSE(Running(moving));
  EXPECT_LT(frames, 400u);
  // It ends once the last point but one is near, one step toward P3.
  EXPECT_GT(Peek<int32_t>(work_ + 12), 70 << 16);
  EXPECT_LE(Peek<int32_t>(work_ + 12), 83 << 16);
  EXPECT_EQ(Peek<int32_t>(work_ + 8) >> 16, 100);
  (void)moving_block;
  (void)still_block;
}

}  // namespace
}  // namespace orvane::module
