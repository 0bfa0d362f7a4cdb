// Loading the save list: reads the save file into a fresh save container
// and fills the creator's 99 slot summaries, under a wait message that
// stays at least 45 frames. It is the only code that makes the container.
//
//   Life   SaveListLoadTask::SaveListLoadTask, SaveListLoadTask::~SaveListLoadTask,
//          SaveListLoadTask::Step
//   Steps  SaveListLoadTask::QuerySizeState, SaveListLoadTask::ReadFileState,
//          SaveListLoadTask::ParseState, SaveListLoadTask::CloseState

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/save/save_flows.h"
#include "generated/default/save/save_tasks.h"

namespace orvane::main_image {
namespace {

constexpr SaveTaskTexts kListTaskTexts{sym::SaveListLoadTask_FileNameHead, sym::SaveListLoadTask_FileNameTail,
                                       sym::SaveListLoadTask_DisplayName};
// The wait message: no button ends it, it shows the busy indicator and
// stays at least 45 frames.
constexpr uint32_t kWaitInput = 0;
constexpr uint32_t kWaitIndicator = 3;
constexpr uint32_t kWaitFrames = 45;
constexpr int32_t kReadDone = 1;
constexpr int32_t kFileUnusable = 3;
// A slot's summary is the entry's header and first 100 body bytes.
constexpr int32_t kSummaryBytes = 108;
constexpr int32_t kNoEntry = -1;

gp<GuestString> ListFileName(gp<SaveListLoadTask> task) {
  return task.at<GuestString>(offsetof(SaveListLoadTask, file_name));
}
gp<GuestString> ListDisplayName(gp<SaveListLoadTask> task) {
  return task.at<GuestString>(offsetof(SaveListLoadTask, display_name));
}
uint32_t ListStatusWord(gp<SaveListLoadTask> task) {
  return task.address() + uint32_t(offsetof(SaveListLoadTask, status));
}

void NextListState(GuestContext& c, gp<SaveListLoadTask> task, CodeSymbol state) {
  task->state_routine = c.Address(state);
}

// The first list load's container goes, with entries stored but not yet
// written. Without room for the new one there is no container, which the
// parse reports as a file it could not load.
void ReplaceSaveContainer(GuestContext& c) {
  const gp<be<uint32_t>> root = c.Data<be<uint32_t>>(sym::SaveContainerRoot);
  if (const gp<SaveContainer> old = TheSaveContainer(c); old) {
    DestroySaveContainer(c, old);
    GuestDelete(c, old.address());
    *root = 0;
  }
  if (const gp<SaveContainer> made = GuestNew<SaveContainer>(c, sizeof(SaveContainer)); made) {
    ConstructSaveContainer(c, made);
    *root = made.address();
  }
}

// One slot from its entry: the summary of a present entry of this format,
// an empty mark, or a damaged mark.
void FillSlot(GuestContext& c, gp<SaveListLoadTask> task, int32_t i, gp<SaveSummary> slot) {
  std::memset(&task->record, 0, kSaveRecordSize);
  const gp<uint8_t> record = task.at<uint8_t>(offsetof(SaveListLoadTask, record));
  const uint32_t r = CopySaveEntry(c, i, record, kSummaryBytes);
  if (r == kContainerDone && task->record.record_version == kSaveFormatVersion &&
      task->record.body.summary.body_version == kSaveFormatVersion) {
    std::memcpy(slot.get(), &task->record.body.summary, sizeof(SaveSummary));
  } else if (r == kContainerEmptyEntry) {
    slot->body_version = 0;
    slot->tag = uint32_t(kNoEntry);
  } else {
    slot->body_version = uint32_t(kNoEntry);
    slot->tag = uint32_t(kNoEntry);
  }
}

}  // namespace

gp<SaveListLoadTask> SaveListLoadTaskConstructor(GuestContext& c, gp<SaveListLoadTask> task, uint32_t summaries,
                                                 uint32_t result_out) {
  ConstructSaveTask(c, task.at<TaskGroup>(), sym::SaveListLoadTask_vtable);
  task->wait_widget = 0;
  task->file_buffer = 0;
  task->file_size = 0;
  task->summaries = summaries;
  task->result_out = result_out;
  MakeEmpty(ListFileName(task));
  MakeEmptyWide(ListDisplayName(task));

  ReplaceSaveContainer(c);
  std::memset(HostOf(summaries), 0, kSaveSlots * sizeof(SaveSummary));
  SelectSaveDataSlot(c);
  const gp<Task> wait = NewFlowTextWidget(c, sym::SaveListLoadTask_WaitKey, sym::SaveListLoadTask_WaitSection,
                                          kWaitInput, 0, kWaitIndicator);
  task->wait_widget = wait.address();
  if (wait) LinkAtTail(ParallelOf(task.at<TaskGroup>()), wait);
  NextListState(c, task, sym::SaveListLoadTask_QuerySizeState);
  return task;
}

void SaveListLoadTaskDestructor(GuestContext& c, gp<SaveListLoadTask> task) {
  task->group.task.vtable = c.Address(sym::SaveListLoadTask_vtable);
  if (task->file_buffer) GuestDeleteArray(c, task->file_buffer);
  DestroySaveTask(c, task.at<TaskGroup>(), ListFileName(task), ListDisplayName(task));
}

void StepSaveListLoadTask(GuestContext& c, gp<SaveListLoadTask> task) {
  if (const uint32_t state = task->state_routine; state) c.Call(state, task);
}

void QueryListSizeState(GuestContext& c, gp<SaveListLoadTask> task) {
  BuildSaveTaskNames(c, ListFileName(task), ListDisplayName(task), kListTaskTexts);
  QueueContainerSizeQuery(c, task.at<TaskGroup>(), ListFileName(task), ListDisplayName(task),
                          task.address() + uint32_t(offsetof(SaveListLoadTask, file_size)), ListStatusWord(task));
  NextListState(c, task, sym::SaveListLoadTask_ReadFileState);
}

// A file too large for the heap is one that could not be loaded.
void ReadListFileState(GuestContext& c, gp<SaveListLoadTask> task) {
  if (task->status != kReadDone) {
    ReportSaveStatus(task->result_out, task->status);
    FinishSaveFlow(c, task.at<TaskGroup>());
    return;
  }
  task->file_buffer = GuestNewArray(c, task->file_size).address();
  if (!task->file_buffer) {
    ReportSaveStatus(task->result_out, kFileUnusable);
    FinishSaveFlow(c, task.at<TaskGroup>());
    return;
  }
  QueueContainerRead(c, task.at<TaskGroup>(), ListFileName(task), ListDisplayName(task), task->file_buffer,
                     task->file_size, ListStatusWord(task));
  NextListState(c, task, sym::SaveListLoadTask_ParseState);
}

void ParseListState(GuestContext& c, gp<SaveListLoadTask> task) {
  ReportSaveStatus(task->result_out, task->status);
  if (task->status != kReadDone) {
    FinishSaveFlow(c, task.at<TaskGroup>());
    return;
  }
  if (!TheSaveContainer(c) ||
      LoadSaveContainer(c, gp<uint8_t>(task->file_buffer), int32_t(task->file_size.get())) != kContainerDone) {
    ReportSaveStatus(task->result_out, kFileUnusable);
    FinishSaveFlow(c, task.at<TaskGroup>());
    return;
  }
  const gp<SaveSummary> slots(task->summaries);
  for (int32_t i = 0; i < kSaveEntries; ++i) FillSlot(c, task, i, slots + i);
  NextListState(c, task, sym::SaveListLoadTask_CloseState);
}

void CloseListState(GuestContext& c, gp<SaveListLoadTask> task) {
  if (task->wait_widget &&
      c.Call<uint32_t>(sym::StateMachineTask_CheckAndAdvance, task->wait_widget.get(), kWaitFrames) == 0) {
    return;
  }
  task->wait_widget = 0;
  FinishSaveFlow(c, task.at<TaskGroup>());
}

XRT_GUEST_ROUTINE(sym::SaveListLoadTask_SaveListLoadTask, SaveListLoadTaskConstructor);
XRT_GUEST_ROUTINE(sym::SaveListLoadTask_Destructor, SaveListLoadTaskDestructor);
XRT_GUEST_ROUTINE(sym::SaveListLoadTask_DeletingDestructor, DeleteWithBody<SaveListLoadTaskDestructor>);
XRT_GUEST_ROUTINE(sym::SaveListLoadTask_Step, StepSaveListLoadTask);
XRT_GUEST_ROUTINE(sym::SaveListLoadTask_QuerySizeState, QueryListSizeState);
XRT_GUEST_ROUTINE(sym::SaveListLoadTask_ReadFileState, ReadListFileState);
XRT_GUEST_ROUTINE(sym::SaveListLoadTask_ParseState, ParseListState);
XRT_GUEST_ROUTINE(sym::SaveListLoadTask_CloseState, CloseListState);

constexpr auto kSaveListLoadTaskTable =
    TaskGroupTable(sym::SaveListLoadTask_DeletingDestructor, sym::SaveListLoadTask_Step);
XRT_GUEST_DATA_FILLER(sym::SaveListLoadTask_vtable, FillRoutineTable<kSaveListLoadTaskTable>);

}  // namespace orvane::main_image
