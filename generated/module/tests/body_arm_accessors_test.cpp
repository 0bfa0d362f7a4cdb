/*
 * Calls the arm setters, the arm queries and the aim turn task directly and checks the words they
 * leave in the arm records. The fixture registers its own handlers for the task manager's
 * routines, so no task runs by itself: a test calls the starter or the worker and then looks at
 * the recorded calls. An aim turn passes from StartArmAimTurn to ArmAimTurnStarter to
 * ArmAimTurnWorker, and the arm index and target angle travel with it, first in a parameter block
 * and then in task memory.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "generated/module/tests/body_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kTurnHandle = 0x321;

class BodyArmAccessorsTest : public BodyTest {
 protected:
  BodyArmAccessorsTest() {
    manager_ = Alloc(64);
    W().task_manager = manager_;
    // The two parameter words are copied while the call is running, so the checks do not depend on
    // what becomes of the block after StartArmAimTurn returns. A handle of 0 stands for a full
    // pool.
    RegisterRoutine(ThisImage(), sym::StartTask20, [this](PPCContext& ctx, uint8_t*) {
      turn_words_[0] = Peek<uint32_t>(static_cast<uint32_t>(ctx.r5));
      turn_words_[1] = Peek<uint32_t>(static_cast<uint32_t>(ctx.r5) + 4);
      ctx.r3 = pool_full_ ? 0 : kTurnHandle;
    });
    turn_memory_ = Alloc(96);
    // The members are read at call time, so a test can set no_memory_ after construction and the
    // next allocation gives 0.
    RegisterRoutine(ThisImage(), sym::AllocTaskMemory20, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(ctx.r3, manager_);
      EXPECT_EQ(ctx.r4, kTurnHandle);
      ctx.r3 = no_memory_ ? 0 : turn_memory_;
    });
    RegisterRoutine(ThisImage(), sym::SetTaskRoutine20);
    RegisterRoutine(ThisImage(), sym::KillTask20);
  }
  uint32_t object() { return owner_.address(); }
  uint32_t TurnFrame() { return Call<uint32_t>(sym::ArmAimTurnWorker, object(), manager_, kTurnHandle); }

  uint32_t manager_ = 0;
  uint32_t turn_words_[2] = {};
  bool pool_full_ = false;
  uint32_t turn_memory_ = 0;
  bool no_memory_ = false;
};

TEST_F(BodyArmAccessorsTest, TheSettersWriteTheirArmsWords) {
  ArmRecord& arm = W().arms[1];
  // The hold is set first so that ReleaseArmAim has something to clear.
  arm.aim_hold = 1;
  Call(sym::SetArmWord800, object(), 1u);
  Call(sym::ReleaseArmAim, object(), 1u);
  EXPECT_EQ(arm.word_800.get(), 3);
  EXPECT_EQ(arm.aim_hold.get(), 0);

  Call(sym::HoldArmAim, object(), 1u, 300u);
  EXPECT_EQ(arm.aim_hold.get(), 1);
  EXPECT_EQ(arm.aim.get(), 300);
  EXPECT_EQ(W().arms[0].aim_hold.get(), 0);

  // A reach starts over at state 0; the countdowns wait for the layout.
  arm.reach_state = 4;
  arm.countdown = 9;
  Call(sym::StartArmReach, object(), 1u, 0x780000u, 0x1080000u, 6u, 3u);
  EXPECT_EQ(arm.target_x.get(), 0x780000);
  EXPECT_EQ(arm.target_y.get(), 0x1080000);
  EXPECT_EQ(arm.speed.get(), 6);
  EXPECT_EQ(arm.reach_index.get(), 3);
  EXPECT_EQ(arm.reach_state.get(), 0);
  EXPECT_EQ(arm.countdown.get(), 9);

  Call(sym::HoldPartAim, object(), 38u, 200u);
  EXPECT_EQ(Part(38).hold_flag.get(), 1u);
  EXPECT_EQ(Part(38).angle_b.get(), 200u);
}

TEST_F(BodyArmAccessorsTest, GetArmPositionCopiesTheHand) {
  W().arms[0].hand_x = 0x123456;
  W().arms[0].hand_y = -0x654321;
  const uint32_t out = Alloc(8);
  Call(sym::GetArmPosition, object(), 0u, out);
  EXPECT_EQ(Peek<int32_t>(out), 0x123456);
  EXPECT_EQ(Peek<int32_t>(out + 4), -0x654321);
}

TEST_F(BodyArmAccessorsTest, AnArmTravelsUntilItIsActiveAndHolds) {
  struct Row {
    int32_t active, state;
    uint32_t expect;
  };
  // Only active exactly 1 together with state 4 gives 0; the row with active 2 shows that the word
  // is not treated as a mere flag.
  for (const Row row : {Row{1, 4, 0}, Row{1, 3, 1}, Row{1, 6, 1}, Row{0, 4, 1}, Row{2, 4, 1}}) {
    SCOPED_TRACE(testing::Message() << row.active << " " << row.state);
    W().arms[0].active = row.active;
    W().arms[0].reach_state = row.state;
    EXPECT_EQ(Call<uint32_t>(sym::IsArmTravelling, object(), 0u), row.expect);
  }
}

TEST_F(BodyArmAccessorsTest, AnAimTurnHoldsTheAimAndStartsItsTask) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    pool_full_ = full;
    W().arms[1].aim_hold = 0;
    ClearCalls();

    EXPECT_EQ(Call<uint32_t>(sym::StartArmAimTurn, object(), 1u, 96u), full ? 0u : kTurnHandle);

    // The hold is set in both passes, also when the pool is full and the call gives 0.
    EXPECT_EQ(W().arms[1].aim_hold.get(), 1);
    const auto calls = CallsOf(sym::StartTask20);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].r[0], manager_);
    EXPECT_EQ(calls[0].r[1], Addr(sym::ArmAimTurnStarter));
    EXPECT_EQ(turn_words_[0], 1u);
    EXPECT_EQ(turn_words_[1], 96u);
  }
}

// The starter keeps the arm and the angle in the task memory and hands the
// task to the worker.
TEST_F(BodyArmAccessorsTest, TheAimTurnStarterKeepsTheArmAndTheAngle) {
  const uint32_t parameters = Alloc(80);
  Poke<uint32_t>(parameters, 1);
  Poke<uint32_t>(parameters + 4, 300);
  EXPECT_EQ(Call<uint32_t>(sym::ArmAimTurnStarter, object(), manager_, kTurnHandle, parameters), 1u);
  EXPECT_EQ(Peek<uint32_t>(turn_memory_ + 4), 1u);
  EXPECT_EQ(Peek<uint32_t>(turn_memory_ + 40), 300u);
  const auto switched = CallsOf(sym::SetTaskRoutine20);
  ASSERT_EQ(switched.size(), 1u);
  EXPECT_EQ(switched[0].r[0], manager_);
  EXPECT_EQ(switched[0].r[1], kTurnHandle);
  EXPECT_EQ(switched[0].r[2], Addr(sym::ArmAimTurnWorker));
  EXPECT_TRUE(CallsOf(sym::KillTask20).empty());
}

// Each frame the aim turns by 4 the short way round, lands on the target
// within 4 and the task ends on that frame; a target word past 511 is
// never equalled, so that task goes on.
TEST_F(BodyArmAccessorsTest, TheAimTurnStepsBy4AndEndsOnTheTarget) {
  struct Row {
    int32_t aim;
    uint32_t target;
    int32_t turned;
    bool ends;
  };
  // Angles run over 512 steps, so from 10 to 500 the short way is 22 steps down through 0, giving
  // 6, and from 500 to 10 it is 22 up, giving 504. From 2 to 510 is only 4 down, so the aim lands
  // and the task ends. The target 600 is the same direction as 88, so the aim stands, but the
  // words 88 and 600 differ.
  for (const Row row : {Row{100, 120, 104, false}, Row{100, 103, 103, true}, Row{120, 100, 116, false},
                        Row{10, 500, 6, false}, Row{500, 10, 504, false}, Row{2, 510, 510, true},
                        Row{88, 600, 88, false}}) {
    SCOPED_TRACE(testing::Message() << row.aim << " to " << row.target);
    ClearCalls();
    Poke<uint32_t>(turn_memory_ + 4, 0);
    Poke<uint32_t>(turn_memory_ + 40, row.target);
    W().arms[0].aim = row.aim;
    // Arm 1 holds a value of its own to show that the turn touches only the arm named in task
    // memory.
    W().arms[1].aim = 7;
    EXPECT_EQ(TurnFrame(), row.ends ? 0u : 1u);
    EXPECT_EQ(W().arms[0].aim.get(), row.turned);
    EXPECT_EQ(W().arms[1].aim.get(), 7);
    EXPECT_EQ(CallsOf(sym::KillTask20).size(), row.ends ? 1u : 0u);
  }
}

// Without its task memory neither routine touches an arm: the task ends.
TEST_F(BodyArmAccessorsTest, AnAimTurnWithoutTaskMemoryEnds) {
  no_memory_ = true;
  W().arms[0].aim = 100;
  const uint32_t parameters = Alloc(80);
  EXPECT_EQ(Call<uint32_t>(sym::ArmAimTurnStarter, object(), manager_, kTurnHandle, parameters), 0u);
  EXPECT_EQ(TurnFrame(), 0u);
  EXPECT_EQ(W().arms[0].aim.get(), 100);
  EXPECT_TRUE(CallsOf(sym::SetTaskRoutine20).empty());
  // One kill comes from the starter and one from the worker.
  EXPECT_EQ(CallsOf(sym::KillTask20).size(), 2u);
}

}  // namespace
}  // namespace orvane::module
