// The archive loader: opening the archive (its header and entry table), and
// the thread that serves the request ring, keeps prefetched entries resident
// and empties the resident set or the request ring when asked.

#include <cstdint>
#include <cstring>

#include "generated/module/archive/archive_records.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/system/system_library.h"
#include "generated/module/memory/physical_blocks.h"

namespace orvane::module {
namespace {

constexpr uint32_t kWaitTimeout = 0x102;
constexpr uint32_t kTurnWaitMilliseconds = 5;
constexpr uint32_t kLoaderHardwareThread = 5;
constexpr uint32_t kLoaderPriority = 1;  // one step above normal
constexpr uint32_t kHeaderBytes = 16;

struct ArchiveHeader {
  be<uint32_t> unused;
  be<uint32_t> length;
  be<uint32_t> data_offset;
  be<uint32_t> count;
};
XRT_CHECK_SIZE(ArchiveHeader, kHeaderBytes);

struct ArchiveFileEntry {
  be<uint16_t> first;
  uint8_t byte2;
  uint8_t byte3;
  be<uint32_t> size;
  be<uint32_t> offset;
};
XRT_CHECK_OFFSET(ArchiveFileEntry, size, 4);
XRT_CHECK_SIZE(ArchiveFileEntry, 12);

void ZeroData(const GuestContext& c, DataSymbol symbol, uint32_t size) {
  std::memset(c.Data<uint8_t>(symbol).get(), 0, size);
}

// Sizes and offsets are summed in 64 bits: a header or an entry whose
// numbers wrap around 32 bits is refused instead of passing the checks.
bool EntryIsValid(const ArchiveFileEntry& entry, uint32_t length) {
  return entry.offset.get() < length &&
         uint64_t{entry.offset.get()} + entry.size.get() <= length;
}

// Reads and checks the header, keeps the entry table in memory; true when
// every entry is valid. The file's table is read into a temporary block,
// left in `table_block` for the caller to free (0 when none was taken).
bool LoadEntryTable(GuestContext& c, uint32_t& table_block) {
  const uint32_t file = OpenArchiveFile(c);
  Word(c, sym::ArchiveFile) = file;
  if (file == kNoArchiveFile) return false;
  const uint32_t file_size = ArchiveFileSize(c);
  StackFrame frame(c.ctx, c.base, sizeof(ArchiveHeader));
  const gp<ArchiveHeader> header = frame.Alloc<ArchiveHeader>();
  ReadArchiveAt(c, header.address(), kHeaderBytes, 0u);
  const uint32_t count = header->count;
  const uint32_t length = header->length;
  Word(c, sym::ArchiveEntryCount) = count;
  Word(c, sym::ArchiveLength) = length;
  Word(c, sym::ArchiveDataOffset) = header->data_offset.get();
  // The entry table must lie inside the file: a count the file can't hold
  // would otherwise take memory for all its entries, read them as zeros
  // past the end, and open with every one of them empty.
  const uint64_t table_bytes = uint64_t{count} * sizeof(ArchiveFileEntry);
  if (header->data_offset.get() != kHeaderBytes + table_bytes || length != file_size ||
      header->data_offset.get() > length) {
    return false;
  }

  const uint64_t entry_bytes = uint64_t{count} * sizeof(ArchiveEntry);
  if (entry_bytes > UINT32_MAX) return false;
  const uint32_t entries =
      PhysicalAllocAligned(c, static_cast<uint32_t>(entry_bytes), kPhysicalAlignment);
  if (!entries) return false;
  Word(c, sym::ArchiveEntries) = entries;
  std::memset(gp<uint8_t>(entries).get(), 0, static_cast<size_t>(entry_bytes));
  const gp<ArchiveFileEntry> table(
      PhysicalAllocAligned(c, static_cast<uint32_t>(table_bytes), kPhysicalAlignment));
  table_block = table.address();
  if (!table) return false;

  ReadArchiveAt(c, table.address(), static_cast<uint32_t>(table_bytes), kHeaderBytes);
  bool valid = true;
  for (uint32_t i = 0; i < count; ++i) {
    const ArchiveFileEntry& from = table[i];
    valid = EntryIsValid(from, length);
    if (!valid) break;
    ArchiveEntry& to = gp<ArchiveEntry>(entries)[i];
    to.first = from.first.get();
    to.byte2 = from.byte2;
    to.byte3 = from.byte3;
    to.offset = from.offset.get();
    to.size = from.size.get();
  }
  return valid;
}

// The stop event and the loader thread, on its hardware thread, named and
// one step above normal priority.
bool StartLoaderThread(GuestContext& c) {
  const uint32_t stop = c.Call<uint32_t>(sym::CreateEvent, 0u, 0u, 0u, 0u);
  Word(c, sym::ArchiveStopEvent) = stop;
  if (!stop) return false;
  StackFrame frame(c.ctx, c.base, 8);
  const gp<be<uint32_t>> thread_id = frame.Alloc<be<uint32_t>>();
  const uint32_t thread =
      c.Call<uint32_t>(sym::CreateThread, 0u, 0u, c.Address(sym::ArchiveLoaderThread), 0u,
                       kCreateSuspended, thread_id);
  if (!thread) {
    // The archive's close only closes the event together with a thread.
    c.Call(sym::CloseHandle, stop);
    Word(c, sym::ArchiveStopEvent) = 0;
    return false;
  }
  Word(c, sym::ArchiveThread) = thread;
  c.Call(sym::XSetThreadProcessor, thread, kLoaderHardwareThread);
  SetThreadName(c, thread_id->get(), c.Address(sym::ArchiveThreadNameText));
  c.Call(sym::SetThreadPriority, thread, kLoaderPriority);
  c.Call(sym::ResumeThread, thread);
  return true;
}

uint32_t OpenArchive(GuestContext& c) {
  c.Call(sym::__imp__RtlInitializeCriticalSection, c.Address(sym::ArchiveLock));
  ZeroData(c, sym::ArchiveRequestRing, kRequestSlots * sizeof(ArchiveRequest));
  ZeroData(c, sym::PrefetchRing, kPrefetchRingSize * 4);
  Word(c, sym::ArchiveResetRequest) = 0;
  Word(c, sym::RequestWrite) = 1;
  Word(c, sym::RequestRead) = 1;
  Word(c, sym::PrefetchWrite) = 0;
  Word(c, sym::PrefetchRead) = 0;
  Word(c, sym::ArchivePurgeRequest) = 0;
  Word(c, sym::CompanionTable) = 0;
  uint32_t table = 0;
  bool open = LoadEntryTable(c, table);
  if (open) {
    LoadCompanionTable(c);
    open = StartLoaderThread(c);
  }
  // The temporary table goes only once the companion table is in and the
  // thread runs.
  if (table) PhysicalFree(c, table);
  if (!open) {
    CloseArchive(c);
    return 0;
  }
  return 1;
}

// Called with the lock held; the lock is let go while the file is read.
// Without memory for the copy the entry stays not resident.
void MakeEntryResident(GuestContext& c, uint32_t index) {
  ArchiveEntry& entry = Entries(c)[index];
  const uint32_t copy =
      PhysicalAllocAligned(c, entry.size.get(), kPhysicalAlignment);
  entry.resident = copy;
  if (!copy) return;
  ArchiveUnlockScope unlock(c);
  ReadArchiveEntry(c, index, copy);
}

void ResetRequests(GuestContext& c) {
  ZeroData(c, sym::ArchiveRequestRing, kRequestSlots * sizeof(ArchiveRequest));
  Word(c, sym::ArchiveResetRequest) = 0;
  Word(c, sym::RequestRead) = Word(c, sym::RequestWrite).get();
}

void PurgeEntries(GuestContext& c) {
  if (const gp<ArchiveEntry> entries = Entries(c)) {
    for (uint32_t i = 0; i < EntryCount(c); ++i) {
      ArchiveEntry& entry = entries[i];
      if (entry.keep.get() != kKeptUntilPurge) continue;
      if (const uint32_t resident = entry.resident) PhysicalFree(c, resident);
      entry.resident = 0;
      entry.keep = 0;
    }
  }
  ZeroData(c, sym::PrefetchRing, kPrefetchRingSize * 4);
  Word(c, sym::PrefetchWrite) = 0;
  Word(c, sym::PrefetchRead) = 0;
  Word(c, sym::ArchivePurgeRequest) = 0;
}

// Makes the first prefetched entry that is not resident yet resident.
void PrefetchStep(GuestContext& c) {
  const uint32_t write = Word(c, sym::PrefetchWrite).get() % kPrefetchRingSize;
  for (uint32_t read = Word(c, sym::PrefetchRead).get() % kPrefetchRingSize; read != write;
       read = (read + 1) % kPrefetchRingSize) {
    const uint32_t index = Word(c, sym::PrefetchRing, read);
    if (!HasEntry(c, index) || Entries(c)[index].resident.get()) continue;
    Word(c, sym::PrefetchRead) = read;
    MakeEntryResident(c, index);
    Word(c, sym::PrefetchRead) = (read + 1) % kPrefetchRingSize;
    return;
  }
  Word(c, sym::PrefetchRead) = write;
}

// A kept entry is copied from its resident copy (made now when missing);
// any other entry, or a kept one that got no copy, is read from the file.
// Requests are queued with an index below the entry count; one that is not
// reads nothing but is still completed.
void ServeRequest(GuestContext& c, ArchiveRequest& request) {
  const uint32_t index = request.entry;
  if (HasEntry(c, index)) {
    ArchiveEntry& entry = Entries(c)[index];
    if (entry.keep.get() && !entry.resident.get()) MakeEntryResident(c, index);
    if (entry.keep.get() && entry.resident.get()) {
      std::memcpy(gp<uint8_t>(request.destination.get()).get(),
                  gp<const uint8_t>(entry.resident.get()).get(), entry.size.get());
    } else {
      ArchiveUnlockScope unlock(c);
      ReadArchiveEntry(c, index, request.destination.get());
    }
  }
  request.pending = 0;
  request.done = 1;
  if (const uint32_t routine = request.routine) c.Call(routine, request.argument.get());
  be<uint32_t>& read = Word(c, sym::RequestRead);
  read = read.get() >= kRequestSlots - 1 ? 1 : read.get() + 1;
}

void LoaderTurn(GuestContext& c) {
  if (Word(c, sym::ArchiveResetRequest).get()) return ResetRequests(c);
  if (Word(c, sym::ArchivePurgeRequest).get()) return PurgeEntries(c);
  const uint32_t slot = Word(c, sym::RequestRead).get() % kRequestSlots;
  ArchiveRequest& request = c.Data<ArchiveRequest>(sym::ArchiveRequestRing)[slot];
  if (!request.pending.get()) return PrefetchStep(c);
  ServeRequest(c, request);
}

// Turns until the stop event is signalled. A failing wait also ends the
// thread: it would otherwise spin without ever pausing between turns.
uint32_t ArchiveLoaderThread(GuestContext& c) {
  while (c.Call<uint32_t>(sym::WaitForSingleObject, Word(c, sym::ArchiveStopEvent).get(),
                          kTurnWaitMilliseconds) == kWaitTimeout) {
    ArchiveLockScope lock(c);
    LoaderTurn(c);
  }
  return 0;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::OpenArchive, OpenArchive);
XRT_GUEST_ROUTINE(sym::ArchiveLoaderThread, ArchiveLoaderThread);
XRT_GUEST_ROUTINE(sym::MakeEntryResident, MakeEntryResident);

}  // namespace orvane::module
