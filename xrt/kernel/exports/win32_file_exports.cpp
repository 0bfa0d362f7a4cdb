// The system library's file calls, built on the kernel's file services as
// the console's library builds them: handles of NtCreateFile, transfers of
// NtReadFile and NtWriteFile into the caller's OVERLAPPED, sizes and
// positions through the information classes, deletion by the
// delete-on-close mark, and directory searches with NtQueryDirectoryFile.
// Failures leave their system error as the last error.

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "xrt/kernel/dos_error.h"
#include "xrt/kernel/exports/export_support.h"
#include "xrt/kernel/exports/file_call_values.h"
#include "xrt/kernel/exports/file_information.h"
#include "xrt/kernel/exports/last_error.h"
#include "xrt/kernel/exports/service_call.h"
#include "xrt/kernel/status.h"
#include "xrt/kernel/xfile.h"
#include "xrt/kit/stack_frame.h"
#include "xrt/vfs/status.h"

namespace xrt::kernel::exports {
namespace {

// System errors these calls set themselves.
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorNoMoreFiles = 18;
constexpr uint32_t kErrorNegativeSeek = 131;
constexpr uint32_t kErrorAlreadyExists = 183;

// CreateFile dispositions, and the kernel's for each of CREATE_NEW (1) to
// TRUNCATE_EXISTING (5): FILE_CREATE, FILE_OVERWRITE_IF, FILE_OPEN,
// FILE_OPEN_IF, FILE_OVERWRITE.
constexpr uint32_t kCreateAlways = 2;
constexpr uint32_t kOpenAlways = 4;
constexpr uint32_t kKernelDispositions[] = {2, 5, 1, 3, 4};

constexpr uint32_t kFileAttributeMask = 0xFFFF;

// Kernel access rights and object attributes.
constexpr uint32_t kFileListDirectory = 0x01;
constexpr uint32_t kDelete = 0x00010000;
constexpr uint32_t kSynchronize = 0x00100000;
constexpr uint32_t kObjCaseInsensitive = 0x40;

// What the open did (the I/O status block's information word).
constexpr uint32_t kFileOpened = 1;
constexpr uint32_t kFileOverwritten = 3;

// SetFilePointer's starting points.
constexpr uint32_t kFileBegin = 0;
constexpr uint32_t kFileCurrent = 1;
constexpr uint32_t kFileEnd = 2;

// The OVERLAPPED of a transfer: the I/O status block (status +0,
// transferred bytes +4), the offset (low +8, high +12) and the event +16.
constexpr uint32_t kOverlappedOffsetLow = 8;
constexpr uint32_t kOverlappedOffsetHigh = 12;
constexpr uint32_t kOverlappedEvent = 16;

// WIN32_FIND_DATA, made from FILE_DIRECTORY_INFORMATION as
// NtQueryDirectoryFile fills it.
constexpr uint32_t kMaxPath = 260;
constexpr uint32_t kFindBufferSize = 2048;
constexpr uint32_t kFindDataName = 44;
constexpr uint32_t kFindDataSize = 320;

// The longest path a counted string holds.
constexpr uint32_t kMaximumPathLength = 0xFFFE;

// Room for the kernel records of one call.
constexpr uint32_t kFrameLocals = 64;

uint32_t GuestTextLength(uint8_t* base, uint32_t text) {
  uint32_t length = 0;
  while (length < kMaximumPathLength && LoadBE<uint8_t>(base, text + length) != 0) ++length;
  return length;
}

// The records of a kernel open in the caller's frame.
struct OpenRecords {
  uint32_t handle;
  uint32_t io_status;
  uint32_t attributes;
};

// OBJECT_ATTRIBUTES for `length` characters of the guest text at `text`.
OpenRecords MakeOpenRecords(kit::StackFrame& frame, uint8_t* base, uint32_t text, uint32_t length) {
  const uint32_t ansi = frame.Alloc<uint32_t>(2).address();
  StoreBE<uint16_t>(base, ansi, static_cast<uint16_t>(length));
  StoreBE<uint16_t>(base, ansi + 2, static_cast<uint16_t>(length + 1));
  StoreBE<uint32_t>(base, ansi + 4, text);
  OpenRecords records;
  records.attributes = frame.Alloc<uint32_t>(3).address();
  StoreBE<uint32_t>(base, records.attributes + 4, ansi);
  StoreBE<uint32_t>(base, records.attributes + 8, kObjCaseInsensitive);
  records.io_status = frame.Alloc<uint32_t>(2).address();
  records.handle = frame.Alloc<uint32_t>().address();
  return records;
}

// CreateFile(path, access, share mode, security attributes, disposition,
// flags and attributes, template) -> handle, or INVALID_HANDLE_VALUE. After
// CREATE_ALWAYS and OPEN_ALWAYS the last error tells whether the file was
// there already (ERROR_ALREADY_EXISTS) or not (0).
void CreateFile(PPCContext& ctx, uint8_t* base) {
  const uint32_t path = Arg(ctx, base, 0);
  const uint32_t access = Arg(ctx, base, 1);
  const uint32_t share = Arg(ctx, base, 2);
  const uint32_t disposition = Arg(ctx, base, 4);
  const uint32_t flags = Arg(ctx, base, 5);
  if (!path) {
    SetLastError(kErrorPathNotFound);
    return Return(ctx, kInvalidHandleValue);
  }
  if (disposition < 1 || disposition > 5) {
    SetLastError(kErrorInvalidParameter);
    return Return(ctx, kInvalidHandleValue);
  }
  const uint32_t options =
      kFileNonDirectoryFile | ((flags & kFileFlagOverlapped) ? 0 : kFileSynchronousIoNonalert);
  kit::StackFrame frame(ctx, base, kFrameLocals);
  const OpenRecords records = MakeOpenRecords(frame, base, path, GuestTextLength(base, path));
  const uint32_t status = CallService(
      ctx, base, "NtCreateFile",
      {records.handle, access | kSynchronize, records.attributes, records.io_status, 0,
       flags & kFileAttributeMask, share, kKernelDispositions[disposition - 1], options});
  if (!BoolResult(status)) return Return(ctx, kInvalidHandleValue);
  if (disposition == kCreateAlways || disposition == kOpenAlways) {
    const uint32_t action = LoadBE<uint32_t>(base, records.io_status + 4);
    SetLastError(action == kFileOpened || action == kFileOverwritten ? kErrorAlreadyExists : 0);
  }
  Return(ctx, LoadBE<uint32_t>(base, records.handle));
}

// ReadFile and WriteFile(handle, buffer, count, transferred out,
// overlapped) -> BOOL. With an OVERLAPPED the transfer starts at its offset,
// reports into it and sets its event; one still running gives FALSE with
// ERROR_IO_PENDING (997). Without one the call returns when the transfer
// has ended; a read at the end of the file succeeds with 0 bytes.
void Transfer(PPCContext& ctx, uint8_t* base, std::string_view service, bool read) {
  const uint32_t handle = Arg(ctx, base, 0);
  const uint32_t buffer = Arg(ctx, base, 1);
  const uint32_t count = Arg(ctx, base, 2);
  const uint32_t transferred_out = Arg(ctx, base, 3);
  const uint32_t overlapped = Arg(ctx, base, 4);
  StoreIf<uint32_t>(base, transferred_out, 0);
  kit::StackFrame frame(ctx, base, kFrameLocals);
  uint32_t io_status = overlapped;
  uint32_t event = 0;
  uint32_t offset = 0;
  if (overlapped) {
    event = LoadBE<uint32_t>(base, overlapped + kOverlappedEvent);
    offset = frame.Alloc<uint64_t>().address();
    StoreBE<uint32_t>(base, offset, LoadBE<uint32_t>(base, overlapped + kOverlappedOffsetHigh));
    StoreBE<uint32_t>(base, offset + 4, LoadBE<uint32_t>(base, overlapped + kOverlappedOffsetLow));
  } else {
    io_status = frame.Alloc<uint32_t>(2).address();
  }
  // A file opened for overlapped transfers, used without a record: the call
  // waits for an event of its own, which is set once the status block is
  // written.
  uint32_t own_event = 0;
  if (!overlapped) {
    object_ref<XFile> file = Kernel().object_table().LookupObject<XFile>(handle);
    if (file && !file->synchronous() && !BoolResult(CreateEvent(true, false, &own_event))) {
      return Return(ctx, 0);
    }
    event = own_event;
  }
  uint32_t status =
      CallService(ctx, base, service, {handle, event, 0, 0, io_status, buffer, count, offset});
  if (status == kStatusPending) {
    if (overlapped) {
      SetLastError(kErrorIoPending);
      return Return(ctx, 0);
    }
    CallService(ctx, base, "NtWaitForSingleObjectEx", {own_event, 0, 0, 0});
    status = LoadBE<uint32_t>(base, io_status);
  }
  if (own_event) Kernel().object_table().RemoveHandle(own_event);
  if (read && !overlapped && status == vfs::kStatusEndOfFile) return Return(ctx, 1);
  if (!BoolResult(status)) return Return(ctx, 0);
  StoreIf<uint32_t>(base, transferred_out, LoadBE<uint32_t>(base, io_status + 4));
  Return(ctx, 1);
}

void ReadFile(PPCContext& ctx, uint8_t* base) { Transfer(ctx, base, "NtReadFile", true); }
void WriteFile(PPCContext& ctx, uint8_t* base) { Transfer(ctx, base, "NtWriteFile", false); }

// GetOverlappedResult(handle, overlapped, transferred out, wait) -> BOOL.
// A transfer still running gives FALSE with ERROR_IO_INCOMPLETE (996), or
// is waited for: on the record's event, or on the file when it has none.
// An ended transfer reports its byte count; a failed one gives FALSE with
// its system error.
void GetOverlappedResult(PPCContext& ctx, uint8_t* base) {
  const uint32_t handle = Arg(ctx, base, 0);
  const uint32_t overlapped = Arg(ctx, base, 1);
  const uint32_t transferred_out = Arg(ctx, base, 2);
  const bool wait = Arg(ctx, base, 3) != 0;
  if (!overlapped) {
    SetLastError(kErrorInvalidParameter);
    return Return(ctx, 0);
  }
  if (LoadBE<uint32_t>(base, overlapped) == kStatusPending) {
    if (!wait) {
      SetLastError(kErrorIoIncomplete);
      return Return(ctx, 0);
    }
    const uint32_t event = LoadBE<uint32_t>(base, overlapped + kOverlappedEvent);
    const uint32_t waited = event ? event : handle;
    const uint32_t status = WaitForHandles({&waited, 1}, WaitType::kAny, false, nullptr);
    if (!BoolResult(status)) return Return(ctx, 0);
  }
  StoreIf<uint32_t>(base, transferred_out, LoadBE<uint32_t>(base, overlapped + 4));
  Return(ctx, BoolResult(LoadBE<uint32_t>(base, overlapped)));
}

// A 64-bit information word of a file (FileStandardInformation's end of
// file, or the position); false with the last error set on failure.
bool QueryFileWord(PPCContext& ctx, uint8_t* base, uint32_t handle, uint32_t info_class,
                   uint64_t* out) {
  kit::StackFrame frame(ctx, base, kFrameLocals);
  const uint32_t io_status = frame.Alloc<uint32_t>(2).address();
  const uint32_t info = frame.Alloc<uint32_t>(6).address();
  const uint32_t size = info_class == kFileStandardInformation ? 24 : 8;
  const uint32_t status =
      CallService(ctx, base, "NtQueryInformationFile", {handle, io_status, info, size, info_class});
  if (!BoolResult(status)) return false;
  *out = LoadBE<uint64_t>(base, info_class == kFileStandardInformation ? info + 8 : info);
  return true;
}

// GetFileSize(handle, high word out) -> the low word, or INVALID_FILE_SIZE
void GetFileSize(PPCContext& ctx, uint8_t* base) {
  const uint32_t handle = Arg(ctx, base, 0);
  const uint32_t high_out = Arg(ctx, base, 1);
  uint64_t size = 0;
  if (!QueryFileWord(ctx, base, handle, kFileStandardInformation, &size)) {
    return Return(ctx, kInvalidFileSize);
  }
  StoreIf<uint32_t>(base, high_out, static_cast<uint32_t>(size >> 32));
  SetLastError(0);
  Return(ctx, static_cast<uint32_t>(size));
}

// SetFilePointer(handle, distance low, distance high in/out, starting
// point) -> the new position's low word, or 0xFFFFFFFF. Without the high
// word the distance is a signed 32-bit value.
void SetFilePointer(PPCContext& ctx, uint8_t* base) {
  const uint32_t handle = Arg(ctx, base, 0);
  const uint32_t low = Arg(ctx, base, 1);
  const uint32_t high_ptr = Arg(ctx, base, 2);
  const uint32_t method = Arg(ctx, base, 3);
  const int64_t distance =
      high_ptr ? static_cast<int64_t>((uint64_t{LoadBE<uint32_t>(base, high_ptr)} << 32) | low)
               : static_cast<int32_t>(low);
  uint64_t origin = 0;
  if (method == kFileCurrent || method == kFileEnd) {
    const uint32_t info_class =
        method == kFileCurrent ? kFilePositionInformation : kFileStandardInformation;
    if (!QueryFileWord(ctx, base, handle, info_class, &origin)) return Return(ctx, 0xFFFFFFFF);
  } else if (method != kFileBegin) {
    SetLastError(kErrorInvalidParameter);
    return Return(ctx, 0xFFFFFFFF);
  }
  const int64_t position = static_cast<int64_t>(origin) + distance;
  if (position < 0) {
    SetLastError(kErrorNegativeSeek);
    return Return(ctx, 0xFFFFFFFF);
  }
  kit::StackFrame frame(ctx, base, kFrameLocals);
  const uint32_t io_status = frame.Alloc<uint32_t>(2).address();
  const uint32_t info = frame.Alloc<uint64_t>().address();
  StoreBE<uint64_t>(base, info, static_cast<uint64_t>(position));
  const uint32_t status = CallService(ctx, base, "NtSetInformationFile",
                                      {handle, io_status, info, 8, kFilePositionInformation});
  if (!BoolResult(status)) return Return(ctx, 0xFFFFFFFF);
  StoreIf<uint32_t>(base, high_ptr, static_cast<uint32_t>(static_cast<uint64_t>(position) >> 32));
  SetLastError(0);
  Return(ctx, static_cast<uint32_t>(position));
}

// DeleteFile(path) -> BOOL
void DeleteFile(PPCContext& ctx, uint8_t* base) {
  const uint32_t path = Arg(ctx, base, 0);
  if (!path) {
    SetLastError(kErrorPathNotFound);
    return Return(ctx, 0);
  }
  kit::StackFrame frame(ctx, base, kFrameLocals);
  const OpenRecords records = MakeOpenRecords(frame, base, path, GuestTextLength(base, path));
  uint32_t status =
      CallService(ctx, base, "NtOpenFile",
                  {records.handle, kDelete | kSynchronize, records.attributes, records.io_status,
                   kFileNonDirectoryFile | kFileSynchronousIoNonalert});
  if (!BoolResult(status)) return Return(ctx, 0);
  const uint32_t handle = LoadBE<uint32_t>(base, records.handle);
  const uint32_t mark = frame.Alloc<uint32_t>().address();
  StoreBE<uint8_t>(base, mark, 1);
  status = CallService(ctx, base, "NtSetInformationFile",
                       {handle, records.io_status, mark, 1, kFileDispositionInformation});
  CallService(ctx, base, "NtClose", {handle});
  Return(ctx, BoolResult(status));
}

// Fills WIN32_FIND_DATA (attributes, creation, access and write times as
// low-high word pairs, size high and low, two reserved words, the name and
// an empty short name) from the directory entry at `entry`.
void StoreFindData(uint8_t* base, uint32_t entry, uint32_t out) {
  for (uint32_t i = 0; i < kFindDataSize; i += 4) StoreBE<uint32_t>(base, out + i, 0);
  StoreBE<uint32_t>(base, out, LoadBE<uint32_t>(base, entry + 56));
  for (uint32_t i = 0; i < 3; ++i) {
    const uint64_t time = LoadBE<uint64_t>(base, entry + 8 + i * 8);
    StoreBE<uint32_t>(base, out + 4 + i * 8, static_cast<uint32_t>(time));
    StoreBE<uint32_t>(base, out + 8 + i * 8, static_cast<uint32_t>(time >> 32));
  }
  const uint64_t size = LoadBE<uint64_t>(base, entry + 40);
  StoreBE<uint32_t>(base, out + 28, static_cast<uint32_t>(size >> 32));
  StoreBE<uint32_t>(base, out + 32, static_cast<uint32_t>(size));
  const uint32_t name_length = std::min(LoadBE<uint32_t>(base, entry + 60), kMaxPath - 1);
  for (uint32_t i = 0; i < name_length; ++i) {
    StoreBE<uint8_t>(base, out + kFindDataName + i,
                     LoadBE<uint8_t>(base, entry + kDirectoryEntryHeaderSize + i));
  }
}

// The entries a directory query gave beyond the one handed out, by search
// handle: a query fills as many as fit, the search hands them out one by
// one. A search closed with CloseHandle instead of FindClose leaves its
// entries here; handle values are never handed out again.
class SearchEntries {
 public:
  void Keep(uint32_t handle, std::deque<std::vector<uint8_t>> entries) {
    std::lock_guard lock(mutex_);
    if (entries.empty()) {
      entries_.erase(handle);
    } else {
      entries_[handle] = std::move(entries);
    }
  }
  std::optional<std::vector<uint8_t>> Take(uint32_t handle) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(handle);
    if (it == entries_.end()) return std::nullopt;
    std::vector<uint8_t> entry = std::move(it->second.front());
    it->second.pop_front();
    if (it->second.empty()) entries_.erase(it);
    return entry;
  }
  void Forget(uint32_t handle) {
    std::lock_guard lock(mutex_);
    entries_.erase(handle);
  }

 private:
  std::mutex mutex_;
  std::map<uint32_t, std::deque<std::vector<uint8_t>>> entries_;
};

SearchEntries& Searches() {
  static SearchEntries searches;
  return searches;
}

// The bytes of one FILE_DIRECTORY_INFORMATION entry of a query's buffer.
std::vector<uint8_t> EntryBytes(uint8_t* base, uint32_t entry) {
  const uint32_t size =
      kDirectoryEntryHeaderSize + std::min(LoadBE<uint32_t>(base, entry + 60), kMaxPath - 1);
  const uint8_t* host = memory::TranslateVirtual(base, entry);
  return std::vector<uint8_t>(host, host + size);
}

// The next entry of a search into `find_data`: BOOL, ERROR_NO_MORE_FILES
// when the listing is used up. A pattern is given to the first query only.
uint32_t QueryNextEntry(PPCContext& ctx, uint8_t* base, uint32_t handle, uint32_t pattern,
                        uint32_t pattern_length, uint32_t find_data) {
  kit::StackFrame frame(ctx, base, kFindBufferSize + kFrameLocals);
  const uint32_t entry = frame.Alloc<uint8_t>(kFindBufferSize).address();
  if (std::optional<std::vector<uint8_t>> kept = Searches().Take(handle)) {
    std::copy(kept->begin(), kept->end(), memory::TranslateVirtual(base, entry));
    StoreFindData(base, entry, find_data);
    return 1;
  }
  const uint32_t io_status = frame.Alloc<uint32_t>(2).address();
  uint32_t ansi = 0;
  if (pattern) {
    ansi = frame.Alloc<uint32_t>(2).address();
    StoreBE<uint16_t>(base, ansi, static_cast<uint16_t>(pattern_length));
    StoreBE<uint16_t>(base, ansi + 2, static_cast<uint16_t>(pattern_length + 1));
    StoreBE<uint32_t>(base, ansi + 4, pattern);
  }
  const uint32_t status =
      CallService(ctx, base, "NtQueryDirectoryFile",
                  {handle, 0, 0, 0, io_status, entry, kFindBufferSize, ansi, pattern ? 1u : 0u});
  if (status == vfs::kStatusNoMoreFiles || status == vfs::kStatusNoSuchFile) {
    SetLastError(pattern ? kErrorFileNotFound : kErrorNoMoreFiles);
    return 0;
  }
  if (!BoolResult(status)) return 0;
  std::deque<std::vector<uint8_t>> rest;
  for (uint32_t at = entry, next = LoadBE<uint32_t>(base, at); next != 0;
       next = LoadBE<uint32_t>(base, at)) {
    at += next;
    rest.push_back(EntryBytes(base, at));
  }
  Searches().Keep(handle, std::move(rest));
  StoreFindData(base, entry, find_data);
  return 1;
}

// FindFirstFile(pattern path, find data out) -> the search's handle, or
// INVALID_HANDLE_VALUE. The path's last part is the pattern ("game:\a\*.bin"
// searches "game:\a" for "*.bin").
void FindFirstFile(PPCContext& ctx, uint8_t* base) {
  const uint32_t path = Arg(ctx, base, 0);
  const uint32_t find_data = Arg(ctx, base, 1);
  const uint32_t length = path ? GuestTextLength(base, path) : 0;
  uint32_t separator = length;
  while (separator > 0 && LoadBE<uint8_t>(base, path + separator - 1) != '\\') --separator;
  if (!find_data || separator == 0 || separator == length) {
    SetLastError(separator == length ? kErrorFileNotFound : kErrorPathNotFound);
    return Return(ctx, kInvalidHandleValue);
  }
  uint32_t handle = 0;
  {
    kit::StackFrame frame(ctx, base, kFrameLocals);
    const OpenRecords records = MakeOpenRecords(frame, base, path, separator - 1);
    const uint32_t status =
        CallService(ctx, base, "NtOpenFile",
                    {records.handle, kFileListDirectory | kSynchronize, records.attributes,
                     records.io_status, kFileDirectoryFile | kFileSynchronousIoNonalert});
    if (!BoolResult(status)) {
      // The folder to search is missing: the path is.
      if (LastError() == kErrorFileNotFound) SetLastError(kErrorPathNotFound);
      return Return(ctx, kInvalidHandleValue);
    }
    handle = LoadBE<uint32_t>(base, records.handle);
  }
  if (!QueryNextEntry(ctx, base, handle, path + separator, length - separator, find_data)) {
    const uint32_t error = LastError();
    CallService(ctx, base, "NtClose", {handle});
    SetLastError(error);
    return Return(ctx, kInvalidHandleValue);
  }
  Return(ctx, handle);
}

// FindNextFile(search handle, find data out) -> BOOL
void FindNextFile(PPCContext& ctx, uint8_t* base) {
  const uint32_t handle = Arg(ctx, base, 0);
  const uint32_t find_data = Arg(ctx, base, 1);
  if (!find_data) {
    SetLastError(kErrorInvalidParameter);
    return Return(ctx, 0);
  }
  Return(ctx, QueryNextEntry(ctx, base, handle, 0, 0, find_data));
}

// FindClose(search handle) -> BOOL
void FindClose(PPCContext& ctx, uint8_t* base) {
  const uint32_t handle = Arg(ctx, base, 0);
  Searches().Forget(handle);
  Return(ctx, BoolResult(CallService(ctx, base, "NtClose", {handle})));
}

const Export kWin32FileExports[] = {
    {"CreateFile", &CreateFile},         {"ReadFile", &ReadFile},
    {"WriteFile", &WriteFile},           {"GetFileSize", &GetFileSize},
    {"SetFilePointer", &SetFilePointer}, {"DeleteFile", &DeleteFile},
    {"FindFirstFile", &FindFirstFile},   {"FindNextFile", &FindNextFile},
    {"FindClose", &FindClose},           {"GetOverlappedResult", &GetOverlappedResult},
};

}  // namespace

void RegisterWin32FileExports() { RegisterAll(kWin32FileExports); }

}  // namespace xrt::kernel::exports
