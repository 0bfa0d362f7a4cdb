// The work on the file inside an open saved-game package: the file step
// writes, reads or sizes the file, the delete step deletes it. Both then
// start the close of the package, or end the task after the abort. The file
// calls are synchronous.
//
//   Steps    ContentTask::FileState, ContentTask::DeleteState
//   Helpers  GetFileSizeOrZero, CloseFileIfValid

#include <algorithm>
#include <cstring>

#include "generated/default/services/content_task.h"
#include "generated/default/text/guest_string.h"
#include "xrt/kernel/exports/file_call_values.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

using xrt::kernel::exports::kFileAttributeNormal;
using xrt::kernel::exports::kInvalidFileSize;
using xrt::kernel::exports::kInvalidHandleValue;

// The mounted package root in front of every path inside it.
constexpr char kPackageFilePrefix[] = "save:\\";

// The creator's completion routine: its reasons, and its answer that ends
// the operation.
constexpr uint32_t kFileStepDone = 1;
constexpr uint32_t kFileStepUnopenable = 6;
constexpr uint32_t kFileStepFailed = 9;
constexpr uint32_t kFinishOperation = 0;
// Opening attempts in one update with and without a completion routine.
constexpr uint32_t kAttemptsWithCallback = 10;

// The prefix and the task's path, built into a string on the frame.
gp<GuestString> BuildFullPath(GuestContext& c, StackFrame& frame, gp<ContentTask> task) {
  const gp<char> prefix = frame.Alloc<char>(sizeof(kPackageFilePrefix));
  std::memcpy(HostOf(prefix.address()), kPackageFilePrefix, sizeof(kPackageFilePrefix));
  const gp<GuestString> full = frame.Alloc<GuestString>();
  MakeEmpty(full);
  AssignChars(c, full, prefix.address(), sizeof(kPackageFilePrefix) - 1);
  const gp<GuestString> path = task.at<GuestString>(offsetof(ContentTask, path));
  c.Call(sym::std_string_append_chars, full, TextOf(path), path->size.get());
  return full;
}

uint32_t AskCreator(GuestContext& c, gp<ContentTask> task, uint32_t reason) {
  return c.Call<uint32_t>(task->file_callback.get(), task->file_callback_context.get(), reason,
                          task.at<GuestString>(offsetof(ContentTask, path)),
                          task.at<be<uint32_t>>(offsetof(ContentTask, buffer)),
                          task.at<be<int32_t>>(offsetof(ContentTask, size)));
}

void FailFileStep(GuestContext& c, gp<ContentTask> task, uint32_t result) {
  AbortContentTask(c, task);
  FinishContentTask(c, task, result);
}

// Reads the file into the buffer, never more than its capacity: the sizes
// are compared unsigned, so no size the system gives can exceed it.
bool ReadPackageFile(GuestContext& c, gp<ContentTask> task) {
  const uint32_t file_size = c.Import<uint32_t>("GetFileSize", task->file.get(), uint32_t{0});
  // A file the system can't size is not read at all: the read fails.
  if (file_size == kInvalidFileSize) {
    if (task->count_out) *gp<be<uint32_t>>(task->count_out) = 0;
    return false;
  }
  const uint32_t count = std::min(file_size, uint32_t(task->size.get()));
  StackFrame frame(c.ctx, c.base, sizeof(be<uint32_t>));
  const gp<be<uint32_t>> read = frame.Alloc<be<uint32_t>>();
  const uint32_t ok = c.Import<uint32_t>("ReadFile", task->file.get(), task->buffer.get(), count, read, uint32_t{0});
  if (task->count_out) *gp<be<uint32_t>>(task->count_out) = read->get();
  return ok != 0;
}

bool WritePackageFile(GuestContext& c, gp<ContentTask> task) {
  StackFrame frame(c.ctx, c.base, sizeof(be<uint32_t>));
  const gp<be<uint32_t>> written = frame.Alloc<be<uint32_t>>();
  return c.Import<uint32_t>("WriteFile", task->file.get(), task->buffer.get(), uint32_t(task->size.get()), written,
                            uint32_t{0}) != 0;
}

bool RunFileOperation(GuestContext& c, gp<ContentTask> task) {
  switch (task->operation) {
    case kContentWrite:
      return WritePackageFile(c, task);
    case kContentRead:
      return ReadPackageFile(c, task);
    case kContentSizeQuery:
      if (task->count_out) {
        *gp<be<uint32_t>>(task->count_out) = c.Import<uint32_t>("GetFileSize", task->file.get(), uint32_t{0});
      }
      return true;
    default:
      return false;
  }
}

void CloseOpenFile(GuestContext& c, gp<ContentTask> task) {
  c.Import("CloseHandle", task->file.get());
  task->file = 0;
}

}  // namespace

void FileState(GuestContext& c, gp<ContentTask> task) {
  const bool with_callback = task->file_callback != 0;
  const uint32_t attempts = with_callback ? kAttemptsWithCallback : 1;

  for (uint32_t attempt = 0; attempt < attempts; ++attempt) {
    StackFrame frame(c.ctx, c.base, sizeof(GuestString) + 8);
    const gp<GuestString> full = BuildFullPath(c, frame, task);
    task->file = c.Import<uint32_t>("CreateFile", TextOf(full), task->file_access.get(), uint32_t{0}, uint32_t{0},
                                    task->file_disposition.get(), kFileAttributeNormal, uint32_t{0});
    ReleaseString(c, full);

    if (task->file == kInvalidHandleValue) {
      if (!with_callback) {
        FailFileStep(c, task, kContentFileUnopenable);
        return;
      }
      if (AskCreator(c, task, kFileStepUnopenable) == kFinishOperation) {
        ClosePackage(c, task);
        return;
      }
      continue;
    }

    const bool ok = RunFileOperation(c, task);
    CloseOpenFile(c, task);
    if (!ok && !with_callback) {
      FailFileStep(c, task, kContentCallFailed);
      return;
    }
    // With a completion routine, any answer but "finish" runs the step
    // again on the next update, with what the routine changed.
    if (with_callback && AskCreator(c, task, ok ? kFileStepDone : kFileStepFailed) != kFinishOperation) return;
    ClosePackage(c, task);
    return;
  }
}

void DeleteState(GuestContext& c, gp<ContentTask> task) {
  StackFrame frame(c.ctx, c.base, sizeof(GuestString) + 8);
  const gp<GuestString> full = BuildFullPath(c, frame, task);
  const uint32_t deleted = c.Import<uint32_t>("DeleteFile", TextOf(full));
  ReleaseString(c, full);
  if (deleted != 0) {
    ClosePackage(c, task);
  } else {
    FailFileStep(c, task, kContentCallFailed);
  }
}

uint32_t GetFileSizeOrZero(GuestContext& c, uint32_t handle) {
  return handle != kInvalidHandleValue ? c.Import<uint32_t>("GetFileSize", handle, uint32_t{0}) : 0;
}

void CloseFileIfValid(GuestContext& c, uint32_t handle) {
  if (handle != kInvalidHandleValue) c.Import("CloseHandle", handle);
}

XRT_GUEST_ROUTINE(sym::ContentTask_FileState, FileState);
XRT_GUEST_ROUTINE(sym::ContentTask_DeleteState, DeleteState);
XRT_GUEST_ROUTINE(sym::GetFileSizeOrZero, GetFileSizeOrZero);
XRT_GUEST_ROUTINE(sym::CloseFileIfValid, CloseFileIfValid);

}  // namespace orvane::main_image
