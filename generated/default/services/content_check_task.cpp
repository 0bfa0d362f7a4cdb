// The content check: after the content loaders were rebuilt it waits for
// both to settle under a wait notice, tells the player about each package
// that failed to open, one notice after the other, and then notes in the
// save data which packages are present.
//
//   Life   ContentCheckTask::ContentCheckTask, ContentCheckTask::~ContentCheckTask
//   Steps  AwaitContentLoaders, ReportFirstContent, ReportSecondContent,
//          FinishContentCheck

#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/services/services_root.h"

namespace orvane::main_image {
namespace {

// Text widget input kinds: no button ends the wait notice, the accept
// button closes a failure notice.
constexpr uint32_t kNoButton = 0;
constexpr uint32_t kNoticeButton = 2;
constexpr uint32_t kBusyIndicator = 3;
constexpr uint32_t kNoIndicator = 0;
// Frames the wait notice stays up at least.
constexpr uint32_t kWaitNoticeFrames = 60;

void NextStep(GuestContext& c, gp<ContentCheckTask> task, CodeSymbol step) { task->state_routine = c.Address(step); }

// A failure notice for a package whose opening failed; a loader missing
// altogether counts as absent, never as failed.
void ReportFailedContent(GuestContext& c, gp<ContentCheckTask> task, uint32_t index, DataSymbol key,
                         DataSymbol section) {
  const gp<ContentPackageLoader> loader = ContentLoader(c, index);
  if (!loader || loader->result != kContentFailed) return;
  const gp<Task> notice = NewFlowTextWidget(c, key, section, kNoticeButton, 0, kNoIndicator);
  QueueTask(task.at<TaskGroup>(), notice);
}

}  // namespace

gp<ContentCheckTask> ContentCheckTaskConstructor(GuestContext& c, gp<ContentCheckTask> task) {
  ConstructTaskGroup(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::ContentCheckTask_vtable);
  task->wait_notice = 0;
  if (ActiveUser(c) >= kNoUser) {
    NextStep(c, task, sym::FinishContentCheck);
    return task;
  }
  const gp<Task> notice = NewFlowTextWidget(c, sym::ContentWaitKey, sym::ContentWaitSection, kNoButton, 0,
                                            kBusyIndicator);
  task->wait_notice = notice.address();
  if (notice) LinkAtTail(ParallelOf(task.at<TaskGroup>()), notice);
  NextStep(c, task, sym::AwaitContentLoaders);
  return task;
}

void AwaitContentLoaders(GuestContext& c, gp<ContentCheckTask> task) {
  if (ContentLoadersSettled(c) == 1) NextStep(c, task, sym::ReportFirstContent);
}

void ReportFirstContent(GuestContext& c, gp<ContentCheckTask> task) {
  ReportFailedContent(c, task, 0, sym::FirstContentFailedKey, sym::FirstContentFailedSection);
  NextStep(c, task, sym::ReportSecondContent);
}

void ReportSecondContent(GuestContext& c, gp<ContentCheckTask> task) {
  ReportFailedContent(c, task, 1, sym::SecondContentFailedKey, sym::SecondContentFailedSection);
  NextStep(c, task, sym::FinishContentCheck);
}

// Without room for the finishing callback the step runs again next frame.
void FinishContentCheck(GuestContext& c, gp<ContentCheckTask> task) {
  if (task->wait_notice &&
      c.Call<uint32_t>(sym::StateMachineTask_CheckAndAdvance, task->wait_notice.get(), kWaitNoticeFrames) == 0) {
    return;
  }
  task->wait_notice = 0;
  uint32_t present = 0;
  for (uint32_t i = 0; i < kContentLoaders; ++i) {
    if (ContentLoaderState(c, i) == kContentPresent) present |= 1u << i;
  }
  TheSaveData(c)->content_present = present;
  if (const gp<Task> end = NewCallback(c, task.address(), sym::DeleteTargetRoutine)) {
    LinkAtTail(SequenceOf(task.at<TaskGroup>()), end);
  }
}

void ContentCheckTaskDestructor(GuestContext& c, gp<ContentCheckTask> task) {
  task->group.task.vtable = c.Address(sym::ContentCheckTask_vtable);
  DestroyGroupLists(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::Task_vtable);
}

XRT_GUEST_ROUTINE(sym::ContentCheckTask_ContentCheckTask, ContentCheckTaskConstructor);
XRT_GUEST_ROUTINE(sym::ContentCheckTask_Destructor, ContentCheckTaskDestructor);
XRT_GUEST_ROUTINE(sym::ContentCheckTask_DeletingDestructor, DeleteWithBody<ContentCheckTaskDestructor>);
XRT_GUEST_ROUTINE(sym::AwaitContentLoaders, AwaitContentLoaders);
XRT_GUEST_ROUTINE(sym::ReportFirstContent, ReportFirstContent);
XRT_GUEST_ROUTINE(sym::ReportSecondContent, ReportSecondContent);
XRT_GUEST_ROUTINE(sym::FinishContentCheck, FinishContentCheck);

constexpr auto kContentCheckTaskTable = TaskGroupTable(sym::ContentCheckTask_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::ContentCheckTask_vtable, FillRoutineTable<kContentCheckTaskTable>);

}  // namespace orvane::main_image
