// The online ranking screen's input: the page's rows one and six at a
// time, the turn to the page before or after when the selection leaves the
// page, the jump to the player's own entry, decide and cancel.

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/ranking_screens.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// Pressed word.
constexpr uint32_t kJumpToOwnEntry = 0x400;

constexpr uint32_t kSoundJump = 5;

// Moves the selection; nothing wraps or clamps yet.
void MoveSelection(GuestContext& c, gp<RankingList> list) {
  if (ActiveControllerButtons(c).repeat & kListRowUp) list->selected = SubWrap(list->selected.get(), 1);
  if (ActiveControllerButtons(c).repeat & kListRowDown) list->selected = AddWrap(list->selected.get(), 1);
  if (ActiveControllerButtons(c).repeat & kSixRowsBack) {
    list->selected = SubWrap(list->selected.get(), kSixRows);
    list->first_visible = SubWrap(list->first_visible.get(), kSixRows);
  }
  if (ActiveControllerButtons(c).repeat & kSixRowsForward) {
    list->selected = AddWrap(list->selected.get(), kSixRows);
    list->first_visible = AddWrap(list->first_visible.get(), kSixRows);
  }
}

// A selection off the page turns to the page before or after it, where the
// board has one; true when a page read was asked for.
bool TurnPage(GuestContext& c, gp<OnlineRankingScreen> screen) {
  const gp<RankingList> list = screen.at<RankingList>();
  const uint32_t start = uint32_t(screen->page_start_rank.get());
  if (list->selected < 0) {
    if (start <= 1) {
      list->selected = 0;
    } else {
      // A page that began at the player's own entry may start anywhere:
      // the one before it starts at rank 1 at the earliest.
      const int32_t before = SubWrap(int32_t(start), int32_t(kOnlineRankingPage));
      screen->page_start_rank = before <= 0 ? 1 : before;
      list->selected = -1;  // the new page opens on its last entry
      list->widget.state_routine = c.Address(sym::OnlineRankingScreen_RequestPage);
      return true;
    }
  }
  if (list->selected >= list->row_count) {
    const uint32_t past = start + uint32_t(list->selected.get());
    if (uint32_t(screen->total_entries.get()) > past) {
      list->selected = 0;
      screen->page_start_rank = AddWrap(int32_t(start), int32_t(kOnlineRankingPage));
      list->widget.state_routine = c.Address(sym::OnlineRankingScreen_RequestPage);
      return true;
    }
    list->selected = list->row_count - 1;
  }
  return false;
}

}  // namespace

void HandleOnlineRankingInput(GuestContext& c, gp<OnlineRankingScreen> screen) {
  const gp<RankingList> list = screen.at<RankingList>();
  if (list->row_count > 0) {
    MoveSelection(c, list);
    if (TurnPage(c, screen)) return;
  }

  ReportRankingSelection(c, list);
  if (list->first_visible != list->shown_first_visible) {
    c.CallVirtual(list, kListSlotRefreshPage);
    list->shown_first_visible = list->first_visible.get();
  }

  if (DecideOrCancelRankingList(c, list)) {
    const bool cancelled = list->widget.state_routine == c.Address(sym::Widget_CancelledState);
    if (cancelled && screen->highlight != 0) {
      c.Call(sym::Widget_ResetAnimation, screen->highlight.get(), uint32_t{0});
    }
    return;
  }
  if ((ActiveControllerButtons(c).pressed & kJumpToOwnEntry) && screen->own_ranked != 0 && screen->jump_pending == 0) {
    screen->jump_pending = 1;
    PlayMenuSound(c, kSoundJump);
    screen->override_handler = c.Address(sym::OnlineRankingScreen_JumpToOwnEntry);
  }
}

void OnlineRankingSelectionChanged(GuestContext& c, gp<OnlineRankingScreen> screen, ByValue<IntPair> selection) {
  const gp<RankingList> list = screen.at<RankingList>();
  RankingListSelectionChanged(c, list, selection);
  const int32_t selected = selection.value.first;
  if (selected >= 0 && uint32_t(selected) < RowSlotCount(list)) {
    if (const uint32_t help = list->widget.content_list; help) {
      c.Call(sym::ListWidget_ShowEntryText, help, int32_t{0}, int32_t{0});
    }
  }
}

void ResumeOnlineRankingInput(GuestContext& c, gp<OnlineRankingScreen> screen) {
  screen->list.widget.state_routine = c.Address(sym::Widget_RunningState);
}

XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_HandleInput, HandleOnlineRankingInput);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_SelectionChanged, OnlineRankingSelectionChanged);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_ResumeInput, ResumeOnlineRankingInput);

}  // namespace orvane::main_image
