// The archive file itself: opening it, its size, reading a byte range or
// one entry of it, and loading the small companion file beside it.

#include <cstring>

#include "generated/module/archive/archive_records.h"
#include "generated/module/system/system_library.h"
#include "generated/module/memory/physical_blocks.h"
#include "xrt/kernel/dos_error.h"
#include "xrt/kernel/exports/file_call_values.h"

namespace orvane::module {
namespace {

using xrt::kernel::exports::kFileAttributeNormal;
using xrt::kernel::exports::kFileFlagOverlapped;
using xrt::kernel::exports::kFileShareRead;
using xrt::kernel::exports::kGenericRead;
using xrt::kernel::exports::kOpenExisting;
using xrt::kernel::kErrorIoPending;
// The value a wait returns when a queued completion routine, not the event, ended it;
// ReadArchiveAt then waits again.
constexpr uint32_t kWaitIoCompletion = 0xC0;
constexpr uint32_t kTextBytes = 256;  // each of the module's path texts

// The asynchronous read description of the system library.
struct Overlapped {
  be<uint32_t> internal;
  be<uint32_t> internal_high;
  // Low and high halves of the file position. Archive offsets are 32-bit, so ReadArchiveAt sets
  // only this low half.
  be<uint32_t> offset;
  be<uint32_t> offset_high;
  be<uint32_t> event;
};
// The system library reads this record by its layout, so the offsets and the size must stay as
// they are.
XRT_CHECK_OFFSET(Overlapped, offset, 8);
XRT_CHECK_SIZE(Overlapped, 20);

// Root text and file name, each shorter than its 256-byte text, joined in a
// frame buffer big enough for both: a long pair never runs past its buffer.
gp<char> JoinPath(StackFrame& frame, const char* root, const char* name) {
  // Each part gives at most 255 characters, so the longest result is 510 characters plus the
  // terminator, 511 of the 512 bytes.
  gp<char> path = frame.Alloc<char>(2 * kTextBytes);
  // A longer text is cut at 255 characters, not refused. No separator is put between the parts, so
  // the root text has to bring its own.
  const size_t root_length = strnlen(root, kTextBytes - 1);
  const size_t name_length = strnlen(name, kTextBytes - 1);
  std::memcpy(path.get(), root, root_length);
  std::memcpy(path.get() + root_length, name, name_length);
  path.get()[root_length + name_length] = '\0';
  return path;
}

}  // namespace

uint32_t OpenArchiveFile(GuestContext& c) {
  const char* root = c.Data<const char>(sym::ModuleRootPath).get();
  if (root[0] == '\0') root = c.Data<const char>(sym::DefaultRootPathText).get();
  StackFrame frame(c.ctx, c.base, 2 * kTextBytes);
  const gp<char> path = JoinPath(frame, root, c.Data<const char>(sym::ModuleFileName).get());
  // Opened with no sharing and for overlapped reads, so each read of this handle must pass an
  // Overlapped record. The handle is only returned; LoadEntryTable stores it and tests it against
  // kNoArchiveFile.
  return c.Call<uint32_t>(sym::CreateFile, path, kGenericRead, 0u, 0u, kOpenExisting,
                          kFileFlagOverlapped, 0u);
}

uint32_t ArchiveFileSize(GuestContext& c) {
  const uint32_t file = Word(c, sym::ArchiveFile);
  if (file == kNoArchiveFile) return 0;
  return c.Call<uint32_t>(sym::GetFileSize, file, 0u);
}

uint32_t ReadArchiveAt(GuestContext& c, uint32_t destination, uint32_t count, uint32_t offset) {
  StackFrame frame(c.ctx, c.base, sizeof(Overlapped) + 8);
  const gp<Overlapped> overlapped = frame.Alloc<Overlapped>();
  const gp<be<uint32_t>> transferred = frame.Alloc<be<uint32_t>>();
  // Each call has its own event, so reads running on different threads don't wake each other.
  const uint32_t event = c.Call<uint32_t>(sym::CreateEvent, 0u, 0u, 0u, 0u);
  overlapped->offset = offset;
  overlapped->event = event;
  bool read = false;
  const uint32_t started = c.Call<uint32_t>(sym::ReadFile, Word(c, sym::ArchiveFile).get(),
                                            destination, count, 0u, overlapped);
  // A read may finish at once or be left pending; both go through the wait. Any other error skips
  // it and ends in the zero fill.
  if (started || c.Call<uint32_t>(sym::GetLastError) == kErrorIoPending) {
    // Alerts end the wait early; only a failed wait or the event itself
    // ends the loop, so a failing wait cannot keep the thread here.
    while (c.Call<uint32_t>(sym::WaitForSingleObjectEx, event, kInfinite, 1u) ==
           kWaitIoCompletion) {
    }
    // A short read counts as failed: with 100 bytes asked for and 60 transferred, all 100 are
    // zeroed below.
    read = c.Call<uint32_t>(sym::GetOverlappedResult, Word(c, sym::ArchiveFile).get(),
                            overlapped, transferred, 0u) != 0 &&
           transferred->get() == count;
  }
  // Callers that ignore the result rely on these zeros. A failed header read gives LoadEntryTable
  // a data offset of 0, which can't equal 16 plus the table size, so the open is refused.
  if (!read) std::memset(gp<uint8_t>(destination).get(), 0, count);
  c.Call(sym::CloseHandle, event);
  return read ? 1 : 0;
}

uint32_t ReadArchiveEntry(GuestContext& c, uint32_t index, uint32_t destination) {
  if (!HasEntry(c, index)) return 0;
  const ArchiveEntry& entry = Entries(c)[index];
  // The result is dropped: 1 means that the entry exists, and a failed read shows only as zeros.
  // The destination must have room for the entry's full size.
  ReadArchiveAt(c, destination, entry.size.get(), entry.offset.get());
  return 1;
}

void LoadCompanionTable(GuestContext& c) {
  if (c.Data<const char>(sym::ModuleSecondFileName).get()[0] == '\0') return;
  StackFrame frame(c.ctx, c.base, 2 * kTextBytes + 8);
  const gp<char> path =
      JoinPath(frame, c.Data<const char>(sym::ModuleRootPath).get(),
               c.Data<const char>(sym::ModuleSecondFileName).get());
  const gp<be<uint32_t>> transferred = frame.Alloc<be<uint32_t>>();
  // Opened without the overlapped flag, so the read below is complete, and its byte count set,
  // when ReadFile returns.
  const uint32_t file = c.Call<uint32_t>(sym::CreateFile, path, kGenericRead, kFileShareRead, 0u,
                                         kOpenExisting, kFileAttributeNormal, 0u);
  if (file == kNoArchiveFile) return;
  // Only a file of exactly this size is taken. Any other leaves the table word at 0, and the
  // archive still opens.
  if (c.Call<uint32_t>(sym::GetFileSize, file, 0u) == kCompanionTableBytes) {
    const uint32_t table =
        PhysicalAllocAligned(c, kCompanionTableBytes, kPhysicalAlignment);
    // OpenArchive calls this before it starts the loader thread. A table that stays stored here is
    // freed by CloseArchive.
    Word(c, sym::CompanionTable) = table;
    if (table) {
      const bool read = c.Call<uint32_t>(sym::ReadFile, file, table, kCompanionTableBytes,
                                         transferred, 0u) != 0 &&
                        transferred->get() == kCompanionTableBytes;
      if (!read) {
        PhysicalFree(c, table);
        Word(c, sym::CompanionTable) = 0;
      }
    }
  }
  c.Call(sym::CloseHandle, file);
}

XRT_GUEST_ROUTINE(sym::OpenArchiveFile, OpenArchiveFile);
XRT_GUEST_ROUTINE(sym::ArchiveFileSize, ArchiveFileSize);
XRT_GUEST_ROUTINE(sym::ReadArchiveAt, ReadArchiveAt);
XRT_GUEST_ROUTINE(sym::ReadArchiveEntry, ReadArchiveEntry);
XRT_GUEST_ROUTINE(sym::LoadCompanionTable, LoadCompanionTable);

}  // namespace orvane::module
