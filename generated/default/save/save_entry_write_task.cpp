// Saving an entry: checks the player and the device, asks before an
// existing entry is replaced, puts the new record into the save container,
// checks the device has room for the whole file and writes it under a
// saving message that stays at least 180 frames, then tells the player
// whether it worked. Without a device it offers the selector; the creator
// then starts the save again.
//
//   Life    SaveEntryWriteTask::SaveEntryWriteTask, SaveEntryWriteTask::~SaveEntryWriteTask
//   Entry   CheckDeviceState, ReadExistingState, ChooseConfirmState,
//           ConfirmOverwriteState, ConfirmOtherVersionState, ConfirmDamagedState,
//           AwaitConfirmState, StoreState
//   Write   QuerySizeState, CheckSpaceState, WriteState, FinishState, NoSpaceState
//   Device  AskDeviceState, AwaitDeviceAnswerState, RequestDeviceState, AwaitDeviceState

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/save/save_flows.h"
#include "generated/default/save/save_tasks.h"

namespace orvane::main_image {
namespace {

constexpr SaveTaskTexts kEntryWriteTexts{sym::SaveEntryWriteTask_FileNameHead, sym::SaveEntryWriteTask_FileNameTail,
                                         sym::SaveEntryWriteTask_DisplayName};
constexpr FlowText kOverwriteText{sym::SaveEntryWriteTask_OverwriteKey, sym::SaveEntryWriteTask_OverwriteSection};
constexpr FlowText kOtherVersionText{sym::SaveEntryWriteTask_OtherVersionKey,
                                     sym::SaveEntryWriteTask_OtherVersionSection};
constexpr FlowText kDamagedText{sym::SaveEntryWriteTask_DamagedKey, sym::SaveEntryWriteTask_DamagedSection};
constexpr FlowText kDeviceText{sym::SaveEntryWriteTask_DeviceKey, sym::SaveEntryWriteTask_DeviceSection};
constexpr FlowText kDeviceWithoutProfileText{sym::SaveEntryWriteTask_DeviceWithoutProfileKey,
                                             sym::SaveEntryWriteTask_DeviceWithoutProfileSection};
constexpr FlowText kSavedText{sym::SaveEntryWriteTask_SavedKey, sym::SaveEntryWriteTask_SavedSection};
constexpr FlowText kFailedText{sym::SaveEntryWriteTask_FailedKey, sym::SaveEntryWriteTask_FailedSection};
constexpr FlowText kNoRoomText{sym::SaveEntryWriteTask_NoRoomKey, sym::SaveEntryWriteTask_NoRoomSection};

// The existing entry.
constexpr int32_t kEntryPresent = 1;
// An empty entry has no case of its own in ChooseConfirmState: it takes the default branch and is
// stored without a question.
constexpr int32_t kEntryEmpty = 2;
constexpr int32_t kEntryUnreadable = 3;
// Results.
constexpr int32_t kEntryStoreFailed = 9;
// Tells the creator that a device is now chosen but nothing was written, so it has to start the
// save again.
constexpr int32_t kDeviceChosen = 8;
// The saving message: no button ends it, it shows its indicator, and stays
// at least 180 frames.
constexpr uint32_t kSavingInput = 0;
constexpr uint32_t kSavingIndicator = 2;
constexpr uint32_t kSavingFrames = 180;
constexpr uint32_t kForceSelector = 0x200;
// The folder count passed to both XContentCalculateSize calls, so the new file and the one it
// replaces are measured alike.
constexpr uint32_t kPackageFolders = 1;

gp<GuestString> EntryFileName(gp<SaveEntryWriteTask> task) {
  return task.at<GuestString>(offsetof(SaveEntryWriteTask, file_name));
}
gp<GuestString> EntryDisplayName(gp<SaveEntryWriteTask> task) {
  return task.at<GuestString>(offsetof(SaveEntryWriteTask, display_name));
}
// Gives the address of a field inside the task. Queued tasks and questions keep it and write their
// result there after the queueing state has returned.
uint32_t EntryTaskWord(gp<SaveEntryWriteTask> task, size_t offset) { return task.address() + uint32_t(offset); }
gp<TaskGroup> EntryGroup(gp<SaveEntryWriteTask> task) { return task.at<TaskGroup>(); }

// Only stores the routine to run next; the rest of the calling state still runs.
void NextEntryState(GuestContext& c, gp<SaveEntryWriteTask> task, CodeSymbol state) {
  task->state_routine = c.Address(state);
}

// Leaves state_routine as it is. The result is written first, because the queued end deletes the
// task that holds result_out.
void EndEntryWith(GuestContext& c, gp<SaveEntryWriteTask> task, int32_t result) {
  ReportSaveStatus(task->result_out, result);
  FinishSaveFlow(c, EntryGroup(task));
}

// AskSaveQuestion sets the answer word to kAnswerBack before it queues the widget. The overwrite
// and device questions share that word, so an accept from the first can't count for the second.
void AskEntryQuestion(GuestContext& c, gp<SaveEntryWriteTask> task, FlowText text, CodeSymbol next) {
  AskSaveQuestion(c, EntryGroup(task), text, EntryTaskWord(task, offsetof(SaveEntryWriteTask, answer)));
  NextEntryState(c, task, next);
}

// A notice without an answer word.
void ShowEntryNotice(GuestContext& c, gp<SaveEntryWriteTask> task, FlowText text) {
  ShowSaveNotice(c, EntryGroup(task), text, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Life

gp<SaveEntryWriteTask> SaveEntryWriteTaskConstructor(GuestContext& c, gp<SaveEntryWriteTask> task,
                                                     uint32_t source_body, int32_t entry_index, uint32_t result_out,
                                                     uint32_t stamp_identity) {
  ConstructSaveTask(c, EntryGroup(task), sym::SaveEntryWriteTask_vtable);
  // Only the address of the body is kept. StoreState reads through it after any question has been
  // answered, so the creator must keep the body in place until then.
  task->source_body = source_body;
  task->entry_index = entry_index;
  task->result_out = result_out;
  task->stamp_identity = stamp_identity;
  MakeEmpty(EntryFileName(task));
  MakeEmptyWide(EntryDisplayName(task));
  // Without an active user the task is finished at once: no names are built, no slot is selected
  // and no state is set. This comes after both strings are made empty, so the destructor can still
  // take them.
  if (ActiveUser(c) >= kNoUser) {
    ReportSaveStatus(result_out, kContentNoUser);
    task->group.task.state = kTaskFinished;
    return task;
  }
  BuildSaveTaskNames(c, EntryFileName(task), EntryDisplayName(task), kEntryWriteTexts);
  SelectSaveDataSlot(c);
  NextEntryState(c, task, sym::SaveEntryWriteTask_CheckDeviceState);
  return task;
}

void SaveEntryWriteTaskDestructor(GuestContext& c, gp<SaveEntryWriteTask> task) {
  task->group.task.vtable = c.Address(sym::SaveEntryWriteTask_vtable);
  DestroySaveTask(c, EntryGroup(task), EntryFileName(task), EntryDisplayName(task));
}

// ---------------------------------------------------------------------------
// Entry

void EntryCheckDeviceState(GuestContext& c, gp<SaveEntryWriteTask> task) {
  // This check comes before any question about the entry, so the player isn't asked to replace
  // something that has no device to go to.
  NextEntryState(c, task,
                 SaveDevicePresent(c) ? sym::SaveEntryWriteTask_ReadExistingState : sym::SaveEntryWriteTask_AskDeviceState);
}

// Reads the old entry only to choose the question. The copy lands in the task's record, which
// StoreState later fills with the new one.
void EntryReadExistingState(GuestContext& c, gp<SaveEntryWriteTask> task) {
  if (!TheSaveContainer(c)) {
    FinishSaveFlow(c, EntryGroup(task));
    return;
  }
  const int32_t n = GetSaveEntrySize(c, task->entry_index);
  const uint32_t r = CopySaveEntry(c, task->entry_index, task.at<uint8_t>(offsetof(SaveEntryWriteTask, record)), n);
  // From here until the size query, status holds the kind of entry; the query and the write then
  // use the same field for their own results. Any code other than done or empty counts as
  // unreadable and leads to the damaged question.
  task->status = r == kContainerDone ? kEntryPresent : r == kContainerEmptyEntry ? kEntryEmpty : kEntryUnreadable;
  NextEntryState(c, task, sym::SaveEntryWriteTask_ChooseConfirmState);
}

void EntryChooseConfirmState(GuestContext& c, gp<SaveEntryWriteTask> task) {
  // Both version fields must match. A record with the current record_version but an older
  // body_version still gets the other-version question. The flag is used only for a present entry,
  // since otherwise the copy may not hold a record.
  const bool this_format = task->record.record_version == kSaveFormatVersion &&
                           task->record.body.summary.body_version == kSaveFormatVersion;
  switch (task->status) {
    case kEntryPresent:
      NextEntryState(c, task, this_format ? sym::SaveEntryWriteTask_ConfirmOverwriteState
                                          : sym::SaveEntryWriteTask_ConfirmOtherVersionState);
      break;
    case kEntryUnreadable:
      NextEntryState(c, task, sym::SaveEntryWriteTask_ConfirmDamagedState);
      break;
    default:
      NextEntryState(c, task, sym::SaveEntryWriteTask_StoreState);
      break;
  }
}

void EntryConfirmOverwriteState(GuestContext& c, gp<SaveEntryWriteTask> task) {
  AskEntryQuestion(c, task, kOverwriteText, sym::SaveEntryWriteTask_AwaitConfirmState);
}

void EntryConfirmOtherVersionState(GuestContext& c, gp<SaveEntryWriteTask> task) {
  AskEntryQuestion(c, task, kOtherVersionText, sym::SaveEntryWriteTask_AwaitConfirmState);
}

void EntryConfirmDamagedState(GuestContext& c, gp<SaveEntryWriteTask> task) {
  AskEntryQuestion(c, task, kDamagedText, sym::SaveEntryWriteTask_AwaitConfirmState);
}

// Runs again while the answer is neither accept nor back. Back ends the flow with kSaveDeclined
// before the container is touched.
void EntryAwaitConfirmState(GuestContext& c, gp<SaveEntryWriteTask> task) {
  if (task->answer == kAnswerAccept) NextEntryState(c, task, sym::SaveEntryWriteTask_StoreState);
  if (task->answer == kAnswerBack) EndEntryWith(c, task, kSaveDeclined);
}

// A record the container could not take (no data, no room, or a body
// length past the record) is reported as a failure and nothing is written.
void EntryStoreState(GuestContext& c, gp<SaveEntryWriteTask> task) {
  // Checked again because the device may have gone while a question was open.
  if (!SaveDevicePresent(c)) {
    NextEntryState(c, task, sym::SaveEntryWriteTask_AskDeviceState);
    return;
  }
  const gp<SaveRecord> record = task.at<SaveRecord>(offsetof(SaveEntryWriteTask, record));
  // A nonzero stamp_identity has FillSaveRecord build the record from the source body. Zero takes
  // the body over as it stands and sets only the record version.
  if (task->stamp_identity) {
    FillSaveRecord(c, record, gp<SaveBody>(task->source_body));
  } else {
    // Clears what ReadExistingState left in the record, so no bytes of the old entry stay in the
    // parts that the version and the body copy don't cover.
    std::memset(record.get(), 0, kSaveRecordSize);
    record->record_version = kSaveFormatVersion;
    std::memcpy(&record->body, HostOf(task->source_body), kExpandedBodyLength);
  }
  // The sum is made in 64 bits so that a body length near the top of the 32-bit range can't wrap
  // round to a small number. The limit is tested before the store, so the narrowing to int32_t
  // happens only for lengths that fit the record.
  const uint64_t n = uint64_t(record->body.summary.body_length) + kEntryOverBody;
  if (n > kSaveRecordSize || StoreSaveEntry(c, task->entry_index, record.at<uint8_t>(), int32_t(n)) != kContainerDone) {
    EndEntryWith(c, task, kEntryStoreFailed);
    return;
  }
  NextEntryState(c, task, sym::SaveEntryWriteTask_QuerySizeState);
}

// ---------------------------------------------------------------------------
// Write

void EntryQuerySizeState(GuestContext& c, gp<SaveEntryWriteTask> task) {
  // Zeroed first, so a query that delivers no size counts as no existing file. CheckSpaceState
  // goes by this size alone and doesn't look at the query's status.
  task->existing_size = 0;
  QueueContainerSizeQuery(c, EntryGroup(task), EntryFileName(task), EntryDisplayName(task),
                          EntryTaskWord(task, offsetof(SaveEntryWriteTask, existing_size)),
                          EntryTaskWord(task, offsetof(SaveEntryWriteTask, status)));
  NextEntryState(c, task, sym::SaveEntryWriteTask_CheckSpaceState);
}

// The whole file must fit; the file it replaces counts as free space.
void EntryCheckSpaceState(GuestContext& c, gp<SaveEntryWriteTask> task) {
  // XContentCalculateSize turns a data size into the space the package takes on the device, so
  // overhead is counted on both sides of the comparison.
  const uint64_t needed =
      c.Import<uint64_t>("XContentCalculateSize", uint64_t{TheSaveContainer(c)->data_size}, kPackageFolders);
  // Stays 0 when there is no current device. As an example with made-up figures, needed 300, free
  // 200 and an old file of 150 give 350, so the write goes ahead; without the old file 200 would
  // be too little. An exact fit is enough.
  uint64_t available = 0;
  if (const uint32_t device = CurrentStorageDevice(c); device) ReadDeviceData(c, device, &available);
  if (const uint32_t existing = task->existing_size; existing) {
    available += c.Import<uint64_t>("XContentCalculateSize", uint64_t{existing}, kPackageFolders);
  }
  if (available >= needed) {
    NextEntryState(c, task, sym::SaveEntryWriteTask_WriteState);
    return;
  }
  // Too little room has two causes: a device that is present but full gets the notice, while a
  // missing one leads back to the selector question. The container already holds the new record in
  // both cases.
  NextEntryState(c, task, SaveDevicePresent(c) ? sym::SaveEntryWriteTask_NoSpaceState
                                               : sym::SaveEntryWriteTask_AskDeviceState);
}

void EntryWriteState(GuestContext& c, gp<SaveEntryWriteTask> task) {
  QueueContainerWrite(c, EntryGroup(task), EntryFileName(task), EntryDisplayName(task),
                      EntryTaskWord(task, offsetof(SaveEntryWriteTask, status)));
  // The message goes into the group's parallel list, so it shows while the queued write runs
  // instead of waiting behind it. Its answer address is 0 because no button ends it.
  const gp<Task> wait = NewFlowTextWidget(c, sym::SaveEntryWriteTask_SavingKey, sym::SaveEntryWriteTask_SavingSection,
                                          kSavingInput, 0, kSavingIndicator);
  task->wait_widget = wait.address();
  if (wait) LinkAtTail(ParallelOf(EntryGroup(task)), wait);
  NextEntryState(c, task, sym::SaveEntryWriteTask_FinishState);
}

// A saving message that could not be made has nothing to wait for.
void EntryFinishState(GuestContext& c, gp<SaveEntryWriteTask> task) {
  // A result of 0 means the message has to stay longer: the state returns unchanged and is run
  // again. Nothing is reported until this check passes, even if the write finished early.
  if (task->wait_widget &&
      c.Call<uint32_t>(sym::StateMachineTask_CheckAndAdvance, task->wait_widget.get(), kSavingFrames) == 0) {
    return;
  }
  ReportSaveStatus(task->result_out, task->status);
  // Only kContentDone shows the saved text; every other status shows the failure text. The notice
  // is queued ahead of the flow's end, which deletes the group it belongs to.
  ShowEntryNotice(c, task, task->status == kContentDone ? kSavedText : kFailedText);
  FinishSaveFlow(c, EntryGroup(task));
}

// The creator gets the same result as for a missing device; only the notice tells the player that
// room was the problem.
void EntryNoSpaceState(GuestContext& c, gp<SaveEntryWriteTask> task) {
  ShowEntryNotice(c, task, kNoRoomText);
  EndEntryWith(c, task, kNoStorageDevice);
}

// ---------------------------------------------------------------------------
// Device

void EntryAskDeviceState(GuestContext& c, gp<SaveEntryWriteTask> task) {
  // The without_profile flag changes only the wording; both texts lead to the same answer state.
  AskEntryQuestion(c, task, TheSaveData(c)->without_profile ? kDeviceWithoutProfileText : kDeviceText,
                   sym::SaveEntryWriteTask_AwaitDeviceAnswerState);
}

// Going back here reports kNoStorageDevice, not kSaveDeclined, so the creator can tell it from a
// refused overwrite.
void EntryAwaitDeviceAnswerState(GuestContext& c, gp<SaveEntryWriteTask> task) {
  if (task->answer == kAnswerAccept) NextEntryState(c, task, sym::SaveEntryWriteTask_RequestDeviceState);
  if (task->answer == kAnswerBack) EndEntryWith(c, task, kNoStorageDevice);
}

void EntryRequestDeviceState(GuestContext& c, gp<SaveEntryWriteTask> task) {
  RequestSaveDevice(c, kForceSelector);
  NextEntryState(c, task, sym::SaveEntryWriteTask_AwaitDeviceState);
}

// Nothing was written; with a device chosen the creator saves again.
void EntryAwaitDeviceState(GuestContext& c, gp<SaveEntryWriteTask> task) {
  uint32_t device = 0;
  // Returns and tries again until the selection has settled. After that, a device of 0 means none
  // was chosen, and any other value ends the flow with kDeviceChosen.
  if (!SettledStorageDevice(c, device)) return;
  EndEntryWith(c, task, device ? kDeviceChosen : int32_t(kNoStorageDevice));
}

// Every state named in a NextEntryState call needs a binding in this list, since state_routine
// holds only the address of its symbol.
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_SaveEntryWriteTask, SaveEntryWriteTaskConstructor);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_Destructor, SaveEntryWriteTaskDestructor);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_DeletingDestructor, DeleteWithBody<SaveEntryWriteTaskDestructor>);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_CheckDeviceState, EntryCheckDeviceState);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_ReadExistingState, EntryReadExistingState);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_ChooseConfirmState, EntryChooseConfirmState);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_ConfirmOverwriteState, EntryConfirmOverwriteState);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_ConfirmOtherVersionState, EntryConfirmOtherVersionState);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_ConfirmDamagedState, EntryConfirmDamagedState);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_AwaitConfirmState, EntryAwaitConfirmState);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_StoreState, EntryStoreState);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_QuerySizeState, EntryQuerySizeState);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_CheckSpaceState, EntryCheckSpaceState);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_WriteState, EntryWriteState);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_FinishState, EntryFinishState);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_NoSpaceState, EntryNoSpaceState);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_AskDeviceState, EntryAskDeviceState);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_AwaitDeviceAnswerState, EntryAwaitDeviceAnswerState);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_RequestDeviceState, EntryRequestDeviceState);
XRT_GUEST_ROUTINE(sym::SaveEntryWriteTask_AwaitDeviceState, EntryAwaitDeviceState);

// The class supplies two routines of its own for the table: the deleting destructor, and
// RunStateRoutine, which works from state_routine.
constexpr auto kSaveEntryWriteTaskTable =
    TaskGroupTable(sym::SaveEntryWriteTask_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::SaveEntryWriteTask_vtable, FillRoutineTable<kSaveEntryWriteTaskTable>);

}  // namespace orvane::main_image
