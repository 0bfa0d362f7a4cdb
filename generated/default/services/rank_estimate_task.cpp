// The rank estimate: asks the online service which rank a rating would
// reach on one leaderboard, and tells its creator the rank and whether it
// lies within the first 20. A cancelled query keeps polling until the
// system has let it go.
//
//   Life     RankEstimateTask::RankEstimateTask, ::~RankEstimateTask
//   Steps    RankEstimateTask::Start, ::Poll, ::Finish

#include "generated/default/services/rank_estimate_task.h"

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/services/overlapped_task.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kRankLimit = 20;
constexpr uint32_t kWaitTime = 120;

uint32_t AddressOf(gp<RankEstimateTask> task, size_t offset) { return task.address() + uint32_t(offset); }

void Next(GuestContext& c, gp<RankEstimateTask> task, CodeSymbol state) {
  NextState(c, task.at<StateMachineTask>(), state);
}

void DropResults(GuestContext& c, gp<RankEstimateTask> task) {
  if (task->results_buffer.get()) {
    GuestDeleteArray(c, task->results_buffer.address());
    task->results_buffer = gp<RankResults>();
  }
  task->results = gp<RankResults>();
}

gp<RankEstimateTask> RankEstimateTaskConstructor(GuestContext& c, gp<RankEstimateTask> task, uint32_t view_id,
                                                 uint64_t rating, gp<be<uint32_t>> in_top_out,
                                                 gp<be<uint32_t>> rank_out, gp<be<uint32_t>> done_flag) {
  StartOverlappedTask(c, task.at<StateMachineTask>(), sym::RankEstimateTask_vtable);
  task->wait_widget = gp<Task>();
  task->view_id = view_id;
  task->rating = rating;
  task->in_top_out = in_top_out;
  task->rank_out = rank_out;
  task->done_flag = done_flag;
  *in_top_out = 0;
  if (rank_out) *rank_out = 0;
  if (done_flag) *done_flag = 0;
  task->rank_limit = kRankLimit;
  task->results = gp<RankResults>();
  task->results_buffer = gp<RankResults>();
  task->overlapped = Overlapped{};
  Next(c, task, sym::RankEstimateTask_Start);
  return task;
}

// The query's own result is not looked at: one that did not start leaves
// the zeroed results, and the poll delivers nothing. Without room for the
// results there is nothing to ask for, and the task ends the same way.
void StartRankEstimate(GuestContext& c, gp<RankEstimateTask> task) {
  task->request_view = task->view_id;
  task->request_rating = task->rating;
  if (!task->results_buffer.get()) task->results_buffer = GuestNewArray<RankResults>(c, sizeof(RankResults));
  if (!task->results_buffer.get()) {
    Next(c, task, sym::RankEstimateTask_Finish);
    return;
  }
  std::memset(HostOf(task->results_buffer.address()), 0, sizeof(RankResults));

  task->overlapped = Overlapped{};
  task->results = task->results_buffer;
  c.Import("XUserEstimateRankForRating", uint32_t{1}, AddressOf(task, offsetof(RankEstimateTask, request_view)),
           uint32_t(sizeof(RankResults)), task->results_buffer.address(),
           AddressOf(task, offsetof(RankEstimateTask, overlapped)));

  task->wait_widget = AppendWaitText(c, task.at<StateMachineTask>(), sym::RankEstimateWaitKey,
                                     sym::RankEstimateWaitSection,
                                     AddressOf(task, offsetof(RankEstimateTask, wait_result)), kWaitTime);
  Next(c, task, sym::RankEstimateTask_Poll);
}

// A cancel drops the results first and then waits, like any other query,
// for the system to leave the pending state. The wait text stays until the
// task goes.
void PollRankEstimate(GuestContext& c, gp<RankEstimateTask> task) {
  const uint32_t overlapped = AddressOf(task, offsetof(RankEstimateTask, overlapped));
  if (task->wait_widget.get() && task->wait_result == kWaitCancelled) {
    task->wait_widget = gp<Task>();
    c.Import("XCancelOverlapped", overlapped);
    DropResults(c, task);
    if (task->done_flag.get()) *task->done_flag.get() = 1;
  }

  if (task->overlapped.result == kCallPending) return;

  StackFrame frame(c.ctx, c.base, 4);
  const gp<be<uint32_t>> length = frame.Alloc<be<uint32_t>>(1, 4);
  if (c.Import<uint32_t>("XGetOverlappedResult", overlapped, length.address(), uint32_t{0}) != 0) {
    DropResults(c, task);
  }

  const gp<RankResults> results = task->results;
  if (results && results->ranks.get()) {
    const uint32_t rank = *results->ranks.get();
    if (task->rank_out.get()) *task->rank_out.get() = rank;
    if (rank <= task->rank_limit) *task->in_top_out.get() = 1;
  }
  Next(c, task, sym::RankEstimateTask_Finish);
}

void FinishRankEstimate(GuestContext& c, gp<RankEstimateTask> task) {
  FinishOverlappedTask(c, task.at<StateMachineTask>());
}

void RankEstimateTaskDestructor(GuestContext& c, gp<RankEstimateTask> task) {
  task->machine.group.task.vtable = c.Address(sym::RankEstimateTask_vtable);
  CancelPendingCall(c, task.at<Overlapped>(offsetof(RankEstimateTask, overlapped)), task->wait_widget);
  DropResults(c, task);
  DestroyOverlappedTask(c, task.at<StateMachineTask>());
}

}  // namespace

XRT_GUEST_ROUTINE(sym::RankEstimateTask_RankEstimateTask, RankEstimateTaskConstructor);
XRT_GUEST_ROUTINE(sym::RankEstimateTask_Start, StartRankEstimate);
XRT_GUEST_ROUTINE(sym::RankEstimateTask_Poll, PollRankEstimate);
XRT_GUEST_ROUTINE(sym::RankEstimateTask_Finish, FinishRankEstimate);
XRT_GUEST_ROUTINE(sym::RankEstimateTask_Destructor, RankEstimateTaskDestructor);
XRT_GUEST_ROUTINE(sym::RankEstimateTask_DeletingDestructor, DeleteWithBody<RankEstimateTaskDestructor>);

constexpr auto kRankEstimateTaskTable = TaskGroupTable(sym::RankEstimateTask_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::RankEstimateTask_vtable, FillRoutineTable<kRankEstimateTaskTable>);

}  // namespace orvane::main_image
