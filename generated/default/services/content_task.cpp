// A saved-game package operation: construction and set-up, the package
// steps (device, enumeration, create, close), the abort and the
// destructor. The file step and the delete step are in
// content_task_file_step.cpp.
//
//   Life     ContentTask::ContentTask, ::SetupWrite, ::SetupRead,
//            ::SetupSizeQuery, ::Abort, ::~ContentTask, ::DeletingDestructor
//   Access   ::Update, ::IsFinished, ::GetResult, ::SetResult
//   Steps    ::CheckDeviceState, ::WaitDeviceState, ::CreateEnumeratorState,
//            ::EnumerateState, ::EnumerateWaitState, ::CreateState,
//            ::CreateWaitState, ::CloseWaitState, ::FinishedState

#include "generated/default/services/content_task.h"

#include <algorithm>
#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/services/console_parts.h"
#include "generated/default/text/guest_string.h"
#include "xrt/kernel/exports/file_call_values.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

using xrt::kernel::exports::kGenericRead;
using xrt::kernel::exports::kGenericWrite;
using xrt::kernel::exports::kInvalidHandleValue;

// The root every saved-game package is mounted under.
constexpr char kPackageRoot[] = "save";

// The device selector's flags when a package operation asks for a device.
constexpr uint32_t kSelectorFlags = 0x200;

// A step never calls the next one. It only stores the guest address of its routine in
// state_routine, and the next UpdateContentTask runs it, so every transition waits for another
// update.
void NextState(GuestContext& c, gp<ContentTask> task, CodeSymbol state) { task->state_routine = c.Address(state); }

// The bounded copies of the package names: at most limit - 1 characters and
// the terminator.
void CopyName(char* to, const char* from, uint32_t length, uint32_t limit) {
  // The limit counts the terminator and must be at least 1, since 0 - 1 would wrap to a huge
  // unsigned bound. With a limit of 8, a 10-character name keeps 7 characters and the zero goes
  // into to[7].
  const uint32_t count = std::min(length, limit - 1);
  std::memcpy(to, from, count);
  to[count] = 0;
}
// Counts are in 16-bit units, not bytes. The units are copied one by one through the big-endian
// accessors, with the same clamp as CopyName.
void CopyWideName(be<uint16_t>* to, gp<GuestString> from, uint32_t limit) {
  const uint32_t count = std::min(from->size.get(), limit - 1);
  const gp<be<uint16_t>> units(WideTextOf(from));
  for (uint32_t i = 0; i < count; ++i) to[i] = units[i].get();
  to[count] = 0;
}

// Closes without testing, so the caller must know that a handle is held. The 0 left behind makes
// HoldsHandle false, which keeps a later AbortContentTask from closing the same handle twice.
void CloseTaskHandle(GuestContext& c, gp<ContentTask> task) {
  c.Import("CloseHandle", task->handle.get());
  task->handle = 0;
}

// Whether the file name of the enumerated package matches the one looked
// for, exactly and with its letter case.
bool EnumeratedNameMatches(gp<ContentTask> task) {
  // The buffer holds a package only after an enumeration that returned at least one item, so the
  // caller checks the item count first. The length bound covers a name that fills its whole field
  // without a terminator.
  const gp<ContentData> found(task->enum_buffer);
  return std::strncmp(found->file_name, task->content_data.file_name, kContentFileNameChars) == 0;
}

}  // namespace

// The text is copied into guest memory because the system calls take a guest address. It needs 5
// bytes with its terminator, which the callers' 8-byte frames hold, and it is valid only as long
// as the caller's frame.
gp<char> PackageRootName(GuestContext&, StackFrame& frame) {
  const gp<char> root = frame.Alloc<char>(sizeof(kPackageRoot));
  std::memcpy(HostOf(root.address()), kPackageRoot, sizeof(kPackageRoot));
  return root;
}

// Takes over the three strings and releases them on both branches, so the caller must not release
// them again. One of the set-up routines has to run afterwards, because construction resets the
// operation to 0.
gp<ContentTask> ContentTaskConstructor(GuestContext& c, gp<ContentTask> task, gp<GuestString> file_name,
                                       gp<GuestString> display_name, gp<GuestString> path) {
  task->operation = 0;
  // The path must be a valid empty string before AssignString works on it. It must also be one
  // when there is no user, because the destructor releases it either way.
  MakeEmpty(task.at<GuestString>(offsetof(ContentTask, path)));
  task->file = kInvalidHandleValue;
  task->handle = kInvalidHandleValue;
  task->file_callback = 0;
  task->file_callback_context = 0;
  task->state_routine = 0;
  std::memset(HostOf(task.address() + offsetof(ContentTask, overlapped)), 0, sizeof(Overlapped));
  std::memset(HostOf(task.address() + offsetof(ContentTask, content_data)), 0, sizeof(ContentData));
  task->enum_buffer = 0;
  task->package_open = 0;

  // Without a signed-in user the task is born finished. The set-up routines touch neither the
  // result nor the state, so calling them afterwards leaves kContentNoUser in place.
  if (ActiveUser(c) < kNoUser) {
    CopyName(task->content_data.file_name, reinterpret_cast<const char*>(HostOf(TextOf(file_name))),
             file_name->size, kContentFileNameChars);
    CopyWideName(task->content_data.display_name, display_name, kContentDisplayNameUnits);
    AssignString(c, task.at<GuestString>(offsetof(ContentTask, path)), path);
    task->content_data.content_type = kSavedGameContent;
    NextState(c, task, sym::ContentTask_CheckDeviceState);
  } else {
    FinishContentTask(c, task, kContentNoUser);
  }

  ReleaseString(c, file_name);
  ReleaseWideString(c, display_name);
  ReleaseString(c, path);
  return task;
}

// Only records the request; no system call is made here. The address is kept, not the data, so the
// buffer must stay valid until the file step of a later update has written it.
void SetupContentWrite(GuestContext&, gp<ContentTask> task, uint32_t buffer, int32_t size) {
  task->operation = kContentWrite;
  task->buffer = buffer;
  task->size = size;
  task->file_access = kGenericWrite;
  task->file_disposition = kFileCreateAlways;
  task->content_flags = kCreateAlways;
}

// Both the buffer and the word at count_out are filled in a later update, so they must outlive the
// operation. A count_out of 0 skips the report.
void SetupContentRead(GuestContext&, gp<ContentTask> task, uint32_t buffer, int32_t capacity, uint32_t count_out) {
  task->operation = kContentRead;
  task->buffer = buffer;
  task->count_out = count_out;
  task->size = capacity;
  task->file_access = kGenericRead;
  task->file_disposition = kFileOpenExisting;
  task->content_flags = kOpenExistingPackage;
}

// Leaves buffer and size unset, since the size query in the file step uses only count_out.
void SetupContentSizeQuery(GuestContext&, gp<ContentTask> task, uint32_t count_out) {
  task->operation = kContentSizeQuery;
  task->count_out = count_out;
  task->file_access = kGenericRead;
  task->file_disposition = kFileOpenExisting;
  task->content_flags = kOpenExistingPackage;
}

// Runs at most one step a call. A waiting step that returns without changing state_routine is
// simply run again on the next update.
void UpdateContentTask(GuestContext& c, gp<ContentTask> task) {
  if (task->state_routine) c.Call(task->state_routine.get(), task);
}

// Being finished is a matter of the state alone: the stored address is compared with that of the
// finished step, and the result is not looked at.
uint32_t ContentTaskIsFinished(GuestContext& c, gp<ContentTask> task) {
  return task->state_routine == c.Address(sym::ContentTask_FinishedState) ? 1 : 0;
}

uint32_t ContentTaskResult(GuestContext&, gp<ContentTask> task) { return task->result; }

// Ends the stepping but releases nothing. Handles, the enumeration buffer and an open package stay
// with the task until AbortContentTask or the destructor.
void FinishContentTask(GuestContext& c, gp<ContentTask> task, uint32_t result) {
  task->result = result;
  NextState(c, task, sym::ContentTask_FinishedState);
}

// Only a device that is chosen (state 1) is checked; one that has gone is
// forgotten, and without a device the selector is asked for.
void CheckDeviceState(GuestContext& c, gp<ContentTask> task) {
  // With force 0 the selector is asked for only when no usable device is left. If there is no
  // device object the request is skipped, and the next step decides what that means.
  if (const gp<StorageDevice> device = StorageDeviceObject(c)) RequestDevice(c, device, 0, kSelectorFlags);
  NextState(c, task, sym::ContentTask_WaitDeviceState);
}

// Waits for the player's choice however long the selector stays open.
void WaitDeviceState(GuestContext& c, gp<ContentTask> task) {
  uint32_t device = 0;
  const bool settled = SettledStorageDevice(c, device);
  task->content_data.device_id = device;
  if (!settled) return;
  // Id 0 must not go further: the enumeration would take it as every device instead of the chosen
  // one.
  if (device == 0) {
    FinishContentTask(c, task, kNoStorageDevice);
    return;
  }
  NextState(c, task, sym::ContentTask_CreateEnumeratorState);
}

// A failed allocation of the enumeration buffer ends the operation as a
// failed system call would: nothing is ever enumerated into address 0.
bool StartContentEnumeration(GuestContext& c, uint32_t device, uint32_t content_type, gp<be<uint32_t>> buffer,
                             gp<be<uint32_t>> buffer_size, gp<be<uint32_t>> handle) {
  // The call fills in both the buffer size and the handle, so the allocation has to come after it.
  if (c.Import<uint32_t>("XContentCreateEnumerator", ActiveUser(c), device, content_type, uint32_t{0}, uint32_t{1},
                         buffer_size, handle) != kCallSucceeded) {
    return false;
  }
  *buffer = GuestNewArray(c, *buffer_size).address();
  // When the allocation fails the enumeration handle is already open and remains in the caller's
  // word. For a ContentTask, AbortContentTask closes it later.
  return *buffer != 0;
}

void CreateEnumeratorState(GuestContext& c, gp<ContentTask> task) {
  // The user is checked again because the selector may have been open for many updates, long
  // enough for a sign-out.
  if (ActiveUser(c) >= kNoUser) {
    FinishContentTask(c, task, kContentNoUser);
    return;
  }
  // The buffer, its size and the handle are written straight into the task's fields, so whatever
  // was obtained before a failure is still found by AbortContentTask.
  if (!StartContentEnumeration(c, task->content_data.device_id, kSavedGameContent,
                               task.at<be<uint32_t>>(offsetof(ContentTask, enum_buffer)),
                               task.at<be<uint32_t>>(offsetof(ContentTask, enum_buffer_size)),
                               task.at<be<uint32_t>>(offsetof(ContentTask, handle)))) {
    FinishContentTask(c, task, kContentCallFailed);
    return;
  }
  NextState(c, task, sym::ContentTask_EnumerateState);
}

void EnumerateState(GuestContext& c, gp<ContentTask> task) {
  // The same record serves one request after another, so the outcome of the previous one is wiped
  // before each new request.
  std::memset(HostOf(task.address() + offsetof(ContentTask, overlapped)), 0, sizeof(Overlapped));
  c.Import("XEnumerate", task->handle.get(), task->enum_buffer.get(), task->enum_buffer_size.get(), uint32_t{0},
           task.at<Overlapped>(offsetof(ContentTask, overlapped)));
  NextState(c, task, sym::ContentTask_EnumerateWaitState);
}

// Polls without blocking, then handles one package per round. If the wanted package is the third
// one, EnumerateState and this step each run three times, at least six updates in all.
void EnumerateWaitState(GuestContext& c, gp<ContentTask> task) {
  StackFrame frame(c.ctx, c.base, sizeof(be<uint32_t>));
  const gp<be<uint32_t>> items = frame.Alloc<be<uint32_t>>();
  const uint32_t status = c.Import<uint32_t>("XGetOverlappedResult",
                                             task.at<Overlapped>(offsetof(ContentTask, overlapped)), items,
                                             uint32_t{0});
  if (status == kCallIncomplete) return;

  if (status == kCallSucceeded && *items > 0) {
    if (EnumeratedNameMatches(task)) {
      // The handle field is about to receive the create's event, so the enumeration has to be
      // closed first or its handle would be lost. The enumeration buffer is kept until
      // AbortContentTask.
      CloseTaskHandle(c, task);
      NextState(c, task, sym::ContentTask_CreateState);
    } else {
      NextState(c, task, sym::ContentTask_EnumerateState);
    }
    return;
  }

  // A success with zero items counts as the end of the list, just like kEnumerationFailed.
  if (status == kCallSucceeded || status == kEnumerationFailed) {
    // No package of that name: a write makes one, anything else has
    // nothing to work on.
    if (task->operation == kContentWrite) {
      // Opening an existing package can't work for one that was not found, so the flags are forced
      // to create.
      task->content_flags = kCreateAlways;
      CloseTaskHandle(c, task);
      NextState(c, task, sym::ContentTask_CreateState);
    } else {
      FinishContentTask(c, task, kNoSuchPackage);
    }
    return;
  }

  FinishContentTask(c, task, kContentCallFailed);
}

// Expects the handle field to be free, since it is overwritten with a new event. Both steps that
// lead here close the old handle first.
void CreateState(GuestContext& c, gp<ContentTask> task) {
  std::memset(HostOf(task.address() + offsetof(ContentTask, overlapped)), 0, sizeof(Overlapped));
  task->handle = c.Import<uint32_t>("CreateEvent", uint32_t{0}, uint32_t{0}, uint32_t{0}, uint32_t{0});
  // The event must be stored after the record is cleared, or the memset would erase it.
  task->overlapped.event = task->handle.get();
  if (ActiveUser(c) >= kNoUser) {
    FinishContentTask(c, task, kContentNoUser);
    return;
  }
  StackFrame frame(c.ctx, c.base, 8);
  const uint32_t started = c.Import<uint32_t>(
      "XContentCreate", ActiveUser(c), PackageRootName(c, frame),
      task.at<ContentData>(offsetof(ContentTask, content_data)), task->content_flags.get(), uint32_t{0},
      uint32_t{0}, task.at<Overlapped>(offsetof(ContentTask, overlapped)));
  // The mark is set as soon as the create is under way, not when it completes, so an abort in
  // between still closes the package and waits.
  if (started == kCallPending) {
    task->package_open = 1;
    NextState(c, task, sym::ContentTask_CreateWaitState);
  } else if (started == kPackageCorrupt) {
    FinishContentTask(c, task, kPackageUnopenable);
  } else {
    FinishContentTask(c, task, kContentCallFailed);
  }
}

void CreateWaitState(GuestContext& c, gp<ContentTask> task) {
  const uint32_t status = c.Import<uint32_t>(
      "XGetOverlappedResult", task.at<Overlapped>(offsetof(ContentTask, overlapped)), uint32_t{0}, uint32_t{0});
  if (status == kCallSucceeded) {
    // The package is open now. A delete goes to its own step, while write, read and size query
    // share the file step, which tells them apart by operation.
    NextState(c, task, task->operation == kContentDelete ? sym::ContentTask_DeleteState : sym::ContentTask_FileState);
    return;
  }
  if (status == kCallIncomplete) return;

  // A write that could not open the existing package makes it anew, once.
  if (task->operation == kContentWrite && task->content_flags != kCreateAlways) {
    // CreateState makes a fresh event, so the old one is closed here. Changing the flags is what
    // limits the retry to one: a second failure no longer meets the condition above.
    CloseTaskHandle(c, task);
    task->content_flags = kCreateAlways;
    NextState(c, task, sym::ContentTask_CreateState);
    return;
  }
  // AbortContentTask changes neither result nor state, so the code set here survives it. As
  // package_open was set when the create started, the abort also issues a close.
  FinishContentTask(c, task, task->operation == kContentWrite ? kContentCallFailed : kPackageUnopenable);
  AbortContentTask(c, task);
}

// Called once the file step or delete step is through with the file. The overlapped record is not
// cleared here, so it still carries the event made in CreateState, and the handle field must stay
// open until the close is over.
void ClosePackage(GuestContext& c, gp<ContentTask> task) {
  StackFrame frame(c.ctx, c.base, 8);
  c.Import("XContentClose", PackageRootName(c, frame), task.at<Overlapped>(offsetof(ContentTask, overlapped)));
  NextState(c, task, sym::ContentTask_CloseWaitState);
}

void CloseWaitState(GuestContext& c, gp<ContentTask> task) {
  const uint32_t status = c.Import<uint32_t>(
      "XGetOverlappedResult", task.at<Overlapped>(offsetof(ContentTask, overlapped)), uint32_t{0}, uint32_t{0});
  if (status == kCallIncomplete) return;
  // Cleared whether or not the close succeeded, so that AbortContentTask does not close the
  // package again.
  task->package_open = 0;
  // The result reflects the close alone. If the creator's completion routine answers "finish"
  // after a file that would not open, the task still ends with kContentDone.
  FinishContentTask(c, task, status == kCallSucceeded ? kContentDone : kContentCallFailed);
}

// Does nothing on purpose: its address marks the end for ContentTaskIsFinished, and further
// updates of a finished task have no effect.
void FinishedState(GuestContext&, gp<ContentTask>) {}

// Releases whatever the task still holds; an open package is closed and
// waited for, so nothing writes into the task once this returns.
void AbortContentTask(GuestContext& c, gp<ContentTask> task) {
  // Each item is zeroed once released, so a second call finds nothing to do. That happens when a
  // failed create aborts the task and the destructor aborts it again.
  if (task->enum_buffer) {
    GuestDeleteArray(c, task->enum_buffer);
    task->enum_buffer = 0;
  }
  if (task->package_open) {
    StackFrame frame(c.ctx, c.base, 8);
    const gp<Overlapped> overlapped = task.at<Overlapped>(offsetof(ContentTask, overlapped));
    c.Import("XContentClose", PackageRootName(c, frame), overlapped);
    // The final 1 makes this wait block, unlike the polling steps. It comes before the handle is
    // closed below, because the overlapped record refers to that event.
    c.Import("XGetOverlappedResult", overlapped, uint32_t{0}, uint32_t{1});
    task->package_open = 0;
  }
  if (HoldsHandle(task->handle)) CloseTaskHandle(c, task);
  // A failed CreateFile leaves -1 here and a closed file leaves 0; HoldsHandle skips both.
  if (HoldsHandle(task->file)) {
    c.Import("CloseHandle", task->file.get());
    task->file = 0;
  }
}

// The path is released here and not in the abort, so an aborted task still has a valid path
// string.
void ContentTaskDestructor(GuestContext& c, gp<ContentTask> task) {
  AbortContentTask(c, task);
  ReleaseString(c, task.at<GuestString>(offsetof(ContentTask, path)));
}

// For tasks allocated on the guest heap; a task living in other storage needs
// ContentTaskDestructor alone.
void DeleteContentTask(GuestContext& c, gp<ContentTask> task) {
  ContentTaskDestructor(c, task);
  GuestDelete(c, task.address());
}

// These lines tie each guest symbol to its function. The steps are reached through the symbol
// addresses that NextState stores, so a new step needs its own line; FileState and DeleteState
// have theirs beside their code.
XRT_GUEST_ROUTINE(sym::ContentTask_ContentTask, ContentTaskConstructor);
XRT_GUEST_ROUTINE(sym::ContentTask_SetupWrite, SetupContentWrite);
XRT_GUEST_ROUTINE(sym::ContentTask_SetupRead, SetupContentRead);
XRT_GUEST_ROUTINE(sym::ContentTask_SetupSizeQuery, SetupContentSizeQuery);
XRT_GUEST_ROUTINE(sym::ContentTask_Update, UpdateContentTask);
XRT_GUEST_ROUTINE(sym::ContentTask_IsFinished, ContentTaskIsFinished);
XRT_GUEST_ROUTINE(sym::ContentTask_GetResult, ContentTaskResult);
// Setting a result through this symbol also ends the operation, because FinishContentTask switches
// to the finished step.
XRT_GUEST_ROUTINE(sym::ContentTask_SetResult, FinishContentTask);
XRT_GUEST_ROUTINE(sym::ContentTask_Abort, AbortContentTask);
XRT_GUEST_ROUTINE(sym::ContentTask_Destructor, ContentTaskDestructor);
XRT_GUEST_ROUTINE(sym::ContentTask_DeletingDestructor, DeleteContentTask);
XRT_GUEST_ROUTINE(sym::ContentTask_CheckDeviceState, CheckDeviceState);
XRT_GUEST_ROUTINE(sym::ContentTask_WaitDeviceState, WaitDeviceState);
XRT_GUEST_ROUTINE(sym::ContentTask_CreateEnumeratorState, CreateEnumeratorState);
XRT_GUEST_ROUTINE(sym::ContentTask_EnumerateState, EnumerateState);
XRT_GUEST_ROUTINE(sym::ContentTask_EnumerateWaitState, EnumerateWaitState);
XRT_GUEST_ROUTINE(sym::ContentTask_CreateState, CreateState);
XRT_GUEST_ROUTINE(sym::ContentTask_CreateWaitState, CreateWaitState);
XRT_GUEST_ROUTINE(sym::ContentTask_CloseWaitState, CloseWaitState);
XRT_GUEST_ROUTINE(sym::ContentTask_FinishedState, FinishedState);

}  // namespace orvane::main_image
