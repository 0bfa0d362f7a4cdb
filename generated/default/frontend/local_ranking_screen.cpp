// The local ranking screen's work besides its input and row texts: the
// state dispatch with its sub-state, the load of the table and the notice
// after a failed one, the restart with a new filter, the own-name fill,
// the reaction to a chosen row and the selection response.

#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/frontend/ranking_screens.h"
#include "generated/default/frontend/storage_check_task.h"
#include "generated/default/save/save_tasks.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// The 99 slots load with the save list's task: a ranking record is the
// summary that the task keeps of each slot, an empty slot reads as entry
// state 0 with kind -1 and an unreadable one as -1 in both.
constexpr uint32_t kRankingLoadTaskSize = sizeof(SaveListLoadTask);
constexpr uint32_t kLoadNoticeKind = 4;
constexpr int32_t kNoticeTransitionFrames = 12;

bool LoadFailed(int32_t status) { return status == 3 || status == 6; }

// Links a work task and installs the routine that goes on once it has gone.
// Without room for the task neither happens, so the screen never waits for
// a task that does not exist.
void StartWork(GuestContext& c, gp<LocalRankingScreen> screen, gp<Task> task, CodeSymbol next) {
  if (!task) return;
  LinkAtTail(SequenceOf(screen.at<TaskGroup>()), task);
  screen->sub_state = c.Address(next);
}

void StartLoad(GuestContext& c, gp<LocalRankingScreen> screen) {
  StartWork(c, screen,
            NewFlowStep(c, kRankingLoadTaskSize, sym::RankingLoadTask_RankingLoadTask,
                        screen.address() + offsetof(LocalRankingScreen, records),
                        screen.address() + offsetof(LocalRankingScreen, load_status)),
            sym::LocalRankingScreen_LoadFinished);
}

void ClearPromptLine(GuestContext& c, gp<LocalRankingScreen> screen) {
  if (const uint32_t help = screen->list.widget.content_list; help) {
    c.Call(sym::ListWidget_ShowEntryText, help, int32_t{-1}, int32_t{0});
  }
}

// The slot shown at a display position: -1 past the listed entries and
// for a position outside the table.
int32_t SlotAt(gp<LocalRankingScreen> screen, int32_t position) {
  if (position < 0 || uint32_t(position) >= kLocalRankingSlots) return -1;
  const int32_t slot = screen->display_order[uint32_t(position)];
  return uint32_t(slot) < kLocalRankingSlots ? slot : -1;
}

}  // namespace

void RunLocalRankingState(GuestContext& c, gp<LocalRankingScreen> screen) {
  const uint32_t routine = screen->sub_state != 0 ? screen->sub_state.get() : screen->list.widget.state_routine.get();
  c.Call(routine, screen);
}

void OpenLocalRankingScreen(GuestContext& c, gp<LocalRankingScreen> screen) {
  c.Call(sym::Widget_Open, screen);
  StartLoad(c, screen);
}

void LocalRankingLoadFinished(GuestContext& c, gp<LocalRankingScreen> screen) {
  if (screen->opened_from_menu == 1 && LoadFailed(screen->load_status)) {
    screen->sub_state = 0;
    StartWork(c, screen,
              NewFlowTextWidget(c, sym::LocalRankingScreen_LoadFailedKey, sym::LocalRankingScreen_LoadFailedSection,
                                kLoadNoticeKind, screen.address() + offsetof(LocalRankingScreen, notice_answer), 0),
              sym::LocalRankingScreen_NoticeAnswered);
    return;
  }
  screen->sub_state = 0;
}

void LocalRankingNoticeAnswered(GuestContext& c, gp<LocalRankingScreen> screen) {
  screen->sub_state = 0;
  if (screen->notice_answer == 1) return;
  if (screen->built == 0) {
    BuildLocalRankingScreen(c, screen);
    ClearPromptLine(c, screen);
    screen->list.widget.animator_frames = kNoticeTransitionFrames;
  }
  screen->list.widget.state_routine = c.Address(sym::Widget_CancelledState);
}

void RestartLocalRankingScreen(GuestContext& c, gp<LocalRankingScreen> screen) {
  if (screen->load_status != 1) ResetLocalRankingTable(c, screen);
  const gp<RankingList> list = screen.at<RankingList>();
  list->selected = 0;
  list->reported_selected = -1;
  list->first_visible = 0;
  list->shown_first_visible = -1;
  c.CallVirtual(list, kListSlotBuildRows);
  c.CallVirtual(list, kListSlotFillRows);
  c.CallVirtual(list, kListSlotRefreshPage);
}

void ReloadLocalRankingIfRequested(GuestContext& c, gp<LocalRankingScreen> screen) {
  if (screen->reload_requested == 0) return;
  ResetLocalRankingTable(c, screen);
  StartLoad(c, screen);
  screen->reload_requested = 0;
}

void NotifyLocalRankingScreen(GuestContext& c, gp<LocalRankingScreen> screen, uint32_t a, uint32_t b) {
  c.Call(sym::Widget_AcknowledgeChoice, screen, a, b);
  if (screen->all_kinds != 0 && b == 1) {
    StartLoad(c, screen);
    screen->list.widget.state_routine = c.Address(sym::Widget_RestartingState);
  }
}

// The device choice runs on the second storage slot, so that the device
// the game saves to stays as it was while the player only looks.
void LocalRankingStorageDeviceChosen(GuestContext& c, gp<LocalRankingScreen> screen) {
  if (screen->device_changed != 0) {
    screen->reload_requested = 1;
    screen->list.widget.state_routine = c.Address(sym::Widget_RestartingState);
  }
  SelectStorageSlot(StorageDeviceObject(c), 0, false);
  screen->sub_state = 0;
  screen->list.reported_selected = -1;
}

void ChooseLocalRankingStorageDevice(GuestContext& c, gp<LocalRankingScreen> screen) {
  SelectStorageSlot(StorageDeviceObject(c), 1, true);
  const gp<StorageCheckTask> task = GuestNew<StorageCheckTask>(c, sizeof(StorageCheckTask));
  if (!task) {
    // Without room for the choice it ends at once, as one that changed
    // nothing.
    screen->device_changed = 0;
    LocalRankingStorageDeviceChosen(c, screen);
    return;
  }
  c.Call(sym::DeviceChoiceTask_DeviceChoiceTask, task, screen.address() + offsetof(LocalRankingScreen, device_changed));
  StartWork(c, screen, task.at<Task>(), sym::LocalRankingScreen_StorageDeviceChosen);
}

void FillLocalRankingOwnNames(GuestContext& c, gp<LocalRankingScreen> screen) {
  StartWork(c, screen,
            NewFlowStep(c, sizeof(NameFillTask), sym::NameFillTask_NameFillTask,
                        screen.address() + offsetof(LocalRankingScreen, records)),
            sym::LocalRankingScreen_NamesFilled);
}

void StartLocalRankingFollowUp(GuestContext& c, gp<LocalRankingScreen> screen) {
  screen->sub_state = c.Address(sym::LocalRankingScreen_FollowUp);
}

// The name fill and the follow-up have nothing left to do once their work
// task has gone: the screen's state runs again.
void EndLocalRankingWork(GuestContext&, gp<LocalRankingScreen> screen) { screen->sub_state = 0; }

void LocalRankingOnChoice(GuestContext& c, gp<LocalRankingScreen> screen, int32_t index) {
  const gp<RankingList> list = screen.at<RankingList>();
  const gp<be<int32_t>> result(list->widget.first);
  if (result) *result = index == -1 ? -1 : list->selected.get();
  list->widget.state_routine = c.Address(sym::Widget_FinishStub);
  if (screen->message != 0) {
    c.Call<int32_t>(sym::StateMachineTask_CheckAndAdvance, screen->message.get(), int32_t{0});
    screen->message = 0;
  }

  if (screen->all_kinds != 0 && index != -1) {
    // A slot among all 99: an occupied or unreadable one is asked about
    // before it is saved over.
    const int32_t slot = SlotAt(screen, list->selected);
    if (slot >= 0 && screen->records[uint32_t(slot)].entry_state != 0) {
      const gp<Task> prompt = NewFlowStep(c, sizeof(PromptTask), sym::PromptTask_PromptTask, slot,
                                          screen.address() + offsetof(LocalRankingScreen, prompt_result));
      if (prompt) {
        LinkAtTail(SequenceOf(screen.at<TaskGroup>()), prompt);
        list->widget.state_routine = c.Address(sym::Widget_WaitForChildState);
      }
      return;
    }
    c.Call(sym::Widget_AcknowledgeChoice, screen);
    return;
  }

  if (const uint32_t caption = screen->caption; caption) {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> text = frame.Alloc<GuestString>();
    MakeEmpty(text);
    c.Call(sym::CaptionWidget_SetText, caption, text);
    ReleaseString(c, text);
  }
  if (index != -1 && result) *result = SlotAt(screen, list->selected);
}

void LocalRankingSelectionChanged(GuestContext& c, gp<LocalRankingScreen> screen, ByValue<IntPair> selection) {
  RankingListSelectionChanged(c, screen.at<RankingList>(), selection);
  if (const uint32_t help = screen->list.widget.content_list; help) {
    c.Call(sym::ListWidget_ShowEntryText, help, LocalRankingPromptEntryId(c, screen), int32_t{0});
  }
}

void LocalRankingScreenDestructor(GuestContext& c, gp<LocalRankingScreen> screen) {
  screen->list.widget.group.task.vtable = c.Address(sym::LocalRankingScreen_vtable);
  RankingListDestructor(c, screen.at<RankingList>());
}

XRT_GUEST_ROUTINE(sym::LocalRankingScreen_RunState, RunLocalRankingState);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_Open, OpenLocalRankingScreen);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_LoadFinished, LocalRankingLoadFinished);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_NoticeAnswered, LocalRankingNoticeAnswered);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_Restart, RestartLocalRankingScreen);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_ReloadIfRequested, ReloadLocalRankingIfRequested);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_Notify, NotifyLocalRankingScreen);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_ChooseStorageDevice, ChooseLocalRankingStorageDevice);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_StorageDeviceChosen, LocalRankingStorageDeviceChosen);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_FillOwnNames, FillLocalRankingOwnNames);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_NamesFilled, EndLocalRankingWork);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_StartFollowUp, StartLocalRankingFollowUp);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_FollowUp, EndLocalRankingWork);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_OnChoice, LocalRankingOnChoice);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_SelectionChanged, LocalRankingSelectionChanged);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_Destructor, LocalRankingScreenDestructor);
XRT_GUEST_ROUTINE(sym::LocalRankingScreen_DeletingDestructor, DeleteWithBody<LocalRankingScreenDestructor>);

}  // namespace orvane::main_image
