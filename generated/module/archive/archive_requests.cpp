// The routines around the archive loader thread: the entry table's
// accessors, the requests and prefetches that game code hands the thread,
// the purge and reset it is asked for and waited on, and the archive's close.

#include "generated/module/archive/archive_records.h"
#include "generated/module/memory/physical_blocks.h"
#include "generated/module/system/system_library.h"

namespace orvane::module {
namespace {

constexpr uint32_t kDefaultEntrySize = 0x20000;

uint32_t EntryByte3OrOne(GuestContext& c, uint32_t index) {
  if (!HasEntry(c, index) || Entries(c)[index].byte3 == 0) return 1;
  return Entries(c)[index].byte3;
}

uint32_t EntryByte2(GuestContext& c, uint32_t index) {
  return HasEntry(c, index) ? Entries(c)[index].byte2 : 0;
}

uint32_t EntrySizeOrDefault(GuestContext& c, uint32_t index) {
  return HasEntry(c, index) ? Entries(c)[index].size.get() : kDefaultEntrySize;
}

// A negative entry index would pass a signed test against the count and
// make the thread read before the entry table: it is refused.
uint32_t QueueArchiveRequest(GuestContext& c, int32_t entry, uint32_t destination,
                             uint32_t routine, uint32_t argument) {
  ArchiveLockScope lock(c);
  if (entry < 0 || static_cast<uint32_t>(entry) >= EntryCount(c)) return 0;
  be<uint32_t>& write = Word(c, sym::RequestWrite);
  const uint32_t slot = write;
  ArchiveRequest& request = c.Data<ArchiveRequest>(sym::ArchiveRequestRing)[slot % kRequestSlots];
  if (request.pending.get()) return 0;
  request.entry = static_cast<uint32_t>(entry);
  request.destination = destination;
  request.routine = routine;
  request.argument = argument;
  request.done = 0;
  write = slot >= kRequestSlots - 1 ? 1 : slot + 1;
  request.pending = 1;
  return slot;
}

// Indices come from game code; one beyond the entry table is not prefetched.
void PrefetchEntry(GuestContext& c, uint32_t index, uint32_t keep) {
  ArchiveLockScope lock(c);
  if (!HasEntry(c, index)) return;
  ArchiveEntry& entry = Entries(c)[index];
  be<uint32_t>& write = Word(c, sym::PrefetchWrite);
  const uint32_t next = (write.get() + 1) % kPrefetchRingSize;
  if (entry.keep.get() == 0 && next != Word(c, sym::PrefetchRead).get()) {
    Word(c, sym::PrefetchRing, write.get() % kPrefetchRingSize) = index;
    write = next;
    entry.keep = kKeptUntilPurge;
  }
  if (keep) entry.keep = kKeptForGood;
}

uint32_t IsPrefetchIdle(GuestContext& c) {
  ArchiveLockScope lock(c);
  return Word(c, sym::PrefetchWrite).get() == Word(c, sym::PrefetchRead).get() ? 1 : 0;
}

// Sets a request word for the loader thread and waits until the thread has
// done the work and cleared it. Without a loader thread nobody would clear
// it: then there is nothing to wait for.
void RequestAndWait(GuestContext& c, DataSymbol request) {
  if (Word(c, sym::ArchiveFile).get() == kNoArchiveFile || !Word(c, sym::ArchiveThread).get()) {
    return;
  }
  {
    ArchiveLockScope lock(c);
    Word(c, request) = 1;
  }
  for (;;) {
    {
      ArchiveLockScope lock(c);
      if (Word(c, request).get() == 0) return;
    }
    c.Call(sym::Sleep, 1u);
  }
}

void RequestArchivePurge(GuestContext& c) { RequestAndWait(c, sym::ArchivePurgeRequest); }
void RequestArchiveReset(GuestContext& c) { RequestAndWait(c, sym::ArchiveResetRequest); }

void CloseArchiveFile(GuestContext& c) {
  const uint32_t file = Word(c, sym::ArchiveFile);
  if (file != kNoArchiveFile) c.Call(sym::CloseHandle, file);
}

}  // namespace

void CloseArchive(GuestContext& c) {
  if (const uint32_t thread = Word(c, sym::ArchiveThread)) {
    c.Call(sym::SetEvent, Word(c, sym::ArchiveStopEvent).get());
    c.Call(sym::WaitForSingleObject, thread, kInfinite);
    c.Call(sym::CloseHandle, thread);
    c.Call(sym::CloseHandle, Word(c, sym::ArchiveStopEvent).get());
    // The closed handles are not kept: a second close finds no thread.
    Word(c, sym::ArchiveThread) = 0;
    Word(c, sym::ArchiveStopEvent) = 0;
  }
  if (const gp<ArchiveEntry> entries = Entries(c)) {
    for (uint32_t i = 0; i < EntryCount(c); ++i) {
      if (const uint32_t resident = entries[i].resident) PhysicalFree(c, resident);
    }
    PhysicalFree(c, entries.address());
    Word(c, sym::ArchiveEntries) = 0;
  }
  if (Word(c, sym::ArchiveFile).get() != kNoArchiveFile) {
    c.Call(sym::CloseHandle, Word(c, sym::ArchiveFile).get());
    Word(c, sym::ArchiveFile) = kNoArchiveFile;
  }
  if (const uint32_t table = Word(c, sym::CompanionTable)) {
    PhysicalFree(c, table);
    Word(c, sym::CompanionTable) = 0;
  }
}

XRT_GUEST_ROUTINE(sym::EntryByte3OrOne, EntryByte3OrOne);
XRT_GUEST_ROUTINE(sym::EntryByte2, EntryByte2);
XRT_GUEST_ROUTINE(sym::EntrySizeOrDefault, EntrySizeOrDefault);
XRT_GUEST_ROUTINE(sym::QueueArchiveRequest, QueueArchiveRequest);
XRT_GUEST_ROUTINE(sym::PrefetchEntry, PrefetchEntry);
XRT_GUEST_ROUTINE(sym::IsPrefetchIdle, IsPrefetchIdle);
XRT_GUEST_ROUTINE(sym::RequestArchivePurge, RequestArchivePurge);
XRT_GUEST_ROUTINE(sym::RequestArchiveReset, RequestArchiveReset);
XRT_GUEST_ROUTINE(sym::CloseArchiveFile, CloseArchiveFile);
XRT_GUEST_ROUTINE(sym::CloseArchive, CloseArchive);

}  // namespace orvane::module
