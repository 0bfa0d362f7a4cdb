// The file services on the guest file system: open and create, transfers
// (synchronous, or overlapped reads on the kernel's reader thread),
// information queries and changes, volume sizes, directory listings,
// flushes, and the counted strings their names come in. Handles are
// closed with NtClose like every other handle.

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "xrt/kernel/dos_error.h"
#include "xrt/kernel/exports/export_support.h"
#include "xrt/kernel/exports/file_information.h"
#include "xrt/kernel/status.h"
#include "xrt/kernel/xevent.h"
#include "xrt/kernel/xfile.h"
#include "xrt/vfs/status.h"

namespace xrt::kernel::exports {
namespace {

// Volume information classes.
constexpr uint32_t kFileFsSizeInformation = 3;
constexpr uint32_t kFileFsFullSizeInformation = 7;
constexpr uint32_t kSectorSize = 512;

// The longest text a counted string holds with its terminator.
constexpr uint32_t kMaximumAnsiLength = 0xFFFE;

constexpr uint32_t kFileBasicInformationSize = 40;
constexpr uint32_t kStandardInformationSize = 24;
constexpr uint32_t kNetworkOpenInformationSize = 56;

// Scatter reads fill one page per segment.
constexpr uint32_t kScatterPageSize = 4096;

// A counted string (ANSI_STRING: length, maximum length, buffer).
std::string ReadAnsiString(uint8_t* base, uint32_t address) {
  if (!address) return {};
  const uint16_t length = LoadBE<uint16_t>(base, address);
  const uint32_t buffer = LoadBE<uint32_t>(base, address + 4);
  if (!buffer) return {};
  std::string text(length, '\0');
  for (uint16_t i = 0; i < length; ++i)
    text[i] = static_cast<char>(LoadBE<uint8_t>(base, buffer + i));
  return text;
}

// A byte offset of this value or any other negative one means "at the
// file's position".
std::optional<uint64_t> ReadOffset(uint8_t* base, uint32_t address) {
  if (!address) return std::nullopt;
  const int64_t offset = LoadBE<int64_t>(base, address);
  if (offset < 0) return std::nullopt;
  return static_cast<uint64_t>(offset);
}

// Guest bytes [address, address + length) as host memory; false when the
// range wraps the guest space or crosses into the upper physical view.
bool GuestBytes(uint8_t* base, uint32_t address, uint32_t length, std::span<uint8_t>* out) {
  const uint64_t end = uint64_t{address} + length;
  if (length == 0) {
    *out = {};
    return true;
  }
  if (!address || end > 0x100000000ull ||
      (address < memory::kUpperPhysicalView && end > memory::kUpperPhysicalView)) {
    return false;
  }
  *out = {memory::TranslateVirtual(base, address), length};
  return true;
}

void StoreIoStatus(uint8_t* base, uint32_t io_status, uint32_t status, uint32_t information) {
  if (!io_status) return;
  StoreBE<uint32_t>(base, io_status, status);
  StoreBE<uint32_t>(base, io_status + 4, information);
}

// The guest path that OBJECT_ATTRIBUTES (root directory handle +0, name +4,
// attributes +8) names; a name relative to an open folder is joined to it.
uint32_t ReadObjectPath(uint8_t* base, uint32_t attributes, std::string* out) {
  if (!attributes) return kStatusInvalidParameter;
  std::string name = ReadAnsiString(base, LoadBE<uint32_t>(base, attributes + 4));
  const uint32_t root = LoadBE<uint32_t>(base, attributes);
  if (root) {
    object_ref<XFile> folder = Kernel().object_table().LookupObject<XFile>(root);
    if (!folder) return kStatusInvalidHandle;
    name = folder->file()->guest_path() + "\\" + name;
  }
  *out = std::move(name);
  return kStatusSuccess;
}

void StoreTimes(uint8_t* base, uint32_t address, const vfs::FileInfo& info) {
  StoreBE<uint64_t>(base, address, info.creation_time);
  StoreBE<uint64_t>(base, address + 8, info.last_access_time);
  StoreBE<uint64_t>(base, address + 16, info.last_write_time);
  StoreBE<uint64_t>(base, address + 24, info.change_time);
}

// FILE_NETWORK_OPEN_INFORMATION: times, allocation size, end of file,
// attributes.
void StoreNetworkOpenInformation(uint8_t* base, uint32_t address, const vfs::FileInfo& info) {
  StoreTimes(base, address, info);
  StoreBE<uint64_t>(base, address + 32, info.allocation_size);
  StoreBE<uint64_t>(base, address + 40, info.size);
  StoreBE<uint32_t>(base, address + 48, info.attributes);
  StoreBE<uint32_t>(base, address + 52, 0);
}

// What a transfer call was given to report its end with.
struct Completion {
  uint32_t io_status = 0;
  object_ref<XEvent> event;
  uint32_t apc_routine = 0;
  uint32_t apc_context = 0;
  object_ref<system::XThread> thread;  // the caller, which runs the APC routine
};

// Looks up the file and the event of a transfer call.
uint32_t PrepareTransfer(PPCContext& ctx, uint8_t* base, object_ref<XFile>* file,
                         Completion* completion) {
  ObjectTable& table = Kernel().object_table();
  *file = table.LookupObject<XFile>(Arg(ctx, base, 0));
  if (!*file) return kStatusInvalidHandle;
  if (const uint32_t event = Arg(ctx, base, 1)) {
    completion->event = table.LookupObject<XEvent>(event);
    if (!completion->event) return kStatusInvalidHandle;
  }
  completion->apc_routine = Arg(ctx, base, 2);
  completion->apc_context = Arg(ctx, base, 3);
  completion->io_status = Arg(ctx, base, 4);
  completion->thread = object_ref<system::XThread>::Retain(system::XThread::GetCurrentThread());
  return kStatusSuccess;
}

// Reports a finished transfer: the I/O status block, then the signal of
// the file of an asynchronous read, then the event, then the APC routine (io
// context, status block, 0) queued to the caller. The block comes first, so
// that whoever a signal wakes reads the final status.
void Complete(uint8_t* base, const Completion& completion, uint32_t status, uint64_t bytes,
              XFile* signalled_file = nullptr) {
  StoreIoStatus(base, completion.io_status, status, static_cast<uint32_t>(bytes));
  if (signalled_file) signalled_file->SetSignaled(true);
  if (completion.event) completion.event->Set();
  if (completion.apc_routine && completion.thread) {
    const uint32_t routine = completion.apc_routine;
    const uint32_t context = completion.apc_context;
    const uint32_t io_status = completion.io_status;
    completion.thread->QueueApc([routine, context, io_status] {
      const uint64_t args[] = {context, io_status, 0};
      runtime::HostToGuestCall(*runtime::ThreadState::Get(), routine, args);
    });
  }
}

// NtCreateFile(handle out, access, object attributes, I/O status,
// allocation size, file attributes, share access, disposition, options)
uint32_t CreateFile(uint8_t* base, uint32_t handle_out, uint32_t access, uint32_t attributes,
                    uint32_t io_status, uint32_t disposition, uint32_t options) {
  if (!handle_out || disposition > static_cast<uint32_t>(vfs::Disposition::kOverwriteIf)) {
    return kStatusInvalidParameter;
  }
  std::string path;
  if (const uint32_t status = ReadObjectPath(base, attributes, &path); status != kStatusSuccess) {
    return status;
  }
  const vfs::OpenKind kind = (options & kFileDirectoryFile)      ? vfs::OpenKind::kDirectory
                             : (options & kFileNonDirectoryFile) ? vfs::OpenKind::kFile
                                                                 : vfs::OpenKind::kAny;
  system::KernelState& kernel = Kernel();
  vfs::OpenResult result = kernel.file_system().Open(
      path, static_cast<vfs::Disposition>(disposition), vfs::AccessFromMask(access), kind);
  StoreIoStatus(base, io_status, result.status, static_cast<uint32_t>(result.action));
  if (!vfs::IsSuccess(result.status)) return result.status;
  const bool synchronous = (options & (kFileSynchronousIoAlert | kFileSynchronousIoNonalert)) != 0;
  object_ref<XFile> file = MakeObject<XFile>(std::move(result.file), synchronous);
  uint32_t handle = 0;
  const uint32_t status = kernel.object_table().AddHandle(file.get(), &handle);
  if (status == kStatusSuccess) StoreBE<uint32_t>(base, handle_out, handle);
  return status;
}

void NtCreateFile(PPCContext& ctx, uint8_t* base) {
  Return(ctx, CreateFile(base, Arg(ctx, base, 0), Arg(ctx, base, 1), Arg(ctx, base, 2),
                         Arg(ctx, base, 3), Arg(ctx, base, 7), Arg(ctx, base, 8)));
}

// NtOpenFile(handle out, access, object attributes, I/O status, options)
void NtOpenFile(PPCContext& ctx, uint8_t* base) {
  Return(ctx, CreateFile(base, Arg(ctx, base, 0), Arg(ctx, base, 1), Arg(ctx, base, 2),
                         Arg(ctx, base, 3), static_cast<uint32_t>(vfs::Disposition::kOpen),
                         Arg(ctx, base, 4)));
}

// NtReadFile(handle, event, APC routine, APC context, I/O status, buffer,
// length, byte offset). On a file opened for asynchronous transfers the read
// runs on the reader thread: the call answers kStatusPending (which the
// system library reports as ERROR_IO_PENDING, 997) with the same value in
// the status block, and the completion fills the block and sets the event.
void NtReadFile(PPCContext& ctx, uint8_t* base) {
  object_ref<XFile> file;
  Completion completion;
  if (const uint32_t status = PrepareTransfer(ctx, base, &file, &completion);
      status != kStatusSuccess) {
    return Return(ctx, status);
  }
  std::span<uint8_t> buffer;
  if (!GuestBytes(base, Arg(ctx, base, 5), Arg(ctx, base, 6), &buffer)) {
    return Return(ctx, kStatusInvalidParameter);
  }
  const std::optional<uint64_t> offset = ReadOffset(base, Arg(ctx, base, 7));
  if (file->synchronous()) {
    const vfs::IoResult result = file->file()->Read(buffer, offset);
    Complete(base, completion, result.status, result.bytes);
    return Return(ctx, result.status);
  }
  if (completion.event) completion.event->Reset();
  file->SetSignaled(false);
  StoreIoStatus(base, completion.io_status, kStatusPending, 0);
  Kernel().async_reader().Read(
      file->file(), buffer, offset,
      [base, file, completion = std::move(completion)](vfs::IoRequest& request) {
        Complete(base, completion, request.status(), request.bytes(), file.get());
      });
  Return(ctx, kStatusPending);
}

// NtReadFileScatter(handle, event, APC routine, APC context, I/O status,
// segments, length, byte offset): the segments are the guest addresses of
// pages, filled in order. The read completes before the call returns.
void NtReadFileScatter(PPCContext& ctx, uint8_t* base) {
  object_ref<XFile> file;
  Completion completion;
  if (const uint32_t status = PrepareTransfer(ctx, base, &file, &completion);
      status != kStatusSuccess) {
    return Return(ctx, status);
  }
  const uint32_t segments_address = Arg(ctx, base, 5);
  const uint32_t length = Arg(ctx, base, 6);
  const uint32_t count = (length + kScatterPageSize - 1) / kScatterPageSize;
  if (count && !segments_address) return Return(ctx, kStatusInvalidParameter);
  std::vector<std::span<uint8_t>> segments(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t size = std::min(kScatterPageSize, length - i * kScatterPageSize);
    if (!GuestBytes(base, LoadBE<uint32_t>(base, segments_address + i * 4), size, &segments[i])) {
      return Return(ctx, kStatusInvalidParameter);
    }
  }
  const vfs::IoResult result =
      file->file()->ReadScatter(segments, length, ReadOffset(base, Arg(ctx, base, 7)));
  Complete(base, completion, result.status, result.bytes);
  Return(ctx, result.status);
}

// NtWriteFile(handle, event, APC routine, APC context, I/O status, buffer,
// length, byte offset). Writes complete before the call returns, also on a
// file opened for asynchronous transfers.
void NtWriteFile(PPCContext& ctx, uint8_t* base) {
  object_ref<XFile> file;
  Completion completion;
  if (const uint32_t status = PrepareTransfer(ctx, base, &file, &completion);
      status != kStatusSuccess) {
    return Return(ctx, status);
  }
  std::span<uint8_t> data;
  if (!GuestBytes(base, Arg(ctx, base, 5), Arg(ctx, base, 6), &data)) {
    return Return(ctx, kStatusInvalidParameter);
  }
  const vfs::IoResult result = file->file()->Write(data, ReadOffset(base, Arg(ctx, base, 7)));
  Complete(base, completion, result.status, result.bytes);
  Return(ctx, result.status);
}

// NtQueryInformationFile(handle, I/O status, information out, length, class)
void NtQueryInformationFile(PPCContext& ctx, uint8_t* base) {
  object_ref<XFile> file = Kernel().object_table().LookupObject<XFile>(Arg(ctx, base, 0));
  if (!file) return Return(ctx, kStatusInvalidHandle);
  const uint32_t io_status = Arg(ctx, base, 1);
  const uint32_t out = Arg(ctx, base, 2);
  const uint32_t length = Arg(ctx, base, 3);
  const uint32_t info_class = Arg(ctx, base, 4);

  uint32_t size = 0;
  switch (info_class) {
    case kFileBasicInformation: size = kFileBasicInformationSize; break;
    case kFileStandardInformation: size = kStandardInformationSize; break;
    case kFilePositionInformation:
    case kFileEndOfFileInformation: size = 8; break;
    case kFileNetworkOpenInformation: size = kNetworkOpenInformationSize; break;
    default: return Return(ctx, kStatusInvalidInfoClass);
  }
  if (!out || length < size) return Return(ctx, kStatusInfoLengthMismatch);

  vfs::FileInfo info;
  if (const uint32_t status = file->file()->QueryInfo(&info); !vfs::IsSuccess(status)) {
    StoreIoStatus(base, io_status, status, 0);
    return Return(ctx, status);
  }
  switch (info_class) {
    case kFileBasicInformation:
      StoreTimes(base, out, info);
      StoreBE<uint32_t>(base, out + 32, info.attributes);
      StoreBE<uint32_t>(base, out + 36, 0);
      break;
    case kFileStandardInformation:
      StoreBE<uint64_t>(base, out, info.allocation_size);
      StoreBE<uint64_t>(base, out + 8, info.size);
      StoreBE<uint32_t>(base, out + 16, 1);  // links
      StoreBE<uint8_t>(base, out + 20, 0);   // delete pending
      StoreBE<uint8_t>(base, out + 21, info.is_directory() ? 1 : 0);
      StoreBE<uint16_t>(base, out + 22, 0);
      break;
    case kFilePositionInformation: StoreBE<uint64_t>(base, out, file->file()->position()); break;
    case kFileEndOfFileInformation: StoreBE<uint64_t>(base, out, info.size); break;
    case kFileNetworkOpenInformation: StoreNetworkOpenInformation(base, out, info); break;
  }
  StoreIoStatus(base, io_status, kStatusSuccess, size);
  Return(ctx, kStatusSuccess);
}

// NtSetInformationFile(handle, I/O status, information, length, class):
// the position, the end of file and the delete-on-close mark.
void NtSetInformationFile(PPCContext& ctx, uint8_t* base) {
  object_ref<XFile> file = Kernel().object_table().LookupObject<XFile>(Arg(ctx, base, 0));
  if (!file) return Return(ctx, kStatusInvalidHandle);
  const uint32_t io_status = Arg(ctx, base, 1);
  const uint32_t in = Arg(ctx, base, 2);
  const uint32_t length = Arg(ctx, base, 3);
  const uint32_t info_class = Arg(ctx, base, 4);
  const uint32_t size = info_class == kFileDispositionInformation ? 1 : 8;
  if (info_class != kFileDispositionInformation && info_class != kFilePositionInformation &&
      info_class != kFileEndOfFileInformation) {
    return Return(ctx, kStatusInvalidInfoClass);
  }
  if (!in || length < size) return Return(ctx, kStatusInfoLengthMismatch);
  uint32_t status = kStatusSuccess;
  switch (info_class) {
    case kFileDispositionInformation:
      status = file->file()->SetDeleteOnClose(LoadBE<uint8_t>(base, in) != 0);
      break;
    case kFilePositionInformation: file->file()->SetPosition(LoadBE<uint64_t>(base, in)); break;
    case kFileEndOfFileInformation:
      status = file->file()->SetEndOfFile(LoadBE<uint64_t>(base, in));
      break;
  }
  StoreIoStatus(base, io_status, status, vfs::IsSuccess(status) ? size : 0);
  Return(ctx, status);
}

// NtQueryFullAttributesFile(object attributes, network-open information out)
void NtQueryFullAttributesFile(PPCContext& ctx, uint8_t* base) {
  std::string path;
  if (const uint32_t status = ReadObjectPath(base, Arg(ctx, base, 0), &path);
      status != kStatusSuccess) {
    return Return(ctx, status);
  }
  const uint32_t out = Arg(ctx, base, 1);
  if (!out) return Return(ctx, kStatusInvalidParameter);
  vfs::FileInfo info;
  const uint32_t status = Kernel().file_system().QueryAttributes(path, &info);
  if (vfs::IsSuccess(status)) StoreNetworkOpenInformation(base, out, info);
  Return(ctx, status);
}

// NtQueryDirectoryFile(handle, event, APC routine, APC context, I/O status,
// information out, length, pattern, restart scan): as many entries as fit,
// each FILE_DIRECTORY_INFORMATION (next entry offset, index, times, end of
// file, allocation size, attributes, name length, name bytes).
void NtQueryDirectoryFile(PPCContext& ctx, uint8_t* base) {
  object_ref<XFile> file;
  Completion completion;
  if (const uint32_t status = PrepareTransfer(ctx, base, &file, &completion);
      status != kStatusSuccess) {
    return Return(ctx, status);
  }
  const uint32_t out = Arg(ctx, base, 5);
  const uint32_t length = Arg(ctx, base, 6);
  std::string pattern = ReadAnsiString(base, Arg(ctx, base, 7));
  if (pattern.empty()) pattern.push_back('*');
  const bool restart = (Arg(ctx, base, 8) & 0xFF) != 0;
  std::span<uint8_t> buffer;
  if (!file->file()->is_directory()) return Return(ctx, kStatusInvalidParameter);
  if (!GuestBytes(base, out, length, &buffer)) return Return(ctx, kStatusInvalidParameter);

  uint32_t used = 0;
  uint32_t previous = 0;
  bool any = false;
  uint32_t index = 0;
  const uint32_t status =
      file->file()->QueryDirectory(pattern, restart, [&](const vfs::DirEntry& entry) {
        const uint32_t offset = (used + 7) & ~7u;
        const uint64_t end = uint64_t{offset} + kDirectoryEntryHeaderSize + entry.name.size();
        if (end > length) return false;
        const uint32_t at = out + offset;
        if (any) StoreBE<uint32_t>(base, out + previous, offset - previous);
        StoreBE<uint32_t>(base, at, 0);
        StoreBE<uint32_t>(base, at + 4, index++);
        StoreTimes(base, at + 8, entry.info);
        StoreBE<uint64_t>(base, at + 40, entry.info.size);
        StoreBE<uint64_t>(base, at + 48, entry.info.allocation_size);
        StoreBE<uint32_t>(base, at + 56, entry.info.attributes);
        StoreBE<uint32_t>(base, at + 60, static_cast<uint32_t>(entry.name.size()));
        std::copy(entry.name.begin(), entry.name.end(),
                  memory::TranslateVirtual(base, at + kDirectoryEntryHeaderSize));
        previous = offset;
        used = static_cast<uint32_t>(end);
        any = true;
        return true;
      });
  Complete(base, completion, status, used);
  Return(ctx, status);
}

// NtFlushBuffersFile(handle, I/O status)
void NtFlushBuffersFile(PPCContext& ctx, uint8_t* base) {
  object_ref<XFile> file = Kernel().object_table().LookupObject<XFile>(Arg(ctx, base, 0));
  if (!file) return Return(ctx, kStatusInvalidHandle);
  const uint32_t status = file->file()->Flush();
  StoreIoStatus(base, Arg(ctx, base, 1), status, 0);
  Return(ctx, status);
}

// NtQueryVolumeInformationFile(handle, I/O status, information out, length,
// class): the size of the volume that holds the file's device, in clusters
// of eight 512-byte sectors (FILE_FS_SIZE_INFORMATION: total and free
// units; FILE_FS_FULL_SIZE_INFORMATION: total, free for the caller, free).
void NtQueryVolumeInformationFile(PPCContext& ctx, uint8_t* base) {
  object_ref<XFile> file = Kernel().object_table().LookupObject<XFile>(Arg(ctx, base, 0));
  if (!file) return Return(ctx, kStatusInvalidHandle);
  const uint32_t io_status = Arg(ctx, base, 1);
  const uint32_t out = Arg(ctx, base, 2);
  const uint32_t length = Arg(ctx, base, 3);
  const uint32_t info_class = Arg(ctx, base, 4);
  if (info_class != kFileFsSizeInformation && info_class != kFileFsFullSizeInformation) {
    return Return(ctx, kStatusInvalidInfoClass);
  }
  const uint32_t size = info_class == kFileFsSizeInformation ? 24 : 32;
  if (!out || length < size) return Return(ctx, kStatusInfoLengthMismatch);
  vfs::VolumeInfo volume;
  if (const uint32_t status = file->file()->device().QueryVolume(&volume);
      !vfs::IsSuccess(status)) {
    StoreIoStatus(base, io_status, status, 0);
    return Return(ctx, status);
  }
  const uint64_t total = volume.total_bytes / vfs::kClusterSize;
  const uint64_t free = volume.free_bytes / vfs::kClusterSize;
  uint32_t at = out;
  StoreBE<uint64_t>(base, at, total);
  at += 8;
  StoreBE<uint64_t>(base, at, free);
  at += 8;
  if (info_class == kFileFsFullSizeInformation) {
    StoreBE<uint64_t>(base, at, free);
    at += 8;
  }
  StoreBE<uint32_t>(base, at, static_cast<uint32_t>(vfs::kClusterSize / kSectorSize));
  StoreBE<uint32_t>(base, at + 4, kSectorSize);
  StoreIoStatus(base, io_status, kStatusSuccess, size);
  Return(ctx, kStatusSuccess);
}

// RtlInitAnsiString(string out, text): the counted string of a
// zero-terminated text (no longer than a counted string can be).
void RtlInitAnsiString(PPCContext& ctx, uint8_t* base) {
  const uint32_t out = Arg(ctx, base, 0);
  const uint32_t text = Arg(ctx, base, 1);
  if (!out) return;
  uint32_t length = 0;
  while (text && length < kMaximumAnsiLength && LoadBE<uint8_t>(base, text + length) != 0) {
    ++length;
  }
  StoreBE<uint16_t>(base, out, static_cast<uint16_t>(length));
  StoreBE<uint16_t>(base, out + 2, static_cast<uint16_t>(text ? length + 1 : 0));
  StoreBE<uint32_t>(base, out + 4, text);
}

// RtlNtStatusToDosError(status) -> system error code
void RtlNtStatusToDosError(PPCContext& ctx, uint8_t* base) {
  Return(ctx, NtStatusToDosError(Arg(ctx, base, 0)));
}

const Export kFileExports[] = {
    {"NtCreateFile", &NtCreateFile},
    {"NtOpenFile", &NtOpenFile},
    {"NtReadFile", &NtReadFile},
    {"NtReadFileScatter", &NtReadFileScatter},
    {"NtWriteFile", &NtWriteFile},
    {"NtQueryInformationFile", &NtQueryInformationFile},
    {"NtSetInformationFile", &NtSetInformationFile},
    {"NtQueryFullAttributesFile", &NtQueryFullAttributesFile},
    {"NtQueryDirectoryFile", &NtQueryDirectoryFile},
    {"NtFlushBuffersFile", &NtFlushBuffersFile},
    {"NtQueryVolumeInformationFile", &NtQueryVolumeInformationFile},
    {"RtlInitAnsiString", &RtlInitAnsiString},
    {"RtlNtStatusToDosError", &RtlNtStatusToDosError},
};

}  // namespace

void RegisterFileExports() { RegisterAll(kFileExports); }

}  // namespace xrt::kernel::exports
