/*
 * Implements the guest's content calls on top of the content manager: creating, closing and
 * listing packages, and describing the one storage device. Handlers read their arguments and guest
 * records up front, then most pass the remaining work to StartRequest as a lambda that captures
 * those values. A package opened by XContentCreate is reachable through a file system device named
 * after its root until XContentClose removes it. Listing takes two steps: XContentCreateEnumerator
 * builds the records and a handle, and XEnumerate hands them out in batches.
 */
#include "xrt/xam/content_exports.h"

#include <algorithm>
#include <string>

#include "xrt/base/logging.h"
#include "xrt/kernel/exports/export_support.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/runtime/content_manager.h"
#include "xrt/xam/content_enumerator.h"
#include "xrt/xam/content_requests.h"
#include "xrt/xam/users.h"

namespace xrt::system::xam {
namespace {

using kernel::exports::Arg;
using kernel::exports::Kernel;
using kernel::exports::Return;

constexpr uint32_t kDisplayNameUnits = 128;
constexpr uint32_t kFileNameBytes = 42;
constexpr uint32_t kDisplayNameOffset = 8;
// The display name takes two bytes per unit, so the file name starts at 8 + 2 * 128 = 264 and ends
// before 306.
constexpr uint32_t kFileNameOffset = kDisplayNameOffset + 2 * kDisplayNameUnits;

constexpr uint32_t kDeviceDataSize = 80;
constexpr uint32_t kDeviceTypeHardDrive = 1;
constexpr char16_t kDeviceName[] = u"Hard Drive";
// The name field starts at byte 24, so 27 units end at byte 78 and leave the last two bytes of the
// 80 as a zero terminator.
constexpr uint32_t kDeviceNameUnits = 27;

constexpr uint32_t kDeviceAny = 0;
constexpr uint32_t kUserAny = 0xFF;
// The disposition is the low four bits of the flags argument: flags of 0x13 give disposition 3.
constexpr uint32_t kDispositionMask = 0x0F;
constexpr uint32_t kCreated = 1;  // the disposition output: created, or
constexpr uint32_t kOpened = 2;   // opened an existing package

// A package's room on the device: its blocks, one per folder, a hash block
// for every 170 and the package's header.
constexpr uint64_t kBlockSize = 4096;
constexpr uint64_t kBlocksPerHashBlock = 170;
constexpr uint64_t kPackageHeaderBytes = 0xB000;

// The switch has no default, so a compiler can warn when a new result lacks a case; a value
// outside the enumeration falls through to kErrorFunctionFailed.
uint32_t ErrorOf(ContentResult result) {
  switch (result) {
    case ContentResult::kSuccess: return kErrorSuccess;
    case ContentResult::kNotFound: return kErrorFileNotFound;
    case ContentResult::kAlreadyExists: return kErrorAlreadyExists;
    case ContentResult::kInvalidName: return kErrorInvalidName;
    case ContentResult::kCorrupt: return kErrorFileCorrupt;
    case ContentResult::kStoreFailure: return kErrorWriteFault;
  }
  return kErrorFunctionFailed;
}

// Returns null after logging when no manager is set up; callers turn that into
// kErrorFunctionFailed. XContentGetDeviceData asks the kernel directly instead, so there a missing
// manager just reads as a device that is not connected.
ContentManager* Content() {
  ContentManager* content = Kernel().content_manager();
  if (!content) {
    XRT_LOG_ERROR(GetLoggerRaw("core"),
                  "Guest code used the content services, which the "
                  "runtime has not set up");
  }
  return content;
}

// Stops at the first zero byte or after `limit` bytes, so a field filled to its end needs no
// terminator. A null address gives an empty string, which XContentCreate then rejects as a root
// name.
std::string ReadGuestText(uint8_t* base, uint32_t address, uint32_t limit) {
  std::string text;
  if (!address) return text;
  for (uint32_t i = 0; i < limit; ++i) {
    const char c = static_cast<char>(LoadBE<uint8_t>(base, address + i));
    if (!c) break;
    text.push_back(c);
  }
  return text;
}

// Host copy of the guest's content record, with the strings already cut at their terminators, so a
// queued request does not depend on guest memory that the game may reuse.
struct ContentData {
  uint32_t device_id = 0;
  uint32_t content_type = 0;
  std::u16string display_name;
  std::string file_name;
};

// The address must be checked by the caller: a null one is not caught here.
ContentData ReadContentData(uint8_t* base, uint32_t address) {
  ContentData data;
  data.device_id = LoadBE<uint32_t>(base, address);
  data.content_type = LoadBE<uint32_t>(base, address + 4);
  for (uint32_t i = 0; i < kDisplayNameUnits; ++i) {
    const char16_t c = LoadBE<uint16_t>(base, address + kDisplayNameOffset + 2 * i);
    if (!c) break;
    data.display_name.push_back(c);
  }
  data.file_name = ReadGuestText(base, address + kFileNameOffset, kFileNameBytes);
  return data;
}

// Builds the guest form of an entry, the reverse of ReadContentData. Each record has exactly
// kContentDataSize bytes, which XEnumerator's buffer size calculation relies on.
std::vector<uint8_t> ContentRecord(const ContentEntry& entry) {
  std::vector<uint8_t> record(kContentDataSize, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    // Writes the highest byte first, as the guest reads it: 0x00000001 becomes 00 00 00 01.
    for (int i = 0; i < 4; ++i) record[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  put32(0, kContentDeviceHardDrive);
  put32(4, entry.content_type);
  // Copies at most 127 units, so the last of the 128 stays zero and ends the name; a name of 200
  // units is cut to 127.
  for (size_t i = 0; i < entry.display_name.size() && i + 1 < kDisplayNameUnits; ++i) {
    record[kDisplayNameOffset + 2 * i] = static_cast<uint8_t>(entry.display_name[i] >> 8);
    record[kDisplayNameOffset + 2 * i + 1] = static_cast<uint8_t>(entry.display_name[i]);
  }
  std::copy(entry.file_name.begin(), entry.file_name.end(), record.begin() + kFileNameOffset);
  return record;
}

// Accepts the "any user" value 0xFF besides real indexes. Calls that need one particular user
// compare with kMaxLocalUsers themselves and so refuse 0xFF.
bool IsUser(uint32_t user_index) { return user_index < kMaxLocalUsers || user_index == kUserAny; }

// XContentCreate(user index, root name, content data, flags, disposition
// out, license mask out, overlapped)
void XContentCreate(PPCContext& ctx, uint8_t* base, OverlappedQueue& queue) {
  const uint32_t user_index = Arg(ctx, base, 0);
  const std::string root = ReadGuestText(base, Arg(ctx, base, 1), 64);
  const uint32_t data_address = Arg(ctx, base, 2);
  const uint32_t disposition = Arg(ctx, base, 3) & kDispositionMask;
  const uint32_t disposition_out = Arg(ctx, base, 4);
  const uint32_t license_out = Arg(ctx, base, 5);
  const uint32_t overlapped = Arg(ctx, base, 6);
  // Dispositions outside 1 to 5 are refused here, before the value is cast to ContentDisposition
  // in the request.
  if (!IsUser(user_index) || root.empty() || !data_address || disposition < 1 || disposition > 5) {
    return Return(ctx, kErrorInvalidParameter);
  }
  ContentManager* content = Content();
  if (!content) return Return(ctx, kErrorFunctionFailed);
  // Read now and not in the request, because the game may change its record once this call has
  // returned.
  const ContentData data = ReadContentData(base, data_address);
  const ContentKey key{Kernel().title_id(), data.content_type, data.file_name};
  // A package that cannot be opened is refused at once, as the console does.
  if (const auto entry = content->FindContent(key); entry && !entry->folder) {
    OpenedContent refused;
    return Return(ctx, ErrorOf(content->OpenContent(root, key, {},
                                                    ContentDisposition::kOpenExisting, &refused)));
  }
  // A plain pointer, so the lambda captures it by value along with the guest addresses and the
  // copied strings.
  KernelState* kernel = &Kernel();
  Return(ctx, StartRequest(queue, overlapped, [=]() -> RequestResult {
           OpenedContent opened;
           const ContentResult result = content->OpenContent(
               root, key, data.display_name, static_cast<ContentDisposition>(disposition), &opened);
           if (result != ContentResult::kSuccess) return {ErrorOf(result)};
           // The root name plus a colon becomes the device name: root "save" is mounted as
           // "save:". XContentClose builds the same name to remove it.
           const uint32_t status =
               kernel->file_system().RegisterDevice(root + ":", opened.files, opened.read_only);
           if (status != 0) {
             // Undoes the open. Without this the manager would keep the root open although no
             // device leads to it.
             content->CloseContent(root);
             XRT_LOG_ERROR(GetLoggerRaw("core"),
                           "The content package {} cannot be opened as {}: {:08X}", key.file_name,
                           root, status);
             return {kErrorInvalidName};
           }
           // Outputs are written only after both the open and the mount have succeeded, and each
           // one is optional.
           if (disposition_out)
             StoreBE<uint32_t>(base, disposition_out, opened.created ? kCreated : kOpened);
           if (license_out) StoreBE<uint32_t>(base, license_out, 0);
           return {};
         }));
}

// XContentClose(root name, overlapped)
void XContentClose(PPCContext& ctx, uint8_t* base, OverlappedQueue& queue) {
  const std::string root = ReadGuestText(base, Arg(ctx, base, 0), 64);
  const uint32_t overlapped = Arg(ctx, base, 1);
  ContentManager* content = Content();
  if (!content) return Return(ctx, kErrorFunctionFailed);
  KernelState* kernel = &Kernel();
  Return(ctx, StartRequest(queue, overlapped, [=]() -> RequestResult {
           const ContentResult result = content->CloseContent(root);
           // The device is removed even when closing reports another failure, such as a failed
           // write. Only kNotFound skips it, since then the manager had no package under that
           // root.
           if (result != ContentResult::kNotFound)
             kernel->file_system().UnregisterDevice(root + ":");
           return {ErrorOf(result)};
         }));
}

// XContentCreateEnumerator(user index, device id, content type, flags,
// records per call, buffer size out, handle out)
void XContentCreateEnumerator(PPCContext& ctx, uint8_t* base, OverlappedQueue&) {
  const uint32_t user_index = Arg(ctx, base, 0);
  const uint32_t device = Arg(ctx, base, 1);
  const uint32_t content_type = Arg(ctx, base, 2);
  const uint32_t per_call = Arg(ctx, base, 4);
  const uint32_t size_out = Arg(ctx, base, 5);
  const uint32_t handle_out = Arg(ctx, base, 6);
  // The handle output is required while the size output is optional. The limit of 65536 records
  // bounds the 32-bit product that buffer_size() returns.
  if (!IsUser(user_index) || per_call == 0 || per_call > 0x10000 || !handle_out) {
    return Return(ctx, kErrorInvalidParameter);
  }
  if (device != kDeviceAny && device != kContentDeviceHardDrive) {
    return Return(ctx, kErrorDeviceNotConnected);
  }
  ContentManager* content = Content();
  if (!content) return Return(ctx, kErrorFunctionFailed);
  // All records are built now, so the enumerator holds a snapshot: packages created or removed
  // later do not change what XEnumerate returns.
  std::vector<std::vector<uint8_t>> records;
  for (const auto& entry : content->EnumerateContent(Kernel().title_id(), content_type)) {
    records.push_back(ContentRecord(entry));
  }
  auto enumerator = kernel::MakeObject<XEnumerator>(kContentDataSize, per_call, std::move(records));
  uint32_t handle = 0;
  // Nothing has been written to the guest yet, so a failure here leaves both outputs as they were.
  if (Kernel().object_table().AddHandle(enumerator.get(), &handle) != 0) {
    return Return(ctx, kErrorFunctionFailed);
  }
  if (size_out) StoreBE<uint32_t>(base, size_out, enumerator->buffer_size());
  StoreBE<uint32_t>(base, handle_out, handle);
  Return(ctx, kErrorSuccess);
}

// XEnumerate(handle, buffer, buffer size, item count out, overlapped)
void XEnumerate(PPCContext& ctx, uint8_t* base, OverlappedQueue& queue) {
  auto enumerator = Kernel().object_table().LookupObject<XEnumerator>(Arg(ctx, base, 0));
  const uint32_t buffer = Arg(ctx, base, 1);
  const uint32_t buffer_size = Arg(ctx, base, 2);
  const uint32_t count_out = Arg(ctx, base, 3);
  const uint32_t overlapped = Arg(ctx, base, 4);
  if (!enumerator || !buffer) return Return(ctx, kErrorInvalidParameter);
  // The buffer must hold a full batch even when fewer records remain: at 4 records per call, a
  // single leftover record still needs room for 4.
  if (buffer_size < enumerator->buffer_size()) return Return(ctx, kErrorInsufficientBuffer);
  // Cleared before the request starts, so the game reads 0 while the request is pending and also
  // when no records are left.
  if (count_out) StoreBE<uint32_t>(base, count_out, 0);
  Return(ctx, StartRequest(queue, overlapped, [=]() -> RequestResult {
           // Next() advances the enumerator when the request runs. Five records at two per call
           // give counts of 2, 2 and 1, and then kErrorNoMoreFiles.
           const std::vector<std::vector<uint8_t>> records = enumerator->Next();
           if (records.empty()) return {kErrorNoMoreFiles};
           uint32_t at = buffer;
           for (const auto& record : records) {
             for (const uint8_t byte : record) StoreBE<uint8_t>(base, at++, byte);
           }
           const uint32_t count = static_cast<uint32_t>(records.size());
           if (count_out) StoreBE<uint32_t>(base, count_out, count);
           // The count also travels in the request's result, so it is reported even when count_out
           // is null.
           return {kErrorSuccess, count};
         }));
}

// XContentGetDeviceData(device id, XDEVICE_DATA out): id, type, total and
// free bytes, friendly name.
void XContentGetDeviceData(PPCContext& ctx, uint8_t* base, OverlappedQueue&) {
  const uint32_t device = Arg(ctx, base, 0);
  const uint32_t out = Arg(ctx, base, 1);
  ContentManager* content = Kernel().content_manager();
  if (device != kContentDeviceHardDrive || !content) return Return(ctx, kErrorDeviceNotConnected);
  if (!out) return Return(ctx, kErrorInvalidParameter);
  const auto space = content->StoreSpace();
  // Zeroing the whole record first supplies the name's terminator and the unused units after it.
  for (uint32_t i = 0; i < kDeviceDataSize; ++i) StoreBE<uint8_t>(base, out + i, 0);
  StoreBE<uint32_t>(base, out, device);
  StoreBE<uint32_t>(base, out + 4, kDeviceTypeHardDrive);
  StoreBE<uint64_t>(base, out + 8, space.capacity);
  StoreBE<uint64_t>(base, out + 16, space.available);
  // The array size includes the terminator, so 10 units are copied, into bytes 24 to 43.
  for (uint32_t i = 0; i + 1 < std::size(kDeviceName) && i < kDeviceNameUnits; ++i) {
    StoreBE<uint16_t>(base, out + 24 + 2 * i, kDeviceName[i]);
  }
  Return(ctx, kErrorSuccess);
}

// XContentCalculateSize(data bytes (64-bit), folders) -> bytes (64-bit)
void XContentCalculateSize(PPCContext& ctx, uint8_t* base, OverlappedQueue&) {
  // Taken from r3 directly to keep all 64 bits of the byte count; the folder count is an ordinary
  // argument.
  const uint64_t bytes = ctx.r3;
  const uint64_t folders = Arg(ctx, base, 1);
  // Both divisions round up. For 10000 bytes and 1 folder: 3 + 1 = 4 blocks, 1 hash block, and
  // 45056 + 5 * 4096 = 65536 bytes. With no data and no folders the result is the header alone.
  const uint64_t blocks = (bytes + kBlockSize - 1) / kBlockSize + folders;
  const uint64_t hash_blocks = (blocks + kBlocksPerHashBlock - 1) / kBlocksPerHashBlock;
  Return(ctx, kPackageHeaderBytes + (blocks + hash_blocks) * kBlockSize);
}

// XContentGetCreator(user index, content data, is-creator out, XUID out,
// overlapped): the one local profile made every package in the store.
void XContentGetCreator(PPCContext& ctx, uint8_t* base, OverlappedQueue& queue) {
  const uint32_t user_index = Arg(ctx, base, 0);
  const uint32_t data_address = Arg(ctx, base, 1);
  const uint32_t creator_out = Arg(ctx, base, 2);
  const uint32_t xuid_out = Arg(ctx, base, 3);
  const uint32_t overlapped = Arg(ctx, base, 4);
  if (user_index >= kMaxLocalUsers || !data_address || !creator_out) {
    return Return(ctx, kErrorInvalidParameter);
  }
  ContentManager* content = Content();
  if (!content) return Return(ctx, kErrorFunctionFailed);
  const ContentData data = ReadContentData(base, data_address);
  // Looked up before the request starts, because the XUID call below depends on it. A package that
  // is not found leaves both outputs unwritten.
  const bool found =
      content->FindContent({Kernel().title_id(), data.content_type, data.file_name}).has_value();
  if (found && xuid_out) {
    // The user's XUID, from the user services.
    PPCContext call = ctx;
    // The call works on a copy of the context, so its arguments and return value do not disturb
    // the caller's registers. The XUID is written at once, whereas the creator flag waits for the
    // request.
    call.r3 = user_index;
    call.r4 = xuid_out;
    runtime::CallImport("XUserGetXUID", call, base);
  }
  Return(ctx, StartRequest(queue, overlapped, [=]() -> RequestResult {
           if (!found) return {kErrorFileNotFound};
           StoreBE<uint32_t>(base, creator_out, 1);
           return {};
         }));
}

// XShowDeviceSelectorUI(user index, content type, flags, bytes needed,
// device id out, overlapped): there is one device, so the selector needs no
// question and chooses the hard drive. With a record the choice is made on
// the queue (997 first), the device id written when it completes.
void XShowDeviceSelectorUI(PPCContext& ctx, uint8_t* base, OverlappedQueue& queue) {
  const uint32_t user_index = Arg(ctx, base, 0);
  const uint32_t device_out = Arg(ctx, base, 4);
  const uint32_t overlapped = Arg(ctx, base, 5);
  // A real user index is needed here. The content type, flags and bytes needed are not read, so
  // free space plays no part in the choice.
  if (user_index >= kMaxLocalUsers || !device_out) return Return(ctx, kErrorInvalidParameter);
  Return(ctx, StartRequest(queue, overlapped, [base, device_out]() -> RequestResult {
    StoreBE<uint32_t>(base, device_out, kContentDeviceHardDrive);
    return {};
  }));
}

// Guest import names paired with their handlers. All handlers share one signature, so those that
// answer at once leave the queue parameter unnamed.
constexpr QueuedExportEntry kContentExports[] = {
    {"XContentCreate", &XContentCreate},
    {"XContentClose", &XContentClose},
    {"XContentCreateEnumerator", &XContentCreateEnumerator},
    {"XEnumerate", &XEnumerate},
    {"XContentGetDeviceData", &XContentGetDeviceData},
    {"XContentCalculateSize", &XContentCalculateSize},
    {"XContentGetCreator", &XContentGetCreator},
    {"XShowDeviceSelectorUI", &XShowDeviceSelectorUI},
};

}  // namespace

// The queue given here is the one the handlers pass to StartRequest.
void RegisterContentExports(OverlappedQueue* queue) { RegisterQueuedExports(kContentExports, queue); }

}  // namespace xrt::system::xam
