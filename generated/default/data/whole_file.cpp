// Reading a whole game-data file into a buffer of its own, and the small
// file-handle class beside it.

#include "generated/default/crt_calls.h"
#include "generated/default/data/file_buffer.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_list.h"
#include "generated/default/text/guest_string.h"
#include "xrt/kernel/exports/file_call_values.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

using xrt::kernel::exports::kFileAttributeNormal;
using xrt::kernel::exports::kFileShareRead;
using xrt::kernel::exports::kGenericRead;
using xrt::kernel::exports::kInvalidFileSize;
using xrt::kernel::exports::kInvalidHandleValue;
using xrt::kernel::exports::kOpenExisting;

struct FileHandle {
  be<uint32_t> vtable;
  be<uint32_t> handle;  // kInvalidHandleValue while no file is open
};
XRT_CHECK_SIZE(FileHandle, 8);

// Reads the open file's `size` bytes into a new block; 0 when the block
// can't be had or the read fails or comes up short.
uint32_t ReadContents(GuestContext& c, uint32_t handle, uint32_t size) {
  const uint32_t block = GuestNewArray(c, size).address();
  // Without a block there is nothing to read into.
  if (!block) return 0;
  StackFrame frame(c.ctx, c.base, sizeof(be<uint32_t>));
  const gp<be<uint32_t>> read = frame.Alloc<be<uint32_t>>();
  const uint32_t ok = c.Import<uint32_t>("ReadFile", handle, block, size, read, uint32_t{0});
  // Part of a file is no file: the caller would take it for the whole.
  if (ok == 0 || *read != size) {
    GuestDeleteArray(c, block);
    return 0;
  }
  return block;
}

}  // namespace

gp<FileBuffer> ReadWholeFile(GuestContext& c, gp<FileBuffer> buffer, gp<GuestString> path) {
  buffer->vtable = c.Address(sym::FileBuffer_vtable);
  buffer->data = 0;

  const uint32_t handle = c.Import<uint32_t>("CreateFile", TextOf(path), kGenericRead, kFileShareRead, uint32_t{0},
                                             kOpenExisting, kFileAttributeNormal, uint32_t{0});
  if (handle != kInvalidHandleValue) {
    const uint32_t size = c.Import<uint32_t>("GetFileSize", handle, uint32_t{0});
    buffer->size = size;
    // A file the system can't size is not read: the answer is no length.
    if (size != 0 && size != kInvalidFileSize) buffer->data = ReadContents(c, handle, size);
    c.Import("CloseHandle", handle);
  }

  ReleaseString(c, path);
  return buffer;
}

uint32_t GetFileBufferSize(GuestContext&, gp<FileBuffer> buffer) { return buffer->size; }

void FileBufferDestructor(GuestContext& c, gp<FileBuffer> buffer) {
  buffer->vtable = c.Address(sym::FileBuffer_vtable);
  GuestDeleteArray(c, buffer->data);
}

uint32_t IsFileOpen(GuestContext&, gp<FileHandle> file) { return file->handle != kInvalidHandleValue ? 1 : 0; }

void CloseFile(GuestContext& c, gp<FileHandle> file) {
  if (file->handle == kInvalidHandleValue) return;
  c.Import("CloseHandle", file->handle.get());
  file->handle = kInvalidHandleValue;
}

void FileHandleDestructor(GuestContext& c, gp<FileHandle> file) {
  file->vtable = c.Address(sym::FileHandle_vtable);
  CloseFile(c, file);
}

XRT_GUEST_ROUTINE(sym::ReadWholeFile, ReadWholeFile);
XRT_GUEST_ROUTINE(sym::FileBuffer_GetSize, GetFileBufferSize);
XRT_GUEST_ROUTINE(sym::FileBuffer_Destructor, FileBufferDestructor);
XRT_GUEST_ROUTINE(sym::FileBuffer_DeletingDestructor, DeleteWithBody<FileBufferDestructor>);
XRT_GUEST_ROUTINE(sym::FileHandle_IsOpen, IsFileOpen);
XRT_GUEST_ROUTINE(sym::FileHandle_Close, CloseFile);
XRT_GUEST_ROUTINE(sym::FileHandle_Destructor, FileHandleDestructor);
XRT_GUEST_ROUTINE(sym::FileHandle_DeletingDestructor, DeleteWithBody<FileHandleDestructor>);

}  // namespace orvane::main_image
