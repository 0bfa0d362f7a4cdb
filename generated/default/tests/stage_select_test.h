#pragma once
// Fixture of the stage select screen's tests: a screen over a probe owner
// (its mode query answers `mode_`, its stage previews are kept), the game
// data tables seeded with recognisable values, and doubles of the container
// routines the screen stands on, each logging what it was given.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/frontend/stage_select_screen.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {

struct ScreenCall {
  std::string what;
  int32_t first = 0;
  int32_t second = 0;
  bool operator==(const ScreenCall&) const = default;
};

class StageSelectTest : public MainImageTest {
 protected:
  StageSelectTest();

  // A screen as its creator allocates it, with the owner and a holder.
  uint32_t NewScreen();
  // Gives the screen an item vector with these ids.
  void SetItems(const std::vector<int32_t>& ids);
  uint32_t Item(uint32_t index);
  int32_t ItemValue(uint32_t index) { return Peek<int32_t>(Item(index) + offsetof(MenuItemRecord, value)); }
  int32_t ItemSaved(uint32_t index) { return Peek<int32_t>(Item(index) + offsetof(MenuItemRecord, previous_value)); }

  gp<StageSelectSettings> Settings() { return gp<StageSelectSettings>(screen_ + offsetof(StageSelectScreen, settings)); }
  gp<StageSelectSettings> StartRecord() { return gp<StageSelectSettings>(holder_ + kReturnStartRecord); }
  uint32_t OwnerFlag() { return Peek<uint32_t>(owner_ + offsetof(ModuleLoaderWords, second_pair_word)); }
  gp<StageSelectSettings> Remembered() {
    return gp<StageSelectSettings>(owner_ + offsetof(ModuleLoaderWords, remembered_stage_select));
  }
  std::vector<uint8_t> Bytes(gp<StageSelectSettings> block);
  // The changed-value call as the container makes it: the value in the
  // high half of the first pair.
  void ChangeValue(int32_t value);

  // Game data: option-3 defaults 30 + i in the low byte, option-4 defaults
  // 60 + i (mode 3) and 90 + i, part durations 100 x (i + 1) seconds,
  // offsets 0, 5 and 10 seconds, the item ids 9 to 11 and 6 to 8.
  void SeedTables();

  uint32_t owner_ = 0;
  uint32_t holder_ = 0;
  uint32_t screen_ = 0;
  int32_t mode_ = 1;
  uint32_t pressed_ = 0;  // every controller's newly pressed buttons
  std::vector<int32_t> previews_;
  std::vector<ScreenCall> log_;
  std::vector<uint32_t> exit_routines_;
};

}  // namespace orvane::main_image
