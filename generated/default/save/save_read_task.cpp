// Loading an entry: takes one entry out of the save container, checks it,
// expands its payload and hands the whole body to the creator. An unusable
// entry is reported with 3 and a message.
//
//   Life   SaveReadTask::SaveReadTask, SaveReadTask::~SaveReadTask,
//          SaveReadTask::Step
//   Steps  SaveReadTask::CopyEntryState, SaveReadTask::CheckEntryState,
//          SaveReadTask::UnpackState

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/data/compression_tasks.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/save/save_flows.h"
#include "generated/default/save/save_tasks.h"

namespace orvane::main_image {
namespace {

constexpr SaveTaskTexts kReadTaskTexts{sym::SaveReadTask_FileNameHead, sym::SaveReadTask_FileNameTail,
                                       sym::SaveReadTask_DisplayName};
constexpr FlowText kReadErrorText{sym::SaveReadTask_ReadErrorKey, sym::SaveReadTask_ReadErrorSection};
constexpr FlowText kUnpackErrorText{sym::SaveReadTask_UnpackErrorKey, sym::SaveReadTask_UnpackErrorSection};
constexpr int32_t kEntryCopied = 1;
constexpr int32_t kEntryUnusable = 3;
constexpr uint32_t kUnpackBudget = 4194304;  // output bytes a frame

gp<GuestString> ReadFileName(gp<SaveReadTask> task) { return task.at<GuestString>(offsetof(SaveReadTask, file_name)); }
gp<GuestString> ReadDisplayName(gp<SaveReadTask> task) {
  return task.at<GuestString>(offsetof(SaveReadTask, display_name));
}
uint32_t ReadTaskWord(gp<SaveReadTask> task, size_t offset) { return task.address() + uint32_t(offset); }

void NextReadState(GuestContext& c, gp<SaveReadTask> task, CodeSymbol state) {
  task->state_routine = c.Address(state);
}

void FailWith(GuestContext& c, gp<SaveReadTask> task, FlowText text) {
  ShowSaveNotice(c, task.at<TaskGroup>(), text, ReadTaskWord(task, offsetof(SaveReadTask, answer)));
  FinishSaveFlow(c, task.at<TaskGroup>());
}

void ReleaseUnpacked(GuestContext& c, gp<SaveReadTask> task) {
  if (task->unpacked) GuestDeleteArray(c, task->unpacked);
  task->unpacked = 0;
}

}  // namespace

gp<SaveReadTask> SaveReadTaskConstructor(GuestContext& c, gp<SaveReadTask> task, uint32_t dest_body,
                                         int32_t entry_index, uint32_t result_out) {
  ConstructSaveTask(c, task.at<TaskGroup>(), sym::SaveReadTask_vtable);
  task->dest_body = dest_body;
  task->entry_index = entry_index;
  task->result_out = result_out;
  task->unpacked = 0;
  MakeEmpty(ReadFileName(task));
  MakeEmptyWide(ReadDisplayName(task));
  std::memset(&task->record, 0, kSaveRecordSize);
  BuildSaveTaskNames(c, ReadFileName(task), ReadDisplayName(task), kReadTaskTexts);
  SelectSaveDataSlot(c);
  NextReadState(c, task, sym::SaveReadTask_CopyEntryState);
  return task;
}

void SaveReadTaskDestructor(GuestContext& c, gp<SaveReadTask> task) {
  task->group.task.vtable = c.Address(sym::SaveReadTask_vtable);
  DestroySaveTask(c, task.at<TaskGroup>(), ReadFileName(task), ReadDisplayName(task));
}

void StepSaveReadTask(GuestContext& c, gp<SaveReadTask> task) {
  if (const uint32_t state = task->state_routine; state) c.Call(state, task);
}

void ReadCopyEntryState(GuestContext& c, gp<SaveReadTask> task) {
  if (!TheSaveContainer(c)) {
    FinishSaveFlow(c, task.at<TaskGroup>());
    return;
  }
  const int32_t n = GetSaveEntrySize(c, task->entry_index);
  if (CopySaveEntry(c, task->entry_index, task.at<uint8_t>(offsetof(SaveReadTask, record)), n) == kContainerDone) {
    task->status = kEntryCopied;
    task->entry_size = uint32_t(n);
  } else {
    task->status = kEntryUnusable;
  }
  NextReadState(c, task, sym::SaveReadTask_CheckEntryState);
}

// The entry holds its body without the last four used bytes. A body
// length outside the summary and the whole body would hand the
// decompression a size reaching past the record.
void ReadCheckEntryState(GuestContext& c, gp<SaveReadTask> task) {
  ReportSaveStatus(task->result_out, task->status);
  if (task->status != kEntryCopied) {
    FailWith(c, task, kReadErrorText);
    return;
  }
  const SaveRecord& record = task->record;
  const uint32_t body_length = record.body.summary.body_length;
  const bool usable = record.record_version == kSaveFormatVersion &&
                      record.body.summary.body_version == kSaveFormatVersion &&
                      task->entry_size == body_length + kEntryOverBody && body_length >= sizeof(SaveSummary) &&
                      body_length <= kExpandedBodyLength;
  if (!usable) {
    ReportSaveStatus(task->result_out, kEntryUnusable);
    FailWith(c, task, kReadErrorText);
    return;
  }
  const uint32_t payload =
      ReadTaskWord(task, offsetof(SaveReadTask, record) + offsetof(SaveRecord, body) + offsetof(SaveBody, payload));
  // Only a stream whose header gives a save body's plain size can expand to
  // what the entry needs; any other claim is refused as one that expanded to
  // another size, before a buffer of the claimed size is made. (The
  // decompression itself serves the loader's data files too, of any size.)
  // The header lies inside the record even when the payload is shorter.
  const uint32_t claimed = gp<be<uint32_t>>(payload + uint32_t(offsetof(XMemStreamHeader, uncompressed_size)))->get();
  if (claimed != kUnpackedPayloadSize) {
    task->unpack_result = kEntryUnusable;
  } else if (const gp<Task> unpack = GuestNew<Task>(c, sizeof(CompressionTask)); unpack) {
    c.Call(sym::DecompressTask_DecompressTask, unpack, payload, body_length - uint32_t(sizeof(SaveSummary)),
           ReadTaskWord(task, offsetof(SaveReadTask, unpacked)), ReadTaskWord(task, offsetof(SaveReadTask, unpacked_size)),
           ReadTaskWord(task, offsetof(SaveReadTask, unpack_result)), kUnpackBudget);
    QueueTask(task.at<TaskGroup>(), unpack);
  } else {
    // Without room for the decompression the payload counts as one that
    // did not expand.
    task->unpack_result = kEntryUnusable;
  }
  NextReadState(c, task, sym::SaveReadTask_UnpackState);
}

void ReadUnpackState(GuestContext& c, gp<SaveReadTask> task) {
  if (task->unpack_result != 0 || task->unpacked_size != kUnpackedPayloadSize) {
    ReleaseUnpacked(c, task);
    ReportSaveStatus(task->result_out, kEntryUnusable);
    FailWith(c, task, kUnpackErrorText);
    return;
  }
  std::memcpy(task->record.body.payload, HostOf(task->unpacked), kUnpackedPayloadSize);
  task->record.body.summary.body_length = kExpandedBodyLength;
  ReleaseUnpacked(c, task);
  if (const uint32_t dest = task->dest_body; dest) std::memcpy(HostOf(dest), &task->record.body, kExpandedBodyLength);
  FinishSaveFlow(c, task.at<TaskGroup>());
}

XRT_GUEST_ROUTINE(sym::SaveReadTask_SaveReadTask, SaveReadTaskConstructor);
XRT_GUEST_ROUTINE(sym::SaveReadTask_Destructor, SaveReadTaskDestructor);
XRT_GUEST_ROUTINE(sym::SaveReadTask_DeletingDestructor, DeleteWithBody<SaveReadTaskDestructor>);
XRT_GUEST_ROUTINE(sym::SaveReadTask_Step, StepSaveReadTask);
XRT_GUEST_ROUTINE(sym::SaveReadTask_CopyEntryState, ReadCopyEntryState);
XRT_GUEST_ROUTINE(sym::SaveReadTask_CheckEntryState, ReadCheckEntryState);
XRT_GUEST_ROUTINE(sym::SaveReadTask_UnpackState, ReadUnpackState);

constexpr auto kSaveReadTaskTable = TaskGroupTable(sym::SaveReadTask_DeletingDestructor, sym::SaveReadTask_Step);
XRT_GUEST_DATA_FILLER(sym::SaveReadTask_vtable, FillRoutineTable<kSaveReadTaskTable>);

}  // namespace orvane::main_image
