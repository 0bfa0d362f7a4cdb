// Suspending and resuming the draw-task types' own priority tasks through the
// handles their creators keep. A handle word of 0 (the instance was never
// made, or its words were cleared) or a handle no longer in the manager's
// list changes nothing; only the first task with the handle is changed.
#include "generated/module/enemies/own_tasks.h"

namespace orvane::module {
namespace {

constexpr uint32_t kOwnTaskSuspended = 0;
constexpr uint32_t kOwnTaskRunning = 1;

void SetOwnTaskState(GuestContext& c, gp<TaskManager> manager, DataSymbol handle, uint32_t state) {
  SetTaskStateByHandle(c, manager, Word(c, handle), state);
}

}  // namespace

void SuspendType1a1OverlayTask(GuestContext& c, gp<TaskManager> manager) {
  SetOwnTaskState(c, manager, sym::Type1a1OverlayTaskHandle, kOwnTaskSuspended);
}

void SetOwnTaskStateA(GuestContext& c, gp<TaskManager> manager, uint32_t state) {
  SetOwnTaskState(c, manager, sym::Type1a1BaseTaskHandle, state);
}

void SuspendType1a8OverlayTask(GuestContext& c, gp<TaskManager> manager) {
  SetOwnTaskState(c, manager, sym::Type1a8OverlayTaskHandle, kOwnTaskSuspended);
}

void ResumeType1a8OverlayTask(GuestContext& c, gp<TaskManager> manager) {
  SetOwnTaskState(c, manager, sym::Type1a8OverlayTaskHandle, kOwnTaskRunning);
}

void SuspendType1a8BaseTask(GuestContext& c, gp<TaskManager> manager) {
  SetOwnTaskState(c, manager, sym::Type1a8BaseTaskHandle, kOwnTaskSuspended);
}

void SuspendType1a11OverlayTask(GuestContext& c, gp<TaskManager> manager) {
  SetOwnTaskState(c, manager, sym::Type1a11OverlayTaskHandle, kOwnTaskSuspended);
}

void ResumeType1a11OverlayTask(GuestContext& c, gp<TaskManager> manager) {
  SetOwnTaskState(c, manager, sym::Type1a11OverlayTaskHandle, kOwnTaskRunning);
}

void SetOwnTaskStateB(GuestContext& c, gp<TaskManager> manager) {
  SetOwnTaskState(c, manager, sym::Type1a11BaseTaskHandle, kOwnTaskSuspended);
}

XRT_GUEST_ROUTINE(sym::SuspendType1a1OverlayTask, SuspendType1a1OverlayTask);
XRT_GUEST_ROUTINE(sym::SetOwnTaskStateA, SetOwnTaskStateA);
XRT_GUEST_ROUTINE(sym::SuspendType1a8OverlayTask, SuspendType1a8OverlayTask);
XRT_GUEST_ROUTINE(sym::ResumeType1a8OverlayTask, ResumeType1a8OverlayTask);
XRT_GUEST_ROUTINE(sym::SuspendType1a8BaseTask, SuspendType1a8BaseTask);
XRT_GUEST_ROUTINE(sym::SuspendType1a11OverlayTask, SuspendType1a11OverlayTask);
XRT_GUEST_ROUTINE(sym::ResumeType1a11OverlayTask, ResumeType1a11OverlayTask);
XRT_GUEST_ROUTINE(sym::SetOwnTaskStateB, SetOwnTaskStateB);

}  // namespace orvane::module
