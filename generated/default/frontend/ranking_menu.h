#pragma once
// The ranking menu: three choice rows from which the player picks an
// online leaderboard view, chosen by the mode number; a decision opens the
// online ranking screen over the menu. Its monitor closes the menu and what
// it opened when the console's online state no longer allows it.

#include "generated/default/frontend/ranking_screens.h"
#include "generated/default/widgets/container_widget.h"

namespace orvane::main_image {

struct RankingMenu {
  ContainerWidget container;
  be<uint32_t> context;        // the module loader: its mode number
  be<int32_t> view_id;         // the view chosen last
  be<int32_t> first_choice;    // the option index of row 0
  be<int32_t> second_choice;   // of row 1
  be<int32_t> third_choice;    // of row 2
  be<int32_t> read_gate;       // shared with the online ranking screens it opens
  be<int32_t> list_open;       // 1 while an online ranking screen it opened is up
};
XRT_CHECK_OFFSET(RankingMenu, context, 356);
XRT_CHECK_OFFSET(RankingMenu, view_id, 360);
XRT_CHECK_OFFSET(RankingMenu, first_choice, 364);
XRT_CHECK_OFFSET(RankingMenu, third_choice, 372);
XRT_CHECK_OFFSET(RankingMenu, read_gate, 376);
XRT_CHECK_OFFSET(RankingMenu, list_open, 380);
XRT_CHECK_SIZE(RankingMenu, 384);

// The ranking player menu: the gamer card, the content attached to an
// online ranking entry, and close.
struct RankingPlayerMenu {
  ContainerWidget container;
  be<uint32_t> entry;   // the screen's ListItemRecord, not owned
  be<int32_t> view_id;  // the screen's view, for the content
};
XRT_CHECK_OFFSET(RankingPlayerMenu, entry, 356);
XRT_CHECK_OFFSET(RankingPlayerMenu, view_id, 360);
XRT_CHECK_SIZE(RankingPlayerMenu, 364);

struct RankingMenuMonitor {
  TaskGroup group;
  be_gp<RankingMenu> menu;
};
XRT_CHECK_OFFSET(RankingMenuMonitor, menu, 72);
XRT_CHECK_SIZE(RankingMenuMonitor, 76);

}  // namespace orvane::main_image
