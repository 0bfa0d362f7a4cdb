#pragma once
// The play selection screen: four main entries, each followed by a
// two-way sub-choice, give a selection from 0 to 7; a fifth entry is the
// way back. The entry of key 2 needs the first content package.

#include "generated/default/frontend/menu_screen.h"

namespace orvane::main_image {

struct PlaySelectScreen {
  uint8_t menu_screen[kMenuScreenBaseSize];  // the MenuScreen part
  be<uint32_t> step;  // runs in place of the state routine while not 0
  be<uint32_t> choice_out;
  uint8_t five_entry_layout;
  uint8_t pad193[3];
  be<int32_t> selection;  // 2 x key + sub-choice
  be<int32_t> marketplace_result;
  be<uint32_t> marketplace_overlapped[7];  // its first word is 997 while the call runs
  be<uint64_t> offer_id;
};
XRT_CHECK_OFFSET(PlaySelectScreen, step, 184);
XRT_CHECK_OFFSET(PlaySelectScreen, choice_out, 188);
XRT_CHECK_OFFSET(PlaySelectScreen, five_entry_layout, 192);
XRT_CHECK_OFFSET(PlaySelectScreen, selection, 196);
XRT_CHECK_OFFSET(PlaySelectScreen, marketplace_result, 200);
XRT_CHECK_OFFSET(PlaySelectScreen, marketplace_overlapped, 204);
XRT_CHECK_OFFSET(PlaySelectScreen, offer_id, 232);
XRT_CHECK_SIZE(PlaySelectScreen, 240);

inline gp<MenuScreen> MenuOf(gp<PlaySelectScreen> screen) { return gp<MenuScreen>(screen.address()); }

// The screen's steps, in the slots of its virtual table.
inline constexpr uint32_t kPlaySelectSlotCheckContent = 18;
inline constexpr uint32_t kPlaySelectSlotCheckContentFiles = 19;
inline constexpr uint32_t kPlaySelectSlotShowMarketplace = 20;
inline constexpr uint32_t kPlaySelectSlotWaitMarketplace = 21;
inline constexpr uint32_t kPlaySelectSlotEndStep = 22;
// The state that hands the sub-choice on once the sub-choice screen is gone.
inline constexpr uint32_t kPlaySelectSlotSubChoiceDone = 17;

}  // namespace orvane::main_image
