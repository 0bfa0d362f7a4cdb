// The local ranking's table of 99 saved entries: its reset and the prompt
// line it chooses.

#include <cstring>

#include "generated/default/frontend/ranking_screens.h"

namespace orvane::main_image {

void ResetLocalRankingTable(GuestContext&, gp<LocalRankingScreen> screen) {
  std::memset(HostOf(screen.address() + offsetof(LocalRankingScreen, records)), 0,
              sizeof(LocalRankingScreen::records));
  for (uint32_t i = 0; i < kLocalRankingSlots; ++i) {
    screen->records[i].entry_state = 0;
    screen->records[i].kind = -1;
    screen->display_order[i] = -1;
  }
}

// Prompt lines 0 and 1 are the filtered list's, 2 and 3 those of every
// kind; the odd ones for a screen opened from the menu.
int32_t LocalRankingPromptEntryId(GuestContext&, gp<LocalRankingScreen> screen) {
  if (screen->all_kinds) return screen->opened_from_menu == 1 ? 3 : 2;
  return screen->opened_from_menu;
}

XRT_GUEST_ROUTINE(sym::LocalRankingScreen_ResetTable, ResetLocalRankingTable);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_PromptEntryId, LocalRankingPromptEntryId);

}  // namespace orvane::main_image
