/*
 * Checks the start, the frame and the reset of the scene's managers by running them against pools
 * filled with a marker byte. ExpectResetWords is the shared check: it reads which bytes were
 * cleared and which kept the marker, then reads the call log for the order and first argument of
 * the manager resets. Because it expects each reset exactly once, a test that has already run the
 * start must clear the log before it resets again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/tests/scene_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kRecords = 128;
constexpr uint32_t kRecordSize = 40;
// Byte offsets into the routine entry table: the context word sits at 3952, straight after the
// cleared part, and the count word follows it.
constexpr uint32_t kEntryArea = 3952;
constexpr uint32_t kEntryCount = 3956;
constexpr uint32_t kManagersPriority = 34;

class SceneManagersTest : public SceneTest {
 protected:
  SceneManagersTest() {
    Scheduler(Guest()).serial = 1;
    context_ = Addr(sym::SceneContext);
    // Every byte of the pools the resets touch is set, so that what they
    // leave shows.
    std::fill_n(HostOf(Addr(sym::SceneRecordPool)), kRecords * kRecordSize, 0x5A);
    // The extra 4 bytes take in the count word, so its zero after a reset is the reset's doing.
    std::fill_n(HostOf(Addr(sym::RoutineEntryTable)), kEntryCount + 4, 0x5A);
    SetWord(sym::SceneResetWord, 9);
    SetWord(sym::SceneRecordsRunning, 9);
  }
  void RunCallbacks() { Call(sym::CallTableRoutines); }
  // Counts the records whose byte at this offset is as a reset should leave it: 0 at offset 0, the
  // 0x5A marker elsewhere. A full pass gives 128.
  uint32_t Records(uint32_t offset) {
    uint32_t same = 0;
    for (uint32_t i = 0; i < kRecords; ++i) {
      same += Peek<uint8_t>(Addr(sym::SceneRecordPool) + i * kRecordSize + offset) ==
                      (offset == 0 ? 0 : 0x5A)
                  ? 1
                  : 0;
    }
    return same;
  }
  // The argument is the context that ResetDrawState must receive; the other five resets are always
  // checked against the scene's own context.
  void ExpectResetWords(uint32_t draw_context) {
    EXPECT_EQ(Records(0), kRecords);  // in-use bytes cleared
    EXPECT_EQ(Records(1), kRecords);  // the rest kept
    EXPECT_EQ(Records(39), kRecords);
    EXPECT_EQ(WordAt(sym::SceneRecordContext), context_);
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::RoutineEntryTable) + kEntryArea), context_);
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::RoutineEntryTable) + kEntryCount), 0u);
    // The first byte and the last word before the context word stand for the whole cleared part.
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::RoutineEntryTable) + kEntryArea - 4), 0u);
    EXPECT_EQ(Peek<uint8_t>(Addr(sym::RoutineEntryTable)), 0u);
    EXPECT_EQ(WordAt(sym::SceneResetWord), 0u);
    EXPECT_EQ(WordAt(sym::SceneRecordsRunning), 0u);
    EXPECT_EQ(WordAt(sym::ParticleRingContext), context_);

    const std::vector<uint32_t> resets = {Addr(sym::ResetBulletPool), Addr(sym::ResetManagerC),
                                          Addr(sym::ResetManagerB),   Addr(sym::ResetManagerA),
                                          Addr(sym::ResetDrawState),  Addr(sym::ResetManagerD)};
    // The order matters here: the bullet pool goes first, then C, B, A, the draw state and D.
    ASSERT_EQ(Neighbours({sym::ResetBulletPool, sym::ResetManagerA, sym::ResetManagerB,
                          sym::ResetManagerC, sym::ResetManagerD, sym::ResetDrawState}),
              resets);
    for (const auto& call : calls()) {
      if (call.address == Addr(sym::ResetDrawState)) {
        EXPECT_EQ(call.r[0], draw_context);
      } else if (std::find(resets.begin(), resets.end(), call.address) != resets.end()) {
        EXPECT_EQ(call.r[0], context_);
      }
    }
  }
  uint32_t context_ = 0;
};

TEST_F(SceneManagersTest, FirstRunResetsThenEveryLaterFrameStepsTheNineManagers) {
  const uint32_t key = Call<uint32_t>(sym::SetEventEntry, Addr(sym::SceneManagersStart),
                                      kManagersPriority, context_);
  RunCallbacks();
  // The start stores its argument in this word, and the node's end argument below is the word's
  // address, not the context itself.
  EXPECT_EQ(WordAt(sym::DrawStateContext), context_);
  ExpectResetWords(context_);
  const gp<EventNode> node(Call<uint32_t>(sym::FindEventNode, key));
  ASSERT_TRUE(node);
  EXPECT_EQ(node->routine.get(), Addr(sym::SceneManagersFrame));
  EXPECT_EQ(node->end_routine.get(), Addr(sym::EmptyRoutineSceneManagers));
  EXPECT_EQ(node->end_argument.get(), Addr(sym::DrawStateContext));

  // Without this the resets of the first run would be in the log, and the list below includes two
  // of them to prove that later frames do not reset.
  ClearCalls();
  RunCallbacks();
  RunCallbacks();
  const std::vector<CodeSymbol> steps = {
      sym::SceneRecordStep, sym::ManagerCStep,    sym::ManagerAStep,
      sym::ManagerBStep,    sym::SceneAreaStep,   sym::DrawStateStep,
      sym::ManagerDStep,    sym::BulletPoolFrame, sym::DisplayListStep};
  std::vector<uint32_t> expected;
  for (int frame = 0; frame < 2; ++frame) {
    for (CodeSymbol step : steps) expected.push_back(Addr(step));
  }
  EXPECT_EQ(
      Neighbours({sym::SceneRecordStep, sym::ManagerAStep, sym::ManagerBStep, sym::ManagerCStep,
                  sym::ManagerDStep, sym::SceneAreaStep, sym::DrawStateStep, sym::BulletPoolFrame,
                  sym::DisplayListStep, sym::ResetBulletPool, sym::ResetManagerA}),
      expected);
}

TEST_F(SceneManagersTest, AStartWhoseKeyIsNotListedResetsAndChangesNoNode) {
  const uint32_t other = Call<uint32_t>(sym::SetEventEntry, NewRoutine(), 30, 0u);
  RunCallbacks();
  // No node has this key, so the resets run but the one listed node keeps its routine and its end
  // routine of 0.
  Call(sym::SceneManagersStart, other + 1, context_);
  ExpectResetWords(context_);
  const gp<EventNode> node(Call<uint32_t>(sym::FindEventNode, other));
  ASSERT_TRUE(node);
  EXPECT_EQ(node->end_routine.get(), 0u);
  EXPECT_NE(node->routine.get(), Addr(sym::SceneManagersFrame));
}

TEST_F(SceneManagersTest, ResetUsesTheSceneContextAndLeavesTheStartWordAndTheNodes) {
  const uint32_t key = Call<uint32_t>(sym::SetEventEntry, Addr(sym::SceneManagersStart),
                                      kManagersPriority, context_);
  RunCallbacks();
  // A marker that differs from the scene context. It must survive the reset, and ResetDrawState
  // must still get the scene context, which shows that the reset neither writes this word nor
  // takes its context from it.
  SetWord(sym::DrawStateContext, 0x1234);
  ClearCalls();
  Call(sym::SceneManagersReset);
  EXPECT_EQ(WordAt(sym::DrawStateContext), 0x1234u);
  ExpectResetWords(context_);
  const gp<EventNode> node(Call<uint32_t>(sym::FindEventNode, key));
  EXPECT_EQ(node->routine.get(), Addr(sym::SceneManagersFrame));
}

}  // namespace
}  // namespace orvane::module
