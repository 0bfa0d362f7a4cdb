// The overlapped online tasks' shared steps: wait text, finish, and the
// destructor's cancel and teardown.

#include "generated/default/services/overlapped_task.h"

#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/frontend/leaderboard_flows.h"

namespace orvane::main_image {
namespace {

// Steps that a state-machine task calls over its life. The start gives it its lists and virtual
// table, the wait text joins the second list, the finish queues a callback on the first, and the
// teardown destroys both.
constexpr uint32_t kWaitForCancel = 3;
constexpr uint32_t kWaitTextStyle = 1;

}  // namespace

void StartOverlappedTask(GuestContext& c, gp<StateMachineTask> task, DataSymbol vtable) {
  ConstructTaskGroup(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(vtable);
}

gp<Task> AppendWaitText(GuestContext& c, gp<StateMachineTask> task, DataSymbol key, DataSymbol section,
                        uint32_t answer, uint32_t time) {
  const gp<Task> text = NewFlowTextWidget(c, key, section, kWaitForCancel, answer, kWaitTextStyle, time);
  if (text) LinkAtTail(ParallelOf(task.at<TaskGroup>()), text);
  return text;
}

void FinishOverlappedTask(GuestContext& c, gp<StateMachineTask> task) {
  QueueTask(task.at<TaskGroup>(), NewCallback(c, task.address(), sym::SetStateDelete));
}

void CancelPendingCall(GuestContext& c, gp<Overlapped> overlapped, gp<Task> wait_text) {
  // Any other result means that no call is in flight, so the text and the system are left alone
  // and a destructor can call this without a check.
  if (overlapped->result != kCallPending) return;
  if (wait_text) c.Call<uint32_t>(sym::StateMachineTask_CheckAndAdvance, wait_text, uint32_t{0});
  c.Import("XCancelOverlapped", overlapped.address());
}

void DestroyOverlappedTask(GuestContext& c, gp<StateMachineTask> task) {
  // CancelPendingCall has to run before this, because it calls into the wait text, which goes with
  // the second list here.
  DestroyGroupLists(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::Task_vtable);
}

}  // namespace orvane::main_image
