// The online ranking screen's page reads: the read at opening, the page
// turns and the jump to the player's page, the read of the player's own
// entry, taking a page that has arrived, the states between them and the
// destructor.
//
// The screen is built once. The read at opening runs before the build
// (`StartPageRead`, the screen's open); every later page is read into the
// built screen (`ReadPage`) and only its rows are filled again.

#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/frontend/ranking_screens.h"
#include "generated/default/services/stats_read_tasks.h"

namespace orvane::main_image {
namespace {

// The page read's mode and start rank for the page that holds the player.
constexpr uint32_t kPageAroundPlayer = 0;

uint32_t ScreenField(gp<OnlineRankingScreen> screen, size_t offset) { return screen.address() + uint32_t(offset); }
gp<GuestVector> PageRecords(gp<OnlineRankingScreen> screen) {
  return screen.at<GuestVector>(offsetof(OnlineRankingScreen, records));
}
gp<GuestVector> OwnRecords(gp<OnlineRankingScreen> screen) {
  return screen.at<GuestVector>(offsetof(OnlineRankingScreen, own_records));
}
gp<ListItemRecord> PageRecord(gp<OnlineRankingScreen> screen, uint32_t i) {
  return gp<ListItemRecord>(PageRecords(screen)->first + i * uint32_t(sizeof(ListItemRecord)));
}

// Links a new page read into the screen's first child list; without room
// for it nothing is linked (and false).
bool LinkPageRead(GuestContext& c, gp<OnlineRankingScreen> screen, uint32_t mode, uint32_t start_rank) {
  const gp<Task> read = NewFlowStep(c, sizeof(LeaderboardReadFlow), sym::LeaderboardPageTask_LeaderboardPageTask,
                                    uint32_t(screen->view_id.get()), mode, screen->read_gate.get(),
                                    ScreenField(screen, offsetof(OnlineRankingScreen, records)),
                                    ScreenField(screen, offsetof(OnlineRankingScreen, total_entries)), start_rank);
  QueueTask(screen.at<TaskGroup>(), read);
  return bool(read);
}

// The page that holds the player while a jump is pending, else the page at
// the start rank.
bool LinkNextPageRead(GuestContext& c, gp<OnlineRankingScreen> screen) {
  if (screen->jump_pending != 0) return LinkPageRead(c, screen, kPageAroundPlayer, kPageAroundPlayer);
  return LinkPageRead(c, screen, uint32_t(screen->list_choice.get()), uint32_t(screen->page_start_rank.get()));
}

// Waits for a read, then hands over to the routine that takes its result.
void AwaitThen(GuestContext& c, gp<OnlineRankingScreen> screen, bool linked) {
  screen->override_handler = linked ? c.Address(sym::OnlineRankingScreen_AwaitPage) : 0;
}

}  // namespace

void RunOnlineRankingState(GuestContext& c, gp<OnlineRankingScreen> screen) {
  const uint32_t routine =
      screen->override_handler != 0 ? screen->override_handler.get() : screen->list.widget.state_routine.get();
  c.Call(routine, screen);
}

void StartOnlineRankingPageRead(GuestContext& c, gp<OnlineRankingScreen> screen) {
  c.Call(sym::Widget_Open, screen);
  // Without room for the read the screen builds on what it has: no board,
  // and the build closes it.
  const bool linked = LinkPageRead(c, screen, uint32_t(screen->list_choice.get()),
                                   uint32_t(screen->page_start_rank.get()));
  if (!linked) screen->total_entries = -1;
  AwaitThen(c, screen, linked);
}

void ReadOnlineRankingPage(GuestContext& c, gp<OnlineRankingScreen> screen) { LinkNextPageRead(c, screen); }

void ReadOnlineRankingOwnEntry(GuestContext& c, gp<OnlineRankingScreen> screen) {
  // The read's word stays 0 unless the player cancels it, so it is read
  // whenever it has not been cancelled.
  if (screen->total_entries != -1 && screen->own_read_done == 0) {
    c.Import<uint32_t>("XUserGetXUID", ActiveUser(c), ScreenField(screen, offsetof(OnlineRankingScreen, own_xuid)));
    EraseListItems(c, OwnRecords(screen));
    const gp<Task> read = NewFlowStep(c, sizeof(StatsReadTask), sym::StatsReadTask_StatsReadTask,
                                      ScreenField(screen, offsetof(OnlineRankingScreen, own_xuid)), uint32_t{1},
                                      ScreenField(screen, offsetof(OnlineRankingScreen, view_id)), uint32_t{1},
                                      ScreenField(screen, offsetof(OnlineRankingScreen, own_records)),
                                      ScreenField(screen, offsetof(OnlineRankingScreen, own_read_done)));
    QueueTask(screen.at<TaskGroup>(), read);
  }
  screen->override_handler = 0;
}

int32_t TakeOnlineRankingPage(GuestContext&, gp<OnlineRankingScreen> screen) {
  if (screen->jump_pending == 0) return 0;
  const uint32_t count = VectorCount(PageRecords(screen), sizeof(ListItemRecord));
  if (count == 0) {
    screen->jump_pending = 0;
    return 0;
  }
  const gp<RankingList> list = screen.at<RankingList>();
  list->reported_selected = -1;
  list->selected = -1;
  for (uint32_t i = 0; i < count; ++i) {
    if (PageRecord(screen, i)->user_id == screen->own_xuid.get()) {
      list->selected = int32_t(i);
      break;
    }
  }
  screen->page_start_rank = int32_t(PageRecord(screen, 0)->rank.get());
  screen->jump_pending = 0;
  return list->selected >= 0 ? 1 : 0;
}

void LocateOnlineRankingOwnEntry(GuestContext& c, gp<OnlineRankingScreen> screen) {
  if (screen->own_ranked != 0) {
    if (TakeOnlineRankingPage(c, screen) == 1) {
      screen->list.widget.state_routine = c.Address(sym::OnlineRankingScreen_ShowPage);
    } else {
      screen->jump_pending = 1;
      screen->list.widget.state_routine = c.Address(sym::OnlineRankingScreen_RequestPage);
    }
  }
  screen->override_handler = 0;
}

void OnlineRankingPageArrived(GuestContext& c, gp<OnlineRankingScreen> screen) {
  if (screen->total_entries == -1) {
    const gp<Task> close(c.Call<uint32_t>(sym::NewCallbackTask, screen, c.Address(sym::SetTaskStateDelete)));
    QueueTask(screen.at<TaskGroup>(), close);
    return;
  }
  const gp<RankingList> list = screen.at<RankingList>();
  if (list->selected < 0) {
    list->selected = int32_t(VectorCount(PageRecords(screen), sizeof(ListItemRecord))) - 1;
  }
  if (screen->jump_pending != 0) TakeOnlineRankingPage(c, screen);
  c.CallVirtual(list, kListSlotBuildRows);
  c.CallVirtual(list, kListSlotFillRows);
  c.CallVirtual(list, kListSlotRefreshPage);
}

// ---- The states between the reads -----------------------------------------

// A page turn: the page at the new start rank (or, for a jump, the page
// that holds the player) is read into the built screen. Without room for
// the read the turn is tried again next frame.
void RequestOnlineRankingPage(GuestContext& c, gp<OnlineRankingScreen> screen) {
  AwaitThen(c, screen, LinkNextPageRead(c, screen));
}

// The jump: the page that holds the player is read.
void JumpToOnlineRankingOwnEntry(GuestContext& c, gp<OnlineRankingScreen> screen) {
  const bool linked = LinkNextPageRead(c, screen);
  // Without room for the read the jump ends and can be asked for again.
  if (!linked) screen->jump_pending = 0;
  AwaitThen(c, screen, linked);
}

// Runs once the read has finished and left the first child list. The read
// at opening goes on with the player's own entry before the screen is
// built; a later page is taken into the built screen, which then shows it.
void AwaitOnlineRankingPage(GuestContext& c, gp<OnlineRankingScreen> screen) {
  if (const gp<Task> read = SequenceOf(screen.at<TaskGroup>())->head; read) return;
  if (RowSlotCount(screen.at<RankingList>()) == 0) {
    screen->override_handler = c.Address(sym::OnlineRankingScreen_ReadOwnEntry);
    return;
  }
  screen->override_handler = 0;
  OnlineRankingPageArrived(c, screen);
  if (screen->total_entries != -1) {
    screen->list.widget.state_routine = c.Address(sym::OnlineRankingScreen_ShowPage);
  }
}

void ShowOnlineRankingPage(GuestContext& c, gp<OnlineRankingScreen> screen) {
  c.Call(sym::OnlineRankingScreen_ResumeInput, screen);
}

// ---- Destruction ----------------------------------------------------------

void OnlineRankingScreenDestructor(GuestContext& c, gp<OnlineRankingScreen> screen) {
  screen->list.widget.group.task.vtable = c.Address(sym::OnlineRankingScreen_vtable);
  EraseListItems(c, PageRecords(screen));
  DestroyVector(c, PageRecords(screen));
  EraseListItems(c, OwnRecords(screen));
  DestroyVector(c, OwnRecords(screen));
  RankingListDestructor(c, screen.at<RankingList>());
}

XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_RunState, RunOnlineRankingState);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_StartPageRead, StartOnlineRankingPageRead);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_ReadPage, ReadOnlineRankingPage);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_ReadOwnEntry, ReadOnlineRankingOwnEntry);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_TakePage, TakeOnlineRankingPage);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_LocateOwnEntry, LocateOnlineRankingOwnEntry);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_PageArrived, OnlineRankingPageArrived);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_RequestPage, RequestOnlineRankingPage);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_JumpToOwnEntry, JumpToOnlineRankingOwnEntry);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_AwaitPage, AwaitOnlineRankingPage);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_ShowPage, ShowOnlineRankingPage);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_Destructor, OnlineRankingScreenDestructor);
XRT_GUEST_ROUTINE(sym::OnlineRankingScreen_DeletingDestructor, DeleteWithBody<OnlineRankingScreenDestructor>);

}  // namespace orvane::main_image
