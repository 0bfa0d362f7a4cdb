// The game clip transfers: a run's replay kept by the online storage under
// a leaderboard's id and its owner. The download fetches a player's clip
// into the creator's buffer and reports the bytes received; the upload
// stores the active user's clip and reports an outcome code.
//
//   Download  ClipDownloadTask::ClipDownloadTask, ::Begin, ::CheckUser,
//             ::Start, ::Poll, ::Finish, ::~ClipDownloadTask
//   Upload    ClipUploadTask::ClipUploadTask, ::Begin, ::CheckUser, ::Start,
//             ::Poll, ::SetStatus, ::ReportNextFrame, ::Report,
//             ::~ClipUploadTask

#include "generated/default/services/clip_transfer_tasks.h"

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/services/console_parts.h"
#include "generated/default/services/overlapped_task.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// The clips' storage facility, addressed by the leaderboard's id.
constexpr uint32_t kClipFacility = 1;
// Both transfers hand this to AppendWaitText, so a change here affects the download and the upload
// alike.
constexpr uint32_t kWaitTime = 300;

// These numbers leave the task: ReportClipUpload copies the status into the creator's word, so
// renumbering them changes what the creator reads. Each path below sets a value from 1 to 5 before
// it reports.
enum UploadStatus : uint32_t {
  kUploadRunning = 0,
  kUploadDone = 1,
  kUploadCancelled = 2,
  kUploadNoUser = 3,
  kUploadNotOnline = 4,
  kUploadFailed = 5,
};

// The system calls take plain guest addresses, so a field is passed as the task's address plus its
// host offset, narrowed to the guest's 32 bits.
template <typename T>
uint32_t FieldOf(gp<T> task, size_t offset) {
  return task.address() + uint32_t(offset);
}

template <typename T>
void Next(GuestContext& c, gp<T> task, CodeSymbol state) {
  NextState(c, task.template at<StateMachineTask>(), state);
}

// The path's facility information is the leaderboard's id.
template <typename... A>
uint32_t BuildServerPath(GuestContext& c, const char* call, uint32_t leaderboard, uint32_t path, uint32_t length,
                         DataSymbol item, const A&... owner) {
  // The leaderboard's id must lie in guest memory because the call receives its address. The frame
  // lives until the function returns and so covers the whole call.
  StackFrame frame(c.ctx, c.base, 4);
  const gp<be<uint32_t>> information = frame.Alloc<be<uint32_t>>(1, 4);
  *information = leaderboard;
  // The owner arguments come first and differ by call: the download passes the owner's XUID, the
  // upload a user index. The 4 is the size in bytes of the information word.
  return c.Import<uint32_t>(call, owner..., kClipFacility, information.address(), uint32_t{4}, c.Address(item), path,
                            length);
}

// Returns 0 for success and an error code otherwise. The final 0 asks the system not to wait, so
// the callers first poll until the call is no longer pending. The transferred length is dropped.
uint32_t OverlappedResult(GuestContext& c, uint32_t overlapped) {
  StackFrame frame(c.ctx, c.base, 4);
  const gp<be<uint32_t>> length = frame.Alloc<be<uint32_t>>(1, 4);
  return c.Import<uint32_t>("XGetOverlappedResult", overlapped, length.address(), uint32_t{0});
}

// ---------------------------------------------------------------------------
// [SECTION] Download
// ---------------------------------------------------------------------------

gp<ClipDownloadTask> ClipDownloadTaskConstructor(GuestContext& c, gp<ClipDownloadTask> task, uint32_t leaderboard,
                                                 uint64_t owner, uint32_t buffer, uint32_t buffer_size,
                                                 gp<be<uint32_t>> result_out) {
  StartOverlappedTask(c, task.at<StateMachineTask>(), sym::ClipDownloadTask_vtable);
  // Cleared because the task may be destroyed before Start has made a widget, and the destructor
  // hands this field on.
  task->wait_widget = gp<Task>();
  task->leaderboard_id = leaderboard;
  task->owner_xuid = owner;
  // The buffer stays the creator's: the task neither copies nor frees it. It must remain valid for
  // buffer_size bytes until the download has ended, since the system writes straight into it.
  task->buffer = buffer;
  task->buffer_size = buffer_size;
  task->result_out = result_out;
  task->overlapped = Overlapped{};
  Next(c, task, sym::ClipDownloadTask_Begin);
  return task;
}

void BeginClipDownload(GuestContext& c, gp<ClipDownloadTask> task) { Next(c, task, sym::ClipDownloadTask_CheckUser); }

// Without an active user nothing is fetched and the creator's words stay.
void CheckClipDownloadUser(GuestContext& c, gp<ClipDownloadTask> task) {
  // An index from kNoUser up counts as no user, so the next line compares by order and not for
  // equality.
  task->user_index = ActiveUser(c);
  Next(c, task, task->user_index < kNoUser ? sym::ClipDownloadTask_Start : sym::ClipDownloadTask_Finish);
}

// Neither call's result is looked at: a download that did not start leaves
// the zeroed results, and the creator receives 0 bytes.
void StartClipDownload(GuestContext& c, gp<ClipDownloadTask> task) {
  // The call reads the room of the path buffer from this field, so it has to be set before the
  // path is built.
  task->server_path_length = kServerPathBytes;
  BuildServerPath(c, "XStorageBuildServerPathByXuid", task->leaderboard_id,
                  FieldOf(task, offsetof(ClipDownloadTask, server_path)), FieldOf(task, offsetof(ClipDownloadTask, server_path_length)), sym::ClipDownloadItemName,
                  task->owner_xuid.get());

  // The call state, the buffer and the results are reset before the download starts, because the
  // system may write them from then on and a later clear could erase what arrived. Zeroing the
  // buffer also gives a short clip a clean tail: 600 bytes received into a buffer of 1000 leave
  // 400 zero bytes.
  task->overlapped = Overlapped{};
  std::memset(HostOf(task->buffer), 0, task->buffer_size);
  task->results = DownloadResults{};
  c.Import("XStorageDownloadToMemory", task->user_index.get(), FieldOf(task, offsetof(ClipDownloadTask, server_path)),
           task->buffer_size.get(), task->buffer.get(), uint32_t(sizeof(DownloadResults)),
           FieldOf(task, offsetof(ClipDownloadTask, results)), FieldOf(task, offsetof(ClipDownloadTask, overlapped)));

  task->wait_widget = AppendWaitText(c, task.at<StateMachineTask>(), sym::ClipDownloadWaitKey,
                                     sym::ClipDownloadWaitSection,
                                     FieldOf(task, offsetof(ClipDownloadTask, wait_result)), kWaitTime);
  Next(c, task, sym::ClipDownloadTask_Poll);
}

// A cancelled download keeps polling until the system lets it go, and
// reports no bytes.
void PollClipDownload(GuestContext& c, gp<ClipDownloadTask> task) {
  const uint32_t overlapped = FieldOf(task, offsetof(ClipDownloadTask, overlapped));
  // The constructor does not set wait_result, so it is read only while a widget exists. Dropping
  // the widget here also makes the cancel happen once, as later polls skip this block.
  if (task->wait_widget.get() && task->wait_result == kWaitCancelled) {
    task->wait_widget = gp<Task>();
    c.Import("XCancelOverlapped", overlapped);
    // If the download had already completed when the cancel is seen, the success below leaves this
    // 0 in place and the creator still gets no bytes.
    task->results.bytes = 0;
  }

  if (task->overlapped.result == kCallPending) return;

  // A failure is reported as 0 bytes, so the creator cannot tell it from a cancel or an empty
  // clip. A clean download of 600 bytes reports 600.
  if (OverlappedResult(c, overlapped) != 0) task->results.bytes = 0;
  if (task->result_out.get()) *task->result_out.get() = task->results.bytes;
  Next(c, task, sym::ClipDownloadTask_Finish);
}

// Reached after the poll has reported, or straight from the user check, in which case nothing was
// written.
void FinishClipDownload(GuestContext& c, gp<ClipDownloadTask> task) {
  FinishOverlappedTask(c, task.at<StateMachineTask>());
}

void ClipDownloadTaskDestructor(GuestContext& c, gp<ClipDownloadTask> task) {
  task->machine.group.task.vtable = c.Address(sym::ClipDownloadTask_vtable);
  // The call state, path and results lie inside the task, so a running download must be stopped
  // before the task is torn down.
  CancelPendingCall(c, task.at<Overlapped>(offsetof(ClipDownloadTask, overlapped)), task->wait_widget);
  DestroyOverlappedTask(c, task.at<StateMachineTask>());
}

// ---------------------------------------------------------------------------
// [SECTION] Upload
// ---------------------------------------------------------------------------

void SetClipUploadStatus(GuestContext& c, gp<ClipUploadTask> task, uint32_t status) {
  // Replaces whichever step was chosen before, so a caller must not pick another step afterwards.
  task->status = status;
  Next(c, task, sym::ClipUploadTask_ReportNextFrame);
}

// The task keeps its own copy of the clip. Without room for it the upload
// fails at once.
gp<ClipUploadTask> ClipUploadTaskConstructor(GuestContext& c, gp<ClipUploadTask> task, uint32_t leaderboard,
                                             uint32_t clip, uint32_t clip_size, gp<be<uint32_t>> result_out) {
  StartOverlappedTask(c, task.at<StateMachineTask>(), sym::ClipUploadTask_vtable);
  task->wait_widget = gp<Task>();
  task->status = kUploadRunning;
  task->leaderboard_id = leaderboard;
  task->clip_size = clip_size;
  task->result_out = result_out;
  // With its own copy the task no longer needs the creator's clip once the constructor returns.
  task->clip_buffer = GuestNewArray<uint8_t>(c, clip_size).address();
  if (task->clip_buffer) std::memcpy(HostOf(task->clip_buffer), HostOf(clip), clip_size);
  task->overlapped = Overlapped{};
  Next(c, task, sym::ClipUploadTask_Begin);
  // This has to follow the Next above, which would otherwise overwrite the failure's step. The
  // creator's word receives 5 only when Report runs, not during construction.
  if (!task->clip_buffer) SetClipUploadStatus(c, task, kUploadFailed);
  return task;
}

void BeginClipUpload(GuestContext& c, gp<ClipUploadTask> task) { Next(c, task, sym::ClipUploadTask_CheckUser); }

void CheckClipUploadUser(GuestContext& c, gp<ClipUploadTask> task) {
  task->user_index = ActiveUser(c);
  // The sign-in question is asked only once a user is known: no user gives 3, a user who is not
  // signed in gives 4.
  if (task->user_index >= kNoUser) {
    SetClipUploadStatus(c, task, kUploadNoUser);
  } else if (!ActiveUserSignedIn(c)) {
    SetClipUploadStatus(c, task, kUploadNotOnline);
  } else {
    Next(c, task, sym::ClipUploadTask_Start);
  }
}

void StartClipUpload(GuestContext& c, gp<ClipUploadTask> task) {
  task->server_path_length = kServerPathBytes;
  // Unlike the download, a path that cannot be built ends the transfer here, before any call is
  // pending or any wait text is shown.
  if (BuildServerPath(c, "XStorageBuildServerPath", task->leaderboard_id,
                      FieldOf(task, offsetof(ClipUploadTask, server_path)),
                      FieldOf(task, offsetof(ClipUploadTask, server_path_length)), sym::ClipUploadItemName,
                      task->user_index.get()) != 0) {
    SetClipUploadStatus(c, task, kUploadFailed);
    return;
  }

  task->overlapped = Overlapped{};
  // Only a call that is still running counts as started; any other return value reports 5.
  if (c.Import<uint32_t>("XStorageUploadFromMemory", task->user_index.get(),
                         FieldOf(task, offsetof(ClipUploadTask, server_path)), task->clip_size.get(),
                         task->clip_buffer.get(), FieldOf(task, offsetof(ClipUploadTask, overlapped))) != kCallPending) {
    SetClipUploadStatus(c, task, kUploadFailed);
    return;
  }

  task->wait_widget = AppendWaitText(c, task.at<StateMachineTask>(), sym::ClipUploadWaitKey, sym::ClipUploadWaitSection,
                                     FieldOf(task, offsetof(ClipUploadTask, wait_result)), kWaitTime);
  Next(c, task, sym::ClipUploadTask_Poll);
}

// A completed upload reports in this frame; a failure or a cancel one
// frame later.
void PollClipUpload(GuestContext& c, gp<ClipUploadTask> task) {
  const uint32_t overlapped = FieldOf(task, offsetof(ClipUploadTask, overlapped));
  // The cancel is tested before completion, so it wins when both are seen in one frame. Without
  // the return, a finished call would go on to replace status 2 with 1 or 5.
  if (task->wait_widget.get() && task->wait_result == kWaitCancelled) {
    task->wait_widget = gp<Task>();
    c.Import("XCancelOverlapped", overlapped);
    SetClipUploadStatus(c, task, kUploadCancelled);
    return;
  }

  if (task->overlapped.result == kCallPending) return;

  if (OverlappedResult(c, overlapped) != 0) {
    SetClipUploadStatus(c, task, kUploadFailed);
  } else {
    task->status = kUploadDone;
    Next(c, task, sym::ClipUploadTask_Report);
  }
}

void ReportClipUploadNextFrame(GuestContext& c, gp<ClipUploadTask> task) { Next(c, task, sym::ClipUploadTask_Report); }

void ReportClipUpload(GuestContext& c, gp<ClipUploadTask> task) {
  // The constructor does not preset the creator's word, so until this write it holds whatever the
  // creator put there. A null pointer means that nobody wants the outcome.
  if (task->result_out.get()) *task->result_out.get() = task->status;
  FinishOverlappedTask(c, task.at<StateMachineTask>());
}

void ClipUploadTaskDestructor(GuestContext& c, gp<ClipUploadTask> task) {
  task->machine.group.task.vtable = c.Address(sym::ClipUploadTask_vtable);
  // The pending upload reads from clip_buffer, so it is cancelled before the buffer is freed.
  CancelPendingCall(c, task.at<Overlapped>(offsetof(ClipUploadTask, overlapped)), task->wait_widget);
  if (task->clip_buffer) {
    GuestDeleteArray(c, task->clip_buffer);
    task->clip_buffer = 0;
  }
  DestroyOverlappedTask(c, task.at<StateMachineTask>());
}

}  // namespace

// Next names a step by its symbol, so a new step needs a registration here as well as its
// function.
XRT_GUEST_ROUTINE(sym::ClipDownloadTask_ClipDownloadTask, ClipDownloadTaskConstructor);
XRT_GUEST_ROUTINE(sym::ClipDownloadTask_Begin, BeginClipDownload);
XRT_GUEST_ROUTINE(sym::ClipDownloadTask_CheckUser, CheckClipDownloadUser);
XRT_GUEST_ROUTINE(sym::ClipDownloadTask_Start, StartClipDownload);
XRT_GUEST_ROUTINE(sym::ClipDownloadTask_Poll, PollClipDownload);
XRT_GUEST_ROUTINE(sym::ClipDownloadTask_Finish, FinishClipDownload);
XRT_GUEST_ROUTINE(sym::ClipDownloadTask_Destructor, ClipDownloadTaskDestructor);
XRT_GUEST_ROUTINE(sym::ClipDownloadTask_DeletingDestructor, DeleteWithBody<ClipDownloadTaskDestructor>);
XRT_GUEST_ROUTINE(sym::ClipUploadTask_ClipUploadTask, ClipUploadTaskConstructor);
XRT_GUEST_ROUTINE(sym::ClipUploadTask_Begin, BeginClipUpload);
XRT_GUEST_ROUTINE(sym::ClipUploadTask_CheckUser, CheckClipUploadUser);
XRT_GUEST_ROUTINE(sym::ClipUploadTask_Start, StartClipUpload);
XRT_GUEST_ROUTINE(sym::ClipUploadTask_Poll, PollClipUpload);
XRT_GUEST_ROUTINE(sym::ClipUploadTask_SetStatus, SetClipUploadStatus);
XRT_GUEST_ROUTINE(sym::ClipUploadTask_ReportNextFrame, ReportClipUploadNextFrame);
XRT_GUEST_ROUTINE(sym::ClipUploadTask_Report, ReportClipUpload);
XRT_GUEST_ROUTINE(sym::ClipUploadTask_Destructor, ClipUploadTaskDestructor);
XRT_GUEST_ROUTINE(sym::ClipUploadTask_DeletingDestructor, DeleteWithBody<ClipUploadTaskDestructor>);

// The two tables differ only in their deleting destructor; both tasks are driven by the same
// RunStateRoutine.
constexpr auto kClipDownloadTaskTable = TaskGroupTable(sym::ClipDownloadTask_DeletingDestructor, sym::RunStateRoutine);
constexpr auto kClipUploadTaskTable = TaskGroupTable(sym::ClipUploadTask_DeletingDestructor, sym::RunStateRoutine);
// Fills the tables whose addresses the constructors and destructors use as the tasks' vtables.
XRT_GUEST_DATA_FILLER(sym::ClipDownloadTask_vtable, FillRoutineTable<kClipDownloadTaskTable>);
XRT_GUEST_DATA_FILLER(sym::ClipUploadTask_vtable, FillRoutineTable<kClipUploadTaskTable>);

}  // namespace orvane::main_image
