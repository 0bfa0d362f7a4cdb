// The asynchronous file loader: the loader and its request record, the
// submission, the opening of a file under the data root, the worker thread
// and the destruction. The per-frame completion states are in
// file_loader_completion.cpp.
//
//   Life    FileLoader::FileLoader, FileLoader::~FileLoader, ::DeletingDestructor
//   Submit  FileRequestQueue::Submit, FileRequest::Open
//   Worker  FileLoader::ThreadEntry, FileLoader::ReadThreadProc

#include "generated/default/data/file_loader.h"

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/text/guest_string.h"
#include "xrt/kernel/exports/file_call_values.h"
#include "xrt/kit/atomic_word.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

using xrt::containers::GuestList;
using xrt::containers::ListNode;
using xrt::kernel::exports::kFileAttributeNormal;
using xrt::kernel::exports::kFileFlagOverlapped;
using xrt::kernel::exports::kFileShareRead;
using xrt::kernel::exports::kGenericRead;
using xrt::kernel::exports::kInvalidHandleValue;
using xrt::kernel::exports::kOpenExisting;

// Unbuffered reads need offset, length and buffer aligned to the device's sectors. The submissions
// below ask for the whole file at its exact size, and they use the overlapped mode without this
// flag.
constexpr uint32_t kFileFlagNoBuffering = 0x20000000;
// The opening modes: unbuffered overlapped reads, and overlapped reads.
constexpr int32_t kOpenUnbuffered = 2;
constexpr int32_t kOpenOverlapped = 3;

// The worker is created suspended so that its processor and priority are set before it runs its
// first instruction.
constexpr uint32_t kCreateSuspended = 4;
constexpr uint32_t kWorkerProcessor = 1;
constexpr uint32_t kNormalPriority = 0;
constexpr uint32_t kInfinite = 0xFFFFFFFF;
constexpr uint32_t kWaitObject0 = 0;
// ReadFile returns 0 with this error when the read was started but has not finished, which is not
// a failure.
constexpr uint32_t kIoPending = 997;

// The system's record of one overlapped file read.
struct FileOverlapped {
  // The field order and the 20-byte size are the system's own, since the record is passed straight
  // to ReadFile and GetOverlappedResult.
  be<uint32_t> internal;
  be<uint32_t> internal_high;
  be<uint32_t> offset;
  be<uint32_t> offset_high;
  be<uint32_t> event;
};
XRT_CHECK_SIZE(FileOverlapped, 20);

gp<GuestList> RequestsOf(gp<FileLoader> loader) { return loader.at<GuestList>(offsetof(FileLoader, requests)); }
gp<GuestList> ReadQueueOf(gp<FileLoader> loader) { return loader.at<GuestList>(offsetof(FileLoader, read_queue)); }
gp<GuestString> PathOf(gp<FileRequest> request) { return request.at<GuestString>(offsetof(FileRequest, path)); }
// A plain address rather than a typed pointer, as the critical-section imports take it.
uint32_t QueueLockOf(gp<FileLoader> loader) { return loader.address() + uint32_t(offsetof(FileLoader, queue_lock)); }

// A dropped request leaves no trace: nothing is queued and none of the
// caller's words is written.
void DropRequest(GuestContext& c, gp<FileRequest> request) {
  // The file word must have been assigned before this is called: the zero of a freshly cleared
  // record is not the invalid handle value and would be passed to CloseHandle.
  GuestDeleteArray(c, request->data);
  if (request->file != kInvalidHandleValue) c.Import("CloseHandle", request->file.get());
  FreeFileRequest(c, request);
}

// One queued read, on the worker: the whole file from offset 0 into its
// buffer. Only a read that completed and brought every byte counts as done.
int32_t ReadQueuedFile(GuestContext& c, const FileReadEntry& entry, uint32_t read_event) {
  // The 20-byte record is padded to 24, and the 4-byte count after it ends at 28, which is 20 + 8.
  StackFrame frame(c.ctx, c.base, sizeof(FileOverlapped) + 8);
  const gp<FileOverlapped> overlapped = frame.Alloc<FileOverlapped>();
  const gp<be<uint32_t>> bytes = frame.Alloc<be<uint32_t>>();
  overlapped->event = read_event;
  // A signal left over from an earlier read would end the wait below before this read has
  // finished, so the event is cleared before the read starts.
  c.Import("ResetEvent", read_event);
  const uint32_t started =
      c.Import<uint32_t>("ReadFile", entry.file.get(), entry.buffer.get(), entry.count.get(), bytes, overlapped);
  if (started == 0 && c.Import<uint32_t>("GetLastError") != kIoPending) return kReadFailed;
  // The system may write to the overlapped record and the buffer until the read finishes, and the
  // record lives in this stack frame. The wait is therefore repeated until the event is really
  // signalled.
  while (c.Import<uint32_t>("WaitForSingleObject", read_event, kInfinite) != kWaitObject0) {
  }
  // The last argument 0 means do not wait; the event has already reported the end of the read.
  const uint32_t completed =
      c.Import<uint32_t>("GetOverlappedResult", entry.file.get(), overlapped, bytes, uint32_t{0});
  // A short read fails: 4096 bytes brought for a count of 5000 give kReadFailed.
  return completed != 0 && *bytes == entry.count ? kReadDone : kReadFailed;
}

// Serves every queued read, those queued meanwhile included. The lock is
// held only to look at the queue, never during a read.
void DrainReadQueue(GuestContext& c, gp<FileLoader> loader, uint32_t read_event) {
  // The work event resets itself on a wake, and several submissions before that wake leave just
  // one signal. The whole queue must therefore be emptied each time, or entries would lie unread
  // until the next submission.
  const gp<GuestList> queue = ReadQueueOf(loader);
  c.Import("RtlEnterCriticalSection", QueueLockOf(loader));
  while (queue->count != 0) {
    // Copied by value, because the lock is given up before the entry is used.
    const FileReadEntry entry = *gp<FileReadEntry>(xrt::containers::FrontValue(queue));
    c.Import("RtlLeaveCriticalSection", QueueLockOf(loader));
    const int32_t status = ReadQueuedFile(c, entry, read_event);
    c.Import("RtlEnterCriticalSection", QueueLockOf(loader));
    // The entry stayed at the front during the read. Submissions add at the back and only the
    // worker removes here, so the front is still the entry just served.
    xrt::containers::EraseFront(c, kImageHeap, queue);
    // Published last: after this store the worker touches neither the request nor its buffer
    // again, and the queue no longer holds the entry.
    if (entry.status) xrt::kit::StoreWord(gp<be<uint32_t>>(entry.status), uint32_t(status));
  }
  c.Import("RtlLeaveCriticalSection", QueueLockOf(loader));
}

}  // namespace

// Works in place, one byte for one, so the length does not change. Both characters come from the
// image's data.
void ReplacePathSeparators(GuestContext& c, gp<GuestString> path) {
  const uint8_t from = *c.Data<uint8_t>(sym::PathSeparatorFrom);
  const uint8_t to = *c.Data<uint8_t>(sym::PathSeparatorTo);
  const uint32_t text = TextOf(path);
  for (uint32_t i = 0; i < path->size; ++i) {
    if (*gp<uint8_t>(text + i) == from) *gp<uint8_t>(text + i) = to;
  }
}

// The path's text is released first because the string itself lies inside the record being freed.
void FreeFileRequest(GuestContext& c, gp<FileRequest> request) {
  ReleaseString(c, PathOf(request));
  GuestDelete(c, request.address());
}

// The lists, the lock and both events must exist before the thread is resumed, because the worker
// waits on the events and uses the queue as soon as it runs.
gp<FileLoader> FileLoaderConstructor(GuestContext& c, gp<FileLoader> loader) {
  ConstructTaskGroup(c, loader.at<TaskGroup>());
  loader->machine.group.task.vtable = c.Address(sym::FileLoader_vtable);
  xrt::containers::ConstructList(c, kImageHeap, RequestsOf(loader), sizeof(uint32_t));
  xrt::containers::ConstructList(c, kImageHeap, ReadQueueOf(loader), sizeof(FileReadEntry));
  c.Import("RtlInitializeCriticalSection", QueueLockOf(loader));
  loader->machine.state_routine = c.Address(sym::FileLoader_WaitReadState);
  // The zero arguments make both events auto-reset and unsignalled, so one wake consumes one
  // signal.
  for (uint32_t event : {kQuitEvent, kWorkEvent}) {
    loader->events[event] = c.Import<uint32_t>("CreateEvent", uint32_t{0}, uint32_t{0}, uint32_t{0}, uint32_t{0});
  }

  StackFrame frame(c.ctx, c.base, sizeof(be<uint32_t>));
  // Receives the thread's id, which is not kept; the loader uses the handle.
  const gp<be<uint32_t>> thread_id = frame.Alloc<be<uint32_t>>();
  loader->thread = c.Import<uint32_t>("CreateThread", uint32_t{0}, uint32_t{0}, c.Address(sym::FileLoader_ThreadEntry),
                                      loader, kCreateSuspended, thread_id);
  c.Import("XSetThreadProcessor", loader->thread.get(), kWorkerProcessor);
  c.Import("SetThreadPriority", loader->thread.get(), kNormalPriority);
  c.Import("ResumeThread", loader->thread.get());
  return loader;
}

// Builds the full name from the data root and the path, with no separator added between them. It
// consumes the path, so a caller that still needs the text must pass a copy. A failed open comes
// back as kInvalidHandleValue.
uint32_t OpenDataFile(GuestContext& c, gp<GuestString> path, int32_t mode) {
  StackFrame frame(c.ctx, c.base, sizeof(GuestString));
  const gp<GuestString> full = frame.Alloc<GuestString>();
  MakeEmpty(full);
  AssignString(c, full, c.Data<GuestString>(sym::DataRootPath));
  c.Call(sym::std_string_append_chars, full, TextOf(path), path->size.get());
  // Done after the join, so separators in the root are converted as well.
  ReplacePathSeparators(c, full);

  // Modes other than 2 and 3 open the file for ordinary synchronous reads.
  const uint32_t flags = mode == kOpenUnbuffered   ? kFileFlagNoBuffering | kFileFlagOverlapped
                         : mode == kOpenOverlapped ? kFileFlagOverlapped
                                                   : kFileAttributeNormal;
  const uint32_t file = c.Import<uint32_t>("CreateFile", TextOf(full), kGenericRead, kFileShareRead, uint32_t{0},
                                           kOpenExisting, flags, uint32_t{0});
  ReleaseString(c, full);
  ReleaseString(c, path);
  return file;
}

// Counts the request list, not the read queue, so a request whose read has finished still counts
// while it remains in that list.
uint32_t PendingFileRequests(GuestContext& c) {
  const gp<ServiceHub> root = FrontEndServiceHub(c);
  const gp<FileLoader> loader(root ? root->file_queue.get() : 0);
  return loader ? loader->requests.count.get() : 0;
}

// A loader whose lists could not be made takes no request, and neither is a
// request taken without room for its two list nodes. The submitters hand
// over the services root's loader word as it stands; a submission to no
// loader (the services could not make one) is dropped as one without room
// for its record.
void SubmitFile(GuestContext& c, gp<FileLoader> loader, gp<GuestString> path, uint32_t data_out, uint32_t size_out,
                uint8_t compressed, uint32_t done_flag, uint32_t decompress_budget) {
  const gp<FileRequest> request = loader ? GuestNew<FileRequest>(c, sizeof(FileRequest)) : gp<FileRequest>();
  if (!request) {
    ReleaseString(c, path);
    return;
  }
  // Zeroing gives the record a null data word, so it can be dropped before a buffer exists. The
  // path is made empty afterwards, as the clearing would overwrite it.
  std::memset(HostOf(request.address()), 0, sizeof(FileRequest));
  MakeEmpty(PathOf(request));

  {
    StackFrame frame(c.ctx, c.base, sizeof(GuestString));
    const gp<GuestString> copy = frame.Alloc<GuestString>();
    MakeEmpty(copy);
    // OpenDataFile releases the string it is given, and the path is still needed for the request
    // record below.
    AssignString(c, copy, path);
    request->file = OpenDataFile(c, copy, kOpenOverlapped);
  }
  if (request->file == kInvalidHandleValue) {
    DropRequest(c, request);
    ReleaseString(c, path);
    return;
  }
  request->size = c.Import<uint32_t>("GetFileSize", request->file.get(), uint32_t{0});
  // An empty file gets no buffer, and the node allocation below then yields null, so its request
  // is dropped just like one without memory.
  if (request->size != 0) request->data = GuestNewArray(c, request->size).address();
  const gp<GuestList> requests = RequestsOf(loader);
  const gp<GuestList> queue = ReadQueueOf(loader);
  // Both nodes are obtained before either list is changed, so a failure at any point leaves
  // nothing to unlink. A null head marks a list that could not be made.
  const gp<ListNode> request_node =
      request->data && requests->head && queue->head ? xrt::containers::NewListNode(c, kImageHeap, sizeof(uint32_t))
                                                     : gp<ListNode>(0);
  const gp<ListNode> entry_node =
      request_node ? xrt::containers::NewListNode(c, kImageHeap, sizeof(FileReadEntry)) : gp<ListNode>(0);
  if (!entry_node) {
    GuestDelete(c, request_node.address());
    DropRequest(c, request);
    ReleaseString(c, path);
    return;
  }

  AssignString(c, PathOf(request), path);
  // Set before the entry is queued, because from then on the worker may write this word at any
  // moment.
  request->read_status = kReadPending;
  request->data_out = data_out;
  request->size_out = size_out;
  request->compressed = compressed;
  request->decompress_budget = decompress_budget;
  request->done_flag = done_flag;

  *gp<be<uint32_t>>(request_node.address() + sizeof(ListNode)) = request.address();
  // No lock is taken for this list, since the worker never looks at it.
  xrt::containers::LinkAtBack(requests, request_node);

  const gp<FileReadEntry> entry(entry_node.address() + sizeof(ListNode));
  entry->file = request->file.get();
  entry->buffer = request->data.get();
  entry->count = request->size.get();
  // The worker writes through this address, so the request must stay allocated until its status
  // has been stored.
  entry->status = request.address() + uint32_t(offsetof(FileRequest, read_status));
  c.Import("RtlEnterCriticalSection", QueueLockOf(loader));
  xrt::containers::LinkAtBack(queue, entry_node);
  c.Import("RtlLeaveCriticalSection", QueueLockOf(loader));
  // Signalled only after the entry is linked; a worker woken earlier could find the queue empty
  // and go back to sleep.
  c.Import("SetEvent", loader->events[kWorkEvent].get());

  ReleaseString(c, path);
}

// The worker's read event is closed before the thread ends.
void ReadThreadProc(GuestContext& c, gp<FileLoader> loader) {
  const uint32_t read_event = c.Import<uint32_t>("CreateEvent", uint32_t{0}, uint32_t{0}, uint32_t{0}, uint32_t{0});
  for (;;) {
    // The third argument 0 wakes the thread on either event instead of waiting for both.
    const uint32_t woken = c.Import<uint32_t>("WaitForMultipleObjects", uint32_t{2},
                                              loader.address() + uint32_t(offsetof(FileLoader, events)), uint32_t{0},
                                              kInfinite);
    // When both events are signalled, the wait reports the lower index, so quitting wins and
    // entries still queued stay unread. A quit signal that arrives during a drain is seen only
    // after that drain has emptied the queue.
    if (woken == kWaitObject0 + kQuitEvent) break;
    if (woken == kWaitObject0 + kWorkEvent) DrainReadQueue(c, loader, read_event);
  }
  c.Import("CloseHandle", read_event);
  c.Import("ExitThread", uint32_t{0});
}

void FileLoaderThreadEntry(GuestContext& c, gp<FileLoader> loader) { ReadThreadProc(c, loader); }

// Pending requests are freed without a word of their callers written; the
// files not yet closed by the completion states are closed here.
void FileLoaderDestructor(GuestContext& c, gp<FileLoader> loader) {
  loader->machine.group.task.vtable = c.Address(sym::FileLoader_vtable);
  const uint32_t thread = loader->thread;
  // CreateThread reports failure as 0, and then there is no worker to stop.
  if (thread != 0 && thread != kInvalidHandleValue) {
    c.Import("SetEvent", loader->events[kQuitEvent].get());
    // The worker may still be reading into a request's buffer, so nothing it uses is closed or
    // freed until it has ended.
    c.Import("WaitForSingleObject", thread, kInfinite);
    c.Import("CloseHandle", thread);
  }
  c.Import("CloseHandle", loader->events[kQuitEvent].get());
  c.Import("CloseHandle", loader->events[kWorkEvent].get());

  const gp<GuestList> requests = RequestsOf(loader);
  // The head is null when the list could not be made in the constructor.
  if (requests->head) {
    const gp<ListNode> head(requests->head);
    // The list is a ring that ends back at its head node. Freeing a request leaves its node
    // intact, so the next link can still be read; the nodes go with DestroyList below.
    for (gp<ListNode> node(head->next); node != head; node = gp<ListNode>(node->next)) {
      const gp<FileRequest> request(*gp<be<uint32_t>>(node.address() + sizeof(ListNode)));
      GuestDeleteArray(c, request->data);
      if (request->file != kInvalidHandleValue) c.Import("CloseHandle", request->file.get());
      FreeFileRequest(c, request);
    }
  }
  // The entries only borrow handles and buffers that belong to the requests, so the nodes are all
  // there is to free.
  xrt::containers::DestroyList(c, kImageHeap, ReadQueueOf(loader));
  xrt::containers::DestroyList(c, kImageHeap, requests);

  DestroyGroupLists(c, loader.at<TaskGroup>());
  // With the loader's own parts gone, the object is left with the base task's vtable.
  loader->machine.group.task.vtable = c.Address(sym::Task_vtable);
}

XRT_GUEST_ROUTINE(sym::FileLoader_FileLoader, FileLoaderConstructor);
XRT_GUEST_ROUTINE(sym::FileLoader_Destructor, FileLoaderDestructor);
XRT_GUEST_ROUTINE(sym::FileLoader_DeletingDestructor, DeleteWithBody<FileLoaderDestructor>);
XRT_GUEST_ROUTINE(sym::FileRequestQueue_Submit, SubmitFile);
XRT_GUEST_ROUTINE(sym::FileRequest_Open, OpenDataFile);
XRT_GUEST_ROUTINE(sym::FileLoader_ThreadEntry, FileLoaderThreadEntry);
XRT_GUEST_ROUTINE(sym::FileLoader_ReadThreadProc, ReadThreadProc);

// The table pairs the loader's deleting destructor with the shared routine that runs the current
// state, which the constructor set to the read-waiting state.
constexpr auto kFileLoaderTable = TaskGroupTable(sym::FileLoader_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::FileLoader_vtable, FillRoutineTable<kFileLoaderTable>);

}  // namespace orvane::main_image
