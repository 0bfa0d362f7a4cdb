// The save data load flow: reads the save file from the player's storage
// device into the save data store and deals with every way that can fail:
// no save yet (offer a new one through the write flow), a damaged save
// (offer to replace it) and a missing device (offer a new choice).
//
//   Life     SaveLoadTask::SaveLoadTask, SaveLoadTask::RunState
//   Read     BeginSaveLoad, CheckLoadedSave
//   Create   AskCreateSave, AskReplaceDamaged, HandleCreateSave,
//            AfterCreateSave
//   Device   AskRetryLoad, HandleRetryLoad, DeclineLoad, EndLoadNoDevice,
//            CheckLoadDevice, AwaitLoadDevice

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/save/save_flows.h"

namespace orvane::main_image {
namespace {

constexpr uint8_t kWriteOnlyChanges = 0;
constexpr uint32_t kPlainSelector = 0;

constexpr FlowText kCreateSaveText{sym::CreateSaveKey, sym::CreateSaveSection};
constexpr FlowText kReplaceDamagedText{sym::ReplaceDamagedKey, sym::ReplaceDamagedSection};
constexpr FlowText kDamagedSaveText{sym::DamagedSaveKey, sym::DamagedSaveSection};
constexpr FlowText kCreationDeclinedText{sym::CreationDeclinedKey, sym::CreationDeclinedSection};
constexpr FlowText kCreationDoneText{sym::CreationDoneKey, sym::CreationDoneSection};
constexpr FlowText kLoadNoSpaceText{sym::LoadNoSpaceKey, sym::LoadNoSpaceSection};
constexpr FlowText kRetryLoadText{sym::RetryLoadKey, sym::RetryLoadSection};
constexpr FlowText kDeviceDeclinedText{sym::DeviceDeclinedKey, sym::DeviceDeclinedSection};

gp<TaskGroup> LoadFlow(gp<SaveLoadTask> task) { return task.at<TaskGroup>(); }
uint32_t LoadAnswerWord(gp<SaveLoadTask> task) { return task.address() + uint32_t(offsetof(SaveLoadTask, answer)); }
uint32_t LoadResultWord(gp<SaveLoadTask> task) { return task.address() + uint32_t(offsetof(SaveLoadTask, task_result)); }
uint32_t LoadBuffer(gp<SaveLoadTask> task) { return task.address() + uint32_t(offsetof(SaveLoadTask, save_buffer)); }

void NextLoadStep(GuestContext& c, gp<SaveLoadTask> task, CodeSymbol step) { task->state_routine = c.Address(step); }

void AskLoadQuestion(GuestContext& c, gp<SaveLoadTask> task, FlowText text, CodeSymbol next) {
  AskSaveQuestion(c, LoadFlow(task), text, LoadAnswerWord(task));
  NextLoadStep(c, task, next);
}

// The notice first, the end behind it: the flow ends once the player has
// closed the notice.
void NoticeAndFinish(GuestContext& c, gp<SaveLoadTask> task, FlowText text) {
  ShowSaveNotice(c, LoadFlow(task), text, LoadAnswerWord(task));
  FinishSaveFlow(c, LoadFlow(task));
}

}  // namespace

// ---------------------------------------------------------------------------
// Life

gp<SaveLoadTask> SaveLoadTaskConstructor(GuestContext& c, gp<SaveLoadTask> task, uint32_t status) {
  ConstructTaskGroup(c, LoadFlow(task));
  task->group.task.vtable = c.Address(sym::SaveLoadTask_vtable);
  task->status = status;
  task->offer_create = 1;
  task->keep_live_data = 0;
  std::memset(task->save_buffer, 0, kSaveFileSize);
  NextLoadStep(c, task, sym::BeginSaveLoad);
  return task;
}

void RunSaveLoadState(GuestContext& c, gp<SaveLoadTask> task) {
  if (const uint32_t step = task->state_routine; step) c.Call(step, task);
}

// ---------------------------------------------------------------------------
// Read

void BeginSaveLoad(GuestContext& c, gp<SaveLoadTask> task) {
  QueueSaveFileRead(c, LoadFlow(task), LoadBuffer(task), LoadResultWord(task),
                    task.address() + uint32_t(offsetof(SaveLoadTask, bytes_read)));
  NextLoadStep(c, task, sym::CheckLoadedSave);
}

// The read's code reaches the creator first, whatever follows.
void CheckLoadedSave(GuestContext& c, gp<SaveLoadTask> task) {
  const int32_t result = task->task_result;
  ReportSaveStatus(task->status, result);
  const bool whole = gp<be<uint32_t>>(LoadBuffer(task))->get() == kSaveFileMark && task->bytes_read == kSaveFileSize;
  if (result == kContentDone && whole) {
    const gp<SaveDataStore> store = TheSaveData(c);
    if (!task->keep_live_data) RestoreFromSaveBuffer(c, store, gp<uint8_t>(LoadBuffer(task)));
    TakeCompareImage(c, store);
    FinishSaveFlow(c, LoadFlow(task));
  } else if (result == kContentDone || result == kPackageUnopenable || result == kContentFileUnopenable) {
    if (task->offer_create) {
      NextLoadStep(c, task, sym::AskReplaceDamaged);
    } else {
      NoticeAndFinish(c, task, kDamagedSaveText);
    }
  } else if (result == kNoStorageDevice) {
    NextLoadStep(c, task, sym::AskRetryLoad);
  } else if (task->offer_create) {
    NextLoadStep(c, task, sym::AskCreateSave);
  } else {
    FinishSaveFlow(c, LoadFlow(task));
  }
}

// ---------------------------------------------------------------------------
// Create

void AskCreateSave(GuestContext& c, gp<SaveLoadTask> task) { AskLoadQuestion(c, task, kCreateSaveText, sym::HandleCreateSave); }

void AskReplaceDamaged(GuestContext& c, gp<SaveLoadTask> task) {
  AskLoadQuestion(c, task, kReplaceDamagedText, sym::HandleCreateSave);
}

// The write flow reports into the read's result word. Without room for it
// nothing is written, and the word says so with the code of a failed write
// (the read's own code there could be a success).
void HandleCreateSave(GuestContext& c, gp<SaveLoadTask> task) {
  if (task->answer == kAnswerAccept) {
    if (const gp<SaveWriteTask> write = GuestNew<SaveWriteTask>(c, sizeof(SaveWriteTask)); write) {
      SaveWriteTaskConstructor(c, write, LoadResultWord(task), kWriteOnlyChanges);
      QueueTask(LoadFlow(task), write.at<Task>());
    } else {
      task->task_result = kContentCallFailed;
    }
    NextLoadStep(c, task, sym::AfterCreateSave);
  }
  if (task->answer == kAnswerBack) {
    TheSaveData(c)->without_profile = 1;
    NoticeAndFinish(c, task, kCreationDeclinedText);
  }
}

// Any status but done or no room forgets the device and reads again.
void AfterCreateSave(GuestContext& c, gp<SaveLoadTask> task) {
  const int32_t status = task->task_result;
  ReportSaveStatus(task->status, status);
  if (status == kContentDone) {
    NoticeAndFinish(c, task, kCreationDoneText);
  } else if (status == kNoSpaceGivenUp) {
    TheSaveData(c)->without_profile = 1;
    NoticeAndFinish(c, task, kLoadNoSpaceText);
  } else {
    ResetStorageDevice(StorageDeviceObject(c));
    NextLoadStep(c, task, sym::BeginSaveLoad);
  }
}

// ---------------------------------------------------------------------------
// Device

void AskRetryLoad(GuestContext& c, gp<SaveLoadTask> task) { AskLoadQuestion(c, task, kRetryLoadText, sym::HandleRetryLoad); }

void HandleRetryLoad(GuestContext& c, gp<SaveLoadTask> task) {
  if (task->answer == kAnswerAccept) NextLoadStep(c, task, sym::CheckLoadDevice);
  if (task->answer == kAnswerBack) NextLoadStep(c, task, sym::DeclineLoad);
}

void DeclineLoad(GuestContext& c, gp<SaveLoadTask> task) {
  TheSaveData(c)->without_profile = 1;
  ShowSaveNotice(c, LoadFlow(task), kDeviceDeclinedText, LoadAnswerWord(task));
  NextLoadStep(c, task, sym::EndLoadNoDevice);
}

void EndLoadNoDevice(GuestContext& c, gp<SaveLoadTask> task) {
  ReportSaveStatus(task->status, kNoStorageDevice);
  FinishSaveFlow(c, LoadFlow(task));
}

void CheckLoadDevice(GuestContext& c, gp<SaveLoadTask> task) {
  RequestSaveDevice(c, kPlainSelector);
  NextLoadStep(c, task, sym::AwaitLoadDevice);
}

void AwaitLoadDevice(GuestContext& c, gp<SaveLoadTask> task) {
  uint32_t device = 0;
  if (!SettledStorageDevice(c, device)) return;
  NextLoadStep(c, task, device ? sym::BeginSaveLoad : sym::AskRetryLoad);
}

XRT_GUEST_ROUTINE(sym::SaveLoadTask_SaveLoadTask, SaveLoadTaskConstructor);
XRT_GUEST_ROUTINE(sym::SaveLoadTask_RunState, RunSaveLoadState);
XRT_GUEST_ROUTINE(sym::BeginSaveLoad, BeginSaveLoad);
XRT_GUEST_ROUTINE(sym::CheckLoadedSave, CheckLoadedSave);
XRT_GUEST_ROUTINE(sym::AskCreateSave, AskCreateSave);
XRT_GUEST_ROUTINE(sym::AskReplaceDamaged, AskReplaceDamaged);
XRT_GUEST_ROUTINE(sym::HandleCreateSave, HandleCreateSave);
XRT_GUEST_ROUTINE(sym::AfterCreateSave, AfterCreateSave);
XRT_GUEST_ROUTINE(sym::AskRetryLoad, AskRetryLoad);
XRT_GUEST_ROUTINE(sym::HandleRetryLoad, HandleRetryLoad);
XRT_GUEST_ROUTINE(sym::DeclineLoad, DeclineLoad);
XRT_GUEST_ROUTINE(sym::EndLoadNoDevice, EndLoadNoDevice);
XRT_GUEST_ROUTINE(sym::CheckLoadDevice, CheckLoadDevice);
XRT_GUEST_ROUTINE(sym::AwaitLoadDevice, AwaitLoadDevice);

// The task releases nothing beyond its lists: the groups' shared deleting
// destructor.
constexpr auto kSaveLoadTaskTable = TaskGroupTable(sym::TaskGroup_DeletingDestructor, sym::SaveLoadTask_RunState);
XRT_GUEST_DATA_FILLER(sym::SaveLoadTask_vtable, FillRoutineTable<kSaveLoadTaskTable>);

}  // namespace orvane::main_image
