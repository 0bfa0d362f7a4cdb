// The four-part unit's battle start and time limit on its 5-record pool.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/composites/quad_unit.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {
namespace {

// Steps two tasks frame by frame: one counts the battle's time and then starts the unit's
// withdrawal, the other waits for the unit to be ready and then starts the battle. In both, a
// starter routine runs on the first frame, fills a record in task memory and hands over to the
// task proper. The tests steer the tasks through the unit's shared work area and read back the
// tasks started, the moves ordered and the words written. Task memory and stack are filled with
// junk beforehand, so a field nobody cleared shows up.
constexpr uint32_t kBehaviourHandle = 77;

class QuadUnitBattleTest : public PhaseCycleTest {
 protected:
  // The unit's work area has to name its owner and task manager before a task runs. The
  // replacement for the priority-task call keeps the two arguments and the three-word parameter
  // block, and returns a handle the test can choose.
  QuadUnitBattleTest() {
    Poke<uint32_t>(work_ + offsetof(UnitCCoreWork, object), owner_);
    Poke<uint32_t>(work_ + offsetof(UnitCCoreWork, task_manager), manager_);
    RegisterRoutine(ThisImage(), sym::CreatePriorityTask, [this](PPCContext& ctx, uint8_t*) {
      behaviour_ = {static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5)};
      for (uint32_t w : Block(static_cast<uint32_t>(ctx.r6), 3)) behaviour_.push_back(w);
      ctx.r3 = behaviour_handle_;
    });
    for (CodeSymbol s : {sym::SetQuadPartLinkWord, sym::QuadPartBodyMove, sym::QuadPartAttackPattern0, sym::QuadPartAttackPattern1,
                         sym::QuadPartAttackPattern2})
      RegisterRoutine(ThisImage(), s);
    // Both words start at values that the code under test does not write, so the later 0 or 2 in
    // the veto word and the 0 in the flag prove a write.
    SetWord(sym::SpawnVetoWord, 9);
    HoldEndFlag(Guest()) = 1;
  }
  int32_t Work(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  void SetWork(uint32_t offset, int32_t value) { Poke<int32_t>(work_ + offset, value); }
  // Leaves a soiled block at the head of the task memory for the next task.
  void SoilTaskMemory() {
    // A short-lived task takes 40 bytes, fills its ten words and is killed, which gives the block
    // back for the next allocation to pick up.
    const uint32_t hog = Call<uint32_t>(sym::StartTask5, manager_, Addr(sym::GuestReturnOne), 0u);
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory5, manager_, hog, 40u);
    for (uint32_t i = 0; i < 10; ++i) Poke<uint32_t>(block + 4 * i, 0xDEADBEEF);
    Call<uint32_t>(sym::KillTask5, manager_, hog);
  }

  std::vector<uint32_t> behaviour_;
  uint32_t behaviour_handle_ = kBehaviourHandle;
};

// ---- the time limit ----------------------------------------------------------

TEST_F(QuadUnitBattleTest, TimeLimitRunsOutOnFrame900) {
  SoilTaskMemory();
  StartCycle(sym::StartQuadPartTimeLimit);
  Frame();  // the starter
  const gp<QuadPartTimeLimitRecord> r = BlockOf<QuadPartTimeLimitRecord>(sym::QuadPartTimeLimitTask);
  ASSERT_TRUE(r);
  // The block came from soiled memory, so a 0 here means the starter cleared the counter itself.
  EXPECT_EQ(r->frames.get(), 0);
  for (int f = 1; f < 900; ++f) Frame();
  SoilStack();
  EXPECT_EQ(r->frames.get(), 899);
  EXPECT_TRUE(tasks_.empty());
  EXPECT_EQ(Work(offsetof(UnitCCoreWork, end_task_started)), 0);

  // Frame 900 does everything at once: the five withdraw tasks start in order, the body is sent
  // off, the veto word and the hold flag are cleared, and the task leaves the pool. The record is
  // not read after this, since its task is gone.
  Frame();
  EXPECT_TRUE(Pool5Routines().empty());
  std::vector<uint32_t> started;
  for (const Started& s : tasks_) started.push_back(s.routine);
  EXPECT_EQ(started, (std::vector<uint32_t>{Addr(sym::QuadPartWithdrawTaskA), Addr(sym::QuadPartWithdrawTaskB),
                                            Addr(sym::QuadPartWithdrawTaskC), Addr(sym::QuadPartWithdrawTaskD),
                                            Addr(sym::QuadPartWithdrawTaskE)}));
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].routine, Addr(sym::QuadPartBodyMove));
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{1, 0x780000, 0x2400000}));
  EXPECT_EQ(Work(offsetof(UnitCCoreWork, end_task_started)), 2);
  EXPECT_EQ(Work(offsetof(UnitCCoreWork, speed)), 4);
  EXPECT_EQ(Work(offsetof(UnitCCoreWork, dying)), 1);
  EXPECT_EQ(WordAt(sym::SpawnVetoWord), 0u);
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 0u);
}

// ---- the battle start --------------------------------------------------------

TEST_F(QuadUnitBattleTest, BattleStarterDrawsTwoBits) {
  const uint32_t seeds[] = {1, 0x13579BDF, 0x80000000};
  for (uint32_t seed : seeds) {
    // Tasks from the previous seed would still hold their blocks, so they are cleared away before
    // the memory is soiled again.
    Call<uint32_t>(sym::KillAllTasks5, manager_);
    SoilTaskMemory();
    SetWord(sym::RandomSeed, seed);
    StartCycle(sym::StartQuadPartBattlePhase);
    Frame();
    const gp<QuadPartBattlePhaseRecord> r = BlockOf<QuadPartBattlePhaseRecord>(sym::QuadPartBattlePhaseTask);
    ASSERT_TRUE(r);
    // Each bit is bit 16 of the seed after a step. From seed 1 the steps give 1103527590 and
    // 2524885223; shifted right by 16 these are 16838 and 38526, both even, so both bits are 0.
    const uint32_t first = seed * 1103515245u + 12345u, second = first * 1103515245u + 12345u;
    EXPECT_EQ(Seed(), second);
    EXPECT_EQ(r->state.get(), 0);
    EXPECT_EQ(r->word_8.get(), 0);
    EXPECT_EQ(r->bits[0].get(), (first >> 16) & 1);
    EXPECT_EQ(r->bits[1].get(), (second >> 16) & 1);
    EXPECT_EQ(r->battle_task.get(), 0xDEADBEEFu);  // the starter leaves it alone
  }
}

// The battle starts on the frame the unit is ready, its variant's attack
// two frames later; then the task ends itself.
struct VariantRow {
  int32_t variant;
  CodeSymbol pattern;  // GuestReturnOne: none
};
// Adds the variant row to the battle fixture, so the same three-frame sequence is checked for
// variants with and without an attack.
class QuadUnitVariantTest : public QuadUnitBattleTest, public ::testing::WithParamInterface<VariantRow> {};

TEST_P(QuadUnitVariantTest, BattleStartSequence) {
  const VariantRow& row = GetParam();
  SetWork(offsetof(UnitCCoreWork, mode), row.variant);
  StartCycle(sym::StartQuadPartBattlePhase);
  for (int f = 0; f < 5; ++f) Frame();
  EXPECT_EQ(WordAt(sym::SpawnVetoWord), 9u);  // still waiting
  EXPECT_TRUE(moves_.empty());

  SetWork(offsetof(UnitCCoreWork, ready), 1);
  SoilStack();  // the parameter blocks must not carry it
  Frame();
  EXPECT_EQ(Work(offsetof(UnitCCoreWork, speed)), 4);
  EXPECT_EQ(WordAt(sym::SpawnVetoWord), 2u);
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].routine, Addr(sym::QuadPartBodyMove));
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{1, 0x780000, 0x1000000}));
  // The priority, the routine and then the three parameter words. The two zeros matter because the
  // stack was soiled just before: the code has to clear them itself.
  EXPECT_EQ(behaviour_, (std::vector<uint32_t>{30, Addr(sym::DrawMirroredBody),
                                               work_ + static_cast<uint32_t>(offsetof(UnitCCoreWork, tint)), 0, 0}));
  EXPECT_EQ(WordAt(sym::MirroredBodyDrawHandle), kBehaviourHandle);
  EXPECT_TRUE(tasks_.empty());

  Frame();
  ASSERT_EQ(tasks_.size(), 1u);
  EXPECT_EQ(tasks_[0].routine, Addr(sym::QuadPartBattleTask));
  EXPECT_EQ(BlockOf<QuadPartBattlePhaseRecord>(sym::QuadPartBattlePhaseTask)->battle_task.get(), tasks_[0].handle);
  EXPECT_EQ(ArgumentsOf(sym::SetQuadPartLinkWord, 2), (std::vector<std::vector<uint32_t>>{{owner_, 1}}));

  // The phase task has ended by now, so the pool holds the variant's attack alone, or nothing for
  // a variant without one.
  Frame();
  const std::vector<uint32_t> pool = Pool5Routines();
  if (Addr(row.pattern) == Addr(sym::GuestReturnOne)) {
    EXPECT_TRUE(pool.empty());
  } else {
    EXPECT_EQ(pool, std::vector<uint32_t>{Addr(row.pattern)});
  }
}

// Variants 3 and -1 lie just outside the range that has attacks; the battle still starts for them.
INSTANTIATE_TEST_SUITE_P(Variants, QuadUnitVariantTest,
                         ::testing::Values(VariantRow{0, sym::QuadPartAttackPattern0},
                                           VariantRow{1, sym::QuadPartAttackPattern1},
                                           VariantRow{2, sym::QuadPartAttackPattern2},
                                           VariantRow{3, sym::GuestReturnOne}, VariantRow{-1, sym::GuestReturnOne}));

// A body already on its way to the battle place keeps its course, and a
// full priority list leaves the handle 0.
TEST_F(QuadUnitBattleTest, BattleStartKeepsARunningMoveAndAFullList) {
  // Makes the body's main task look as if the move were already running. The handle word starts at
  // 5, so the 0 expected below has to be written by the code.
  Manager()->main.initial = Addr(sym::QuadPartBodyMove);
  behaviour_handle_ = 0;
  SetWord(sym::MirroredBodyDrawHandle, 5);
  SetWork(offsetof(UnitCCoreWork, ready), 1);
  StartCycle(sym::StartQuadPartBattlePhase);
  Frame();
  Frame();
  EXPECT_TRUE(moves_.empty());
  EXPECT_EQ(WordAt(sym::MirroredBodyDrawHandle), 0u);
}

// Without task memory the starters write nothing and end their tasks.
TEST_F(QuadUnitBattleTest, StartersWithoutTaskMemoryEndTheirTask) {
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  SetWord(sym::RandomSeed, 1234);
  for (CodeSymbol starter : {sym::StartQuadPartBattlePhase, sym::StartQuadPartTimeLimit}) {
    StartCycle(starter);
    Frame();
    EXPECT_TRUE(Pool5Routines().empty());
  }
  // An unchanged seed shows that the battle starter gave up before drawing its bits.
  EXPECT_EQ(Seed(), 1234u);
}

}  // namespace
}  // namespace orvane::module
