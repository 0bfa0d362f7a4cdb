#pragma once
// The asynchronous file loader: game code submits a path with the words that
// are to receive the file; the loader opens and sizes the file at once and
// queues one read of the whole file for its worker thread. Its per-frame
// states on the main thread close the file, decompress it when it was
// submitted as compressed, and deliver it.

#include "generated/default/frontend/online_screens.h"
#include "xrt/guestlib/containers/list.h"
#include "xrt/guestlib/containers/string.h"
#include "xrt/kernel/critical_section.h"

namespace orvane::main_image {

// A request's read status: written by the worker only, once.
inline constexpr int32_t kReadPending = 0;
inline constexpr int32_t kReadDone = 1;
inline constexpr int32_t kReadFailed = -1;

struct FileLoader {
  StateMachineTask machine;
  be<uint32_t> events[2];  // the quit event, then the work event: waited on as one array
  be<uint32_t> thread;
  xrt::kernel::CriticalSectionRecord queue_lock;  // guards read_queue
  xrt::containers::GuestList requests;    // FileRequest addresses, in submission order; main thread only
  xrt::containers::GuestList read_queue;  // FileReadEntry values still to be read; shared with the worker
};
XRT_CHECK_OFFSET(FileLoader, events, 76);
XRT_CHECK_OFFSET(FileLoader, thread, 84);
XRT_CHECK_OFFSET(FileLoader, queue_lock, 88);
XRT_CHECK_OFFSET(FileLoader, requests, 116);
XRT_CHECK_OFFSET(FileLoader, read_queue, 128);
XRT_CHECK_SIZE(FileLoader, 140);

inline constexpr uint32_t kQuitEvent = 0;
inline constexpr uint32_t kWorkEvent = 1;

struct FileRequest {
  be<uint32_t> file;  // INVALID_HANDLE_VALUE once closed
  be<uint32_t> data;  // new[] block of exactly size bytes
  be<uint32_t> size;
  be<int32_t> read_status;  // kReadPending, kReadDone or kReadFailed
  be<int32_t> decompress_result;  // 7 while decompressing, then 0 or the failure code
  be<uint32_t> decompressed_data;
  be<uint32_t> decompressed_size;
  be<uint32_t> decompress_budget;  // output bytes the decompression may make per frame
  xrt::containers::GuestString path;  // as submitted, relative to the data root
  be<uint32_t> data_out;  // receives the delivered data's address; 0 = none
  be<uint32_t> size_out;  // receives the delivered size; 0 = none
  uint8_t compressed;
  uint8_t unused_69[3];
  be<uint32_t> done_flag;  // a byte set to 1 when the request ends; 0 = none
};
XRT_CHECK_OFFSET(FileRequest, read_status, 12);
XRT_CHECK_OFFSET(FileRequest, decompress_budget, 28);
XRT_CHECK_OFFSET(FileRequest, path, 32);
XRT_CHECK_OFFSET(FileRequest, data_out, 60);
XRT_CHECK_OFFSET(FileRequest, compressed, 68);
XRT_CHECK_OFFSET(FileRequest, done_flag, 72);
XRT_CHECK_SIZE(FileRequest, 76);

// The task that holds a caller's state machine until the loader has no
// request left: a plain task group with one more word, which nothing reads.
struct FileLoadWaitTask {
  TaskGroup group;
  be<uint32_t> unused_72;
};
XRT_CHECK_SIZE(FileLoadWaitTask, 76);

// One read for the worker.
struct FileReadEntry {
  be<uint32_t> file;
  be<uint32_t> buffer;
  be<uint32_t> count;
  be<uint32_t> status;  // the request's read_status word
};
XRT_CHECK_SIZE(FileReadEntry, 16);

// The request at the front of the loader's list; the list must not be empty.
inline gp<FileRequest> FrontRequest(gp<FileLoader> loader) {
  return gp<FileRequest>(*gp<be<uint32_t>>(
      xrt::containers::FrontValue(loader.at<xrt::containers::GuestList>(offsetof(FileLoader, requests)))));
}

// Replaces every path separator of the game's data with the system's.
void ReplacePathSeparators(GuestContext& c, gp<xrt::containers::GuestString> path);

// Frees a request: its path text and the record, not its data.
void FreeFileRequest(GuestContext& c, gp<FileRequest> request);
// The requests that the services root's file loader still holds; 0 when the
// root or its file loader is not there.
uint32_t PendingFileRequests(GuestContext& c);

}  // namespace orvane::main_image
