// The statistics write: a statistics session walked from creation to
// deletion, each call polled behind its own wait text, so that the active
// user's one or two rows reach their leaderboards. The creator learns one
// outcome: 1 written, 2 cancelled (by the player or a lost online service),
// 5 failed. A failure once leaving has begun still counts as written.
//
//   Life      StatsWriteTask::StatsWriteTask, ::~StatsWriteTask
//   Session   ::Begin, ::CreateSession, ::JoinSession, ::StartSession,
//             ::WriteStats, ::EndSession, ::LeaveSession, ::DeleteSession,
//             ::CloseSession
//   Waiting   ::Poll
//   Ending    ::Fail, ::ShowCancelled, ::Report, ::Abort
//   Helpers   ::BuildView, ::FindJoinedUser

#include "generated/default/services/stats_write_task.h"

#include <algorithm>

#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/services/console_parts.h"
#include "generated/default/services/overlapped_task.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kWriteWaitTime = 120;
constexpr uint32_t kStatusDone = 1;
constexpr uint32_t kStatusCancelled = 2;
constexpr uint32_t kStatusFailed = 5;

// The session: one that keeps statistics, the game type set to standard,
// eight public and eight private places.
constexpr uint32_t kStatsSession = 4;
constexpr uint32_t kGameTypeContext = 0x800A;
constexpr uint32_t kStandardGame = 1;
constexpr uint32_t kSessionPlaces = 8;

// The written values of a row and where they come from.
constexpr uint8_t kValue32 = 1;
constexpr uint8_t kValue64 = 2;
constexpr uint32_t kBuiltProperties = 9;
struct PropertyRow {
  uint32_t id;
  uint8_t type;
};
constexpr PropertyRow kRowProperties[kBuiltProperties] = {
    {0x20000001, kValue64},  // the rating
    {0x10000009, kValue32},  // the data word
    {0x20000002, kValue64},  // 0
    {0x10000003, kValue32},  // the five detail bytes
    {0x10000004, kValue32},
    {0x10000005, kValue32},
    {0x10000006, kValue32},
    {0x10000007, kValue32},
    {0x10000008, kValue32},  // the last word
};
constexpr PropertyRow kAttachmentSize = {0x10008011, kValue32};

// The cancel text shows without an answer, at once and plain.
constexpr uint32_t kShowOnly = 2;

uint32_t WriteField(gp<StatsWriteTask> task, size_t offset) { return task.address() + uint32_t(offset); }

uint32_t CallRecord(gp<StatsWriteTask> task) { return WriteField(task, offsetof(StatsWriteTask, overlapped)); }

void NextWriteState(GuestContext& c, gp<StatsWriteTask> task, CodeSymbol state) {
  NextState(c, task.at<StateMachineTask>(), state);
}

void SetProperty(gp<StatsProperty> property, const PropertyRow& row, uint64_t value) {
  property->property_id = row.id;
  property->value_type = row.type;
  if (row.type == kValue64) {
    property->value = value;
  } else {
    *property.at<be<uint32_t>>(offsetof(StatsProperty, value)) = uint32_t(value);
  }
}

gp<StatsProperty> PropertyOf(gp<StatsWriteTask> task, uint32_t view, uint32_t index) {
  return gp<StatsProperty>(WriteField(task, offsetof(StatsWriteTask, properties)) +
                           (view * kViewPropertyRoom + index) * uint32_t(sizeof(StatsProperty)));
}

gp<ListItemRecord> EntryOf(gp<StatsWriteTask> task, uint32_t index) {
  return gp<ListItemRecord>(WriteField(task, offsetof(StatsWriteTask, entries)) +
                            index * uint32_t(sizeof(ListItemRecord)));
}

// Each session step zeroes the call record first; a call that did not
// start ends the task as failed.
void AwaitSessionCall(GuestContext& c, gp<StatsWriteTask> task, uint32_t result, CodeSymbol then) {
  if (result != kCallPending) {
    task->status = kStatusFailed;
    NextWriteState(c, task, sym::StatsWriteTask_Fail);
    return;
  }
  task->next_state = c.Address(then);
  NextWriteState(c, task, sym::StatsWriteTask_Poll);
}

void BuildWriteView(GuestContext&, gp<StatsWriteTask> task, uint32_t view, gp<ListItemRecord> entry) {
  StatsWriteView& written = task->views[view];
  written.view_id = task->write_views[view];
  written.property_count = kBuiltProperties;
  written.properties = PropertyOf(task, view, 0);

  const uint8_t* details = &entry->code_select;
  const uint64_t values[kBuiltProperties] = {
      entry->score,  entry->has_data, 0, details[0], details[1], details[2], details[3], details[4],
      entry.at<be<uint32_t>>(offsetof(ListItemRecord, code))->get(),
  };
  for (uint32_t i = 0; i < kBuiltProperties; ++i) SetProperty(PropertyOf(task, view, i), kRowProperties[i], values[i]);
}

uint32_t FindJoinedUser(GuestContext&, gp<StatsWriteTask> task, uint64_t xuid) {
  for (uint32_t i = 0; i < task->joined_count.get() && i < kSessionPlayers; ++i) {
    if (task->joined_xuids[i] == xuid) return i;
  }
  return 0;
}

// A count above two keeps two entries.
gp<StatsWriteTask> StatsWriteTaskConstructor(GuestContext& c, gp<StatsWriteTask> task, gp<be<uint32_t>> view_ids,
                                             uint32_t count, gp<ListItemRecord> records,
                                             gp<be<uint32_t>> result_out) {
  StartOverlappedTask(c, task.at<StateMachineTask>(), sym::StatsWriteTask_vtable);
  task->next_state = 0;
  task->wait_widget = gp<Task>();
  task->status = 0;
  task->session_ended = 0;
  task->result_out = result_out;
  for (uint32_t i = 0; i < kMostWrittenEntries; ++i) {
    MakeEmpty(EntryOf(task, i).at<GuestString>(offsetof(ListItemRecord, gamer_tag)));
  }
  task->entry_count = std::min(count, kMostWrittenEntries);
  for (uint32_t i = 0; i < task->entry_count.get(); ++i) {
    task->write_views[i] = view_ids.get()[i].get();
    c.Call(sym::ListItemRecord_Copy, EntryOf(task, i),
           gp<ListItemRecord>(records.address() + i * uint32_t(sizeof(ListItemRecord))));
  }
  NextWriteState(c, task, sym::StatsWriteTask_Begin);
  return task;
}

void BeginStatsWrite(GuestContext& c, gp<StatsWriteTask> task) {
  task->session_handle = kNoSession;
  task->overlapped = Overlapped{};
  NextWriteState(c, task, sym::StatsWriteTask_CreateSession);
}

void CreateStatsSession(GuestContext& c, gp<StatsWriteTask> task) {
  const uint32_t user = ActiveUser(c);
  task->overlapped = Overlapped{};
  c.Import<uint32_t>("XUserSetContext", user, kGameTypeContext, kStandardGame);
  const uint32_t result = c.Import<uint32_t>(
      "XSessionCreate", kStatsSession, user, kSessionPlaces, kSessionPlaces,
      WriteField(task, offsetof(StatsWriteTask, session_nonce)), WriteField(task, offsetof(StatsWriteTask, session_info)),
      CallRecord(task), WriteField(task, offsetof(StatsWriteTask, session_handle)));
  AwaitSessionCall(c, task, result, sym::StatsWriteTask_JoinSession);
}

// Every user signed in to the online service joins, in user order; the
// places left over stay private.
void JoinStatsSession(GuestContext& c, gp<StatsWriteTask> task) {
  task->overlapped = Overlapped{};
  task->joined_count = 0;
  const gp<UserState> users = TheSigninState(c);
  for (uint32_t i = 0; i < kSessionPlayers; ++i) {
    task->joined_xuids[i] = 0;
    task->private_slots[i] = 1;
    if (users && users->sign_in[i] == kSignedInOnline) {
      const uint32_t joined = task->joined_count;
      c.Import<uint32_t>("XUserGetXUID", i,
                         WriteField(task, offsetof(StatsWriteTask, joined_xuids) + joined * sizeof(uint64_t)));
      task->private_slots[joined] = 0;
      task->joined_count = joined + 1;
    }
  }
  const uint32_t result = c.Import<uint32_t>(
      "XSessionJoinRemote", task->session_handle.get(), task->joined_count.get(),
      WriteField(task, offsetof(StatsWriteTask, joined_xuids)), WriteField(task, offsetof(StatsWriteTask, private_slots)),
      CallRecord(task));
  AwaitSessionCall(c, task, result, sym::StatsWriteTask_StartSession);
}

void StartStatsSession(GuestContext& c, gp<StatsWriteTask> task) {
  task->overlapped = Overlapped{};
  const uint32_t result = c.Import<uint32_t>("XSessionStart", task->session_handle.get(), uint32_t{0}, CallRecord(task));
  AwaitSessionCall(c, task, result, sym::StatsWriteTask_WriteStats);
}

// The rows are written for the active user; one not among the joined
// players writes as the first of them.
void WriteSessionStats(GuestContext& c, gp<StatsWriteTask> task) {
  task->overlapped = Overlapped{};
  StackFrame frame(c.ctx, c.base, 8);
  const gp<be<uint64_t>> own = frame.Alloc<be<uint64_t>>(1, 8);
  *own = 0;
  c.Import<uint32_t>("XUserGetXUID", ActiveUser(c), own.address());
  task->writer_index = FindJoinedUser(c, task, *own);

  for (uint32_t j = 0; j < task->entry_count.get(); ++j) {
    BuildWriteView(c, task, j, EntryOf(task, j));
    SetProperty(PropertyOf(task, j, kBuiltProperties), kAttachmentSize, EntryOf(task, j)->has_data);
    task->views[j].property_count = kBuiltProperties + 1;
  }
  const uint32_t result = c.Import<uint32_t>(
      "XSessionWriteStats", task->session_handle.get(), task->joined_xuids[task->writer_index.get()].get(),
      task->entry_count.get(), WriteField(task, offsetof(StatsWriteTask, views)), CallRecord(task));
  AwaitSessionCall(c, task, result, sym::StatsWriteTask_EndSession);
}

// A session call that takes nothing but the session.
void CallOnSession(GuestContext& c, gp<StatsWriteTask> task, const char* call, CodeSymbol then) {
  task->overlapped = Overlapped{};
  const uint32_t result = c.Import<uint32_t>(call, task->session_handle.get(), CallRecord(task));
  AwaitSessionCall(c, task, result, then);
}

void EndStatsSession(GuestContext& c, gp<StatsWriteTask> task) {
  CallOnSession(c, task, "XSessionEnd", sym::StatsWriteTask_LeaveSession);
}

void LeaveStatsSession(GuestContext& c, gp<StatsWriteTask> task) {
  task->overlapped = Overlapped{};
  task->session_ended = 1;
  const uint32_t result =
      c.Import<uint32_t>("XSessionLeaveRemote", task->session_handle.get(), task->joined_count.get(),
                         WriteField(task, offsetof(StatsWriteTask, joined_xuids)), CallRecord(task));
  AwaitSessionCall(c, task, result, sym::StatsWriteTask_DeleteSession);
}

void DeleteStatsSession(GuestContext& c, gp<StatsWriteTask> task) {
  CallOnSession(c, task, "XSessionDelete", sym::StatsWriteTask_CloseSession);
}

// The session is let go once no call runs on it.
void CloseSessionHandle(GuestContext& c, gp<StatsWriteTask> task) {
  if (task->session_handle == kNoSession) return;
  c.Import<uint32_t>("CloseHandle", task->session_handle.get());
  task->session_handle = kNoSession;
}

void CloseStatsSession(GuestContext& c, gp<StatsWriteTask> task) {
  CloseSessionHandle(c, task);
  task->status = kStatusDone;
  NextWriteState(c, task, sym::StatsWriteTask_Report);
}

// A step's wait text appears on its first poll, which looks for no cancel
// yet; a cancel or a lost online service stops the call before the result
// is looked at.
void PollStatsWrite(GuestContext& c, gp<StatsWriteTask> task) {
  if (!task->wait_widget.get()) {
    task->wait_widget = AppendWaitText(c, task.at<StateMachineTask>(), sym::StatsWriteWaitKey,
                                       sym::StatsWriteWaitSection,
                                       WriteField(task, offsetof(StatsWriteTask, wait_result)), kWriteWaitTime);
  } else {
    const gp<SystemStatus> status = TheSystemStatus(c);
    const bool offline = status && IsOnlineUnavailable(c, status) != 0;
    if (offline || task->wait_result == kWaitCancelled) {
      c.Import("XCancelOverlapped", CallRecord(task));
      c.Call<uint32_t>(sym::StateMachineTask_CheckAndAdvance, task->wait_widget.get(), uint32_t{0});
      task->wait_widget = gp<Task>();
      task->status = kStatusCancelled;
      NextWriteState(c, task, sym::StatsWriteTask_ShowCancelled);
      return;
    }
  }

  if (task->overlapped.result == kCallPending) return;

  if (task->wait_widget.get()) {
    c.Call<uint32_t>(sym::StateMachineTask_CheckAndAdvance, task->wait_widget.get(), uint32_t{0});
    task->wait_widget = gp<Task>();
  }

  if (c.Import<uint32_t>("XGetOverlappedResult", CallRecord(task), uint32_t{0}, uint32_t{0}) != 0) {
    task->next_state = 0;
    task->status = kStatusFailed;
    NextWriteState(c, task, sym::StatsWriteTask_Fail);
    return;
  }
  task->machine.state_routine = task->next_state.get();
}

void FailStatsWrite(GuestContext& c, gp<StatsWriteTask> task) {
  if (task->session_ended != 0) task->status = kStatusDone;
  NextWriteState(c, task, sym::StatsWriteTask_Report);
}

void ShowStatsWriteCancelled(GuestContext& c, gp<StatsWriteTask> task) {
  QueueTask(task.at<TaskGroup>(), NewFlowTextWidget(c, sym::StatsWriteCancelKey, sym::StatsWriteCancelSection,
                                                     kShowOnly, 0, 0, 0));
  NextWriteState(c, task, sym::StatsWriteTask_Report);
}

void ReportStatsWrite(GuestContext& c, gp<StatsWriteTask> task) {
  if (task->result_out.get()) *task->result_out.get() = task->status;
  FinishOverlappedTask(c, task.at<StateMachineTask>());
}

void AbortStatsWrite(GuestContext& c, gp<StatsWriteTask> task) {
  task->status = kStatusFailed;
  NextWriteState(c, task, sym::StatsWriteTask_Fail);
}

// The pending call is cancelled before the wait text closes and before
// anything of the task goes; a session left open by a failure or a cancel
// is closed here, once nothing runs on it.
void StatsWriteTaskDestructor(GuestContext& c, gp<StatsWriteTask> task) {
  task->machine.group.task.vtable = c.Address(sym::StatsWriteTask_vtable);
  if (task->overlapped.result == kCallPending) {
    c.Import("XCancelOverlapped", CallRecord(task));
    if (task->wait_widget.get()) {
      c.Call<uint32_t>(sym::StateMachineTask_CheckAndAdvance, task->wait_widget.get(), uint32_t{0});
      task->wait_widget = gp<Task>();
    }
  }
  CloseSessionHandle(c, task);
  for (uint32_t i = 0; i < kMostWrittenEntries; ++i) {
    ReleaseString(c, EntryOf(task, i).at<GuestString>(offsetof(ListItemRecord, gamer_tag)));
  }
  DestroyOverlappedTask(c, task.at<StateMachineTask>());
}

}  // namespace

XRT_GUEST_ROUTINE(sym::StatsWriteTask_StatsWriteTask, StatsWriteTaskConstructor);
XRT_GUEST_ROUTINE(sym::StatsWriteTask_Begin, BeginStatsWrite);
XRT_GUEST_ROUTINE(sym::StatsWriteTask_CreateSession, CreateStatsSession);
XRT_GUEST_ROUTINE(sym::StatsWriteTask_JoinSession, JoinStatsSession);
XRT_GUEST_ROUTINE(sym::StatsWriteTask_StartSession, StartStatsSession);
XRT_GUEST_ROUTINE(sym::StatsWriteTask_WriteStats, WriteSessionStats);
XRT_GUEST_ROUTINE(sym::StatsWriteTask_EndSession, EndStatsSession);
XRT_GUEST_ROUTINE(sym::StatsWriteTask_LeaveSession, LeaveStatsSession);
XRT_GUEST_ROUTINE(sym::StatsWriteTask_DeleteSession, DeleteStatsSession);
XRT_GUEST_ROUTINE(sym::StatsWriteTask_CloseSession, CloseStatsSession);
XRT_GUEST_ROUTINE(sym::StatsWriteTask_Poll, PollStatsWrite);
XRT_GUEST_ROUTINE(sym::StatsWriteTask_Fail, FailStatsWrite);
XRT_GUEST_ROUTINE(sym::StatsWriteTask_ShowCancelled, ShowStatsWriteCancelled);
XRT_GUEST_ROUTINE(sym::StatsWriteTask_Report, ReportStatsWrite);
XRT_GUEST_ROUTINE(sym::StatsWriteTask_Abort, AbortStatsWrite);
XRT_GUEST_ROUTINE(sym::StatsWriteTask_BuildView, BuildWriteView);
XRT_GUEST_ROUTINE(sym::StatsWriteTask_FindJoinedUser, FindJoinedUser);
XRT_GUEST_ROUTINE(sym::StatsWriteTask_Destructor, StatsWriteTaskDestructor);
XRT_GUEST_ROUTINE(sym::StatsWriteTask_DeletingDestructor, DeleteWithBody<&StatsWriteTaskDestructor>);

constexpr auto kStatsWriteTaskTable = TaskGroupTable(sym::StatsWriteTask_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::StatsWriteTask_vtable, FillRoutineTable<kStatsWriteTaskTable>);

}  // namespace orvane::main_image
