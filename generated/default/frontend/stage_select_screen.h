#pragma once
// The stage select screen: a container screen on which the player picks the
// stage, the part of it and the numeric options a run starts with. Each item
// edits one field of the screen's settings block; deciding to start hands a
// copy with the derived values (the effective options, the start time) to
// the start-record holder, and every decision leaves the settings with the
// owner, the module loader, for the next visit.

#include "generated/default/frontend/menu_screen.h"
#include "generated/default/frontend/settings_screens.h"

namespace orvane::main_image {

struct StageSelectSettings {
  uint8_t stage;         // 0 to 4 in the menus
  uint8_t stage_part;    // 0 first, 1 second
  uint8_t option1;       // 0 to 2; picks the two dependent items' definitions
  uint8_t option2;
  uint8_t option2_part;  // 0 in modes 2, 4 and 5
  uint8_t option3;       // 0: the stage's default, n: n - 1
  uint8_t option4;       // 0: the stage's default, 1 to 7: n - 1, 8 and up: 255
  uint8_t option5;       // handed on up to 8, as 255 above
  uint8_t spare;
  uint8_t option15;
  uint8_t pad10[2];
  be<int32_t> value6;    // shown by items 6, 7 and 8
  be<int32_t> value9;
  be<int32_t> value10;
  be<int32_t> value11;
  be<int32_t> value12;
  be<int32_t> value13;
  be<int32_t> value14;   // 0: start at the chosen part; n: at section n
  be<int32_t> value16;
};
XRT_CHECK_OFFSET(StageSelectSettings, option15, 9);
XRT_CHECK_OFFSET(StageSelectSettings, value6, 12);
XRT_CHECK_OFFSET(StageSelectSettings, value14, 36);
XRT_CHECK_OFFSET(StageSelectSettings, value16, 40);
XRT_CHECK_SIZE(StageSelectSettings, 44);

struct StageSelectScreen {
  ContainerScreen base;
  be<uint32_t> owner;                // a module loader; the screen does not own it
  be<uint32_t> start_record_holder;  // a return block, or 0
  StageSelectSettings settings;
};
XRT_CHECK_OFFSET(StageSelectScreen, owner, 360);
XRT_CHECK_OFFSET(StageSelectScreen, start_record_holder, 364);
XRT_CHECK_OFFSET(StageSelectScreen, settings, 368);
XRT_CHECK_SIZE(StageSelectScreen, 412);

// The item ids: 0 to 16 edit the settings, 16 also starts, 17 leaves.
inline constexpr int32_t kStartItem = 16;
inline constexpr int32_t kLeaveItem = 17;
inline constexpr int32_t kLastSettingItem = 16;
// The result of a start decision.
inline constexpr int32_t kStageSelectStart = 16;

// The owner's mode, asked for again wherever the steps ask for it.
int32_t OwnerMode(GuestContext& c, gp<StageSelectScreen> screen);
gp<StageSelectSettings> StageSettingsOf(gp<StageSelectScreen> screen);

int32_t StageSelectGetItemValue(GuestContext& c, gp<StageSelectScreen> screen, int32_t id);
// Stores a value under an item id (no effect for ids above 16, unsigned).
void StoreItemValue(GuestContext& c, gp<StageSelectScreen> screen, int32_t id, int32_t value);
void StageSelectResetSettings(GuestContext& c, gp<StageSelectScreen> screen);
uint8_t EffectiveOption3(GuestContext& c, gp<StageSelectScreen> screen);
uint8_t EffectiveOption4(GuestContext& c, gp<StageSelectScreen> screen);
int32_t StageSelectStartTime(GuestContext& c, gp<StageSelectScreen> screen);
// The settings with their derived values into the holder's start record.
void WriteStartRecord(GuestContext& c, gp<StageSelectScreen> screen, uint32_t holder);

void StageSelectApplyRowSet(GuestContext& c, gp<StageSelectScreen> screen, int32_t previous, uint32_t keep);
void StageSelectLoadItemValues(GuestContext& c, gp<StageSelectScreen> screen);

}  // namespace orvane::main_image
