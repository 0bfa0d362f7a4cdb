// The data load task: construction and destruction, then its states in the
// order they run (Begin, Start, Check, Apply, Finish); and the deferred
// call task.

#include "generated/default/widgets/data_load_task.h"

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/frontend/text_lookup.h"
#include "generated/default/save/save_tasks.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/text_widget.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// The stored block is read with the save data's entry read: the block is a
// save body, the transfer argument the entry's index.
constexpr uint32_t kDataTransferTaskSize = sizeof(SaveReadTask);

void SetLoadState(GuestContext& c, gp<DataLoadTask> task, CodeSymbol state) {
  task->state_routine = c.Address(state);
}

void ReportLoad(gp<DataLoadTask> task, int32_t outcome) {
  if (const gp<be<int32_t>> out(task->result_out); out) *out = outcome;
}

}  // namespace

// The transfer result starts at 0, so a load that could not start reports
// a failure, not a word nothing wrote.
gp<DataLoadTask> DataLoadTaskConstructor(GuestContext& c, gp<DataLoadTask> task, uint32_t transfer_argument,
                                         uint32_t expected_key, uint32_t receiver, uint32_t result_out) {
  ConstructTaskGroup(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::DataLoadTask_vtable);
  task->transfer_argument = transfer_argument;
  task->expected_key = expected_key;
  task->receiver = receiver;
  task->result_out = result_out;
  task->block = 0;
  task->transfer_result = 0;
  SetLoadState(c, task, sym::DataLoadTask_Begin);
  return task;
}

void DataLoadTaskDestructor(GuestContext& c, gp<DataLoadTask> task) {
  task->group.task.vtable = c.Address(sym::DataLoadTask_vtable);
  if (const uint32_t block = task->block; block) {
    GuestDelete(c, block);
    task->block = 0;
  }
  DestroyGroupLists(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::Task_vtable);
}

void BeginDataLoad(GuestContext& c, gp<DataLoadTask> task) { SetLoadState(c, task, sym::DataLoadTask_Start); }

// The transfer fills the block while it sits in the queue. Without room for
// the block or the transfer nothing is read, and Check reports the failure.
void StartDataLoad(GuestContext& c, gp<DataLoadTask> task) {
  const uint32_t block = GuestNew(c, kEntryDataSize).address();
  if (block) {
    std::memset(HostOf(block), 0, kEntryDataSize);
    *gp<be<uint32_t>>(block + kEntryDataFormatOffset) = kEntryDataFormat;
  }
  task->block = block;
  const gp<Task> transfer = block ? GuestNew<Task>(c, kDataTransferTaskSize) : gp<Task>();
  if (transfer) {
    c.Call(sym::DataTransferTask_DataTransferTask, transfer, block, task->transfer_argument.get(),
           task.address() + uint32_t(offsetof(DataLoadTask, transfer_result)));
    QueueTask(task.at<TaskGroup>(), transfer);
  }
  SetLoadState(c, task, sym::DataLoadTask_Check);
}

// Runs once the transfer has gone; a block of another character or style
// is not applied. The creator steps the play on the word 1, so a block that
// was read but is not handed over reports that nothing was loaded rather
// than the transfer's 1.
void CheckDataLoad(GuestContext& c, gp<DataLoadTask> task) {
  const uint32_t block = task->block;
  const bool read = task->transfer_result == 1;
  const bool applies =
      read && block && gp<be<uint32_t>>(block + kEntryDataKeyOffset)->get() == task->expected_key.get();
  SetLoadState(c, task, applies ? sym::DataLoadTask_Apply : sym::DataLoadTask_Finish);
  ReportLoad(task, read && !applies ? kPlayDataNotLoaded : int32_t(task->transfer_result.get()));
}

// A rejected payload shows the failure message, which Finish waits for.
void ApplyDataLoad(GuestContext& c, gp<DataLoadTask> task) {
  const uint32_t accepted = c.CallVirtual<uint32_t>(gp<Task>(task->receiver), kReceiverSlotTakePlayData,
                                                    task->block.get() + kEntryDataPayloadOffset);
  if (accepted == 0) {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> text = frame.Alloc<GuestString>();
    MakeEmpty(text);
    LookUpTextInto(c, text, c.Address(sym::DataLoadTask_FailureKey), c.Address(sym::DataLoadTask_FailureSection));
    const gp<TextWidget> message = GuestNew<TextWidget>(c, sizeof(TextWidget));
    if (message) {
      TextWidgetConstructor(c, message, text, kTextWidgetAccept, 0, 0, 0);
      QueueTask(task.at<TaskGroup>(), message.at<Task>());
    } else {
      ReleaseString(c, text);
    }
    ReportLoad(task, kPlayDataRejected);
  }
  SetLoadState(c, task, sym::DataLoadTask_Finish);
}

// Ends the task through its own queue; without room for the callback the
// state runs again next update.
void FinishDataLoad(GuestContext& c, gp<DataLoadTask> task) {
  const gp<Task> end(c.Call<uint32_t>(sym::NewCallbackTask, task, c.Address(sym::Task_Finish)));
  QueueTask(task.at<TaskGroup>(), end);
}

// ---- The deferred call task -----------------------------------------------

void DeferredCallTaskDestructor(GuestContext& c, gp<DeferredCallTask> task) {
  task->group.task.vtable = c.Address(sym::DeferredCallTask_vtable);
  DestroyGroupLists(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::Task_vtable);
}

// Then rests until its owner deletes it.
void RunDeferredCall(GuestContext& c, gp<DeferredCallTask> task) {
  const gp<Task> target(task->target);
  c.CallVirtual(target, kDeferredSlotFirst, task->argument.get());
  c.CallVirtual(target, kDeferredSlotSecond, uint32_t{0}, uint32_t{0});
  task->state_routine = c.Address(sym::EmptyGuestFunction);
}

XRT_GUEST_ROUTINE(sym::DataLoadTask_DataLoadTask, DataLoadTaskConstructor);
XRT_GUEST_ROUTINE(sym::DataLoadTask_Destructor, DataLoadTaskDestructor);
XRT_GUEST_ROUTINE(sym::DataLoadTask_DeletingDestructor, DeleteWithBody<DataLoadTaskDestructor>);
XRT_GUEST_ROUTINE(sym::DataLoadTask_Begin, BeginDataLoad);
XRT_GUEST_ROUTINE(sym::DataLoadTask_Start, StartDataLoad);
XRT_GUEST_ROUTINE(sym::DataLoadTask_Check, CheckDataLoad);
XRT_GUEST_ROUTINE(sym::DataLoadTask_Apply, ApplyDataLoad);
XRT_GUEST_ROUTINE(sym::DataLoadTask_Finish, FinishDataLoad);
XRT_GUEST_ROUTINE(sym::DeferredCallTask_Destructor, DeferredCallTaskDestructor);
XRT_GUEST_ROUTINE(sym::DeferredCallTask_DeletingDestructor, DeleteWithBody<DeferredCallTaskDestructor>);
XRT_GUEST_ROUTINE(sym::DeferredCallTask_Run, RunDeferredCall);

constexpr auto kDataLoadTaskTable = TaskGroupTable(sym::DataLoadTask_DeletingDestructor, sym::RunStateRoutine);
constexpr auto kDeferredCallTaskTable = TaskGroupTable(sym::DeferredCallTask_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::DataLoadTask_vtable, FillRoutineTable<kDataLoadTaskTable>);
XRT_GUEST_DATA_FILLER(sym::DeferredCallTask_vtable, FillRoutineTable<kDeferredCallTaskTable>);

}  // namespace orvane::main_image
