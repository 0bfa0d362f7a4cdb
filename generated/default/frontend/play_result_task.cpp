// The play-result task's life and the steps every stage shares:
//   Life       construction (the play data block and its header), destruction
//   Messages   the text widgets the stages show, EndAfterMessage, Finish
//   Watch      the online watch in the task's second list

#include "generated/default/frontend/play_result_task.h"

#include <array>
#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/frontend/text_lookup.h"
#include "generated/default/save/save_container.h"
#include "generated/default/services/console_parts.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/text_widget.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

namespace {

// The play values the header repeats, by their offsets in the play data.
constexpr std::array<uint32_t, 6> kHeaderPlayValues = {8, 16, 24, 40, 48, 56};

// The header's user fields (name and XUID of the active user, when there
// is one; the local time always) come from the save data's header fill,
// which also fills a scratch image of a save record that is freed at once.
// Without room for the scratch image the fill stamps nothing and the
// fields stay zero.
void FillBlockUser(GuestContext& c, gp<PlayDataBlockHeader> header) {
  const uint32_t scratch = GuestNew(c, kSaveRecordSize).address();
  c.Call(sym::FillSaveHeader, scratch, header);
  GuestDelete(c, scratch);
}

gp<OnlineWatchTask> OnlineWatchTaskConstructor(GuestContext& c, gp<OnlineWatchTask> watch, uint32_t owner);

}  // namespace

void SelectStep(GuestContext& c, gp<PlayResultTask> task, CodeSymbol step) { task->state_routine = c.Address(step); }

uint32_t StagePlayData(GuestContext& c, gp<PlayResultTask> task) {
  return c.CallVirtual<uint32_t>(gp<Task>(task->stage), kStageSlotPlayData);
}

// ---- Life -----------------------------------------------------------------

// Without room for the play data block the task still brings the results
// into the game record; the packing step then ends it.
gp<PlayResultTask> PlayResultTaskConstructor(GuestContext& c, gp<PlayResultTask> task, uint32_t character_index,
                                             uint32_t stage) {
  ConstructTaskGroup(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::PlayResultTask_vtable);
  task->character_index = character_index;
  task->stage = stage;
  task->data_block = 0;
  for (uint32_t board = 0; board < kResultBoards; ++board) ConstructVector(c, BoardRows(task, board));
  task->packed_data = 0;
  task->online_active = 0;

  const gp<PlayDataBlockHeader> header = GuestNew<PlayDataBlockHeader>(c, kPlayDataBlockSize);
  if (header) {
    std::memset(HostOf(header.address()), 0, kPlayDataBlockSize);
    header->format = kDataBlockFormat;
    task->data_block = header.address();
    header->character_index = character_index;

    // A stage without play data leaves the payload and its values zero.
    if (const uint32_t play_data = StagePlayData(c, task); play_data) {
      std::memcpy(HostOf(header.address() + kPlayDataHeaderSize), HostOf(play_data), kPlayDataSize);
      for (size_t i = 0; i < kHeaderPlayValues.size(); ++i) {
        header->play_values[i] = gp<be<uint64_t>>(play_data + kHeaderPlayValues[i])->get();
      }
    }
    task->data_length = kPlayDataBlockSize;
    FillBlockUser(c, header);
  }

  // The watch runs every frame, whatever the step.
  const gp<OnlineWatchTask> watch = GuestNew<OnlineWatchTask>(c, sizeof(OnlineWatchTask));
  if (watch) {
    OnlineWatchTaskConstructor(c, watch, task.address());
    LinkAtTail(ParallelOf(task.at<TaskGroup>()), watch.at<Task>());
  }
  SelectStep(c, task, sym::PlayResultTask_UpdateGameRecord);
  return task;
}

void PlayResultTaskDestructor(GuestContext& c, gp<PlayResultTask> task) {
  task->group.task.vtable = c.Address(sym::PlayResultTask_vtable);
  if (const uint32_t block = task->data_block; block) GuestDelete(c, block);
  if (const uint32_t packed = task->packed_data; packed) GuestDeleteArray(c, packed);
  for (uint32_t board = kResultBoards; board-- > 0;) {
    const gp<GuestVector> rows = BoardRows(task, board);
    ClearListItemRecords(c, rows);
    DestroyVector(c, rows);
  }
  DestroyGroupLists(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::Task_vtable);
}

// ---- Messages -------------------------------------------------------------

void LookUpResultText(GuestContext& c, gp<GuestString> out, ResultText text) {
  const ResultTextKeys& keys = kResultTexts[size_t(text)];
  LookUpTextInto(c, out, c.Address(keys.key), c.Address(keys.section));
}

// A question whose widget could not be made answers "back", so the step
// after it neither waits for an answer nor takes one left from before.
void ShowResultText(GuestContext& c, gp<PlayResultTask> task, gp<GuestString> text, uint32_t input_kind,
                    uint32_t result_out) {
  const gp<TextWidget> widget = GuestNew<TextWidget>(c, sizeof(TextWidget));
  if (!widget) {
    ReleaseString(c, text);
    if (input_kind == kTextWidgetQuestion && result_out) *gp<be<int32_t>>(result_out) = kTextWidgetBackedOut;
    return;
  }
  TextWidgetConstructor(c, widget, text, input_kind, result_out, 0, 0);
  QueueTask(task.at<TaskGroup>(), widget.at<Task>());
}

void ShowResultMessage(GuestContext& c, gp<PlayResultTask> task, ResultText text, uint32_t input_kind,
                       uint32_t result_out, CodeSymbol next) {
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> message = frame.Alloc<GuestString>();
  MakeEmpty(message);
  LookUpResultText(c, message, text);
  ShowResultText(c, task, message, input_kind, result_out);
  SelectStep(c, task, next);
}

void AskRetryFrom(GuestContext& c, gp<PlayResultTask> task, CodeSymbol from) {
  task->return_state = c.Address(from);
  SelectStep(c, task, sym::PlayResultTask_AskRetry);
}

void AskSave(GuestContext& c, gp<PlayResultTask> task) {
  ShowResultMessage(c, task, ResultText::kSaveQuestion, kTextWidgetQuestion,
                    ResultField(task, offsetof(PlayResultTask, answer)), sym::PlayResultTask_OpenSaveTarget);
}

void AskSaveRetry(GuestContext& c, gp<PlayResultTask> task) {
  ShowResultMessage(c, task, ResultText::kSaveRetry, kTextWidgetQuestion,
                    ResultField(task, offsetof(PlayResultTask, question_answer)), sym::PlayResultTask_CheckSaveRetry);
}

void CheckUpload(GuestContext& c, gp<PlayResultTask> task) {
  if (task->answer == kTextWidgetAccepted) {
    SelectStep(c, task, sym::PlayResultTask_ReadBoards);
    return;
  }
  ShowResultMessage(c, task, ResultText::kUploadDeclined, kTextWidgetAccept, 0, sym::PlayResultTask_EndAfterMessage);
}

void AnnounceUpload(GuestContext& c, gp<PlayResultTask> task) {
  ShowResultMessage(c, task, task->needs_write[0] ? ResultText::kAnnounceFirst : ResultText::kAnnounceSecond,
                    kTextWidgetAccept, ResultField(task, offsetof(PlayResultTask, answer)),
                    sym::PlayResultTask_AfterAnnounce);
}

void AskAttach(GuestContext& c, gp<PlayResultTask> task) {
  ShowResultMessage(c, task, task->needs_attachment[0] ? ResultText::kAttachFirst : ResultText::kAttachSecond,
                    kTextWidgetQuestion, ResultField(task, offsetof(PlayResultTask, answer)),
                    sym::PlayResultTask_CheckAttach);
}

// Declining the play data ends the task without writing any score.
void CheckAttach(GuestContext& c, gp<PlayResultTask> task) {
  if (task->answer == kTextWidgetAccepted) {
    SelectStep(c, task, sym::PlayResultTask_BeginAttachments);
    return;
  }
  ShowResultMessage(c, task, ResultText::kAttachDeclined, kTextWidgetAccept, 0, sym::PlayResultTask_EndAfterMessage);
}

void ReportUploaded(GuestContext& c, gp<PlayResultTask> task) {
  task->online_active = 0;
  ShowResultMessage(c, task, ResultText::kUploaded, kTextWidgetAccept, 0, sym::PlayResultTask_EndAfterMessage);
}

void ReportNotBetter(GuestContext& c, gp<PlayResultTask> task) {
  ShowResultMessage(c, task, ResultText::kNotBetter, kTextWidgetAccept,
                    ResultField(task, offsetof(PlayResultTask, answer)), sym::PlayResultTask_EndAfterMessage);
}

void ReportNotSignedIn(GuestContext& c, gp<PlayResultTask> task) {
  ShowResultMessage(c, task, ResultText::kNotSignedIn, kTextWidgetAccept, 0, sym::PlayResultTask_AskRetry);
  task->return_state = c.Address(sym::PlayResultTask_ReadBoards);
}

void ReportConnectionLost(GuestContext& c, gp<PlayResultTask> task) {
  task->online_active = 0;
  ShowResultMessage(c, task, ResultText::kConnectionLost, kTextWidgetAccept, 0, sym::PlayResultTask_AskRetry);
  task->return_state = c.Address(sym::PlayResultTask_ReadBoards);
}

void AskRetry(GuestContext& c, gp<PlayResultTask> task) {
  ShowResultMessage(c, task, ResultText::kRetryQuestion, kTextWidgetQuestion,
                    ResultField(task, offsetof(PlayResultTask, question_answer)), sym::PlayResultTask_CheckRetry);
}

void CheckRetry(GuestContext& c, gp<PlayResultTask> task) {
  if (task->question_answer == kTextWidgetAccepted) {
    task->state_routine = task->return_state.get();
    return;
  }
  ShowResultMessage(c, task, ResultText::kGivingUp, kTextWidgetAccept, 0, sym::PlayResultTask_Finish);
}

// Runs once the message before it has been acknowledged.
void EndAfterMessage(GuestContext& c, gp<PlayResultTask> task) { SelectStep(c, task, sym::PlayResultTask_Finish); }

// The task ends through its own queue; without room for the callback the
// step runs again next update.
void FinishPlayResult(GuestContext& c, gp<PlayResultTask> task) {
  const gp<Task> end(c.Call<uint32_t>(sym::NewCallbackTask, task, c.Address(sym::Task_Finish)));
  QueueTask(task.at<TaskGroup>(), end);
}

// ---- Watch ----------------------------------------------------------------

namespace {

gp<OnlineWatchTask> OnlineWatchTaskConstructor(GuestContext& c, gp<OnlineWatchTask> watch, uint32_t owner) {
  ConstructTaskGroup(c, watch.at<TaskGroup>());
  watch->group.task.vtable = c.Address(sym::OnlineWatchTask_vtable);
  watch->owner = owner;
  watch->seen_online = 1;
  return watch;
}

}  // namespace

void OnlineWatchTaskDestructor(GuestContext& c, gp<OnlineWatchTask> watch) {
  watch->group.task.vtable = c.Address(sym::OnlineWatchTask_vtable);
  DestroyGroupLists(c, watch.at<TaskGroup>());
  watch->group.task.vtable = c.Address(sym::Task_vtable);
}

// The online request watcher's step: while the leaderboard steps talk to
// the service (the task is the online screen the watch watches), a service
// that can no longer be used ends whatever runs (the workers cancel their
// calls as they go) and sends the task to the message that fits, its first
// error state (not signed in) or its second (connection lost).
void CheckOnlineWatch(GuestContext& c, gp<OnlineWatchTask> watch) {
  const gp<PlayResultTask> owner(watch->owner);
  if (!owner || !owner->online_active) return;

  // The online-state test takes the services' system status, as the
  // online screens' and the ranking menu's watchers hand it; the online
  // features count as lost without the status or the storage device part.
  const gp<SystemStatus> status = TheSystemStatus(c);
  const bool lost = !status || c.Call<uint32_t>(sym::SystemVersion_IsSupported, status) != 0 || !StorageDeviceObject(c);
  if (!lost) {
    if (ActiveUserSignedIn(c)) watch->seen_online = 1;
    return;
  }
  owner->online_active = 0;
  c.Call(sym::TaskList_DeleteAll, SequenceOf(owner.at<TaskGroup>()));
  SelectStep(c, owner, watch->seen_online ? sym::PlayResultTask_ReportConnectionLost
                                          : sym::PlayResultTask_ReportNotSignedIn);
}

XRT_GUEST_ROUTINE(sym::PlayResultTask_PlayResultTask, PlayResultTaskConstructor);
XRT_GUEST_ROUTINE(sym::PlayResultTask_Destructor, PlayResultTaskDestructor);
XRT_GUEST_ROUTINE(sym::PlayResultTask_DeletingDestructor, DeleteWithBody<PlayResultTaskDestructor>);
XRT_GUEST_ROUTINE(sym::PlayResultTask_AskSave, AskSave);
XRT_GUEST_ROUTINE(sym::PlayResultTask_AskSaveRetry, AskSaveRetry);
XRT_GUEST_ROUTINE(sym::PlayResultTask_CheckUpload, CheckUpload);
XRT_GUEST_ROUTINE(sym::PlayResultTask_AnnounceUpload, AnnounceUpload);
XRT_GUEST_ROUTINE(sym::PlayResultTask_AskAttach, AskAttach);
XRT_GUEST_ROUTINE(sym::PlayResultTask_CheckAttach, CheckAttach);
XRT_GUEST_ROUTINE(sym::PlayResultTask_ReportUploaded, ReportUploaded);
XRT_GUEST_ROUTINE(sym::PlayResultTask_ReportNotBetter, ReportNotBetter);
XRT_GUEST_ROUTINE(sym::PlayResultTask_ReportNotSignedIn, ReportNotSignedIn);
XRT_GUEST_ROUTINE(sym::PlayResultTask_ReportConnectionLost, ReportConnectionLost);
XRT_GUEST_ROUTINE(sym::PlayResultTask_AskRetry, AskRetry);
XRT_GUEST_ROUTINE(sym::PlayResultTask_CheckRetry, CheckRetry);
XRT_GUEST_ROUTINE(sym::PlayResultTask_EndAfterMessage, EndAfterMessage);
XRT_GUEST_ROUTINE(sym::PlayResultTask_Finish, FinishPlayResult);
XRT_GUEST_ROUTINE(sym::OnlineWatchTask_OnlineWatchTask, OnlineWatchTaskConstructor);
XRT_GUEST_ROUTINE(sym::OnlineWatchTask_Destructor, OnlineWatchTaskDestructor);
XRT_GUEST_ROUTINE(sym::OnlineWatchTask_DeletingDestructor, DeleteWithBody<OnlineWatchTaskDestructor>);
XRT_GUEST_ROUTINE(sym::OnlineRequestWatcher_Step, CheckOnlineWatch);

constexpr auto kPlayResultTaskTable =
    TaskGroupTable(sym::PlayResultTask_DeletingDestructor, sym::PlayResultTask_RunState);
XRT_GUEST_DATA_FILLER(sym::PlayResultTask_vtable, FillRoutineTable<kPlayResultTaskTable>);

}  // namespace orvane::main_image
