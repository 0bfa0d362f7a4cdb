// The part sequence and the table burst task on the task manager: the
// sequence's 93 runs with the move, the part tasks in their order and the
// emitters, the states it ignores and its starter without task memory; the
// table burst task's timeline, its layer offset and the sink it writes only
// inside the module's data, and its depth read on every run.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/stage/stage_control.h"
#include "generated/module/tests/part_objects_fixture.h"

namespace orvane::module::part_sequence_tests {
namespace {

struct UnitStart {
  int run;
  uint32_t routine;
};

class PartSequenceTest : public PartObjectTest {
 protected:
  PartSequenceTest() {
    manager_ = Call<uint32_t>(sym::InitTaskManager, parent_, 0u);
    unit_manager_ = Call<uint32_t>(sym::InitTaskManager, parent_ + 2336, 0u);
    Poke<uint32_t>(parent_work_, parent_);
    Poke<uint32_t>(parent_work_ + 24, unit_manager_);
    const auto real_start = ThisImage().RoutineOf(sym::StartTask20);
    RegisterRoutine(ThisImage(), sym::StartTask20, [this, real_start](PPCContext& c, uint8_t* base) {
      if (static_cast<uint32_t>(c.r3) != unit_manager_) return real_start(c, base);
      unit_starts_.push_back({run_, static_cast<uint32_t>(c.r4)});
      EXPECT_EQ(c.r5, 0u);
      c.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::InitMainTaskRecord, [this](PPCContext& c, uint8_t*) {
      move_run_ = run_;
      EXPECT_EQ(c.r3, manager_);
      EXPECT_EQ(c.r4, Addr(sym::MoveToPointStart));
      for (uint32_t i = 0; i < 20; ++i) move_block_.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r5) + 4 * i));
    });
    RegisterRoutine(ThisImage(), sym::AddObjectEmitter, [this](PPCContext& c, uint8_t*) {
      EXPECT_EQ(c.r3, parent_);
      emitter_runs_.push_back(run_);
      emitters_after_starts_ = unit_starts_.size();
      c.r3 = static_cast<uint32_t>(emitter_runs_.size());
    });
    RegisterRoutine(ThisImage(), sym::SetOwnTaskStateD, [this](PPCContext& c, uint8_t*) {
      EXPECT_EQ(c.r3, unit_manager_);
      EXPECT_EQ(c.r4, 1u);
      picture_runs_.push_back(run_);
    });
  }

  uint32_t Start(CodeSymbol routine) { return Call<uint32_t>(sym::StartTask20, manager_, Addr(routine), 0u); }
  uint32_t Run(CodeSymbol routine, uint32_t handle) { return Call<uint32_t>(routine, parent_, manager_, handle, 0u); }
  // Runs `routine` until it ends its task (at most `limit` runs); the run it
  // ended on.
  int RunToEnd(CodeSymbol routine, uint32_t handle, int limit) {
    for (run_ = 1; run_ <= limit; ++run_) {
      if (Run(routine, handle) == 0) return run_;
    }
    return 0;
  }
  uint32_t Running(uint32_t handle) { return Call<uint32_t>(sym::HasRunningTask20, manager_, handle); }
  uint32_t Block(uint32_t handle) { return Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, 0u); }

  uint32_t manager_ = 0, unit_manager_ = 0;
  int run_ = 0, move_run_ = 0;
  size_t emitters_after_starts_ = 0;
  std::vector<uint32_t> move_block_;
  std::vector<UnitStart> unit_starts_;
  std::vector<int> emitter_runs_, picture_runs_;
};

TEST_F(PartSequenceTest, SequenceRuns93TimesStartingItsPartTasks) {
  Poke<int32_t>(parent_work_ + 16, 3);
  Poke<int32_t>(parent_work_ + 20, 77);
  const uint32_t handle = Start(sym::PartSequenceStarter);
  EXPECT_EQ(Run(sym::PartSequenceStarter, handle), 1u);
  const uint32_t block = Block(handle);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(Peek<uint32_t>(block), 0u);
  EXPECT_EQ(Peek<uint32_t>(block + 4), 0u);

  EXPECT_EQ(RunToEnd(sym::PartSequenceWorker, handle, 120), 93);
  EXPECT_EQ(Running(handle), 0u);

  EXPECT_EQ(move_run_, 1);
  ASSERT_EQ(move_block_.size(), 20u);
  EXPECT_EQ(move_block_[0], 4u);
  EXPECT_EQ(move_block_[1], 0x00780000u);
  EXPECT_EQ(move_block_[2], 0x00C80000u);
  for (uint32_t i = 3; i < 20; ++i) EXPECT_EQ(move_block_[i], 0u);
  EXPECT_EQ(Peek<int32_t>(parent_work_ + 16), 16);
  EXPECT_EQ(Peek<int32_t>(parent_work_ + 20), 0);

  const std::vector<std::pair<int, CodeSymbol>> expected = {
      {34, sym::PartStepBurstStarter31}, {34, sym::PartStepStarterG8},     {41, sym::PartStepBurstStarter32},
      {41, sym::PartStepStarterG9},      {78, sym::PartStepSparkStarter1}, {78, sym::PartStepStarterK23},
      {83, sym::PartStepStarterM21},     {88, sym::PartStepStarterK24},    {93, sym::PartStepStarterM22},
  };
  ASSERT_EQ(unit_starts_.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(unit_starts_[i].run, expected[i].first) << i;
    EXPECT_EQ(unit_starts_[i].routine, Addr(expected[i].second)) << i;
  }
  // The emitter pair at parts 31 and 32, after the run's part tasks.
  EXPECT_EQ(emitter_runs_, (std::vector<int>{34, 34}));
  EXPECT_EQ(emitters_after_starts_, 2u);
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
}

// States outside the table leave the block alone.
TEST_F(PartSequenceTest, StatesOutsideTheTableDoNothing) {
  const uint32_t handle = Start(sym::PartSequenceStarter);
  Run(sym::PartSequenceStarter, handle);
  const uint32_t block = Block(handle);
  for (const int32_t state : {3, 7, 15, 24, 99}) {
    Poke<int32_t>(block, state);
    Poke<int32_t>(block + 4, -5);
    EXPECT_EQ(Run(sym::PartSequenceWorker, handle), 1u);
    EXPECT_EQ(Peek<int32_t>(block), state);
    EXPECT_EQ(Peek<int32_t>(block + 4), -5);
  }
  EXPECT_TRUE(unit_starts_.empty());
  EXPECT_EQ(Running(handle), 1u);
}

TEST_F(PartSequenceTest, StarterWithoutTaskMemoryEndsItsTask) {
  const uint32_t handle = Start(sym::PartSequenceStarter);
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory20, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  EXPECT_EQ(Run(sym::PartSequenceStarter, handle), 0u);
  EXPECT_EQ(Running(handle), 0u);
}

class TableBurstTest : public PartSequenceTest {
 protected:
  // The task with its countdown as its installer leaves it.
  uint32_t Install(int32_t countdown) {
    const uint32_t handle = Start(sym::TableBurstTask);
    block_ = Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, 12u);
    Poke<int32_t>(block_, 0);
    Poke<int32_t>(block_ + 4, countdown);
    Poke<uint32_t>(block_ + 8, 0xFFFF);
    return handle;
  }
  StageControlBlock& Control() { return *Guest().Data<StageControlBlock>(sym::StageControlBlock); }

  uint32_t block_ = 0;
};

TEST_F(TableBurstTest, FiresThenWakesThePictureThenEnds) {
  Poke<int32_t>(parent_ + 168, 100);
  Poke<int32_t>(parent_ + 184, 2);
  Poke<int32_t>(parent_work_ + 32, 0x55);
  const uint32_t handle = Install(5);
  // A change of the depth before the bursts fire is what they use.
  for (run_ = 1; run_ <= 3; ++run_) Run(sym::TableBurstTask, handle);
  Poke<int32_t>(parent_ + 184, 7);
  int ended = 0;
  std::vector<int> fired;
  for (run_ = 4; run_ <= 60 && ended == 0; ++run_) {
    const size_t before = pieces_.size();
    if (Run(sym::TableBurstTask, handle) == 0) ended = run_;
    if (pieces_.size() != before) fired.push_back(run_);
  }
  EXPECT_EQ(ended, 6 + 21 + 13);
  EXPECT_EQ(Running(handle), 0u);
  EXPECT_EQ(fired, (std::vector<int>{6}));
  // Burst B's 12 rows on layer 112, then burst A's 29 on layer 111 (rows of
  // no height): each an object at the row's offset, here none, and one from
  // the centre, both linked by the copy word.
  ASSERT_EQ(pieces_.size(), 2u * (12 + 29));
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const SpawnedPiece& p = pieces_[i];
    EXPECT_EQ(p.parameter, i < 2 * 12 ? 112u : 111u) << i;
    EXPECT_EQ(p.kind, i % 2 == 0 ? 0u : 13u) << i;
    EXPECT_EQ(p.x, 0x00780000) << i;
    EXPECT_EQ(p.y, 0x00C00000) << i;
    EXPECT_EQ(gp<DebrisRecord>(p.record)->link.get(), 0x55u) << i;
  }
  EXPECT_EQ(picture_runs_, (std::vector<int>{27}));

  // The bursts turn the first stage layer and place it.
  const StageLayer& layer = Control().layers[0];
  EXPECT_EQ(layer.direction.get(), 256u);
  EXPECT_EQ(layer.speed.get(), 80);
  EXPECT_EQ(layer.step_x.get(), 0);
  EXPECT_EQ(layer.step_y.get(), static_cast<int32_t>(0xFFFB0000));
  EXPECT_EQ(layer.words_112[0].get(), 0);
  EXPECT_EQ(layer.words_112[1].get(), 0);
  EXPECT_EQ(layer.x.get(), 0);
  EXPECT_EQ(layer.y.get(), 0x0A000000);
  // Four draws a row: the object's direction and look, the centre's angle
  // and look.
  SeedModel seed{kSeed};
  for (int n = 0; n < 4 * (12 + 29); ++n) seed.Step();
  EXPECT_EQ(WordAt(sym::RandomSeed), seed.seed);
}

TEST_F(TableBurstTest, ClearsItsThirdWordAsItFires) {
  const uint32_t handle = Install(0);
  Run(sym::TableBurstTask, handle);
  EXPECT_EQ(Peek<uint32_t>(block_), 1u);
  EXPECT_EQ(Peek<uint32_t>(block_ + 4), 20u);
  EXPECT_EQ(Peek<uint32_t>(block_ + 8), 0u);
}

// The stage flow record takes the layer's scroll step pair only where it
// lies inside the module's data.
TEST_F(TableBurstTest, WritesTheFlowPairOnlyInsideTheModulesData) {
  const struct {
    const char* name;
    uint32_t flow;
    bool written;
  } kRows[] = {
      {"None", 0, false},
      {"OutsideTheModulesData", Alloc(512), false},
      {"InsideTheModulesData", Addr(sym::DelayedEffectRecords), true},
  };
  for (const auto& row : kRows) {
    Control().flow = row.flow;
    const GameBlock probe(row.flow ? row.flow : Alloc(512));
    probe.scroll_x(0) = 0xAAAA;
    probe.scroll_y(0) = 0xBBBB;
    probe.scroll_x(1) = 0xCCCC;
    Control().layers[0].speed = 0;
    const uint32_t handle = Install(0);
    Run(sym::TableBurstTask, handle);
    EXPECT_EQ(Control().layers[0].speed.get(), 80) << row.name;
    EXPECT_EQ(probe.scroll_x(0).get(), row.written ? 0 : 0xAAAA) << row.name;
    EXPECT_EQ(probe.scroll_y(0).get(), row.written ? 0x00050000 : 0xBBBB) << row.name;
    EXPECT_EQ(probe.scroll_x(1).get(), 0xCCCC) << row.name;
    Call<uint32_t>(sym::KillTask20, manager_, handle);
  }
}

TEST_F(TableBurstTest, WithoutItsBlockTheTaskEnds) {
  const uint32_t handle = Start(sym::TableBurstTask);
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory20, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  EXPECT_EQ(Run(sym::TableBurstTask, handle), 0u);
  EXPECT_EQ(Running(handle), 0u);
  EXPECT_TRUE(pieces_.empty());
}

}  // namespace
}  // namespace orvane::module::part_sequence_tests
