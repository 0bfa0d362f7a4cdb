#pragma once
// One operation on one file inside one saved-game package: write it, read
// it, size it or delete it. The task finds the chosen storage device, looks
// for the package among the active user's saved games there, opens or
// creates it, runs the file step and closes the package again. The content
// path tasks own one each and report its result.

#include "generated/default/image.h"
#include "generated/default/services/system_records.h"
#include "xrt/kernel/exports/file_call_values.h"
#include "xrt/guestlib/containers/string.h"
#include "xrt/kit/layout.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

// What the task does; 0 until it is set up.
enum ContentOperation : uint32_t {
  kContentWrite = 1,
  kContentRead = 2,
  kContentSizeQuery = 3,
  kContentDelete = 4,
};

// The result codes, valid once the task is finished.
enum ContentResult : uint32_t {
  kContentPending = 0,
  kContentDone = 1,
  kNoSuchPackage = 2,
  kPackageUnopenable = 3,
  kContentNoUser = 4,
  kNoStorageDevice = 5,
  kContentFileUnopenable = 6,
  kContentCallFailed = 9,
};

// Package flags of the create: always make a new one, or open an existing one.
inline constexpr uint32_t kCreateAlways = 2;
inline constexpr uint32_t kOpenExistingPackage = 3;
// The file's creation disposition inside the package.
inline constexpr uint32_t kFileCreateAlways = 2;
inline constexpr uint32_t kFileOpenExisting = 3;

struct ContentTask {
  be<uint32_t> operation;  // a ContentOperation
  be<uint32_t> buffer;     // the data to write, or the buffer to read into
  be<uint32_t> count_out;  // read: the bytes read; size query: the size; 0 = not wanted
  be<int32_t> size;        // write: the bytes to write; read: the buffer's capacity
  ContentData content_data;
  Overlapped overlapped;  // the enumeration, the create and the close, one at a time
  uint8_t package_open;   // 1 from the start of the create until the package is closed
  uint8_t unused_353[3];
  be<uint32_t> enum_buffer;  // one enumerated package (new[]), 0 when none
  be<uint32_t> enum_buffer_size;
  be<uint32_t> content_flags;  // kCreateAlways or kOpenExistingPackage
  xrt::containers::GuestString path;  // the file's path inside the package
  be<uint32_t> file;    // -1 after construction, 0 once closed
  be<uint32_t> handle;  // the enumeration, then the create's event; -1, then 0 once closed
  be<uint32_t> result;  // a ContentResult
  be<uint32_t> file_access;
  be<uint32_t> file_disposition;
  be<uint32_t> file_callback;  // the creator's completion routine of the file step, 0 for none
  be<uint32_t> file_callback_context;
  be<uint32_t> state_routine;
};
XRT_CHECK_OFFSET(ContentTask, content_data, 16);
XRT_CHECK_OFFSET(ContentTask, overlapped, 324);
XRT_CHECK_OFFSET(ContentTask, package_open, 352);
XRT_CHECK_OFFSET(ContentTask, enum_buffer, 356);
XRT_CHECK_OFFSET(ContentTask, content_flags, 364);
XRT_CHECK_OFFSET(ContentTask, path, 368);
XRT_CHECK_OFFSET(ContentTask, file, 396);
XRT_CHECK_OFFSET(ContentTask, result, 404);
XRT_CHECK_OFFSET(ContentTask, file_callback, 416);
XRT_CHECK_OFFSET(ContentTask, state_routine, 424);
XRT_CHECK_SIZE(ContentTask, 428);

// A closed handle word: 0 once closed, -1 when it never held one.
inline bool HoldsHandle(uint32_t handle) { return handle != 0 && handle != xrt::kernel::exports::kInvalidHandleValue; }

gp<ContentTask> ContentTaskConstructor(GuestContext& c, gp<ContentTask> task, gp<xrt::containers::GuestString> file_name,
                                       gp<xrt::containers::GuestString> display_name,
                                       gp<xrt::containers::GuestString> path);
void SetupContentWrite(GuestContext& c, gp<ContentTask> task, uint32_t buffer, int32_t size);
void SetupContentRead(GuestContext& c, gp<ContentTask> task, uint32_t buffer, int32_t capacity, uint32_t count_out);
void SetupContentSizeQuery(GuestContext& c, gp<ContentTask> task, uint32_t count_out);
void UpdateContentTask(GuestContext& c, gp<ContentTask> task);
uint32_t ContentTaskIsFinished(GuestContext& c, gp<ContentTask> task);
uint32_t ContentTaskResult(GuestContext& c, gp<ContentTask> task);
void AbortContentTask(GuestContext& c, gp<ContentTask> task);

// Starts the enumeration of the active user's packages of one type on one
// device (0: every device), one package a call, into a new buffer of the
// size the system asks for. False when it can't start or there is no room
// for the buffer.
bool StartContentEnumeration(GuestContext& c, uint32_t device, uint32_t content_type, gp<be<uint32_t>> buffer,
                             gp<be<uint32_t>> buffer_size, gp<be<uint32_t>> handle);

// The package steps that the file step ends with.
void FinishContentTask(GuestContext& c, gp<ContentTask> task, uint32_t result);
void ClosePackage(GuestContext& c, gp<ContentTask> task);
// The package root every package is opened and closed under.
gp<char> PackageRootName(GuestContext& c, StackFrame& frame);

}  // namespace orvane::main_image
