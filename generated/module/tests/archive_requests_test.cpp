/*
 * Tests the caller's side of the archive: entry lookups, queuing requests and prefetches, purge
 * and reset requests, and closing. No loader thread runs, so queued work stays in the rings, where
 * its slots and cursors can be inspected. The fixture builds the lock, a three-entry table and the
 * cursors by hand instead of opening an archive.
 */
#include <gtest/gtest.h>

#include "generated/module/archive/archive_records.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

class ArchiveRequestTest : public ModuleTest {
 protected:
  ArchiveRequestTest() {
    Call(sym::__imp__RtlInitializeCriticalSection, Addr(sym::ArchiveLock));
    entries_ = Alloc(3 * sizeof(ArchiveEntry));
    SetWord(sym::ArchiveEntries, entries_);
    SetWord(sym::ArchiveEntryCount, 3);
    SetWord(sym::RequestWrite, 1);
    SetWord(sym::RequestRead, 1);
    Poke<uint8_t>(entries_ + 2, 7);          // entry 0: byte 2
    Poke<uint32_t>(entries_ + 20 + 8, 999);  // entry 1: size
  }
  uint32_t Entry(uint32_t i) { return entries_ + i * sizeof(ArchiveEntry); }
  // Takes a signed index so that -1 can be passed as well.
  uint32_t Queue(int32_t entry) {
    return Call<uint32_t>(sym::QueueArchiveRequest, entry, 0x1000u, 0u, 0u);
  }
  uint32_t entries_ = 0;
};

TEST_F(ArchiveRequestTest, TheEntryAccessorsAnswerTheirDefaultsOutOfRange) {
  EXPECT_EQ(Call<uint32_t>(sym::EntryByte2, 0u), 7u);
  EXPECT_EQ(Call<uint32_t>(sym::EntryByte2, 3u), 0u);
  // Byte 3 of entry 0 is 0, and the answer is 1: the default also replaces a stored zero, not just
  // a missing entry.
  EXPECT_EQ(Call<uint32_t>(sym::EntryByte3OrOne, 0u), 1u);
  Poke<uint8_t>(Entry(2) + 3, 4);
  EXPECT_EQ(Call<uint32_t>(sym::EntryByte3OrOne, 2u), 4u);
  EXPECT_EQ(Call<uint32_t>(sym::EntrySizeOrDefault, 1u), 999u);
  EXPECT_EQ(Call<uint32_t>(sym::EntrySizeOrDefault, 3u), 0x20000u);
}

TEST_F(ArchiveRequestTest, RequestsTakeSlotsOneTo255AndAFullSlotRefuses) {
  SetWord(sym::RequestWrite, 255);
  EXPECT_EQ(Queue(1), 255u);
  // The cursor goes from 255 to 1, never to 0, the value that reports a refusal.
  EXPECT_EQ(WordAt(sym::RequestWrite), 1u);
  const uint32_t slot255 = Addr(sym::ArchiveRequestRing) + 255 * 24;
  EXPECT_EQ(Peek<uint32_t>(slot255), 1u);
  EXPECT_EQ(Peek<uint32_t>(slot255 + 16), 1u);
  EXPECT_EQ(Queue(2), 1u);
  // Slot 2 still waits from a previous turn: nothing is queued.
  Poke<uint32_t>(Addr(sym::ArchiveRequestRing) + 2 * 24 + 16, 1);
  EXPECT_EQ(Queue(0), 0u);
  // A refusal leaves the cursor on the full slot, so the next request tries the same slot again.
  EXPECT_EQ(WordAt(sym::RequestWrite), 2u);
  EXPECT_EQ(Queue(3), 0u);
  EXPECT_EQ(Queue(-1), 0u);
}

TEST_F(ArchiveRequestTest, PrefetchesQueueOnceAndKeepForGoodWhenAsked) {
  Call(sym::PrefetchEntry, 1u, 0u);
  EXPECT_EQ(WordAt(sym::PrefetchWrite), 1u);
  EXPECT_EQ(WordAt(sym::PrefetchRing), 1u);
  // State 2 keeps the entry until a purge, state 1 for good.
  EXPECT_EQ(Peek<uint32_t>(Entry(1) + 16), 2u);
  EXPECT_EQ(Call<uint32_t>(sym::IsPrefetchIdle), 0u);
  // Asking again doesn't queue the entry twice, but it does raise its state from 2 to 1.
  Call(sym::PrefetchEntry, 1u, 1u);
  EXPECT_EQ(WordAt(sym::PrefetchWrite), 1u);
  EXPECT_EQ(Peek<uint32_t>(Entry(1) + 16), 1u);
  // A full ring drops the prefetch but still keeps for good.
  SetWord(sym::PrefetchRead, 2);
  // With write at 1 and read at 2, one more step would make the cursors equal, which means empty.
  // The ring therefore counts as full with one place unused.
  Call(sym::PrefetchEntry, 2u, 1u);
  EXPECT_EQ(WordAt(sym::PrefetchWrite), 1u);
  EXPECT_EQ(Peek<uint32_t>(Entry(2) + 16), 1u);
  Call(sym::PrefetchEntry, 3u, 1u);  // beyond the table
  SetWord(sym::PrefetchRead, 1);
  EXPECT_EQ(Call<uint32_t>(sym::IsPrefetchIdle), 1u);
}

TEST_F(ArchiveRequestTest, APurgeWithoutALoaderThreadDoesNotWait) {
  SetWord(sym::ArchiveFile, 0x44);
  // Only the loader clears the request word, so waiting for it without a loader would never end.
  Call(sym::RequestArchivePurge);
  Call(sym::RequestArchiveReset);
  EXPECT_EQ(WordAt(sym::ArchivePurgeRequest), 0u);
}

TEST_F(ArchiveRequestTest, ClosingFreesTheEntriesAndForgetsTheFile) {
  const uint32_t resident = Call<uint32_t>(sym::PhysicalAllocAligned, 64u, 16u);
  Poke<uint32_t>(Entry(0) + 12, resident);
  RegisterRoutine(ThisImage(), sym::XPhysicalFree);
  SetWord(sym::ArchiveFile, 0xFFFFFFFF);
  Call(sym::CloseArchive);
  // One free is for entry 0's resident copy and one for the table. The second close below finds
  // the table's address at 0 and frees nothing more.
  EXPECT_EQ(CallsTo(Addr(sym::XPhysicalFree)), 2u);
  EXPECT_EQ(WordAt(sym::ArchiveEntries), 0u);
  EXPECT_EQ(WordAt(sym::ArchiveFile), 0xFFFFFFFFu);
  Call(sym::CloseArchive);
  EXPECT_EQ(CallsTo(Addr(sym::XPhysicalFree)), 2u);
}

}  // namespace
}  // namespace orvane::module
