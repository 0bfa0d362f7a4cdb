// The local ranking's work tasks: the player's own entries take the current
// gamer tag, and an occupied slot is overwritten only after a question.

#include <cstring>

#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/frontend/ranking_screens.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kGamerTagSize = 16;
constexpr uint32_t kOverwriteQuestionKind = 4;
// The save data code's state task that writes one slot.
constexpr uint32_t kRankingSaveTaskSize = 96;

void StartWorkTask(GuestContext& c, gp<StateMachineTask> task, DataSymbol table, CodeSymbol first_state) {
  c.Call(sym::TaskGroup_TaskGroup, task);
  task->group.task.vtable = c.Address(table);
  SetFlowState(c, task, first_state);
}

void NameFillCollect(GuestContext& c, gp<NameFillTask> task) {
  StackFrame frame(c.ctx, c.base, sizeof(uint64_t) + kGamerTagSize);
  const gp<be<uint64_t>> xuid = frame.Alloc<be<uint64_t>>();
  const gp<uint8_t> name = frame.Alloc<uint8_t>(kGamerTagSize);
  *xuid = 0;
  // The name starts zeroed past the game's two-byte start, so that no
  // stack bytes reach the table.
  std::memset(HostOf(name.address()), 0, kGamerTagSize);
  std::memcpy(HostOf(name.address()), HostOf(c.Address(sym::NameFillTask_NameStart)), 2);
  const uint32_t player = ActiveUser(c);
  const uint32_t xuid_status = c.Import<uint32_t>("XamUserGetXUID", player, xuid);
  const uint32_t name_status = c.Import<uint32_t>("XamUserGetName", player, name, kGamerTagSize);

  // Without the player's id and name, nothing is filled: the entries of
  // id 0 would otherwise all take whatever the buffer held.
  if (xuid_status == 0 && name_status == 0 && xuid->get() != 0) {
    for (uint32_t i = 0; i < kLocalRankingSlots; ++i) {
      const gp<LocalRankingRecord> record(task->records + i * uint32_t(sizeof(LocalRankingRecord)));
      if (record->kind != -1 && record->xuid == xuid->get()) {
        std::memcpy(record->gamer_tag, HostOf(name.address()), kGamerTagSize);
      }
    }
  }
  SetFlowState(c, task.at<StateMachineTask>(), sym::NameFillTask_Finish);
}

// Both tasks end the same way: deleted once everything queued has run.
void EndWorkTask(GuestContext& c, gp<StateMachineTask> task) { EndFlow(c, task); }

void PromptAsk(GuestContext& c, gp<PromptTask> task) {
  const gp<StateMachineTask> machine = task.at<StateMachineTask>();
  const gp<Task> question = NewFlowTextWidget(c, sym::PromptTask_QuestionKey, sym::PromptTask_QuestionSection,
                                              kOverwriteQuestionKind, task.address() + offsetof(PromptTask, answer), 0);
  // Without room for the question nothing is asked and nothing saved.
  if (!question) {
    SetFlowState(c, machine, sym::PromptTask_Finish);
    return;
  }
  QueueTask(machine.at<TaskGroup>(), question);
  SetFlowState(c, machine, sym::PromptTask_CheckAnswer);
}

void PromptCheckAnswer(GuestContext& c, gp<PromptTask> task) {
  SetFlowState(c, task.at<StateMachineTask>(), task->answer == 1 ? sym::PromptTask_Save : sym::PromptTask_Finish);
}

void PromptSave(GuestContext& c, gp<PromptTask> task) {
  const gp<StateMachineTask> machine = task.at<StateMachineTask>();
  const gp<Task> save = NewFlowStep(c, kRankingSaveTaskSize, sym::RankingSaveTask_RankingSaveTask, task->slot.get(),
                                    task.address() + offsetof(PromptTask, answer));
  // Without room for the save the yes would be reported as its result:
  // the screen's word keeps the pending mark instead.
  if (!save) {
    SetFlowState(c, machine, sym::PromptTask_Finish);
    return;
  }
  QueueTask(machine.at<TaskGroup>(), save);
  SetFlowState(c, machine, sym::PromptTask_Report);
}

void PromptReport(GuestContext& c, gp<PromptTask> task) {
  if (const gp<be<int32_t>> result(task->result); result) *result = task->answer.get();
  SetFlowState(c, task.at<StateMachineTask>(), sym::PromptTask_Finish);
}

}  // namespace

gp<NameFillTask> NameFillTaskConstructor(GuestContext& c, gp<NameFillTask> task, uint32_t records) {
  StartWorkTask(c, task.at<StateMachineTask>(), sym::NameFillTask_vtable, sym::NameFillTask_Collect);
  task->records = records;
  return task;
}

gp<PromptTask> PromptTaskConstructor(GuestContext& c, gp<PromptTask> task, int32_t slot, uint32_t result) {
  StartWorkTask(c, task.at<StateMachineTask>(), sym::PromptTask_vtable, sym::PromptTask_Ask);
  task->slot = slot;
  task->result = result;
  if (const gp<be<int32_t>> word(result); word) *word = kPromptPending;
  return task;
}

// Both tasks take down their task group alone: the children of both lists
// go, the object is left a plain task.
void DestroyWorkTask(GuestContext& c, gp<StateMachineTask> task, DataSymbol table) {
  task->group.task.vtable = c.Address(table);
  DestroyGroupLists(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::Task_vtable);
}

void NameFillTaskDestructor(GuestContext& c, gp<NameFillTask> task) {
  DestroyWorkTask(c, task.at<StateMachineTask>(), sym::NameFillTask_vtable);
}
void PromptTaskDestructor(GuestContext& c, gp<PromptTask> task) {
  DestroyWorkTask(c, task.at<StateMachineTask>(), sym::PromptTask_vtable);
}

XRT_GUEST_ROUTINE(sym::NameFillTask_NameFillTask, NameFillTaskConstructor);
XRT_GUEST_ROUTINE(sym::NameFillTask_Destructor, NameFillTaskDestructor);
XRT_GUEST_ROUTINE(sym::NameFillTask_DeletingDestructor, DeleteWithBody<NameFillTaskDestructor>);
XRT_GUEST_ROUTINE(sym::PromptTask_DeletingDestructor, DeleteWithBody<PromptTaskDestructor>);
XRT_GUEST_ROUTINE(sym::NameFillTask_Collect, NameFillCollect);
XRT_GUEST_ROUTINE(sym::NameFillTask_Finish, EndWorkTask);
XRT_GUEST_ROUTINE(sym::PromptTask_PromptTask, PromptTaskConstructor);
XRT_GUEST_ROUTINE(sym::PromptTask_Ask, PromptAsk);
XRT_GUEST_ROUTINE(sym::PromptTask_CheckAnswer, PromptCheckAnswer);
XRT_GUEST_ROUTINE(sym::PromptTask_Save, PromptSave);
XRT_GUEST_ROUTINE(sym::PromptTask_Report, PromptReport);

constexpr auto kNameFillTaskTable = TaskGroupTable(sym::NameFillTask_DeletingDestructor, sym::RunStateRoutine);
constexpr auto kPromptTaskTable = TaskGroupTable(sym::PromptTask_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::NameFillTask_vtable, FillRoutineTable<kNameFillTaskTable>);
XRT_GUEST_DATA_FILLER(sym::PromptTask_vtable, FillRoutineTable<kPromptTaskTable>);

}  // namespace orvane::main_image
