// The play-result task's save stage, in the order its steps run:
// UpdateGameRecord -> StartPacking -> TakePackedData -> CheckSaveAllowed
// -> (AskSave -> OpenSaveTarget -> CheckSaveTarget -> WritePlayData
// -> CheckWrite, with the retry through AskSaveRetry and CheckSaveRetry)
// -> AfterSave. The save data is written before the play data is packed.

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/data/compression_tasks.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/frontend/menu_screen.h"
#include "generated/default/frontend/play_result_task.h"
#include "generated/default/frontend/ranking_screens.h"
#include "generated/default/save/save_flows.h"
#include "generated/default/save/save_tasks.h"
#include "generated/default/widgets/text_widget.h"

namespace orvane::main_image {
namespace {

// The save data write saves whatever changed, without a result word.
constexpr uint32_t kSaveWriteOption = 1;
constexpr uint32_t kPlayDataWriteOption = 1;
// The save-target screen's arguments after the result word.
constexpr uint32_t kTargetScreenMode = 1;
constexpr int32_t kTargetBackedOut = -1;
// The play-data write's results.
constexpr uint32_t kPlayDataWritten = 1;
constexpr uint32_t kPlayDataAskRetry = 5;
// The save options word that lets the player save play data.
constexpr uint32_t kPlayDataSavingWord = 1;

// The stage's play kind, which indexes the record's eight entries and
// words; a kind outside them matches nothing.
uint32_t PlayKind(GuestContext& c, gp<PlayResultTask> task) {
  return c.CallVirtual<uint32_t>(gp<Task>(task->stage), kStageSlotPlayKind);
}

}  // namespace

// The stage's entry and word replace the record's when they differ; the
// store is then saved before anything else runs.
void UpdateGameRecord(GuestContext& c, gp<PlayResultTask> task) {
  const gp<SaveDataBlock> record = TheSaveData(c)->block;
  const gp<Task> stage(task->stage);
  bool changed = false;
  if (const uint32_t entry = c.CallVirtual<uint32_t>(stage, kStageSlotRecordEntry); entry) {
    if (const uint32_t kind = PlayKind(c, task); kind < kModuleIndices &&
                                                 std::memcmp(record->entries[kind], HostOf(entry), kSaveEntrySize) != 0) {
      if (const uint32_t again = PlayKind(c, task); again < kModuleIndices) {
        std::memcpy(record->entries[again], HostOf(entry), kSaveEntrySize);
      }
      changed = true;
    }
  }
  const uint32_t kind = PlayKind(c, task);
  const uint32_t word = c.CallVirtual<uint32_t>(stage, kStageSlotRecordWord);
  if (kind < kModuleIndices && record->words[kind] != word) {
    const uint32_t again = PlayKind(c, task);
    const uint32_t new_word = c.CallVirtual<uint32_t>(stage, kStageSlotRecordWord);
    if (again < kModuleIndices) record->words[again] = new_word;
    changed = true;
  }
  if (changed) {
    QueueTask(task.at<TaskGroup>(),
              NewFlowStep(c, sizeof(SaveWriteTask), sym::SaveWriteTask_SaveWriteTask, uint32_t{0}, kSaveWriteOption));
  }
  SelectStep(c, task, sym::PlayResultTask_StartPacking);
}

// Without a play data block there is nothing to pack, save or upload, and
// the task ends.
void StartPacking(GuestContext& c, gp<PlayResultTask> task) {
  if (!task->data_block) {
    SelectStep(c, task, sym::PlayResultTask_Finish);
    return;
  }
  // A compress task that could not be made leaves the payload unpacked.
  task->pack_failed = 1;
  QueueTask(task.at<TaskGroup>(),
            NewFlowStep(c, sizeof(CompressionTask), sym::CompressTask_CompressTask,
                        task->data_block.get() + kPlayDataHeaderSize,
                        ResultField(task, offsetof(PlayResultTask, packed_data)),
                        ResultField(task, offsetof(PlayResultTask, packed_length)),
                        ResultField(task, offsetof(PlayResultTask, pack_failed))));
  SelectStep(c, task, sym::PlayResultTask_TakePackedData);
}

void TakePackedData(GuestContext& c, gp<PlayResultTask> task) {
  const gp<PlayDataBlockHeader> header(task->data_block);
  if (task->pack_failed) {
    header->stored_length = kPlayDataBlockSize;
  } else if (task->packed_length > kPlayDataSize) {
    // A payload that packs larger than it is stays unpacked: the block has
    // no room past the play data.
    header->stored_length = kPlayDataBlockSize;
    GuestDeleteArray(c, task->packed_data);
    task->packed_data = 0;
  } else {
    const uint32_t length = task->packed_length;
    std::memcpy(HostOf(header.address() + kPlayDataHeaderSize), HostOf(task->packed_data), length);
    task->data_length = length + kPlayDataHeaderSize;
    header->stored_length = task->data_length.get();
    GuestDeleteArray(c, task->packed_data);
    task->packed_data = 0;
  }
  SelectStep(c, task, sym::PlayResultTask_CheckSaveAllowed);
}

void CheckSaveAllowed(GuestContext& c, gp<PlayResultTask> task) {
  const bool allowed = TheSaveData(c)->save_options->words[kPlayDataSavingWord] != 0 && ActiveUser(c) < kNoUser;
  SelectStep(c, task, allowed ? sym::PlayResultTask_AskSave : sym::PlayResultTask_AfterSave);
}

void OpenSaveTarget(GuestContext& c, gp<PlayResultTask> task) {
  if (task->answer != kTextWidgetAccepted) {
    SelectStep(c, task, sym::PlayResultTask_AfterSave);
    return;
  }
  // A screen that could not be made counts as one the player backed out of.
  task->answer = kTargetBackedOut;
  QueueTask(task.at<TaskGroup>(),
            NewFlowStep(c, sizeof(LocalRankingScreen), sym::FrontEndScreenBuilder,
                        ResultField(task, offsetof(PlayResultTask, answer)), kTargetScreenMode, kTargetBackedOut));
  SelectStep(c, task, sym::PlayResultTask_CheckSaveTarget);
}

void CheckSaveTarget(GuestContext& c, gp<PlayResultTask> task) {
  if (task->answer == kTargetBackedOut) {
    task->return_state = c.Address(sym::PlayResultTask_OpenSaveTarget);
    task->answer = kTextWidgetAccepted;
    SelectStep(c, task, sym::PlayResultTask_AskSaveRetry);
    return;
  }
  SelectStep(c, task, sym::PlayResultTask_WritePlayData);
}

void WritePlayData(GuestContext& c, gp<PlayResultTask> task) {
  // A write task that could not be made asks the retry question.
  task->save_result = kPlayDataAskRetry;
  QueueTask(task.at<TaskGroup>(),
            NewFlowStep(c, sizeof(SaveEntryWriteTask), sym::SaveEntryWriteTask_SaveEntryWriteTask, task->data_block.get(),
                        uint32_t(task->answer.get()), ResultField(task, offsetof(PlayResultTask, save_result)),
                        kPlayDataWriteOption));
  SelectStep(c, task, sym::PlayResultTask_CheckWrite);
}

void CheckWrite(GuestContext& c, gp<PlayResultTask> task) {
  const uint32_t result = task->save_result;
  if (result == kPlayDataWritten) {
    SelectStep(c, task, sym::PlayResultTask_AfterSave);
    return;
  }
  task->answer = kTextWidgetAccepted;
  if (result == kPlayDataAskRetry) {
    task->return_state = c.Address(sym::PlayResultTask_OpenSaveTarget);
    SelectStep(c, task, sym::PlayResultTask_AskSaveRetry);
    return;
  }
  SelectStep(c, task, sym::PlayResultTask_OpenSaveTarget);
}

// "Back" on the retry question opens the target screen again; accept gives
// up saving the play data.
void CheckSaveRetry(GuestContext& c, gp<PlayResultTask> task) {
  if (task->question_answer == kTextWidgetBackedOut) {
    task->state_routine = task->return_state.get();
    return;
  }
  SelectStep(c, task, sym::PlayResultTask_AfterSave);
}

void AfterSave(GuestContext& c, gp<PlayResultTask> task) {
  const bool ranked = gp<ModuleLoaderWords>(task->stage)->signed_in == 1;
  SelectStep(c, task, ranked ? sym::PlayResultTask_AskUpload : sym::PlayResultTask_Finish);
}

XRT_GUEST_ROUTINE(sym::PlayResultTask_UpdateGameRecord, UpdateGameRecord);
XRT_GUEST_ROUTINE(sym::PlayResultTask_StartPacking, StartPacking);
XRT_GUEST_ROUTINE(sym::PlayResultTask_TakePackedData, TakePackedData);
XRT_GUEST_ROUTINE(sym::PlayResultTask_CheckSaveAllowed, CheckSaveAllowed);
XRT_GUEST_ROUTINE(sym::PlayResultTask_OpenSaveTarget, OpenSaveTarget);
XRT_GUEST_ROUTINE(sym::PlayResultTask_CheckSaveTarget, CheckSaveTarget);
XRT_GUEST_ROUTINE(sym::PlayResultTask_WritePlayData, WritePlayData);
XRT_GUEST_ROUTINE(sym::PlayResultTask_CheckWrite, CheckWrite);
XRT_GUEST_ROUTINE(sym::PlayResultTask_CheckSaveRetry, CheckSaveRetry);
XRT_GUEST_ROUTINE(sym::PlayResultTask_AfterSave, AfterSave);

}  // namespace orvane::main_image
