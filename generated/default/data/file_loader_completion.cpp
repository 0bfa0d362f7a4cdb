// The file loader's completion on the main thread, one request at a time
// from the front of its list: close the read file, decompress it when it
// was submitted as compressed, and deliver it (as a packed tree when it is
// one) or report its failure. And the task that holds its creator until the
// loader has finished every request.
//
//   States  FileLoader::WaitReadState, ::WaitDecompressState,
//           ::DeliverState, ::FailState
//   Wait    FileLoadWaitTask::New (its update is FileLoadWaitTask::Update)

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/data/compression_tasks.h"
#include "generated/default/data/file_loader.h"
#include "generated/default/data/packed_tree.h"
#include "generated/default/engine/task_group.h"
#include "xrt/kernel/exports/file_call_values.h"
#include "xrt/kit/atomic_word.h"

namespace orvane::main_image {
namespace {

using xrt::containers::GuestList;

// The signature's text is short; a longer run without its zero is no
// signature.
constexpr uint32_t kSignatureLimit = 64;

void NextLoaderStep(GuestContext& c, gp<FileLoader> loader, CodeSymbol state) {
  loader->machine.state_routine = c.Address(state);
}

gp<GuestList> RequestListOf(gp<FileLoader> loader) { return loader.at<GuestList>(offsetof(FileLoader, requests)); }

// Whether the buffer starts with the packed-tree signature and its zero
// byte; a buffer shorter than both is not read beyond its end.
bool HoldsPackedTree(GuestContext& c, uint32_t data, uint32_t size) {
  const uint8_t* signature = HostOf(c.Address(sym::PackedTreeSignature));
  const uint32_t length = uint32_t(strnlen(reinterpret_cast<const char*>(signature), kSignatureLimit));
  if (length == kSignatureLimit || size < length + 1) return false;
  return std::memcmp(HostOf(data), signature, length + 1) == 0;
}

void EndFrontRequest(GuestContext& c, gp<FileLoader> loader, gp<FileRequest> request) {
  FreeFileRequest(c, request);
  xrt::containers::EraseFront(c, kImageHeap, RequestListOf(loader));
}

void SetDone(gp<FileRequest> request) {
  if (request->done_flag) *gp<uint8_t>(request->done_flag) = 1;
}

}  // namespace

// A compressed request without room for its decompression task fails.
void WaitReadState(GuestContext& c, gp<FileLoader> loader) {
  if (loader->requests.count == 0) return;
  const gp<FileRequest> request = FrontRequest(loader);
  const int32_t status =
      int32_t(xrt::kit::LoadWord(request.at<be<uint32_t>>(offsetof(FileRequest, read_status))));
  if (status == kReadPending) return;

  if (request->file != xrt::kernel::exports::kInvalidHandleValue) c.Import("CloseHandle", request->file.get());
  request->file = xrt::kernel::exports::kInvalidHandleValue;

  if (status < 0) {
    NextLoaderStep(c, loader, sym::FileLoader_FailState);
    return;
  }
  if (request->compressed == 0) {
    NextLoaderStep(c, loader, sym::FileLoader_DeliverState);
    return;
  }
  request->decompress_result = kDecompressing;
  const gp<CompressionTask> task = GuestNew<CompressionTask>(c, sizeof(CompressionTask));
  if (!task) {
    NextLoaderStep(c, loader, sym::FileLoader_FailState);
    return;
  }
  DecompressTaskConstructor(c, task, request->data, request->size,
                            request.address() + uint32_t(offsetof(FileRequest, decompressed_data)),
                            request.address() + uint32_t(offsetof(FileRequest, decompressed_size)),
                            request.address() + uint32_t(offsetof(FileRequest, decompress_result)),
                            request->decompress_budget);
  LinkAtTail(SequenceOf(loader.at<TaskGroup>()), task.at<Task>());
  NextLoaderStep(c, loader, sym::FileLoader_WaitDecompressState);
}

// Runs once the decompression task has ended and gone.
void WaitDecompressState(GuestContext& c, gp<FileLoader> loader) {
  if (loader->requests.count == 0) {
    NextLoaderStep(c, loader, sym::FileLoader_WaitReadState);
    return;
  }
  const gp<FileRequest> request = FrontRequest(loader);
  if (request->decompress_result == kCodecSucceeded) {
    GuestDeleteArray(c, request->data);
    request->data = request->decompressed_data.get();
    request->size = request->decompressed_size.get();
    NextLoaderStep(c, loader, sym::FileLoader_DeliverState);
  } else {
    NextLoaderStep(c, loader, sym::FileLoader_FailState);
  }
}

// A packed tree takes over the buffer it is made over. Without room for the
// tree the caller gets no data but still the size and the done flag; the
// buffer, which then belongs to no one, is freed, and so is a buffer nobody
// asked for.
void DeliverState(GuestContext& c, gp<FileLoader> loader) {
  if (loader->requests.count != 0) {
    const gp<FileRequest> request = FrontRequest(loader);
    if (request->data_out) {
      uint32_t delivered = request->data;
      if (HoldsPackedTree(c, request->data, request->size)) {
        const gp<PackedTree> tree = GuestNew<PackedTree>(c, sizeof(PackedTree));
        if (tree) {
          tree->data = request->data.get();
          tree->size = request->size.get();
          tree->mode = kTreeOwnsBlock;
          c.Call(sym::PackedTree_ParseHeader, tree);
        } else {
          GuestDeleteArray(c, request->data);
        }
        delivered = tree.address();
      }
      *gp<be<uint32_t>>(request->data_out) = delivered;
    } else {
      GuestDeleteArray(c, request->data);
    }
    if (request->size_out) *gp<be<uint32_t>>(request->size_out) = request->size.get();
    SetDone(request);
    EndFrontRequest(c, loader, request);
  }
  NextLoaderStep(c, loader, sym::FileLoader_WaitReadState);
}

void FailState(GuestContext& c, gp<FileLoader> loader) {
  if (loader->requests.count == 0) return;
  const gp<FileRequest> request = FrontRequest(loader);
  if (request->data_out) *gp<be<uint32_t>>(request->data_out) = 0;
  if (request->size_out) *gp<be<uint32_t>>(request->size_out) = 0;
  SetDone(request);
  GuestDeleteArray(c, request->data);
  EndFrontRequest(c, loader, request);
  NextLoaderStep(c, loader, sym::FileLoader_WaitReadState);
}

gp<TaskGroup> NewFileLoadWaitTask(GuestContext& c) {
  const gp<TaskGroup> task = GuestNew<TaskGroup>(c, sizeof(FileLoadWaitTask));
  if (!task) return task;
  ConstructTaskGroup(c, task);
  task->task.vtable = c.Address(sym::FileLoadWaitTask_vtable);
  return task;
}

XRT_GUEST_ROUTINE(sym::FileLoader_WaitReadState, WaitReadState);
XRT_GUEST_ROUTINE(sym::FileLoader_WaitDecompressState, WaitDecompressState);
XRT_GUEST_ROUTINE(sym::FileLoader_DeliverState, DeliverState);
XRT_GUEST_ROUTINE(sym::FileLoader_FailState, FailState);
XRT_GUEST_ROUTINE(sym::FileLoadWaitTask_New, NewFileLoadWaitTask);

}  // namespace orvane::main_image
