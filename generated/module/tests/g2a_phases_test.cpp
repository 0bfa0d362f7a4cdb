#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "generated/module/tests/g2a_phase_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kP = 20 + 6;  // the phases' order value over the object's base

// A piece burst: the countdown that fires it, its segment and order, and
// the sub-tasks it starts on the work area's manager (with the parameter
// word) and on the phase's own.
struct PieceRow {
  uint32_t segment;
  int32_t order;
  std::optional<CodeSymbol> task, side_task;
};

struct PhaseRow {
  const char* name;
  CodeSymbol starter, routine;
  uint32_t record;
  CodeSymbol opening, piece;
  bool above;  // the opening from 32 pixels above the body
  int32_t orders[3];
  std::vector<int32_t> bases;  // the countdowns' bases, in draw order
  bool turn_first;             // the impulse's turn is drawn before the countdowns
  int32_t push;
  std::vector<PieceRow> pieces;
  uint32_t task_word;
  int32_t final_state;
  CodeSymbol final_task;
  CodeSymbol follow_ups[3];
  DataSymbol word;  // the module word the starter sets
};

const PhaseRow kPhaseRows[] = {
    {"A",
     sym::G2APhaseTaskAStarter,
     sym::G2APhaseTaskA,
     0,
     sym::G2ASpawnBurstB,
     sym::G2ASpawnBurst,
     false,
     {3, 2, 2},
     {4, 7, 10},
     true,
     48,
     {{6, 1, sym::PartDebrisStarterA, std::nullopt},
      {14, 1, sym::PartDebrisStarterD14, std::nullopt},
      {15, 1, sym::PartDebrisStarterD15, std::nullopt}},
     0,
     3,
     sym::G2APhaseAFinalTask,
     {sym::G2APhaseAFollowUp0, sym::AttackCycleStarter, sym::CycleBPhase1Init},
     sym::BreakUpSignal},
    {"B",
     sym::G2APhaseTaskBStarter,
     sym::G2APhaseTaskB,
     1,
     sym::G2ASpawnBurst,
     sym::G2ASpawnBurstB,
     true,
     {1, 0, 0},
     {4, 10, 16, 22, 28},
     false,
     64,
     {{31, 2, sym::PartDebrisStarterB31, sym::G2APhaseBSideTask1},
      {32, 2, sym::PartDebrisStarterB32, sym::G2APhaseBSideTask2},
      {6, 1, std::nullopt, std::nullopt},
      {29, 2, sym::PartDebrisStarterC29, sym::G2APhaseBSideTask4},
      {30, 2, sym::PartDebrisStarterC30, sym::G2APhaseBSideTask5}},
     1,
     4,
     sym::G2APhaseBFinalTask,
     {sym::G2APhaseBFollowUp0, sym::G2APhaseBFollowUp1, sym::G2APhaseBFollowUp2},
     sym::EnemyStartWordA},
};

class G2AAttackPhaseTest : public G2APhaseTest, public ::testing::WithParamInterface<size_t> {
 protected:
  G2AAttackPhaseTest() : row_(kPhaseRows[GetParam()]) {
    PlaceSegments();
    // The work area names a manager of its own, so that the starts on it
    // stand apart from those on the phase's.
    other_object_ = Alloc(sizeof(ObjectRecord));
    other_ = Call<uint32_t>(sym::InitTaskManager, other_object_, 0u);
    W()->unit_task_manager = other_;
  }

  bool B() const { return row_.final_state == 4; }
  uint32_t Started() {
    const uint32_t handle = StartPhase(row_.starter);
    EXPECT_EQ(RunPhase(handle), 1);
    ClearLogs();
    return handle;
  }
  uint32_t MainParameter(uint32_t i) {
    return Peek<uint32_t>(manager_ + offsetof(TaskManager, main) + offsetof(MainTaskRecord, parameters) + 4 * i);
  }
  std::vector<uint32_t> Move() {
    return {M()->main.initial.get(), MainParameter(0), MainParameter(1), MainParameter(2)};
  }
  // Puts the phase in state 1 with its countdowns, and the move-home flag
  // as state 0 leaves it.
  void SetCountdowns(uint32_t handle, const std::vector<int32_t>& values) {
    SetBlockWord(handle, 0, 1);
    SetBlockWord(handle, 32, 0);
    for (size_t k = 0; k < values.size(); ++k) SetBlockWord(handle, 4 + 4 * static_cast<uint32_t>(k), values[k]);
  }

  const PhaseRow& row_;
  uint32_t other_object_ = 0, other_ = 0;
};

TEST_P(G2AAttackPhaseTest, StarterStartsItsSubTasksAndSwitches) {
  // The block comes out of a used unit: phase B's starter clears the final
  // sub-task's handle, phase A's leaves it as the unit held it.
  SoilTaskMemoryUnits(1);
  for (const bool with_entry : {true, false}) {
    SCOPED_TRACE(with_entry);
    W()->main_part.entry = with_entry ? entry_ : 0;
    Poke<uint32_t>(entry_ + 8, 1);
    SetWord(row_.word, 0);
    const uint32_t handle = StartPhase(row_.starter);
    EXPECT_EQ(RunPhase(handle), 1);
    std::vector<uint32_t> routines;
    for (const TaskStart& s : started_) {
      const bool opening = s.routine == Addr(sym::G2AOpeningTask);
      EXPECT_EQ(s.manager, opening ? other_ : manager_);
      // The part-order tasks get a cleared parameter block.
      EXPECT_EQ(s.first_word, opening ? std::nullopt : std::optional<uint32_t>(0));
      routines.push_back(s.routine);
    }
    if (B()) {
      EXPECT_EQ(routines, (std::vector<uint32_t>{Addr(sym::StartPartOrderF), Addr(sym::StartPartOrderE),
                                                 Addr(sym::StartPartOrderA), Addr(sym::G2AOpeningTask)}));
    } else {
      EXPECT_EQ(routines, (std::vector<uint32_t>{Addr(sym::G2AOpeningTask)}));
    }
    EXPECT_EQ(WordAt(row_.word), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), with_entry ? 0u : 1u);
    EXPECT_EQ(Routine(handle), Addr(row_.routine));
    EXPECT_EQ(State(handle), 0);
    EXPECT_EQ(static_cast<uint32_t>(BlockWord(handle, 36)), B() ? 0u : kTaskMemoryLeftover);
    Call(sym::KillTask5, manager_, handle);
  }
}

TEST_P(G2AAttackPhaseTest, WithoutTaskMemoryTheTaskEndsAndWritesNothing) {
  for (CodeSymbol routine : {row_.starter, row_.routine}) {
    SCOPED_TRACE(Addr(routine));
    const uint32_t handle = Call<uint32_t>(sym::StartTask5, manager_, Addr(routine), 0u);
    FillTaskMemory();
    ClearLogs();
    const uint32_t seed = Seed();
    EXPECT_EQ(RunPhase(handle), 0);
    EXPECT_EQ(PhaseRecord(handle), 0u);
    EXPECT_TRUE(started_.empty());
    EXPECT_TRUE(bursts_.empty());
    EXPECT_EQ(WordAt(row_.word), 0u);
    EXPECT_EQ(Seed(), seed);
    Call(sym::ResetTaskSystem);
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
  }
}

// State 0: the sound, three bursts on the phase record, phase B's slot
// releases, the impulse and the countdowns in their draw order; the
// opening effect only while the record holds mode 1 with a 0 second word.
TEST_P(G2AAttackPhaseTest, OpeningBurstsMoveTheBodyAndArmTheCountdowns) {
  const struct {
    uint32_t mode, value;
    bool effect;
  } rows[] = {{1, 0, true}, {1, 5, false}, {2, 0, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mode * 10 + r.value);
    W()->Tail().phase_results[row_.record].mode = r.mode;
    W()->Tail().phase_results[row_.record].value = r.value;
    const uint32_t handle = Started();
    HostSeed h = Host();
    RunPhase(handle);
    ASSERT_EQ(CallsOf(sym::PushSoundCommandC).size(), 1u);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandC)[0].r[1], 95u);
    const DataSymbol tables[3] = {sym::G2APieceBurstTable, sym::G2AShellTableA, sym::G2AShellTableB};
    const uint32_t counts[3] = {7, 6, 6};
    ASSERT_EQ(bursts_.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      const BurstCall& b = bursts_[i];
      EXPECT_EQ(b.spawner, Addr(row_.opening));
      EXPECT_EQ(b.work, work_);
      EXPECT_EQ(b.link, Record(row_.record));
      EXPECT_EQ(b.table, Addr(tables[i]));
      EXPECT_EQ(b.count, counts[i]);
      EXPECT_EQ(b.x, 100 * kPx);
      EXPECT_EQ(b.y, row_.above ? 118 * kPx : 150 * kPx);
      EXPECT_EQ(b.order, kP + row_.orders[i]);
      EXPECT_EQ(b.layer, kLayer);
    }
    EXPECT_EQ(CallsOf(sym::StopEmitterSlots01C).size(), B() ? 1u : 0u);
    EXPECT_EQ(CallsOf(sym::StopEmitterSlots23C).size(), B() ? 1u : 0u);
    if (B()) {
      EXPECT_EQ(CallsOf(sym::StopEmitterSlots01C)[0].r[0], object_);
      EXPECT_EQ(CallsOf(sym::StopEmitterSlots23C)[0].r[0], object_);
    }
    int32_t turn = 0;
    if (row_.turn_first) turn = (static_cast<int32_t>(h.Int(32)) - 16) & 511;
    for (size_t k = 0; k < row_.bases.size(); ++k) {
      EXPECT_EQ(BlockWord(handle, 4 + 4 * static_cast<uint32_t>(k)), static_cast<int32_t>(h.Int(4)) + row_.bases[k]);
    }
    // Phase B's turn stays unreduced: 496 to 528.
    if (!row_.turn_first) turn = static_cast<int32_t>(h.Int(32)) + 496;
    EXPECT_EQ(W()->push_angle.get(), turn);
    EXPECT_EQ(W()->push_count.get(), row_.push);
    EXPECT_EQ(Seed(), h.seed);
    EXPECT_EQ(State(handle), 1);
    const auto effects = CallsOf(sym::SpawnEffect);
    ASSERT_EQ(effects.size(), r.effect ? 1u : 0u);
    if (r.effect) {
      EXPECT_EQ(effects[0].r[1], 140u);
      EXPECT_EQ(SpawnX(), 100 * kPx);
      EXPECT_EQ(SpawnY(), 150 * kPx);
    }
    Call(sym::KillTask5, manager_, handle);
  }
}

// Each countdown bursts from its segment in the frame it passes from 1 to
// 0 and starts its sub-tasks; one at 0 never bursts. When all are 0 the
// phase sets out for its home point (A) or arms segments 21 to 24 (B).
TEST_P(G2AAttackPhaseTest, PieceBurstsFollowTheirCountdowns) {
  const uint32_t handle = Started();
  W()->push_count = 5;  // keeps phase B from moving home here
  std::vector<int32_t> countdowns;
  for (size_t k = 0; k < row_.pieces.size(); ++k) countdowns.push_back(static_cast<int32_t>(k) + 1);
  countdowns[1] = 0;
  SetCountdowns(handle, countdowns);
  const size_t frames = row_.pieces.size();
  for (size_t frame = 1; frame <= frames; ++frame) {
    SCOPED_TRACE(frame);
    ClearLogs();
    RunPhase(handle);
    const size_t k = frame - 1;
    if (k == 1) {
      EXPECT_TRUE(bursts_.empty());
      EXPECT_TRUE(started_.empty());
      continue;
    }
    const PieceRow& piece = row_.pieces[k];
    ASSERT_EQ(bursts_.size(), 1u);
    EXPECT_EQ(bursts_[0].spawner, Addr(row_.piece));
    EXPECT_EQ(bursts_[0].table, Addr(sym::G2APieceBurstTable));
    EXPECT_EQ(bursts_[0].count, 7u);
    EXPECT_EQ(bursts_[0].link, Record(row_.record));
    EXPECT_EQ(bursts_[0].x, static_cast<int32_t>(piece.segment) * kPx);
    EXPECT_EQ(bursts_[0].y, static_cast<int32_t>(piece.segment) * 2 * kPx);
    EXPECT_EQ(bursts_[0].order, kP + piece.order);
    size_t n = 0;
    if (piece.task) {
      ASSERT_GT(started_.size(), n);
      EXPECT_EQ(started_[n].routine, Addr(*piece.task));
      EXPECT_EQ(started_[n].manager, other_);
      EXPECT_EQ(started_[n].first_word, std::optional<uint32_t>(row_.task_word));
      ++n;
    }
    if (piece.side_task) {
      ASSERT_GT(started_.size(), n);
      EXPECT_EQ(started_[n].routine, Addr(*piece.side_task));
      EXPECT_EQ(started_[n].manager, manager_);
      EXPECT_EQ(started_[n].first_word, std::nullopt);
      ++n;
    }
    EXPECT_EQ(started_.size(), n);
  }
  EXPECT_EQ(State(handle), 2);
  if (B()) {
    EXPECT_EQ(BlockWord(handle, 4), 10);
    for (uint32_t s = 20; s <= 25; ++s) {
      EXPECT_EQ(W()->part_records[s].anim_state.get(), s >= 21 && s <= 24 ? 4 : 0) << s;
    }
    EXPECT_EQ(M()->main.initial.get(), 0u);
  } else {
    EXPECT_EQ(BlockWord(handle, 4), 60);
    EXPECT_EQ(W()->move_param.get(), 4);
    EXPECT_EQ(W()->move_heading.get(), 0);
    EXPECT_EQ(Move(), (std::vector<uint32_t>{Addr(sym::G2AMoveStarter), 4, 0x780000, 0xC80000}));
  }
}

// From the opening to the hand-over: each state's frames, the final
// sub-task awaited while it runs.
TEST_P(G2AAttackPhaseTest, StatesLastTheirFramesAndWaitForTheFinalSubTask) {
  W()->unit_task_manager = manager_;
  const uint32_t handle = Started();
  RunPhase(handle);
  int32_t longest = 0;
  for (size_t k = 0; k < row_.bases.size(); ++k)
    longest = std::max(longest, BlockWord(handle, 4 + 4 * static_cast<uint32_t>(k)));
  W()->push_count = 0;
  std::vector<std::pair<int32_t, int>> runs;
  for (int n = 0; n < 200 && State(handle) != row_.final_state; ++n) {
    RunPhase(handle);
    const int32_t state = State(handle);
    if (runs.empty() || runs.back().first != state) runs.push_back({state, 0});
    ++runs.back().second;
  }
  const uint32_t final_task = static_cast<uint32_t>(BlockWord(handle, 36));
  ASSERT_NE(final_task, 0u);
  std::vector<std::pair<int32_t, int>> expected = {{1, longest - 1}, {2, B() ? 10 : 60}};
  if (B()) expected.push_back({3, 16});
  expected.push_back({row_.final_state, 1});
  EXPECT_EQ(runs, expected);
  EXPECT_EQ(started_.back().routine, Addr(row_.final_task));
  for (int n = 0; n < 3; ++n) EXPECT_EQ(RunPhase(handle), 1);
  EXPECT_EQ(State(handle), row_.final_state);
  Call(sym::KillTask20, manager_, final_task);
  EXPECT_EQ(RunPhase(handle), 0);
  EXPECT_EQ(PhaseRecord(handle), 0u);
}

// The hand-over: the closing sub-task, the body hittable again, the
// follow-up the selector picks (none above 2), the phase flags cleared and
// the task ended; a final sub-task the pool refused lets it pass at once.
TEST_P(G2AAttackPhaseTest, FinalStateHandsOverToTheSelectedFollowUp) {
  W()->unit_task_manager = manager_;
  for (int32_t selector = 0; selector <= 3; ++selector) {
    SCOPED_TRACE(selector);
    W()->unit_mode = selector;
    W()->damage_lock = 1;
    W()->damage_slot_flag = 1;
    Poke<uint32_t>(entry_ + 8, 0);
    const uint32_t handle = Started();
    SetBlockWord(handle, 0, row_.final_state);
    const uint32_t final_task = Call<uint32_t>(sym::StartTask20, manager_, Addr(row_.final_task), 0u);
    SetBlockWord(handle, 36, static_cast<int32_t>(final_task));
    ClearLogs();
    EXPECT_EQ(RunPhase(handle), 1);
    EXPECT_TRUE(started_.empty());
    Call(sym::KillTask20, manager_, final_task);
    EXPECT_EQ(RunPhase(handle), 0);
    EXPECT_EQ(PhaseRecord(handle), 0u);
    std::vector<uint32_t> expected = {Addr(sym::G2APhaseCloseTask)};
    if (selector <= 2) expected.push_back(Addr(row_.follow_ups[selector]));
    EXPECT_EQ(StartedRoutines(), expected);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
    EXPECT_EQ(W()->damage_lock.get(), 0);
    EXPECT_EQ(W()->damage_slot_flag.get(), 0);
  }
  // The pool was full for the final sub-task: its handle 0 never runs.
  const uint32_t handle = Started();
  SetBlockWord(handle, 0, row_.final_state);
  SetBlockWord(handle, 36, 0);
  EXPECT_EQ(RunPhase(handle), 0);
}

// Phase B brings the body home once, in the first frame of states 1 to 3
// in which the opening impulse has died away; phase A never does.
TEST_P(G2AAttackPhaseTest, PhaseBMovesHomeOnceTheImpulseHasDiedAway) {
  for (const int32_t state : {1, 2, 3}) {
    if (state == row_.final_state) continue;
    SCOPED_TRACE(state);
    const uint32_t handle = Started();
    SetCountdowns(handle, {50, 0, 0, 0, 0});
    SetBlockWord(handle, 0, state);
    W()->push_count = 2;
    RunPhase(handle);
    EXPECT_EQ(M()->main.initial.get(), 0u);
    W()->push_count = 0;
    RunPhase(handle);
    if (B()) {
      EXPECT_EQ(Move(), (std::vector<uint32_t>{Addr(sym::G2AMoveStarter), 2, 0x780000, 0xDC0000}));
      EXPECT_EQ(BlockWord(handle, 32), 1);
    } else {
      EXPECT_EQ(M()->main.initial.get(), 0u);
    }
    M()->main.initial = 0;
    RunPhase(handle);
    EXPECT_EQ(M()->main.initial.get(), 0u);
    Call(sym::KillTask5, manager_, handle);
  }
}

INSTANTIATE_TEST_SUITE_P(Phases, G2AAttackPhaseTest, ::testing::Values(size_t{0}, size_t{1}),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(kPhaseRows[info.param].name);
                         });

}  // namespace
}  // namespace orvane::module
