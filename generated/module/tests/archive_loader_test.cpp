/*
 * Tests opening an archive and the loader thread that serves requests, prefetches, purges and
 * resets. Most tests build a small archive in memory, open it with the thread calls replaced, and
 * run the thread's body on the test's own thread for a set number of turns, which makes each
 * turn's effect exact. Callers and loader share the request ring, the prefetch ring and the purge
 * and reset words, and the tests check these after each run. The last fixture repeats the path
 * with a real file and a running thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "generated/module/tests/archive_file_fixture.h"

namespace orvane::module {
namespace {

// Handle answered by the replaced thread calls; a successful open has to store it in
// ArchiveThread.
constexpr uint32_t kThread = 0x7200;
constexpr uint32_t kWaitTimeout = 0x102;

// An archive of three entries: "first" at 52, "second" at 57, "third" at
// 63, 68 bytes in all; the header's length may be made shorter than that.
class ArchiveLoaderTest : public ArchiveFileTest {
 protected:
  ArchiveLoaderTest() {
    // Lets the header and table reads of OpenArchive finish without a wait, which RunTurns later
    // replaces for its own use.
    completes_at_once = true;
    // With these replaced, OpenArchive succeeds but no second thread runs, so nothing changes the
    // rings behind a test's back.
    for (CodeSymbol symbol : {sym::CreateThread, sym::XSetThreadProcessor, sym::SetThreadName,
                              sym::SetThreadPriority, sym::ResumeThread}) {
      RegisterRoutine(ThisImage(), symbol, [](PPCContext& c, uint8_t*) { c.r3 = kThread; });
    }
    UseModuleRoutine(sym::XPhysicalFree);  // its calls recorded
  }
  // Writes a 16-byte header (0, length, data offset, count), three 12-byte table records and 16
  // bytes of data: 16 + 36 = 52, the right data offset, and 52 + 16 = 68, the right length. The
  // arguments change only what the header and table claim; the data stays the same.
  void WriteArchive(uint32_t data_offset, uint32_t length_change, uint32_t third_size = 5) {
    file.clear();
    AppendWord(0);
    AppendWord(68 - length_change);
    AppendWord(data_offset);
    AppendWord(3);
    const uint32_t sizes[] = {5, 6, third_size};
    uint32_t offset = 52;
    for (uint32_t i = 0; i < 3; ++i) {
      // For the third entry this gives 0x12340306: first 16 bits 0x1234, byte 2 is 3 and byte 3 is
      // 6.
      AppendWord(0x1234'0000u | (i + 1) << 8 | (i + 4));  // first 16 bits, byte 2, byte 3
      AppendWord(sizes[i]);
      AppendWord(offset);
      offset += sizes[i];
    }
    AppendBytes("firstsecondthird");
  }
  uint32_t Entry(uint32_t i) { return WordAt(sym::ArchiveEntries) + i * sizeof(ArchiveEntry); }

  // Runs the loader thread's body here for `turns` turns.
  void RunTurns(int turns) {
    // A timed-out wait lets the body do one more turn, and kWaitObject0 ends it, so n turns take n
    // + 1 waits. The lambda is mutable because it counts its own copy of `turns` down between
    // calls.
    RegisterRoutine(ThisImage(), sym::WaitForSingleObject,
                    [turns](PPCContext& c, uint8_t*) mutable {
                      c.r3 = turns-- > 0 ? kWaitTimeout : kWaitObject0;
                    });
    EXPECT_EQ(Call<uint32_t>(sym::ArchiveLoaderThread), 0u);
  }
  // A slot takes 24 bytes. The word at 16 is 1 while the request waits, and the word at 20 becomes
  // 1 once it has been served.
  uint32_t Slot(uint32_t slot) { return Addr(sym::ArchiveRequestRing) + slot * 24; }
  // Returns the slot number taken, or 0 when the request is refused. A nonzero `routine` is called
  // with `arg` once the entry has been read.
  uint32_t Queue(uint32_t entry, uint32_t destination, uint32_t routine = 0, uint32_t arg = 0) {
    return Call<uint32_t>(sym::QueueArchiveRequest, entry, destination, routine, arg);
  }
};

// What the header and table claim, and whether OpenArchive should accept it.
struct HeaderCase {
  const char* name;
  uint32_t data_offset;
  uint32_t length_change;
  uint32_t third_size;
  bool opens;
};

class ArchiveHeaderTest : public ArchiveLoaderTest,
                          public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(ArchiveHeaderTest, OnlyAMatchingHeaderAndValidEntriesOpen) {
  const HeaderCase& row = GetParam();
  WriteArchive(row.data_offset, row.length_change, row.third_size);
  EXPECT_EQ(Call<uint32_t>(sym::OpenArchive), row.opens ? 1u : 0u);
  EXPECT_EQ(CallsTo(Addr(sym::ResumeThread)), row.opens ? 1u : 0u);
  if (row.opens) {
    // The temporary table is freed only once the thread runs.
    const std::vector<uint32_t> calls = CalledAddresses();
    const auto resumed = std::find(calls.begin(), calls.end(), Addr(sym::ResumeThread));
    EXPECT_EQ(std::count(resumed, calls.end(), Addr(sym::XPhysicalFree)), 1);
    EXPECT_EQ(WordAt(sym::ArchiveThread), kThread);
    EXPECT_EQ(WordAt(sym::ArchiveEntryCount), 3u);
    EXPECT_EQ(WordAt(sym::ArchiveLength), 68u);
    EXPECT_EQ(WordAt(sym::ArchiveDataOffset), 52u);
    EXPECT_EQ(Peek<uint16_t>(Entry(2)), 0x1234u);
    EXPECT_EQ(Peek<uint8_t>(Entry(2) + 2), 3u);
    EXPECT_EQ(Peek<uint8_t>(Entry(2) + 3), 6u);
    // Offset and size trade places on loading: the file's record has the size before the offset,
    // while the entry in memory has the offset at 4 and the size at 8. The entry also grows from
    // 12 to 20 bytes, with the resident copy's address at 12 and the keep state at 16.
    EXPECT_EQ(Peek<uint32_t>(Entry(2) + 4), 63u);
    EXPECT_EQ(Peek<uint32_t>(Entry(2) + 8), 5u);
    // Both request cursors start at 1, since slot 0 is left unused and 0 can then mean a refusal.
    EXPECT_EQ(WordAt(sym::RequestWrite), 1u);
    EXPECT_EQ(WordAt(sym::RequestRead), 1u);
  } else {
    // A refusal comes after the file was opened, so it also has to put the file word back to the
    // no-file value.
    EXPECT_EQ(WordAt(sym::ArchiveFile), kNoArchiveFile);
    EXPECT_EQ(WordAt(sym::ArchiveEntries), 0u);
    EXPECT_EQ(WordAt(sym::ArchiveThread), 0u);
  }
}

// Each refused case breaks one rule. Three records need a data offset of 16 + 12 × 3 = 52, not 48;
// a claimed length of 67 doesn't match the file's 68 bytes; and a third entry of 6 bytes from 63
// ends at 69, one past the end.
INSTANTIATE_TEST_SUITE_P(Headers, ArchiveHeaderTest,
                         ::testing::Values(HeaderCase{"Opens", 52, 0, 5, true},
                                           HeaderCase{"DataOffset48", 48, 0, 5, false},
                                           HeaderCase{"LengthOneShort", 52, 1, 5, false},
                                           HeaderCase{"EntryPastTheEnd", 52, 0, 6, false}),
                         [](const ::testing::TestParamInfo<HeaderCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ArchiveLoaderTest, AMissingArchiveOrAFailedThreadLeavesNothingOpen) {
  WriteArchive(52, 0);
  open_fails = true;
  EXPECT_EQ(Call<uint32_t>(sym::OpenArchive), 0u);
  EXPECT_EQ(CallsTo(Addr(sym::ReadFile)), 0u);
  open_fails = false;
  // Takes the place of the constructor's double, so the open now gets as far as the thread and
  // fails there, with the table and entries already allocated.
  RegisterRoutine(ThisImage(), sym::CreateThread, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  ClearCalls();
  EXPECT_EQ(Call<uint32_t>(sym::OpenArchive), 0u);
  // The temporary table goes after the thread's start has failed, then the
  // entries with the archive's close.
  const std::vector<uint32_t> calls = CalledAddresses();
  const auto failed = std::find(calls.begin(), calls.end(), Addr(sym::CreateThread));
  EXPECT_EQ(std::count(failed, calls.end(), Addr(sym::XPhysicalFree)), 2);
  EXPECT_EQ(WordAt(sym::ArchiveStopEvent), 0u);
  EXPECT_EQ(WordAt(sym::ArchiveEntries), 0u);
  EXPECT_EQ(WordAt(sym::ArchiveFile), kNoArchiveFile);
}

// A count whose table size wraps around 32 bits matches a small data offset
// only in 32-bit arithmetic.
TEST_F(ArchiveLoaderTest, AnEntryCountThatWrapsIsRefused) {
  WriteArchive(52, 0);
  const uint32_t count = 0x15555558;  // 12 × count = 2^32 + 32
  // The header's words are stored high byte first; bytes 12 to 15 are the entry count.
  file[12] = count >> 24;
  file[13] = (count >> 16) & 0xFF;
  file[14] = (count >> 8) & 0xFF;
  file[15] = count & 0xFF;
  // Byte 11 is the low byte of the data offset. The offset is below 256, so the other three bytes
  // are already 0.
  file[11] = 48;  // data offset 16 + 32
  EXPECT_EQ(Call<uint32_t>(sym::OpenArchive), 0u);
  EXPECT_EQ(WordAt(sym::ArchiveEntries), 0u);
}

// A header whose entry table the file can't hold opens nothing and takes no
// memory for the table.
TEST_F(ArchiveLoaderTest, ATableLongerThanTheFileIsRefused) {
  file.clear();
  AppendWord(0);
  AppendWord(16);  // the length: the header alone
  // The offset agrees with the count and the length agrees with the file, so the table's end at
  // 1,200,016 against a 16-byte file is what gives this header away.
  AppendWord(16 + 12 * 100'000);
  AppendWord(100'000);
  EXPECT_EQ(Call<uint32_t>(sym::OpenArchive), 0u);
  // The refusal has to come before the allocation, or a tiny file could claim any amount of
  // memory.
  EXPECT_EQ(CallsTo(Addr(sym::XPhysicalAlloc)), 0u);
  EXPECT_EQ(WordAt(sym::ArchiveEntries), 0u);
}

// Starts each test with the three-entry archive open, both rings empty and no recorded calls. The
// constructor uses EXPECT because gtest's ASSERT macros return from the function, which a
// constructor doesn't allow.
class ArchiveThreadTest : public ArchiveLoaderTest {
 protected:
  ArchiveThreadTest() {
    WriteArchive(52, 0);
    EXPECT_EQ(Call<uint32_t>(sym::OpenArchive), 1u);
    ClearCalls();
  }
};

TEST_F(ArchiveThreadTest, ARequestOnAnEntryNotKeptIsReadStraightIn) {
  const uint32_t done = NewRoutine();
  const uint32_t destination = Alloc(8);
  // Both cursors start on the last slot, so one request also shows the read cursor going from 255
  // to 1 and skipping 0.
  SetWord(sym::RequestWrite, 255);
  SetWord(sym::RequestRead, 255);
  EXPECT_EQ(Queue(1, destination, done, 0x77), 255u);
  RunTurns(1);
  EXPECT_EQ(Bytes(destination, 6), "second");
  // An entry without a keep state gets no resident copy; its bytes go only to the caller's
  // destination.
  EXPECT_EQ(Peek<uint32_t>(Entry(1) + 12), 0u);
  EXPECT_EQ(Peek<uint32_t>(Slot(255) + 16), 0u);
  EXPECT_EQ(Peek<uint32_t>(Slot(255) + 20), 1u);
  EXPECT_EQ(WordAt(sym::RequestRead), 1u);
  ASSERT_EQ(CallsTo(done), 1u);
  for (const auto& call : calls()) {
    if (call.address == done) {
      EXPECT_EQ(call.r[0], 0x77u);
    }
  }
}

TEST_F(ArchiveThreadTest, ARequestOnAKeptEntryIsServedFromItsResidentCopy) {
  // The second argument, 1, marks the entry as kept for good, which is why the request below
  // leaves a copy in memory.
  Call(sym::PrefetchEntry, 2u, 1u);
  const uint32_t destination = Alloc(8);
  Queue(2, destination);
  RunTurns(1);
  EXPECT_EQ(Bytes(destination, 5), "third");
  const uint32_t resident = Peek<uint32_t>(Entry(2) + 12);
  ASSERT_NE(resident, 0u);
  EXPECT_EQ(Bytes(resident, 5), "third");
  // The next request on it reads nothing from the file.
  const size_t reads = CallsTo(Addr(sym::ReadFile));
  // The destination moves by one byte, where the first copy left "hird", so finding "third" there
  // proves that a second copy was made.
  Queue(2, destination + 1);
  RunTurns(1);
  EXPECT_EQ(CallsTo(Addr(sym::ReadFile)), reads);
  EXPECT_EQ(Bytes(destination + 1, 5), "third");
}

TEST_F(ArchiveThreadTest, AKeptEntryWithoutMemoryForItsCopyIsReadStraightIn) {
  // Sets the keep state directly rather than through PrefetchEntry, so the request is the only
  // work queued.
  Poke<uint32_t>(Entry(0) + 16, kKeptUntilPurge);
  // From here each allocation fails. The missing copy mustn't fail the request: it falls back to
  // reading into the destination.
  RegisterRoutine(ThisImage(), sym::XPhysicalAlloc,
                  [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  const uint32_t destination = Alloc(8);
  Queue(0, destination);
  RunTurns(1);
  EXPECT_EQ(Bytes(destination, 5), "first");
  EXPECT_EQ(Peek<uint32_t>(Entry(0) + 12), 0u);
}

TEST_F(ArchiveThreadTest, PrefetchesBecomeResidentOneATurnSkippingResidentOnes) {
  Call(sym::PrefetchEntry, 0u, 0u);
  Call(sym::PrefetchEntry, 1u, 0u);
  Call(sym::PrefetchEntry, 2u, 0u);
  Poke<uint32_t>(Entry(0) + 12, Alloc(8));  // already resident
  // One turn steps over entry 0, which needs no read, loads entry 1 and stops; entry 2 waits. The
  // read cursor has therefore moved by two, not one.
  RunTurns(1);
  EXPECT_NE(Peek<uint32_t>(Entry(1) + 12), 0u);
  EXPECT_EQ(Peek<uint32_t>(Entry(2) + 12), 0u);
  EXPECT_EQ(WordAt(sym::PrefetchRead), 2u);
  EXPECT_EQ(Bytes(Peek<uint32_t>(Entry(1) + 12), 6), "second");
  // Only entry 2 is left, so one of these turns finds nothing to prefetch and has to leave the
  // cursor at 3.
  RunTurns(2);
  EXPECT_EQ(Bytes(Peek<uint32_t>(Entry(2) + 12), 5), "third");
  EXPECT_EQ(WordAt(sym::PrefetchRead), 3u);
  EXPECT_EQ(Call<uint32_t>(sym::IsPrefetchIdle), 1u);
}

TEST_F(ArchiveThreadTest, APurgeFreesOnlyEntriesKeptUntilIt) {
  // Second argument 0 keeps an entry until the next purge; 1 keeps it for good. Two turns then
  // make both resident.
  Call(sym::PrefetchEntry, 0u, 0u);
  Call(sym::PrefetchEntry, 1u, 1u);
  RunTurns(2);
  ASSERT_NE(Peek<uint32_t>(Entry(0) + 12), 0u);
  ASSERT_NE(Peek<uint32_t>(Entry(1) + 12), 0u);
  SetWord(sym::ArchivePurgeRequest, 1);
  RunTurns(1);
  // The purged entry loses both its copy and its keep state, so a later request reads it straight
  // in until it is prefetched again.
  EXPECT_EQ(Peek<uint32_t>(Entry(0) + 12), 0u);
  EXPECT_EQ(Peek<uint32_t>(Entry(0) + 16), 0u);
  EXPECT_NE(Peek<uint32_t>(Entry(1) + 12), 0u);
  EXPECT_EQ(Peek<uint32_t>(Entry(1) + 16), kKeptForGood);
  // The loader clears the word itself when the purge is done, and both prefetch cursors go back to
  // 0.
  EXPECT_EQ(WordAt(sym::ArchivePurgeRequest), 0u);
  EXPECT_EQ(WordAt(sym::PrefetchWrite), 0u);
  EXPECT_EQ(WordAt(sym::PrefetchRead), 0u);
}

TEST_F(ArchiveThreadTest, AResetDropsTheQueuedRequests) {
  const uint32_t destination = Alloc(8);
  Queue(0, destination);
  Queue(1, destination);
  SetWord(sym::ArchiveResetRequest, 1);
  RunTurns(2);
  EXPECT_EQ(WordAt(sym::ArchiveResetRequest), 0u);
  // Two requests from slot 1 put the write cursor at 3, and the read cursor has caught up with it.
  EXPECT_EQ(WordAt(sym::RequestRead), 3u);
  EXPECT_EQ(Peek<uint32_t>(Slot(1) + 16), 0u);
  // The served word stays 0, so code polling the slot can't take a dropped request for a finished
  // one.
  EXPECT_EQ(Peek<uint32_t>(Slot(1) + 20), 0u);
  EXPECT_EQ(Bytes(destination, 5), std::string(5, '\0'));
}

TEST_F(ArchiveThreadTest, TheThreadEndsWhenTheStopEventIsSet) {
  // With no turns the first wait already reports the stop event, so the body returns without
  // touching the rings.
  RunTurns(0);
  EXPECT_EQ(CallsTo(Addr(sym::WaitForSingleObject)), 1u);
  EXPECT_EQ(calls().back().r[0], WordAt(sym::ArchiveStopEvent));
  // The wait's timeout is 5 milliseconds, which paces the turns while the event isn't set.
  EXPECT_EQ(calls().back().r[1], 5u);
}

// The archive in a real file, opened, read and served by the loader thread
// through the runtime's file, wait and thread calls: none of the doubles.
class ArchiveOnDiskTest : public ArchiveLoaderTest {
 protected:
  ArchiveOnDiskTest() {
    // Clock and counter together keep folder names apart, both between runs and between tests of
    // one process.
    static std::atomic<int> counter{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("orvane_archive_" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" +
               std::to_string(counter++));
    std::filesystem::create_directories(folder_);
    EXPECT_EQ(kernel().file_system().RegisterDevice("game:", folder_, true), 0u);
    for (CodeSymbol symbol :
         {sym::CreateFile, sym::GetFileSize, sym::ReadFile, sym::GetOverlappedResult,
          sym::GetLastError, sym::WaitForSingleObjectEx, sym::CreateThread,
          sym::XSetThreadProcessor, sym::SetThreadPriority,
          sym::ResumeThread}) {
      // Puts the module's own routines back in place of the doubles that the base fixtures
      // registered.
      UseModuleRoutine(symbol);
    }
    SetText(sym::ModuleRootPath, "game:\\");
    SetText(sym::ModuleFileName, "data.bin");
  }
  ~ArchiveOnDiskTest() override {
    // Closes before deleting, also when a failed ASSERT left the test early: the thread has to be
    // stopped and the file closed before its folder goes. The error_code overload keeps the
    // destructor from throwing.
    Call(sym::CloseArchive);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  void Save() {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the archive is opened.
    std::ofstream(folder_ / "data.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }

  std::filesystem::path folder_;
};

TEST_F(ArchiveOnDiskTest, OpensReadsAndServesThroughTheRuntime) {
  WriteArchive(52, 0);
  Save();
  ASSERT_EQ(Call<uint32_t>(sym::OpenArchive), 1u);
  EXPECT_NE(WordAt(sym::ArchiveThread), 0u);
  const uint32_t destination = Alloc(8);
  EXPECT_EQ(Call<uint32_t>(sym::ReadArchiveEntry, 1u, destination), 1u);
  EXPECT_EQ(Bytes(destination, 6), "second");

  // A request served by the running loader thread.
  const uint32_t served = Alloc(8);
  const uint32_t slot = Slot(Queue(2, served));
  // The limit turns a stuck loader into a failed comparison below instead of a test that never
  // ends.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Peek<uint32_t>(slot + 20) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(Bytes(served, 5), "third");

  Call(sym::CloseArchive);
  EXPECT_EQ(WordAt(sym::ArchiveThread), 0u);
  EXPECT_EQ(WordAt(sym::ArchiveFile), kNoArchiveFile);
}

TEST_F(ArchiveOnDiskTest, AMissingFileOpensNothing) {
  // Save hasn't been called, so the folder is mapped but holds no data.bin.
  EXPECT_EQ(Call<uint32_t>(sym::OpenArchive), 0u);
  EXPECT_EQ(WordAt(sym::ArchiveFile), kNoArchiveFile);
  EXPECT_EQ(WordAt(sym::ArchiveThread), 0u);
}

}  // namespace
}  // namespace orvane::module
