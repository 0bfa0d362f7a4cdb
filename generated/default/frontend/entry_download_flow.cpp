// The flow that fetches the data block stored with a leaderboard entry:
// it downloads the block, checks its format word, lets the player choose
// where to keep it, saves it with a notice on screen, and ends.
//
// Delay -> Download -> (download) -> CheckData -> Pass -> Choose -> (screen)
// -> CheckChoice -> Save -> (save, notice beside it) -> WaitNotice
// -> FinishNotice -> End. No bytes, a wrong format word (after a message)
// or no choice end the flow early.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/save/save_tasks.h"
#include "generated/default/services/clip_transfer_tasks.h"

namespace orvane::main_image {
namespace {

// The step tasks' sizes.
constexpr uint32_t kSelectionScreenSize = 0x2CB0;
constexpr uint32_t kSelectionMode = 1;
constexpr int32_t kNothingChosen = -1;
constexpr uint32_t kErrorKind = 2;
constexpr uint32_t kNoticeKind = 0;
constexpr uint32_t kNoticeLastWord = 2;
constexpr uint32_t kNoticeLimit = 180;

gp<StateMachineTask> DownloadMachine(gp<EntryDownloadFlow> flow) { return flow.at<StateMachineTask>(); }

uint32_t DownloadFlowField(gp<EntryDownloadFlow> flow, size_t offset) { return flow.address() + uint32_t(offset); }

bool NoticeDone(GuestContext& c, gp<EntryDownloadFlow> flow) {
  return c.Call<uint32_t>(sym::StateMachineTask_CheckAndAdvance, flow->notice.get(), kNoticeLimit) == 1;
}

}  // namespace

gp<EntryDownloadFlow> EntryDownloadFlowConstructor(GuestContext& c, gp<EntryDownloadFlow> flow, uint32_t board_id,
                                                   uint32_t row) {
  ConstructTaskGroup(c, flow.at<TaskGroup>());
  flow->machine.group.task.vtable = c.Address(sym::EntryDownloadFlow_vtable);
  flow->board_id = board_id;
  flow->row = row;
  c.Call(sym::memset, DownloadFlowField(flow, offsetof(EntryDownloadFlow, data)), uint32_t{0}, kEntryDataSize);
  *gp<be<uint32_t>>(DownloadFlowField(flow, offsetof(EntryDownloadFlow, data) + kEntryDataFormatOffset)) =
      kEntryDataFormat;
  flow->download = 0;
  // A download task that ends without writing the count (no signed-in
  // user) then counts as one that received nothing.
  flow->byte_count = 0;
  SetFlowState(c, DownloadMachine(flow), sym::EntryDownloadFlow_DelayState);
  return flow;
}

void EntryDownloadFlowDestructor(GuestContext& c, gp<EntryDownloadFlow> flow) {
  flow->machine.group.task.vtable = c.Address(sym::EntryDownloadFlow_vtable);
  if (const uint32_t download = flow->download) {
    GuestDeleteArray(c, download);
    flow->download = 0;
  }
  DestroyFlow(c, DownloadMachine(flow));
}

void DownloadFlowDelayState(GuestContext& c, gp<EntryDownloadFlow> flow) {
  SetFlowState(c, DownloadMachine(flow), sym::EntryDownloadFlow_DownloadState);
}

// Without room for the buffer nothing is downloaded, and the flow ends as
// for a download that received nothing.
void DownloadFlowDownloadState(GuestContext& c, gp<EntryDownloadFlow> flow) {
  flow->download_size = kEntryDataSize;
  const uint32_t download = GuestNewArray(c, kEntryDataSize).address();
  flow->download = download;
  if (download) {
    c.Call(sym::memset, download, uint32_t{0}, kEntryDataSize);
    const uint64_t owner = gp<ListItemRecord>(flow->row)->user_id;
    QueueTask(DownloadMachine(flow).at<TaskGroup>(),
                  NewFlowStep(c, sizeof(ClipDownloadTask), sym::StorageDownloadTask_StorageDownloadTask,
                              flow->board_id.get(), owner, download, kEntryDataSize,
                              DownloadFlowField(flow, offsetof(EntryDownloadFlow, byte_count))));
  }
  SetFlowState(c, DownloadMachine(flow), sym::EntryDownloadFlow_CheckDataState);
}

void DownloadFlowCheckDataState(GuestContext& c, gp<EntryDownloadFlow> flow) {
  if (flow->byte_count == 0) {
    SetFlowState(c, DownloadMachine(flow), sym::EntryDownloadFlow_EndState);
    return;
  }
  const uint32_t download = flow->download;
  if (download && *gp<be<uint32_t>>(download + kEntryDataFormatOffset) == kEntryDataFormat) {
    SetFlowState(c, DownloadMachine(flow), sym::EntryDownloadFlow_PassState);
    return;
  }
  QueueTask(DownloadMachine(flow).at<TaskGroup>(), NewFlowTextWidget(c, sym::EntryDownloadFlow_ErrorKey,
                                                         sym::EntryDownloadFlow_ErrorSection, kErrorKind, 0, 0));
  SetFlowState(c, DownloadMachine(flow), sym::EntryDownloadFlow_EndState);
}

void DownloadPassState(GuestContext& c, gp<EntryDownloadFlow> flow) {
  SetFlowState(c, DownloadMachine(flow), sym::EntryDownloadFlow_ChooseState);
}

// A selection screen that cannot be made counts as nothing chosen: the
// choice word gets the screen's initial -1, so that what the flow's memory
// holds there (0, in a fresh block) does not pick a slot to save into.
void DownloadFlowChooseState(GuestContext& c, gp<EntryDownloadFlow> flow) {
  const gp<Task> screen = NewFlowStep(c, kSelectionScreenSize, sym::FrontEndScreenBuilder,
                                      DownloadFlowField(flow, offsetof(EntryDownloadFlow, choice)), kSelectionMode,
                                      kNothingChosen);
  if (!screen) flow->choice = kNothingChosen;
  QueueTask(DownloadMachine(flow).at<TaskGroup>(), screen);
  SetFlowState(c, DownloadMachine(flow), sym::EntryDownloadFlow_CheckChoiceState);
}

void DownloadFlowCheckChoiceState(GuestContext& c, gp<EntryDownloadFlow> flow) {
  if (flow->choice == kNothingChosen) {
    SetFlowState(c, DownloadMachine(flow), sym::EntryDownloadFlow_EndState);
    return;
  }
  flow->chosen_slot = flow->choice.get();
  SetFlowState(c, DownloadMachine(flow), sym::EntryDownloadFlow_SaveState);
}

void DownloadFlowSaveState(GuestContext& c, gp<EntryDownloadFlow> flow) {
  const uint32_t data = DownloadFlowField(flow, offsetof(EntryDownloadFlow, data));
  c.Call(sym::memcpy, data, flow->download.get(), kEntryDataSize);
  QueueTask(DownloadMachine(flow).at<TaskGroup>(),
                NewFlowStep(c, sizeof(SaveEntryWriteTask), sym::SaveHeaderText_Build, data, flow->chosen_slot.get(),
                            DownloadFlowField(flow, offsetof(EntryDownloadFlow, save_status)), uint32_t{0}));
  const gp<Task> notice = NewFlowTextWidget(c, sym::EntryDownloadFlow_NoticeKey, sym::EntryDownloadFlow_NoticeSection,
                                            kNoticeKind, 0, kNoticeLastWord);
  flow->notice = notice.address();
  if (notice) LinkAtTail(ParallelOf(flow.at<TaskGroup>()), notice);
  SetFlowState(c, DownloadMachine(flow), sym::EntryDownloadFlow_WaitNoticeState);
}

void DownloadFlowWaitNoticeState(GuestContext& c, gp<EntryDownloadFlow> flow) {
  if (flow->notice && !NoticeDone(c, flow)) return;
  flow->notice = 0;
  SetFlowState(c, DownloadMachine(flow), sym::EntryDownloadFlow_FinishNoticeState);
}

void DownloadFlowFinishNoticeState(GuestContext& c, gp<EntryDownloadFlow> flow) {
  if (flow->notice && !NoticeDone(c, flow)) return;
  SetFlowState(c, DownloadMachine(flow), sym::EntryDownloadFlow_EndState);
}

void DownloadEndState(GuestContext& c, gp<EntryDownloadFlow> flow) { EndFlow(c, DownloadMachine(flow)); }

XRT_GUEST_ROUTINE(sym::EntryDownloadFlow_EntryDownloadFlow, EntryDownloadFlowConstructor);
XRT_GUEST_ROUTINE(sym::EntryDownloadFlow_Destructor, EntryDownloadFlowDestructor);
XRT_GUEST_ROUTINE(sym::EntryDownloadFlow_DeletingDestructor, DeleteWithBody<EntryDownloadFlowDestructor>);
XRT_GUEST_ROUTINE(sym::EntryDownloadFlow_DelayState, DownloadFlowDelayState);
XRT_GUEST_ROUTINE(sym::EntryDownloadFlow_DownloadState, DownloadFlowDownloadState);
XRT_GUEST_ROUTINE(sym::EntryDownloadFlow_CheckDataState, DownloadFlowCheckDataState);
XRT_GUEST_ROUTINE(sym::EntryDownloadFlow_PassState, DownloadPassState);
XRT_GUEST_ROUTINE(sym::EntryDownloadFlow_ChooseState, DownloadFlowChooseState);
XRT_GUEST_ROUTINE(sym::EntryDownloadFlow_CheckChoiceState, DownloadFlowCheckChoiceState);
XRT_GUEST_ROUTINE(sym::EntryDownloadFlow_SaveState, DownloadFlowSaveState);
XRT_GUEST_ROUTINE(sym::EntryDownloadFlow_WaitNoticeState, DownloadFlowWaitNoticeState);
XRT_GUEST_ROUTINE(sym::EntryDownloadFlow_FinishNoticeState, DownloadFlowFinishNoticeState);
XRT_GUEST_ROUTINE(sym::EntryDownloadFlow_EndState, DownloadEndState);

constexpr auto kEntryDownloadFlowTable =
    TaskGroupTable(sym::EntryDownloadFlow_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::EntryDownloadFlow_vtable, FillRoutineTable<kEntryDownloadFlowTable>);

}  // namespace orvane::main_image
