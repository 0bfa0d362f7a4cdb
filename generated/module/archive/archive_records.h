#pragma once
// The archive's records in memory, shared by the requesting routines and the
// archive loader thread.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kNoArchiveFile = 0xFFFFFFFF;
inline constexpr uint32_t kPrefetchRingSize = 64;
inline constexpr uint32_t kRequestSlots = 256;  // slot 0 is never used
inline constexpr uint32_t kKeptUntilPurge = 2;
inline constexpr uint32_t kKeptForGood = 1;
inline constexpr uint32_t kCompanionTableBytes = 3184;

struct ArchiveEntry {
  be<uint16_t> first;
  uint8_t byte2;
  uint8_t byte3;
  be<uint32_t> offset;
  be<uint32_t> size;
  be<uint32_t> resident;  // guest address of the resident copy, 0 = none
  be<uint32_t> keep;      // 0 = read the file; 2 = kept until a purge; 1 = for good
};
XRT_CHECK_OFFSET(ArchiveEntry, byte3, 3);
XRT_CHECK_OFFSET(ArchiveEntry, keep, 16);
XRT_CHECK_SIZE(ArchiveEntry, 20);

struct ArchiveRequest {
  be<uint32_t> entry;
  be<uint32_t> destination;
  be<uint32_t> routine;
  be<uint32_t> argument;
  be<uint32_t> pending;
  be<uint32_t> done;
};
XRT_CHECK_SIZE(ArchiveRequest, 24);

// The entry table in memory (none before the archive is open).
inline gp<ArchiveEntry> Entries(const GuestContext& c) {
  return gp<ArchiveEntry>(Word(c, sym::ArchiveEntries).get());
}
inline uint32_t EntryCount(const GuestContext& c) { return Word(c, sym::ArchiveEntryCount); }
inline bool HasEntry(const GuestContext& c, uint32_t index) {
  return Entries(c) && index < EntryCount(c);
}

// The archive lock (a guest critical section) held for a scope.
class ArchiveLockScope {
 public:
  explicit ArchiveLockScope(GuestContext& c) : c_(c) {
    c_.Call(sym::__imp__RtlEnterCriticalSection, c_.Address(sym::ArchiveLock));
  }
  ~ArchiveLockScope() {
    c_.Call(sym::__imp__RtlLeaveCriticalSection, c_.Address(sym::ArchiveLock));
  }
  ArchiveLockScope(const ArchiveLockScope&) = delete;
  ArchiveLockScope& operator=(const ArchiveLockScope&) = delete;

 private:
  GuestContext& c_;
};

// The archive lock let go for a scope (a long file read) and taken again.
class ArchiveUnlockScope {
 public:
  explicit ArchiveUnlockScope(GuestContext& c) : c_(c) {
    c_.Call(sym::__imp__RtlLeaveCriticalSection, c_.Address(sym::ArchiveLock));
  }
  ~ArchiveUnlockScope() {
    c_.Call(sym::__imp__RtlEnterCriticalSection, c_.Address(sym::ArchiveLock));
  }
  ArchiveUnlockScope(const ArchiveUnlockScope&) = delete;
  ArchiveUnlockScope& operator=(const ArchiveUnlockScope&) = delete;

 private:
  GuestContext& c_;
};

// The archive file's routines (archive_file.cpp) and its closing
// (archive_requests.cpp).
uint32_t OpenArchiveFile(GuestContext& c);
uint32_t ArchiveFileSize(GuestContext& c);
uint32_t ReadArchiveAt(GuestContext& c, uint32_t destination, uint32_t count, uint32_t offset);
uint32_t ReadArchiveEntry(GuestContext& c, uint32_t index, uint32_t destination);
void LoadCompanionTable(GuestContext& c);
void CloseArchive(GuestContext& c);

}  // namespace orvane::module
