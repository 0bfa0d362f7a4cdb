// The picker's shared state as the launcher polls it: running, an outcome
// waiting to be taken, taken.

#include "src/launcher/launcher_dialog/path_picker.h"

#include <gtest/gtest.h>

namespace orvane::launcher {
namespace {

TEST(PathPickerTest, AnOutcomeKeepsThePickerActiveUntilItIsTaken) {
  struct Case {
    const char* what;
    std::filesystem::path chosen;
    std::string error;
    uint8_t status;
  };
  const Case cases[] = {
      {"a path", "/games/orvane.iso", "", kPickChosen},
      {"an error", "", "no portal", kPickFailed},
      {"nothing chosen", "", "", kPickNothingChosen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<PathPickerState> slot;
    EXPECT_FALSE(IsPathPickerActive(slot));
    slot = std::make_unique<PathPickerState>();
    EXPECT_FALSE(IsPathPickerActive(slot));
    slot->status = kPickRunning;
    EXPECT_TRUE(IsPathPickerBusy(slot));
    EXPECT_TRUE(IsPathPickerActive(slot));
    PublishPathPick(*slot, c.chosen, c.error);
    EXPECT_FALSE(IsPathPickerBusy(slot));
    EXPECT_TRUE(IsPathPickerActive(slot));
    std::filesystem::path chosen;
    std::string error;
    EXPECT_EQ(TakePathPick(slot, chosen, error), c.status);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(IsPathPickerActive(slot));
  }
}

// A second start while a picker is open changes nothing and opens no second
// dialog.
TEST(PathPickerTest, ASecondStartWhileOneRunsDoesNothing) {
  auto slot = std::make_unique<PathPickerState>();
  slot->status = kPickRunning;
  const PathPickerState* const state = slot.get();
  StartPathPicker(slot, nullptr, false, "Pick a disc image", "iso");
  EXPECT_EQ(slot.get(), state);
  EXPECT_EQ(slot->status, kPickRunning);
  EXPECT_FALSE(slot->thread.joinable());
}

}  // namespace
}  // namespace orvane::launcher
