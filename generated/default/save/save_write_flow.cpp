// The save data write flow: writes the store's save image into the save
// file on the player's storage device, with the checks and questions on
// the way (anything to save, may it be saved, is the device there, may a
// damaged file be replaced, is there room) and a saving notice that stays
// up for a minimum time.
//
//   Life     SaveWriteTask::SaveWriteTask
//   Confirm  BeginSaveWrite, AskSaveConfirm, HandleSaveConfirm
//   Device   CheckSaveDevice, AskDeviceLost, HandleDeviceLost,
//            ReselectDevice, AwaitDevice
//   Check    ReadExistingSave, CheckExistingSave, AskOverwriteDamaged,
//            AskOverwriteUnreadable, HandleOverwrite
//   Space    PrepareSizeQuery, QueryExistingSize, CheckFreeSpace,
//            AskNoSpace, HandleNoSpace
//   Write    WriteSave, FinishSaveWrite

#include "generated/default/crt_calls.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/save/save_flows.h"

namespace orvane::main_image {
namespace {

// The saving notice: no button ends it; it builds after 60 updates, shows
// its indicator and is closed once it has rested 180 frames.
constexpr uint32_t kSavingNoticeInput = 0;
constexpr uint32_t kSavingNoticeDelay = 60;
constexpr uint32_t kSavingIndicator = 2;
constexpr uint32_t kSavingNoticeFrames = 180;
// The selector shows even when only one device exists.
constexpr uint32_t kForceSelector = 0x200;
// Both XContentCalculateSize calls in CheckFreeSpace pass this directory count, so the needed size
// and the old file's size are worked out on the same footing.
constexpr uint32_t kPackageFolders = 1;

constexpr FlowText kSaveConfirmText{sym::SaveConfirmKey, sym::SaveConfirmSection};
constexpr FlowText kOverwriteDamagedText{sym::OverwriteDamagedKey, sym::OverwriteDamagedSection};
constexpr FlowText kOverwriteUnreadableText{sym::OverwriteUnreadableKey, sym::OverwriteUnreadableSection};
constexpr FlowText kNoSpaceText{sym::SaveNoSpaceKey, sym::SaveNoSpaceSection};
// The device question has two wordings, by the store's without-profile
// word.
constexpr FlowText kDeviceLostText{sym::DeviceLostKey, sym::DeviceLostSection};
constexpr FlowText kDeviceLostWithoutProfileText{sym::DeviceLostWithoutProfileKey,
                                                 sym::DeviceLostWithoutProfileSection};

// The same task seen as its task group, the type that the shared save helpers take.
gp<TaskGroup> Flow(gp<SaveWriteTask> task) { return task.at<TaskGroup>(); }
// The guest address of the answer word, handed to the question so that the choice lands in the
// task and the matching Handle step can read it.
uint32_t AnswerWord(gp<SaveWriteTask> task) { return task.address() + uint32_t(offsetof(SaveWriteTask, answer)); }
// The word shared by the read, the size query and the write. Each new content task reuses it, so a
// step has to read it before the next one is queued.
uint32_t ResultWord(gp<SaveWriteTask> task) { return task.address() + uint32_t(offsetof(SaveWriteTask, task_result)); }

// Only stores the guest address of the next step. The current step runs on to its end, and a step
// that returns without calling this stays the task's state and runs again.
void Next(GuestContext& c, gp<SaveWriteTask> task, CodeSymbol step) { task->state_routine = c.Address(step); }

// task->status holds the address of the creator's status word, not a status. The status parameter
// is the value reported there before the flow is ended.
void FinishWith(GuestContext& c, gp<SaveWriteTask> task, int32_t status) {
  ReportSaveStatus(task->status, status);
  FinishSaveFlow(c, Flow(task));
}

// The question is queued first and its handler named as the next state, so the handler finds the
// answer word filled in.
void Ask(GuestContext& c, gp<SaveWriteTask> task, FlowText text, CodeSymbol next) {
  AskSaveQuestion(c, Flow(task), text, AnswerWord(task));
  Next(c, task, next);
}

}  // namespace

// ---------------------------------------------------------------------------
// Life

gp<SaveWriteTask> SaveWriteTaskConstructor(GuestContext& c, gp<SaveWriteTask> task, uint32_t status,
                                           uint8_t force_save) {
  ConstructTaskGroup(c, Flow(task));
  // Stored after the group part is constructed, so that this class's table is the one that stays.
  task->group.task.vtable = c.Address(sym::SaveWriteTask_vtable);
  task->status = status;
  task->force_save = force_save;
  // Without an active user the task is finished from the start: the creator's word gets
  // kContentNoUser and no state routine is set. The caller still receives the task and has to cope
  // with one that is already done.
  if (ActiveUser(c) >= kNoUser) {
    ReportSaveStatus(status, kContentNoUser);
    task->group.task.state = kTaskFinished;
    return task;
  }
  Next(c, task, sym::BeginSaveWrite);
  return task;
}

// ---------------------------------------------------------------------------
// Confirm

void BeginSaveWrite(GuestContext& c, gp<SaveWriteTask> task) {
  // Nothing changed and no forced save: the creator gets kContentDone, the same result as after a
  // successful write. AwaitDevice leads back here, so the test is repeated after a device change.
  if (!task->force_save && HasSaveDataChanges(c) == 0) {
    FinishWith(c, task, kContentDone);
    return;
  }
  // A nonzero first option word skips the question; zero asks it on every pass through this step,
  // also after a new device was chosen.
  const bool save_without_asking = TheSaveData(c)->save_options->words[0] != 0;
  Next(c, task, save_without_asking ? sym::CheckSaveDevice : sym::AskSaveConfirm);
}

void AskSaveConfirm(GuestContext& c, gp<SaveWriteTask> task) { Ask(c, task, kSaveConfirmText, sym::HandleSaveConfirm); }

// An answer that is neither accept nor back sets no new state, so this step stays current. The
// other Handle steps work the same way.
void HandleSaveConfirm(GuestContext& c, gp<SaveWriteTask> task) {
  if (task->answer == kAnswerAccept) Next(c, task, sym::CheckSaveDevice);
  if (task->answer == kAnswerBack) FinishWith(c, task, kSaveDeclined);
}

// ---------------------------------------------------------------------------
// Device

void CheckSaveDevice(GuestContext& c, gp<SaveWriteTask> task) {
  if (!SaveDevicePresent(c)) {
    Next(c, task, sym::AskDeviceLost);
    return;
  }
  // Only a forced save reads the old file first and can reach the overwrite questions. Any other
  // save goes straight to the space check.
  Next(c, task, task->force_save ? sym::ReadExistingSave : sym::PrepareSizeQuery);
}

void AskDeviceLost(GuestContext& c, gp<SaveWriteTask> task) {
  Ask(c, task, TheSaveData(c)->without_profile ? kDeviceLostWithoutProfileText : kDeviceLostText,
      sym::HandleDeviceLost);
}

// Accept leads to the device selector; back gives up and tells the creator that there is no
// storage device.
void HandleDeviceLost(GuestContext& c, gp<SaveWriteTask> task) {
  if (task->answer == kAnswerAccept) Next(c, task, sym::ReselectDevice);
  if (task->answer == kAnswerBack) FinishWith(c, task, kNoStorageDevice);
}

void ReselectDevice(GuestContext& c, gp<SaveWriteTask> task) {
  RequestSaveDevice(c, kForceSelector);
  Next(c, task, sym::AwaitDevice);
}

// A chosen device starts the whole flow again.
void AwaitDevice(GuestContext& c, gp<SaveWriteTask> task) {
  // Polls: until the selection has settled the step returns without naming another, and so runs
  // again. A settled value of 0 means that no device was chosen.
  uint32_t device = 0;
  if (!SettledStorageDevice(c, device)) return;
  if (device) {
    Next(c, task, sym::BeginSaveWrite);
  } else {
    FinishWith(c, task, kNoStorageDevice);
  }
}

// ---------------------------------------------------------------------------
// Check

void ReadExistingSave(GuestContext& c, gp<SaveWriteTask> task) {
  // The old file is read into the task's own save_buffer. WriteSave later builds the new image in
  // the same buffer, so what was read has to be examined before then.
  QueueSaveFileRead(c, Flow(task), task.address() + uint32_t(offsetof(SaveWriteTask, save_buffer)), ResultWord(task),
                    task.address() + uint32_t(offsetof(SaveWriteTask, bytes_read)));
  Next(c, task, sym::CheckExistingSave);
}

void CheckExistingSave(GuestContext& c, gp<SaveWriteTask> task) {
  const int32_t result = task->task_result;
  // A whole file starts with the big-endian mark and has exactly the expected length; one byte
  // short already fails. The test counts only together with kContentDone below.
  const bool whole = gp<be<uint32_t>>(task.address() + uint32_t(offsetof(SaveWriteTask, save_buffer)))->get() ==
                         kSaveFileMark &&
                     task->bytes_read == kSaveFileSize;
  // Three ways out: a completed read of a whole file needs no question. A completed read of
  // anything else, or a package or file that would not open, asks about a damaged file. Every
  // other result asks about an unreadable one.
  if (result == kContentDone && whole) {
    Next(c, task, sym::PrepareSizeQuery);
  } else if (result == kContentDone || result == kPackageUnopenable || result == kContentFileUnopenable) {
    Next(c, task, sym::AskOverwriteDamaged);
  } else {
    Next(c, task, sym::AskOverwriteUnreadable);
  }
}

void AskOverwriteDamaged(GuestContext& c, gp<SaveWriteTask> task) {
  Ask(c, task, kOverwriteDamagedText, sym::HandleOverwrite);
}

void AskOverwriteUnreadable(GuestContext& c, gp<SaveWriteTask> task) {
  Ask(c, task, kOverwriteUnreadableText, sym::HandleOverwrite);
}

// Declining keeps the file; the creator's status word stays as it was.
void HandleOverwrite(GuestContext& c, gp<SaveWriteTask> task) {
  // Accepting does not touch the old file yet; the flow still has to pass the space check before
  // WriteSave replaces it.
  if (task->answer == kAnswerAccept) Next(c, task, sym::PrepareSizeQuery);
  if (task->answer == kAnswerBack) {
    // This word also picks the wording in AskDeviceLost. The flow is ended directly because
    // FinishWith would report a status.
    TheSaveData(c)->without_profile = 1;
    FinishSaveFlow(c, Flow(task));
  }
}

// ---------------------------------------------------------------------------
// Space

void PrepareSizeQuery(GuestContext& c, gp<SaveWriteTask> task) { Next(c, task, sym::QueryExistingSize); }

void QueryExistingSize(GuestContext& c, gp<SaveWriteTask> task) {
  // Cleared before the query because CheckFreeSpace takes 0 to mean that there is no old file, and
  // goes by this word rather than by the query's result.
  task->existing_size = 0;
  QueueSaveFileSizeQuery(c, Flow(task), task.address() + uint32_t(offsetof(SaveWriteTask, existing_size)),
                         ResultWord(task));
  Next(c, task, sym::CheckFreeSpace);
}

// The old file is replaced, so its package counts as free space.
void CheckFreeSpace(GuestContext& c, gp<SaveWriteTask> task) {
  // The size of a whole package around the save file, which is what the device has to hold, not
  // just the file's own bytes.
  const uint64_t need = c.Import<uint64_t>("XContentCalculateSize", uint64_t{kSaveFileSize}, kPackageFolders);
  uint64_t free = 0;
  // Without a current device free stays 0, so the comparison below ends in the no-space question.
  if (const uint32_t device = CurrentStorageDevice(c); device) ReadDeviceData(c, device, &free);
  // With an old file of kSaveFileSize bytes the same package size is added here as is needed
  // above, so replacing it passes even on a full device.
  if (const uint32_t existing = task->existing_size; existing) {
    free += c.Import<uint64_t>("XContentCalculateSize", uint64_t{existing}, kPackageFolders);
  }
  // Exactly enough space passes. The device is reset before the question is put, so that holds
  // whichever answer is given.
  if (free < need) {
    ResetStorageDevice(StorageDeviceObject(c));
    Next(c, task, sym::AskNoSpace);
    return;
  }
  Next(c, task, sym::WriteSave);
}

void AskNoSpace(GuestContext& c, gp<SaveWriteTask> task) { Ask(c, task, kNoSpaceText, sym::HandleNoSpace); }

void HandleNoSpace(GuestContext& c, gp<SaveWriteTask> task) {
  // Accepting lets a forced save pick another device, which restarts the flow through AwaitDevice.
  // A save that is not forced ends here with kNoStorageDevice.
  if (task->answer == kAnswerAccept) {
    if (task->force_save) {
      Next(c, task, sym::ReselectDevice);
    } else {
      FinishWith(c, task, kNoStorageDevice);
    }
  }
  // Going back is told apart for the creator: a forced save reports kNoStorageDevice, any other
  // kNoSpaceGivenUp.
  if (task->answer == kAnswerBack) FinishWith(c, task, task->force_save ? int32_t(kNoStorageDevice) : kNoSpaceGivenUp);
}

// ---------------------------------------------------------------------------
// Write

void WriteSave(GuestContext& c, gp<SaveWriteTask> task) {
  const uint32_t buffer = task.address() + uint32_t(offsetof(SaveWriteTask, save_buffer));
  // The image has to be complete before the write is queued. It lies inside the task, so the task
  // must outlive the content task that reads it.
  BuildSaveBuffer(c, TheSaveData(c), gp<uint8_t>(buffer));
  QueueSaveFileWrite(c, Flow(task), buffer, ResultWord(task));
  const gp<Task> notice = NewFlowTextWidget(c, sym::SavingNoticeKey, sym::SavingNoticeSection, kSavingNoticeInput, 0,
                                            kSavingIndicator, kSavingNoticeDelay);
  task->notice = notice.address();
  // Linked into the parallel list, so the notice runs beside the write and can outlast it;
  // FinishSaveWrite still needs it after the write has gone.
  if (notice) LinkAtTail(ParallelOf(Flow(task)), notice);
  Next(c, task, sym::FinishSaveWrite);
}

// Runs once the write has gone. A notice that could not be made has
// nothing to wait for.
void FinishSaveWrite(GuestContext& c, gp<SaveWriteTask> task) {
  // Any return other than 1 means that the notice is not through yet. The step then stays current
  // and asks again on the next update, so the creator's status waits as well.
  if (task->notice &&
      c.Call<uint32_t>(sym::StateMachineTask_CheckAndAdvance, task->notice.get(), kSavingNoticeFrames) != 1) {
    return;
  }
  ReportSaveStatus(task->status, task->task_result);
  // The compare image is renewed only after a successful write; after a failed one the previous
  // image stays in place.
  if (task->task_result == kContentDone) TakeCompareImage(c, TheSaveData(c));
  task->group.task.state = kTaskFinished;
}

// Next stores the addresses of these symbols as the state routine, so a new step needs an entry
// here as well as its function.
XRT_GUEST_ROUTINE(sym::SaveWriteTask_SaveWriteTask, SaveWriteTaskConstructor);
XRT_GUEST_ROUTINE(sym::BeginSaveWrite, BeginSaveWrite);
XRT_GUEST_ROUTINE(sym::AskSaveConfirm, AskSaveConfirm);
XRT_GUEST_ROUTINE(sym::HandleSaveConfirm, HandleSaveConfirm);
XRT_GUEST_ROUTINE(sym::CheckSaveDevice, CheckSaveDevice);
XRT_GUEST_ROUTINE(sym::AskDeviceLost, AskDeviceLost);
XRT_GUEST_ROUTINE(sym::HandleDeviceLost, HandleDeviceLost);
XRT_GUEST_ROUTINE(sym::ReselectDevice, ReselectDevice);
XRT_GUEST_ROUTINE(sym::AwaitDevice, AwaitDevice);
XRT_GUEST_ROUTINE(sym::ReadExistingSave, ReadExistingSave);
XRT_GUEST_ROUTINE(sym::CheckExistingSave, CheckExistingSave);
XRT_GUEST_ROUTINE(sym::AskOverwriteDamaged, AskOverwriteDamaged);
XRT_GUEST_ROUTINE(sym::AskOverwriteUnreadable, AskOverwriteUnreadable);
XRT_GUEST_ROUTINE(sym::HandleOverwrite, HandleOverwrite);
XRT_GUEST_ROUTINE(sym::PrepareSizeQuery, PrepareSizeQuery);
XRT_GUEST_ROUTINE(sym::QueryExistingSize, QueryExistingSize);
XRT_GUEST_ROUTINE(sym::CheckFreeSpace, CheckFreeSpace);
XRT_GUEST_ROUTINE(sym::AskNoSpace, AskNoSpace);
XRT_GUEST_ROUTINE(sym::HandleNoSpace, HandleNoSpace);
XRT_GUEST_ROUTINE(sym::WriteSave, WriteSave);
XRT_GUEST_ROUTINE(sym::FinishSaveWrite, FinishSaveWrite);

}  // namespace orvane::main_image
