/*
 * Checks the parts of the title screen exit that work without a window: the hint's wording, the
 * hook's place in the function table, and when a visit counts as over. Times are passed in, so no
 * test has to wait.
 */
#include "src/main/title_exit.h"

#include <gtest/gtest.h>

#include "src/main/main_image.h"

namespace orvane {
namespace {

// These are never called; the tests only compare their addresses.
void RoutineA(PPCContext&, uint8_t*) {}
void RoutineB(PPCContext&, uint8_t*) {}
void Hook(PPCContext&, uint8_t*) {}

TEST(TitleExitTest, HintNamesTheKey) {
  EXPECT_EQ(TitleExitHintText("Esc"), "Press B or Esc to exit.");
  EXPECT_EQ(TitleExitHintText("F10"), "Press B or F10 to exit.");
  EXPECT_EQ(TitleExitHintText(""), "Press B to exit.");
}

TEST(TitleExitTest, HookTakesTheRoutinesPlaceInTheMappingTable) {
  const GuestFunctionMapping with[] = {
      {0x82060000, &RoutineA}, {kTitleScreenStateAddress, &RoutineB}, {0x821D0000, &RoutineA}, {0, nullptr}};
  RecompiledFunction replaced = nullptr;
  std::vector<GuestFunctionMapping> table =
      ReplaceMapping(with, kTitleScreenStateAddress, &Hook, replaced);
  EXPECT_EQ(replaced, &RoutineB);
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[1].guest, kTitleScreenStateAddress);
  EXPECT_EQ(table[1].host, &Hook);
  EXPECT_EQ(table[3].guest, 0u);

  // Without an entry for the address, the hook is inserted in address order, so the table grows
  // from 3 to 4 entries, and the earlier value of replaced is cleared.
  const GuestFunctionMapping without[] = {{0x82060000, &RoutineA}, {0x821D0000, &RoutineA}, {0, nullptr}};
  table = ReplaceMapping(without, kTitleScreenStateAddress, &Hook, replaced);
  EXPECT_EQ(replaced, nullptr);
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0].guest, 0x82060000u);
  EXPECT_EQ(table[1].host, &Hook);
  EXPECT_EQ(table[2].guest, 0x821D0000u);
}

TEST(TitleExitTest, VisitEndsWithTheStateOrAfterAGap) {
  constexpr int64_t kStart = 1'000'000'000;
  PollTitleExitAt(true, kStart);
  // The gap itself is already too long; one nanosecond less still counts.
  EXPECT_TRUE(TitleScreenActive(kStart + kTitleVisitGapNs - 1));
  EXPECT_FALSE(TitleScreenActive(kStart + kTitleVisitGapNs));
  PollTitleExitAt(false, kStart + 10);
  EXPECT_FALSE(TitleScreenActive(kStart + 20));
  EXPECT_FALSE(title_exit_state().exit_requested.load());
}

}  // namespace
}  // namespace orvane
