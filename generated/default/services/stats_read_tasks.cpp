// The leaderboard reads: the rows of given players in one or more views
// (two reads: the size of the results, then the results), and a page of
// 100 rows of one view (an enumerator and one enumeration). Both show a
// wait text the player can cancel and fill the caller's vectors of ranking
// rows only from a read that completed.
//
//   Rows       StatsRowToListItem
//   Read       StatsReadTask::StatsReadTask, ::Begin, ::QuerySize, ::Start,
//              ::Poll, ::Collect, ::Finish, ::~StatsReadTask
//   Page       StatsEnumTask::StatsEnumTask, ::Begin, ::Start, ::Poll,
//              ::FinishNextFrame, ::Finish, ::~StatsEnumTask

#include "generated/default/services/stats_read_tasks.h"

#include <algorithm>
#include <cstring>

#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/services/overlapped_task.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kStatsWaitTime = 120;
constexpr uint32_t kRunningTitle = 0;
constexpr uint32_t kOneSpec = 1;

// A count past these asks the allocator for every byte there is.
constexpr uint32_t kMostXuids = 0x1FFFFFFF;
constexpr uint32_t kMostSpecs = 0x1E1E1E1;
constexpr uint32_t kEverything = 0xFFFFFFFF;

// Where a row's stored values come from: columns by position (column 1 at
// position 0). Column 2 is asked for but not kept.
constexpr uint32_t kDataColumn = 0;
constexpr uint32_t kFirstDetailColumn = 2;
constexpr uint32_t kDetailColumns = 5;
constexpr uint32_t kCodeColumn = 7;

template <typename T>
uint32_t StatsField(gp<T> task, size_t offset) {
  return task.address() + uint32_t(offset);
}

void FillZero(uint32_t block, uint32_t size) { std::memset(HostOf(block), 0, size); }

// A column the row does not have counts as 0.
uint32_t ColumnValue(gp<StatsRow> row, uint32_t position) {
  if (position >= row->column_count.get() || !row->columns.get()) return 0;
  return gp<StatsColumn>(row->columns.address() + position * uint32_t(sizeof(StatsColumn)))->value;
}

template <typename T>
void NextStatsState(GuestContext& c, gp<T> task, CodeSymbol state) {
  NextState(c, task.template at<StateMachineTask>(), state);
}

template <typename T>
gp<Overlapped> StatsCall(gp<T> task) {
  return task.template at<Overlapped>(offsetof(T, overlapped));
}

// The results buffer a task owns, freed and forgotten.
void DropStatsResults(GuestContext& c, be_gp<StatsResults>& results) {
  if (!results.get()) return;
  GuestDeleteArray(c, results.address());
  results = gp<StatsResults>();
}

// The rows of one view appended to a vector, in the system's order.
void AppendRows(GuestContext& c, gp<GuestVector> rows, gp<StatsView> view) {
  StackFrame frame(c.ctx, c.base, sizeof(ListItemRecord));
  const gp<ListItemRecord> record = frame.Alloc<ListItemRecord>();
  for (uint32_t i = 0; i < view->row_count.get(); ++i) {
    StatsRowToListItem(c, record, gp<StatsRow>(view->rows.address() + i * uint32_t(sizeof(StatsRow))));
    c.Call(sym::std_vector_ListItemRecord__push_back, rows, record);
    c.Call(sym::ListItemRecord_Destructor, record);
  }
}

// A view's rows replace a caller's vector: they are gathered in a vector of
// their own, the caller's vector is cleared and takes the whole range at
// once, and the gathered rows go.
void DeliverRows(GuestContext& c, gp<GuestVector> rows, gp<StatsView> view) {
  StackFrame frame(c.ctx, c.base, sizeof(GuestVector));
  const gp<GuestVector> gathered = frame.Alloc<GuestVector>();
  ConstructVector(c, gathered);
  AppendRows(c, gathered, view);
  c.Call(sym::std_vector_ListItemRecord__clear, rows);
  c.Call(sym::std_vector_ListItemRecord__insert, rows, rows->first.get(), gathered->first.get(),
         gathered->last.get());
  c.Call(sym::std_vector_ListItemRecord__clear, gathered);
  DestroyVector(c, gathered);
}

// ---------------------------------------------------------------------------
// [SECTION] The read of given players

void WaitForRead(GuestContext& c, gp<StatsReadTask> task, DataSymbol key, DataSymbol section, CodeSymbol then) {
  task->wait_widget = AppendWaitText(c, task.at<StateMachineTask>(), key, section,
                                     StatsField(task, offsetof(StatsReadTask, wait_result)), kStatsWaitTime);
  task->next_state = c.Address(then);
  NextStatsState(c, task, sym::StatsReadTask_Poll);
}

uint32_t ReadStats(GuestContext& c, gp<StatsReadTask> task, uint32_t results) {
  return c.Import<uint32_t>("XUserReadStats", kRunningTitle, task->xuid_count.get(), task->xuids.address(),
                     task->spec_count.get(), task->specs.address(),
                     StatsField(task, offsetof(StatsReadTask, results_size)), results,
                     StatsField(task, offsetof(StatsReadTask, overlapped)));
}

// A list of players or views too long to hold gets no memory; such a task
// reads nothing and ends without touching the caller's words beyond the
// cancel word.
gp<StatsReadTask> StatsReadTaskConstructor(GuestContext& c, gp<StatsReadTask> task, gp<be<uint64_t>> xuids,
                                           uint32_t xuid_count, gp<be<uint32_t>> view_ids, uint32_t view_count,
                                           gp<GuestVector> dest_vectors, gp<be<uint32_t>> done_flag) {
  StartOverlappedTask(c, task.at<StateMachineTask>(), sym::StatsReadTask_vtable);
  task->wait_widget = gp<Task>();

  task->xuids = GuestNewArray<be<uint64_t>>(c, xuid_count > kMostXuids ? kEverything : xuid_count * 8);
  if (task->xuids.get()) {
    for (uint32_t i = 0; i < xuid_count; ++i) task->xuids.get()[i] = xuids.get()[i].get();
  }
  task->xuid_count = xuid_count;

  const uint32_t spec_size = uint32_t(sizeof(StatsSpec));
  task->specs = GuestNewArray<StatsSpec>(c, view_count > kMostSpecs ? kEverything : view_count * spec_size);
  if (task->specs.get()) {
    FillZero(task->specs.address(), view_count * spec_size);
    for (uint32_t i = 0; i < view_count; ++i) {
      FillStatsSpec(c, view_ids.get()[i], gp<StatsSpec>(task->specs.address() + i * spec_size));
    }
  }
  task->spec_count = view_count;

  task->dest_vectors = dest_vectors;
  task->done_flag = done_flag;
  task->results = gp<StatsResults>();
  task->overlapped = Overlapped{};
  if (done_flag) *done_flag = 0;

  task->next_state = 0;
  const bool held = task->xuids.get() && task->specs.get();
  NextStatsState(c, task, held ? sym::StatsReadTask_Begin : sym::StatsReadTask_Finish);
  return task;
}

void BeginStatsRead(GuestContext& c, gp<StatsReadTask> task) { NextStatsState(c, task, sym::StatsReadTask_QuerySize); }

// The first read only asks how large the results will be.
void QueryStatsSize(GuestContext& c, gp<StatsReadTask> task) {
  task->results_size = 0;
  task->overlapped = Overlapped{};
  ReadStats(c, task, 0);
  WaitForRead(c, task, sym::StatsSizeWaitKey, sym::StatsSizeWaitSection, sym::StatsReadTask_Start);
}

// Without room for the results there is nothing to read into: the task
// ends as a read that did not start.
void StartStatsRead(GuestContext& c, gp<StatsReadTask> task) {
  task->results = GuestNewArray<StatsResults>(c, task->results_size);
  if (!task->results.get()) {
    NextStatsState(c, task, sym::StatsReadTask_Finish);
    return;
  }
  FillZero(task->results.address(), task->results_size);
  task->overlapped = Overlapped{};
  if (ReadStats(c, task, task->results.address()) != kCallPending) {
    NextStatsState(c, task, sym::StatsReadTask_Finish);
    return;
  }
  WaitForRead(c, task, sym::StatsReadWaitKey, sym::StatsReadWaitSection, sym::StatsReadTask_Collect);
}

// The cancel is looked at first: a read completing in the same frame is
// dropped. The call is cancelled before its results buffer goes.
void PollStatsRead(GuestContext& c, gp<StatsReadTask> task) {
  if (task->wait_widget.get() && task->wait_result == kWaitCancelled) {
    task->wait_widget = gp<Task>();
    c.Import("XCancelOverlapped", StatsCall(task).address());
    DropStatsResults(c, task->results);
    if (task->done_flag.get()) *task->done_flag.get() = 1;
    NextStatsState(c, task, sym::StatsReadTask_Finish);
    return;
  }

  if (task->overlapped.result == kCallPending) return;

  StackFrame frame(c.ctx, c.base, 4);
  const gp<be<uint32_t>> length = frame.Alloc<be<uint32_t>>(1, 4);
  if (c.Import<uint32_t>("XGetOverlappedResult", StatsCall(task).address(), length.address(), uint32_t{0}) != 0) {
    DropStatsResults(c, task->results);
    NextStatsState(c, task, sym::StatsReadTask_Finish);
    return;
  }

  if (task->wait_widget.get()) c.Call<uint32_t>(sym::StateMachineTask_CheckAndAdvance, task->wait_widget.get(), uint32_t{0});
  if (task->next_state != 0) {
    task->machine.state_routine = task->next_state.get();
  } else {
    NextStatsState(c, task, sym::StatsReadTask_Finish);
  }
}

// Each view's rows replace the caller's vector of that view. The system
// gives no more views than were asked for; any beyond the caller's
// vectors are not delivered.
void CollectStatsRead(GuestContext& c, gp<StatsReadTask> task) {
  const gp<StatsResults> results = task->results;
  if (results && results->views.get() && task->dest_vectors.get()) {
    const uint32_t views = std::min(results->view_count.get(), task->spec_count.get());
    for (uint32_t v = 0; v < views; ++v) {
      const gp<GuestVector> rows(task->dest_vectors.address() + v * uint32_t(sizeof(GuestVector)));
      DeliverRows(c, rows, gp<StatsView>(results->views.address() + v * uint32_t(sizeof(StatsView))));
    }
  }
  NextStatsState(c, task, sym::StatsReadTask_Finish);
}

void FinishStatsRead(GuestContext& c, gp<StatsReadTask> task) { FinishOverlappedTask(c, task.at<StateMachineTask>()); }

void StatsReadTaskDestructor(GuestContext& c, gp<StatsReadTask> task) {
  task->machine.group.task.vtable = c.Address(sym::StatsReadTask_vtable);
  CancelPendingCall(c, StatsCall(task), task->wait_widget);
  DropStatsResults(c, task->results);
  GuestDeleteArray(c, task->xuids.address());
  GuestDeleteArray(c, task->specs.address());
  DestroyOverlappedTask(c, task.at<StateMachineTask>());
}

// ---------------------------------------------------------------------------
// [SECTION] The page of one view

// The enumerator is let go once nothing runs on it any more.
void CloseEnumerator(GuestContext& c, gp<StatsEnumTask> task) {
  if (task->enumerator == kNoHandle) return;
  c.Import<uint32_t>("CloseHandle", task->enumerator.get());
  task->enumerator = kNoHandle;
}

gp<StatsEnumTask> StatsEnumTaskConstructor(GuestContext& c, gp<StatsEnumTask> task, uint32_t view_id,
                                           uint32_t start_rank, gp<GuestVector> dest_vector,
                                           gp<be<uint32_t>> total_rows_out) {
  StartOverlappedTask(c, task.at<StateMachineTask>(), sym::StatsEnumTask_vtable);
  task->wait_widget = gp<Task>();
  task->view_id = view_id;
  task->start_rank = start_rank;
  task->dest_vector = dest_vector;
  task->total_rows_out = total_rows_out;
  task->row_count = kStatsPageRows;
  task->done_flag = gp<be<uint32_t>>();
  task->rows_returned = 0;
  task->buffer = gp<StatsResults>();
  task->enumerator = kNoHandle;
  task->overlapped = Overlapped{};
  NextStatsState(c, task, sym::StatsEnumTask_Begin);
  return task;
}

void BeginStatsEnum(GuestContext& c, gp<StatsEnumTask> task) {
  const uint32_t rows = task->row_count;
  NextStatsState(c, task, rows == 0 || rows > kStatsPageRows ? sym::StatsEnumTask_Finish : sym::StatsEnumTask_Start);
}

// The enumerator starts at the rank asked for, or around the active user's
// own row when the rank is 0. Without an active user, an enumerator, or
// room for its buffer the task ends having asked for nothing more.
void StartStatsEnum(GuestContext& c, gp<StatsEnumTask> task) {
  const uint32_t spec = StatsField(task, offsetof(StatsEnumTask, spec));
  FillStatsSpec(c, task->view_id, gp<StatsSpec>(spec));

  StackFrame frame(c.ctx, c.base, 16);
  const gp<be<uint64_t>> xuid = frame.Alloc<be<uint64_t>>(1, 8);
  const gp<be<uint32_t>> size = frame.Alloc<be<uint32_t>>(1, 4);
  const gp<be<uint32_t>> handle = frame.Alloc<be<uint32_t>>(1, 4);
  *size = 0;
  *handle = kNoHandle;
  uint32_t created;
  if (task->start_rank == 0) {
    const uint32_t user = ActiveUser(c);
    if (user >= kNoUser) {
      NextStatsState(c, task, sym::StatsEnumTask_Finish);
      return;
    }
    *xuid = 0;
    c.Import<uint32_t>("XUserGetXUID", user, xuid.address());
    created = c.Import<uint32_t>("XUserCreateStatsEnumeratorByXuid", kRunningTitle, xuid->get(),
                                 task->row_count.get(), kOneSpec, spec, size.address(), handle.address());
  } else {
    created = c.Import<uint32_t>("XUserCreateStatsEnumeratorByRank", kRunningTitle, task->start_rank.get(),
                                 task->row_count.get(), kOneSpec, spec, size.address(), handle.address());
  }
  if (created != kCallSucceeded) {
    NextStatsState(c, task, sym::StatsEnumTask_Finish);
    return;
  }
  task->enumerator = handle->get();

  task->buffer = GuestNewArray<StatsResults>(c, *size);
  if (!task->buffer.get()) {
    CloseEnumerator(c, task);
    NextStatsState(c, task, sym::StatsEnumTask_Finish);
    return;
  }
  FillZero(task->buffer.address(), *size);
  task->overlapped = Overlapped{};
  c.Import<uint32_t>("XEnumerate", task->enumerator.get(), task->buffer.address(), size->get(), uint32_t{0},
                     StatsCall(task).address());
  task->wait_widget = AppendWaitText(c, task.at<StateMachineTask>(), sym::StatsEnumWaitKey, sym::StatsEnumWaitSection,
                                     StatsField(task, offsetof(StatsEnumTask, wait_result)), kStatsWaitTime);
  NextStatsState(c, task, sym::StatsEnumTask_Poll);
}

// A cancel drops the buffer once the call is cancelled, so a page that
// completes in the same frame is not delivered.
void PollStatsEnum(GuestContext& c, gp<StatsEnumTask> task) {
  if (task->wait_widget.get() && task->wait_result == kWaitCancelled) {
    task->wait_widget = gp<Task>();
    c.Import("XCancelOverlapped", StatsCall(task).address());
    DropStatsResults(c, task->buffer);
    if (task->done_flag.get()) *task->done_flag.get() = 1;
  }

  if (task->overlapped.result == kCallPending) return;
  CloseEnumerator(c, task);

  const gp<StatsResults> page = task->buffer;
  if (page && page->views.get()) {
    const gp<StatsView> view = page->views;
    task->rows_returned = view->row_count;
    if (task->dest_vector.get()) DeliverRows(c, task->dest_vector.get(), view);
    if (task->total_rows_out.get()) *task->total_rows_out.get() = view->total_rows;
  }
  NextStatsState(c, task, sym::StatsEnumTask_FinishNextFrame);
}

void FinishStatsEnumNextFrame(GuestContext& c, gp<StatsEnumTask> task) { NextStatsState(c, task, sym::StatsEnumTask_Finish); }

void FinishStatsEnum(GuestContext& c, gp<StatsEnumTask> task) { FinishOverlappedTask(c, task.at<StateMachineTask>()); }

void StatsEnumTaskDestructor(GuestContext& c, gp<StatsEnumTask> task) {
  task->machine.group.task.vtable = c.Address(sym::StatsEnumTask_vtable);
  CancelPendingCall(c, StatsCall(task), task->wait_widget);
  CloseEnumerator(c, task);
  DropStatsResults(c, task->buffer);
  DestroyOverlappedTask(c, task.at<StateMachineTask>());
}

}  // namespace

// The gamer tag is read up to its NUL within its 16 bytes. The record's
// 16-byte block after the data word is left as it was.
void StatsRowToListItem(GuestContext& c, gp<ListItemRecord> record, gp<StatsRow> row) {
  const gp<GuestString> tag = record.at<GuestString>(offsetof(ListItemRecord, gamer_tag));
  MakeEmpty(tag);
  record->user_id = row->xuid;
  record->rank = row->rank;
  const uint32_t tag_at = row.address() + uint32_t(offsetof(StatsRow, gamer_tag));
  AssignChars(c, tag, tag_at, uint32_t(strnlen(row->gamer_tag, kGamerTagBytes)));
  record->score = row->rating;
  record->has_data = ColumnValue(row, kDataColumn) & 0xFF;
  uint8_t* details = &record->code_select;
  for (uint32_t i = 0; i < kDetailColumns; ++i) details[i] = uint8_t(ColumnValue(row, kFirstDetailColumn + i));
  *record.at<be<uint32_t>>(offsetof(ListItemRecord, code)) = ColumnValue(row, kCodeColumn);
}

XRT_GUEST_ROUTINE(sym::StatsRowToListItem, StatsRowToListItem);
XRT_GUEST_ROUTINE(sym::StatsReadTask_StatsReadTask, StatsReadTaskConstructor);
XRT_GUEST_ROUTINE(sym::StatsReadTask_Begin, BeginStatsRead);
XRT_GUEST_ROUTINE(sym::StatsReadTask_QuerySize, QueryStatsSize);
XRT_GUEST_ROUTINE(sym::StatsReadTask_Start, StartStatsRead);
XRT_GUEST_ROUTINE(sym::StatsReadTask_Poll, PollStatsRead);
XRT_GUEST_ROUTINE(sym::StatsReadTask_Collect, CollectStatsRead);
XRT_GUEST_ROUTINE(sym::StatsReadTask_Finish, FinishStatsRead);
XRT_GUEST_ROUTINE(sym::StatsReadTask_Destructor, StatsReadTaskDestructor);
XRT_GUEST_ROUTINE(sym::StatsReadTask_DeletingDestructor, DeleteWithBody<&StatsReadTaskDestructor>);
XRT_GUEST_ROUTINE(sym::StatsEnumTask_StatsEnumTask, StatsEnumTaskConstructor);
XRT_GUEST_ROUTINE(sym::StatsEnumTask_Begin, BeginStatsEnum);
XRT_GUEST_ROUTINE(sym::StatsEnumTask_Start, StartStatsEnum);
XRT_GUEST_ROUTINE(sym::StatsEnumTask_Poll, PollStatsEnum);
XRT_GUEST_ROUTINE(sym::StatsEnumTask_FinishNextFrame, FinishStatsEnumNextFrame);
XRT_GUEST_ROUTINE(sym::StatsEnumTask_Finish, FinishStatsEnum);
XRT_GUEST_ROUTINE(sym::StatsEnumTask_Destructor, StatsEnumTaskDestructor);
XRT_GUEST_ROUTINE(sym::StatsEnumTask_DeletingDestructor, DeleteWithBody<&StatsEnumTaskDestructor>);

constexpr auto kStatsEnumTaskTable = TaskGroupTable(sym::StatsEnumTask_DeletingDestructor, sym::RunStateRoutine);
constexpr auto kStatsReadTaskTable = TaskGroupTable(sym::StatsReadTask_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::StatsEnumTask_vtable, FillRoutineTable<kStatsEnumTaskTable>);
XRT_GUEST_DATA_FILLER(sym::StatsReadTask_vtable, FillRoutineTable<kStatsReadTaskTable>);

}  // namespace orvane::main_image
