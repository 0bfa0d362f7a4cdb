// The save container and the save record.
//
//   Container  construction, destruction, Load
//   Entries    GetEntrySize, CopyEntry, StoreEntry, DeleteEntry
//   Records    InitSaveBody, FillSaveRecord, CopySaveSummary, CopySaveBody

#include "generated/default/save/save_container.h"

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/frontend/front_end_services.h"

namespace orvane::main_image {
namespace {

// An entry takes at most a whole record.
constexpr uint32_t kMaxEntryLength = kSaveRecordSize;

gp<SaveEntrySpan> EntryTable(uint32_t block) { return gp<SaveEntrySpan>(block); }

bool InRange(int32_t index) { return index >= 0 && index < kSaveEntries; }

// Entry j + 1 starts where entry j ends; empty and rejected entries take no
// bytes.
void ChainOffsetsAfter(gp<SaveEntrySpan> table, int32_t index) {
  for (int32_t j = index + 1; j < kSaveEntries; ++j) {
    const int32_t before = table[uint32_t(j - 1)].length;
    table[uint32_t(j)].offset = table[uint32_t(j - 1)].offset + (before > 0 ? uint32_t(before) : 0u);
  }
}

// Makes entry i hold n bytes of src (none for a removal): a new block with
// the bytes before the entry, the new bytes, then the rest of the old
// block. The container keeps its block when there is no room.
uint32_t ReplaceEntry(GuestContext& c, gp<SaveContainer> container, int32_t index, gp<uint8_t> src, uint32_t n) {
  const uint32_t old_block = container->data;
  const uint32_t old_size = container->data_size;
  const gp<SaveEntrySpan> old_table = EntryTable(old_block);
  const int32_t old = old_table[uint32_t(index)].length;
  const uint32_t kept = old >= 0 ? uint32_t(old) : 0u;
  const uint32_t at = old_table[uint32_t(index)].offset;

  // A size past the address space can't be allocated either.
  const uint64_t new_size = uint64_t(old_size) - kept + n;
  if (new_size > UINT32_MAX) return kContainerNoMemory;
  const uint32_t block = GuestNewArray(c, uint32_t(new_size)).address();
  if (!block) return kContainerNoMemory;

  std::memcpy(HostOf(block), HostOf(old_block), at);
  if (n) std::memcpy(HostOf(block + at), src.get(), n);
  const uint32_t rest_at = old >= 1 ? at + uint32_t(old) : at;
  const int64_t rest = int64_t(old_size) - at - (old >= 1 ? old : 0);
  if (rest > 0) std::memcpy(HostOf(block + at + n), HostOf(old_block + rest_at), uint32_t(rest));

  GuestDeleteArray(c, old_block);
  container->data = block;
  container->data_size = uint32_t(new_size);
  const gp<SaveEntrySpan> table = EntryTable(block);
  table[uint32_t(index)].length = int32_t(n);
  ChainOffsetsAfter(table, index);
  return kContainerDone;
}

}  // namespace

gp<SaveContainer> TheSaveContainer(GuestContext& c) {
  return gp<SaveContainer>(c.Data<be<uint32_t>>(sym::SaveContainerRoot)->get());
}

// ---------------------------------------------------------------------------
// Container

// Without room for the table the container has no data block, which every
// entry operation reports.
gp<SaveContainer> ConstructSaveContainer(GuestContext& c, gp<SaveContainer> container) {
  const uint32_t block = GuestNewArray(c, kEntryTableSize).address();
  container->data = block;
  container->data_size = block ? kEntryTableSize : 0u;
  if (block) {
    const gp<SaveEntrySpan> table = EntryTable(block);
    for (int32_t i = 0; i < kSaveEntries; ++i) {
      table[uint32_t(i)].offset = kEntryTableSize;
      table[uint32_t(i)].length = 0;
    }
  }
  return container;
}

void DestroySaveContainer(GuestContext& c, gp<SaveContainer> container) {
  if (container->data) GuestDeleteArray(c, container->data);
}

uint32_t LoadSaveContainer(GuestContext& c, gp<uint8_t> image, int32_t image_size) {
  const gp<SaveContainer> container = TheSaveContainer(c);
  if (!image || image_size < int32_t(kEntryTableSize)) return kContainerUnusable;

  // The scratch table is checked like the block: without room the
  // container stays as it was.
  const uint32_t scratch = GuestNewArray(c, kEntryTableSize).address();
  if (!scratch) return kContainerNoMemory;
  std::memset(HostOf(scratch), 0, kEntryTableSize);
  const gp<SaveEntrySpan> source = EntryTable(image.address());
  const gp<SaveEntrySpan> table = EntryTable(scratch);
  uint32_t total = kEntryTableSize;
  for (int32_t i = 0; i < kSaveEntries; ++i) {
    const auto off = int32_t(source[uint32_t(i)].offset.get());
    const int32_t len = source[uint32_t(i)].length;
    table[uint32_t(i)].offset = total;
    if (len == 0) {
      table[uint32_t(i)].length = 0;
    } else if (off < int32_t(kEntryTableSize) || uint32_t(len) > kMaxEntryLength ||
               int64_t(off) + len > image_size) {
      // The end is compared in 64 bits: a sum that wrapped in 32 would
      // copy from outside the file.
      table[uint32_t(i)].length = kRejectedEntry;
    } else {
      table[uint32_t(i)].length = len;
      total += uint32_t(len);
    }
  }

  const uint32_t block = GuestNewArray(c, total).address();
  if (!block) {
    GuestDeleteArray(c, scratch);
    return kContainerNoMemory;
  }
  if (container->data) GuestDeleteArray(c, container->data);
  container->data = block;
  container->data_size = total;
  std::memcpy(HostOf(block), HostOf(scratch), kEntryTableSize);
  for (int32_t i = 0; i < kSaveEntries; ++i) {
    if (const int32_t len = table[uint32_t(i)].length; len > 0) {
      std::memcpy(HostOf(block + table[uint32_t(i)].offset), HostOf(image.address() + source[uint32_t(i)].offset), uint32_t(len));
    }
  }
  GuestDeleteArray(c, scratch);
  return kContainerDone;
}

// ---------------------------------------------------------------------------
// Entries

int32_t GetSaveEntrySize(GuestContext& c, int32_t index) {
  const gp<SaveContainer> container = TheSaveContainer(c);
  if (!InRange(index) || !container->data) return 0;
  return EntryTable(container->data)[uint32_t(index)].length;
}

uint32_t CopySaveEntry(GuestContext& c, int32_t index, gp<uint8_t> dst, int32_t n) {
  const gp<SaveContainer> container = TheSaveContainer(c);
  if (!InRange(index)) return kContainerBadIndex;
  if (!container->data) return kContainerUnusable;
  if (!dst) return kContainerNoSource;
  const SaveEntrySpan& entry = EntryTable(container->data)[uint32_t(index)];
  const int32_t len = entry.length;
  if (len == 0) return kContainerEmptyEntry;
  if (len < 0) return kContainerUnusable;
  if (n <= 0) return kContainerDone;
  if (uint32_t(len) < uint32_t(n)) return kContainerUnusable;
  std::memcpy(dst.get(), HostOf(container->data + entry.offset), uint32_t(n));
  return kContainerDone;
}

uint32_t StoreSaveEntry(GuestContext& c, int32_t index, gp<uint8_t> src, int32_t n) {
  const gp<SaveContainer> container = TheSaveContainer(c);
  if (!InRange(index)) return kContainerBadIndex;
  if (!container->data) return kContainerUnusable;
  if (!src || n <= 0) return kContainerNoSource;
  return ReplaceEntry(c, container, index, src, uint32_t(n));
}

uint32_t DeleteSaveEntry(GuestContext& c, int32_t index) {
  const gp<SaveContainer> container = TheSaveContainer(c);
  if (!InRange(index)) return kContainerBadIndex;
  if (!container->data) return kContainerUnusable;
  if (EntryTable(container->data)[uint32_t(index)].length == 0) return kContainerEmptyEntry;
  return ReplaceEntry(c, container, index, gp<uint8_t>(), 0);
}

// ---------------------------------------------------------------------------
// Records

gp<SaveBody> InitSaveBody(GuestContext&, gp<SaveBody> body) {
  std::memset(body.get(), 0, kExpandedBodyLength);
  body->summary.body_version = kSaveFormatVersion;
  return body;
}

// The stamps go into the caller's body before it is copied, so the
// caller's buffer carries the new name, XUID and time too.
void FillSaveRecord(GuestContext& c, gp<SaveRecord> record, gp<SaveBody> body) {
  if (!record) return;
  std::memset(record.get(), 0, kSaveRecordSize);
  record->record_version = kSaveFormatVersion;
  if (!body) return;

  if (const uint32_t user = ActiveUser(c); user < kNoUser) {
    const uint32_t name = body.address() + uint32_t(offsetof(SaveSummary, gamer_name));
    c.Import<uint32_t>("XUserGetName", user, name, uint32_t(sizeof(SaveSummary::gamer_name)));
    const uint32_t xuid = body.address() + uint32_t(offsetof(SaveSummary, xuid));
    if (c.Import<uint32_t>("XUserGetXUID", user, xuid) != 0) body->summary.xuid = 0;
  }
  c.Import("GetLocalTime", body.address() + uint32_t(offsetof(SaveSummary, saved_at)));
  std::memcpy(&record->body, body.get(), kExpandedBodyLength);
}

void CopySaveSummary(GuestContext&, gp<SaveRecord> record, gp<uint8_t> dst) {
  if (record && dst) std::memcpy(dst.get(), &record->body.summary, sizeof(SaveSummary));
}

void CopySaveBody(GuestContext&, gp<SaveRecord> record, gp<uint8_t> dst) {
  if (record && dst) std::memcpy(dst.get(), &record->body, kExpandedBodyLength);
}

XRT_GUEST_ROUTINE(sym::SaveContainer_SaveContainer, ConstructSaveContainer);
XRT_GUEST_ROUTINE(sym::SaveContainer_Destructor, DestroySaveContainer);
XRT_GUEST_ROUTINE(sym::SaveContainer_Load, LoadSaveContainer);
XRT_GUEST_ROUTINE(sym::SaveContainer_GetEntrySize, GetSaveEntrySize);
XRT_GUEST_ROUTINE(sym::SaveContainer_CopyEntry, CopySaveEntry);
XRT_GUEST_ROUTINE(sym::SaveContainer_StoreEntry, StoreSaveEntry);
XRT_GUEST_ROUTINE(sym::SaveContainer_DeleteEntry, DeleteSaveEntry);
XRT_GUEST_ROUTINE(sym::InitSaveBody, InitSaveBody);
XRT_GUEST_ROUTINE(sym::FillSaveRecord, FillSaveRecord);
XRT_GUEST_ROUTINE(sym::CopySaveSummary, CopySaveSummary);
XRT_GUEST_ROUTINE(sym::CopySaveBody, CopySaveBody);

}  // namespace orvane::main_image
