#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/tests/composite_owner_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kSeqParts = 10784, kSeqPartSize = 88, kSeqHistory = 14568;
constexpr uint32_t kSeqFrame = 0, kSeqTimer = 4, kSeqReload = 8, kSeqX = 12, kSeqY = 16, kSeqState = 68, kSeqFlag = 72;
constexpr uint32_t kSeqBlock[3] = {15152, 15296, 15440};

// The three-block enemy's work area on the composite owner, whose manager
// is also the one at work-area +24, synthetic part tables A to D, and a
// double of the effect spray; the tasks started on the manager are only
// looked at.
class PartSequenceTest : public CompositeOwnerTest {
 protected:
  PartSequenceTest() {
    RegisterRoutine(ThisImage(), sym::SprayEffectsA);
    work_ = Alloc(26064);
    Poke<uint32_t>(object_ + 2304, work_);
    SetWork(24, static_cast<int32_t>(manager_));
    for (uint32_t i = 0; i < 22; ++i) SetWord(sym::PartAnimTableD, 100 + i, i);
  }

  uint32_t Part(uint32_t n) const { return work_ + kSeqParts + kSeqPartSize * n; }
  int32_t PartWord(uint32_t n, uint32_t word) { return Peek<int32_t>(Part(n) + word); }
  uint32_t WorkWord(uint32_t offset) { return static_cast<uint32_t>(Work(offset)); }
  void SetWorkWord(uint32_t offset, uint32_t value) { SetWork(offset, static_cast<int32_t>(value)); }
  void SetRows(DataSymbol table, std::vector<std::vector<uint32_t>> rows) {
    for (uint32_t r = 0; r < rows.size(); ++r) {
      for (uint32_t w = 0; w < 3; ++w) SetWord(table, rows[r][w], 3 * r + w);
    }
  }
  uint32_t Run(uint32_t handle) { return RunTask(handle); }
  uint32_t Memory(uint32_t handle) { return Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, 0u); }
  // A part-animation task already in `state` with countdown 0.
  uint32_t AnimationIn(uint32_t state) {
    const uint32_t task = Start(sym::PartAnimSequenceStarter);
    EXPECT_EQ(Run(task), 1u);
    Poke<uint32_t>(Memory(task), state);
    return task;
  }
  // A collision group of two nodes, as the list hands them out.
  uint32_t TwoNodeGroup() {
    const uint32_t entry = Alloc(40), first = Alloc(100), second = Alloc(100);
    Poke<uint32_t>(entry + 28, first);
    Poke<uint32_t>(first, second);
    return entry;
  }
};

// Each starter takes its block, prepares its words and the enemy's flags
// and hands over to its worker; without task memory the task ends and
// nothing is written.
TEST_F(PartSequenceTest, StartersPrepareTheirWorkersOrEndWithoutMemory) {
  struct Case {
    CodeSymbol starter, worker;
    std::vector<uint32_t> flags;  // work-area words set to 1
  };
  const Case cases[] = {
      {sym::PartAnimSequenceStarter, sym::PartAnimSequenceWorker, {kSeqParts + kSeqPartSize * 16 + kSeqState}},
      {sym::SideBurstStarter,
       sym::SideBurstWorker,
       {kSeqParts + kSeqPartSize + kSeqState, kSeqParts + kSeqPartSize * 12 + kSeqFlag,
        kSeqParts + kSeqPartSize * 13 + kSeqFlag}},
      {sym::LinkedPartsStarter, sym::TripleFadeWorker, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags.size());
    for (uint32_t w : k.flags) SetWorkWord(w, 0);
    const uint32_t task = Start(k.starter);
    EXPECT_EQ(Run(task), 1u);
    EXPECT_EQ(RoutineOf(task), Addr(k.worker));
    const uint32_t m = Memory(task);
    ASSERT_NE(m, 0u);
    EXPECT_EQ(Peek<uint32_t>(m), 0u);
    for (uint32_t w : k.flags) EXPECT_EQ(WorkWord(w), 1u);
    Call(sym::KillTask20, manager_, task);
  }
  // The linked parts' start switches on the part entries that exist.
  const uint32_t entries[2] = {Alloc(40), Alloc(40)};
  SetWorkWord(kSeqBlock[0], entries[0]);
  SetWorkWord(kSeqBlock[2], entries[1]);
  const uint32_t linked = Start(sym::LinkedPartsStarter);
  Run(linked);
  EXPECT_EQ(Peek<uint32_t>(entries[0] + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entries[1] + 8), 1u);
  Call(sym::KillTask20, manager_, linked);

  FillTaskMemory();
  for (const Case& k : cases) {
    for (uint32_t w : k.flags) SetWorkWord(w, 0);
    Poke<uint32_t>(entries[0] + 8, 0);
    const uint32_t task = Start(k.starter);
    EXPECT_EQ(Run(task), 0u);
    EXPECT_FALSE(Running(task));
    for (uint32_t w : k.flags) EXPECT_EQ(WorkWord(w), 0u);
    EXPECT_EQ(Peek<uint32_t>(entries[0] + 8), 0u);
  }
  for (CodeSymbol worker : {sym::PartAnimSequenceWorker, sym::SideBurstWorker}) {
    const uint32_t task = Start(worker);
    EXPECT_EQ(Run(task), 0u);
    EXPECT_FALSE(Running(task));
  }
}

// The opening stage's reload follows the tick counter's low bit: the first
// row reads it before its own count, the others after, so a record steps
// one frame every one or two frames.
TEST_F(PartSequenceTest, TheOpeningStageAlternatesItsReload) {
  SetRows(sym::PartAnimTableA, {{0, 100, 0}, {1, 100, 0}, {2, 100, 0}, {3, 100, 0}});
  const uint32_t task = Start(sym::PartAnimSequenceStarter);
  Run(task);
  const int32_t first[6] = {1, 2, 2, 3, 4, 4}, second[6] = {1, 1, 2, 3, 3, 4};
  for (uint32_t f = 0; f < 6; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(Run(task), 1u);
    EXPECT_EQ(PartWord(0, kSeqFrame), first[f]);
    EXPECT_EQ(PartWord(1, kSeqFrame), second[f]);
  }
  EXPECT_EQ(Peek<int32_t>(Memory(task) + 20), 4);
  EXPECT_EQ(PartWord(0, kSeqReload), 1);
  EXPECT_EQ(Peek<uint32_t>(Memory(task)), 0u);
}

// A stage moves on once all its rows' records show their last frame, after
// its pause; the frame never passes the row's last.
TEST_F(PartSequenceTest, StagesMoveOnWhenTheirRowsAreFinished) {
  struct Case {
    uint32_t state;
    DataSymbol table;
    uint32_t rows;
    uint32_t next_state;
    int32_t pause;
  };
  const Case cases[] = {
      {0, sym::PartAnimTableA, 4, 1, 20},
      {1, sym::PartAnimTableB, 5, 2, 8},
      {3, sym::PartAnimTableC, 8, 10, 32},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.state);
    std::vector<std::vector<uint32_t>> rows;
    for (uint32_t r = 0; r < k.rows; ++r) rows.push_back({20 + r, 3, 0});
    SetRows(k.table, rows);
    for (uint32_t r = 0; r < k.rows; ++r) {
      Poke<int32_t>(Part(20 + r) + kSeqFrame, r == 0 ? 0 : 2);
      Poke<int32_t>(Part(20 + r) + kSeqTimer, 0);
    }
    const uint32_t task = AnimationIn(k.state);
    EXPECT_EQ(Run(task), 1u);  // the first row reaches frame 1 of 0..2
    EXPECT_EQ(Peek<uint32_t>(Memory(task)), k.state);
    EXPECT_EQ(PartWord(20, kSeqFrame), 1);
    EXPECT_EQ(PartWord(21, kSeqFrame), 2);
    EXPECT_EQ(Run(task), 1u);
    EXPECT_EQ(PartWord(20, kSeqFrame), 2);
    EXPECT_EQ(Peek<uint32_t>(Memory(task)), k.next_state);
    EXPECT_EQ(Peek<int32_t>(Memory(task) + 4), k.pause);
    Call(sym::KillTask20, manager_, task);
  }
  // The pause: countdown 8 acts on the ninth frame.
  const uint32_t task = AnimationIn(2);
  Poke<int32_t>(Memory(task) + 4, 8);
  for (uint32_t f = 0; f < 8; ++f) Run(task);
  EXPECT_EQ(Peek<uint32_t>(Memory(task)), 2u);
  Run(task);
  EXPECT_EQ(Peek<uint32_t>(Memory(task)), 3u);
  EXPECT_EQ(Peek<int32_t>(Memory(task) + 4), 12);
}

// The second stage's table-driven records take their frames from table D
// by the step counter, which record 37 counts, until it reaches 22.
TEST_F(PartSequenceTest, TheDrivenRecordsFollowTableD) {
  // Record 38 comes first in the table, so it reads the step before 37
  // counts it; 7 is the frame both had.
  struct Case {
    int32_t steps;
    int32_t frame37, frame38;
    int32_t steps_after;
  };
  const Case cases[] = {{0, 101, 100, 1}, {20, 121, 120, 21}, {21, 7, 121, 22}, {30, 7, 7, 31}};
  SetRows(sym::PartAnimTableB, {{38, 200, 0}, {37, 200, 0}, {5, 200, 0}, {6, 200, 0}, {7, 200, 0}});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.steps);
    Poke<int32_t>(Part(37) + kSeqFrame, 7);
    Poke<int32_t>(Part(38) + kSeqFrame, 7);
    const uint32_t task = AnimationIn(1);
    Poke<int32_t>(Memory(task) + 24, k.steps);
    EXPECT_EQ(Run(task), 1u);
    EXPECT_EQ(Peek<int32_t>(Memory(task) + 24), k.steps_after);
    EXPECT_EQ(PartWord(37, kSeqFrame), k.frame37);
    EXPECT_EQ(PartWord(38, kSeqFrame), k.frame38);
    Call(sym::KillTask20, manager_, task);
  }
}

// The last stage hands over to the linked parts' task, widens block 0's
// second node and ends 33 frames later; the unused states do nothing.
TEST_F(PartSequenceTest, TheLastStageStartsTheLinkedPartsAndEnds) {
  SetRows(sym::PartAnimTableC,
          {{0, 1, 4}, {1, 1, 4}, {2, 1, 4}, {3, 1, 4}, {4, 1, 4}, {5, 1, 4}, {6, 1, 4}, {7, 1, 4}});
  SetWorkWord(kSeqBlock[0], TwoNodeGroup());
  const uint32_t task = AnimationIn(3);
  EXPECT_EQ(Run(task), 1u);
  EXPECT_EQ(PartWord(0, kSeqReload), 4);
  EXPECT_EQ(TasksAt(sym::LinkedPartsStarter), 1u);
  const uint32_t second = Peek<uint32_t>(Peek<uint32_t>(WorkWord(kSeqBlock[0]) + 28));
  EXPECT_EQ(Peek<int32_t>(second + 32), 96);
  for (uint32_t f = 0; f < 32; ++f) EXPECT_EQ(Run(task), 1u);
  EXPECT_EQ(Run(task), 0u);
  EXPECT_FALSE(Running(task));

  for (uint32_t state : {4u, 9u, 11u}) {
    const uint32_t idle = AnimationIn(state);
    EXPECT_EQ(Run(idle), 1u);
    EXPECT_EQ(Peek<uint32_t>(Memory(idle)), state);
    EXPECT_EQ(Peek<int32_t>(Memory(idle) + 4), 0);
    Call(sym::KillTask20, manager_, idle);
  }
}

// A row naming a part record past the work area's is skipped (counted as
// finished); the other rows still step.
TEST_F(PartSequenceTest, RowsNamingPartsPastTheWorkAreaAreSkipped) {
  SetRows(sym::PartAnimTableA, {{43, 1, 0}, {0xFFFFFFFF, 1, 0}, {2, 1, 0}, {3, 1, 0}});
  SetWorkWord(kSeqHistory, 0x1234);
  const uint32_t task = AnimationIn(0);
  EXPECT_EQ(Run(task), 1u);
  EXPECT_EQ(WorkWord(kSeqHistory), 0x1234u);
  EXPECT_EQ(WorkWord(kSeqHistory + 4), 0u);
  EXPECT_EQ(Peek<int32_t>(Memory(task) + 20), 0);  // the skipped first row counts no ticks
  EXPECT_EQ(Peek<uint32_t>(Memory(task)), 1u);
}

// The side burst: the left spray on the first frame, the right one 13
// frames later, the fade controller's restart 33 after that with the part
// entries switched on, then the end on the first frame that restart no
// longer runs.
TEST_F(PartSequenceTest, TheSideBurstSpraysRestartsTheFadeAndWaits) {
  Poke<int32_t>(Part(1) + kSeqX, 0x500000);
  Poke<int32_t>(Part(1) + kSeqY, 0x300000);
  const uint32_t entry = Alloc(40);
  SetWorkWord(kSeqBlock[1], entry);
  const uint32_t task = Start(sym::SideBurstStarter);
  Run(task);
  EXPECT_EQ(Run(task), 1u);
  auto sprays = CallsOf(sym::SprayEffectsA);
  ASSERT_EQ(sprays.size(), 1u);
  EXPECT_EQ(sprays[0].r[0], object_);
  EXPECT_EQ(sprays[0].r[1], 0x400000u);
  EXPECT_EQ(sprays[0].r[2], 0x300000u);
  EXPECT_EQ(sprays[0].r[3], 352u);
  EXPECT_EQ(TasksAt(sym::PartStepStarterK), 1u);
  for (uint32_t f = 0; f < 12; ++f) Run(task);
  EXPECT_EQ(CallsOf(sym::SprayEffectsA).size(), 1u);
  Run(task);
  sprays = CallsOf(sym::SprayEffectsA);
  ASSERT_EQ(sprays.size(), 2u);
  EXPECT_EQ(sprays[1].r[1], 0x600000u);
  EXPECT_EQ(sprays[1].r[3], 160u);
  EXPECT_EQ(TasksAt(sym::PartStepStarterL), 1u);
  for (uint32_t f = 0; f < 32; ++f) Run(task);
  EXPECT_EQ(TasksAt(sym::RestartFadeControllerB), 0u);
  Run(task);
  EXPECT_EQ(TasksAt(sym::RestartFadeControllerB), 1u);
  const uint32_t fade = Peek<uint32_t>(Memory(task) + 20);
  EXPECT_TRUE(Running(fade));
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(Memory(task)), 20u);
  for (uint32_t f = 0; f < 5; ++f) EXPECT_EQ(Run(task), 1u);
  Call(sym::KillTask20, manager_, fade);
  EXPECT_EQ(Run(task), 0u);
  EXPECT_FALSE(Running(task));
}

}  // namespace
}  // namespace orvane::module
