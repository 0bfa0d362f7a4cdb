#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "generated/default/data/compression_tasks.h"
#include "generated/default/save/save_tasks.h"
#include "generated/default/tests/save_flow_test.h"
#include "generated/default/tests/save_task_classes.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kSlotTwoDevice = 0x20;

class SaveTasksTest : public SaveTaskClasses<SaveFlowTest> {
 protected:
  SaveTasksTest() {
    devices_[kSlotTwoDevice] = kRoomyDevice;

    // The decompression expands at its first update into a new[] buffer of
    // `unpack_size_` bytes counting up from 1, with `unpack_result_`.
    const uint32_t unpack_table = Alloc(16);
    Poke<uint32_t>(unpack_table, FreeingDestructor());
    Poke<uint32_t>(unpack_table + 4, NewRoutine([this](PPCContext& ctx, uint8_t*) {
      const uint32_t task = uint32_t(ctx.r3);
      GuestContext c = Guest();
      const uint32_t out = c.Call<uint32_t>(sym::operator_new__, unpack_size_);
      for (uint32_t b = 0; b < unpack_size_; b += 4096) Poke<uint8_t>(out + b, uint8_t(1 + b / 4096));
      const auto& [data, size, result] = unpack_words_[task];
      Poke<uint32_t>(data, out);
      Poke<uint32_t>(size, unpack_size_);
      Poke<int32_t>(result, unpack_result_);
      unpacked_ = out;
      events_.push_back("unpack");
      Poke<int32_t>(task + 8, kTaskFinished);
    }));
    Poke<uint32_t>(unpack_table + 8, NewRoutine());
    RegisterRoutine(ThisImage(), sym::DecompressTask_DecompressTask, [this, unpack_table](PPCContext& ctx, uint8_t*) {
      const uint32_t task = uint32_t(ctx.r3);
      unpack_input_ = {uint32_t(ctx.r4), uint32_t(ctx.r5), uint32_t(ctx.r9)};
      unpack_words_[task] = {uint32_t(ctx.r6), uint32_t(ctx.r7), uint32_t(ctx.r8)};
      Poke<uint32_t>(task, unpack_table);
      Poke<int32_t>(task + 8, kTaskRunning);
    });
  }

  uint32_t Root() { return Peek<uint32_t>(Addr(sym::SaveContainerRoot)); }
  uint32_t Data() { return Peek<uint32_t>(Root()); }
  uint32_t DataSize() { return Peek<uint32_t>(Root() + 4); }
  int32_t Length(int i) { return Peek<int32_t>(Data() + 8 * i + 4); }
  void NewContainer() {
    const uint32_t container = Alloc(sizeof(SaveContainer));
    Poke<uint32_t>(Addr(sym::SaveContainerRoot), container);
    Call(sym::SaveContainer_SaveContainer, container);
  }
  // Entry i: a record of `version` whose body holds `body_bytes` bytes,
  // stored as the entry's first `stored` bytes (all of them when 0).
  // The payload's stream header claims `plain` bytes of plain data.
  void StoreRecord(int32_t i, uint32_t version, uint32_t body_bytes, uint32_t stored = 0,
                   uint32_t plain = kUnpackedPayloadSize) {
    const uint32_t record = Alloc(kSaveRecordSize);
    Poke<uint32_t>(record, version);
    Poke<uint32_t>(record + 8, body_bytes);
    Poke<uint32_t>(record + 12, version);
    Poke<uint32_t>(record + 16, 0x7A00 + uint32_t(i));  // the game's tag
    for (uint32_t b = 20; b < 8 + body_bytes; ++b) Poke<uint8_t>(record + b, uint8_t(b + i));
    const uint32_t claim = record + 8 + uint32_t(sizeof(SaveSummary) + offsetof(XMemStreamHeader, uncompressed_size));
    if (claim + 4 <= record + 8 + body_bytes) Poke<uint32_t>(claim, plain);
    Call(sym::SaveContainer_StoreEntry, i, record, int32_t(stored ? stored : body_bytes + kEntryOverBody));
  }
  std::vector<uint8_t> ContainerBytes() { return {base() + Data(), base() + Data() + DataSize()}; }
  // The container as the save file on the device; no container afterwards.
  void ContainerToFile() {
    file_ = ContainerBytes();
    Poke<uint32_t>(Addr(sym::SaveContainerRoot), 0);
  }

  void StartDelete(int32_t entry) {
    task_ = HeapAlloc(sizeof(SaveDeleteTask));
    Call(sym::SaveDeleteTask_SaveDeleteTask, task_, entry, status_);
  }
  // With `failing`, that allocation of the construction fails.
  void StartList(uint32_t failing = 0) {
    summaries_ = Alloc(kSaveSlots * sizeof(SaveSummary));
    std::memset(base() + summaries_, 0xEE, kSaveSlots * sizeof(SaveSummary));
    task_ = HeapAlloc(sizeof(SaveListLoadTask));
    std::optional<xrt::testkit::FailingAllocator> fail;
    if (failing) fail.emplace(failing);
    Call(sym::SaveListLoadTask_SaveListLoadTask, task_, summaries_, status_);
  }
  uint32_t SlotWord(int i, uint32_t offset) { return Peek<uint32_t>(summaries_ + 104 * i + offset); }
  // Deletes the task through its deleting destructor, as its list does.
  void Delete() {
    GuestContext c = Guest();
    c.Call(Peek<uint32_t>(Peek<uint32_t>(task_)), task_, uint32_t{1});
  }

  void StartRead(int32_t entry) {
    dest_ = Alloc(kExpandedBodyLength);
    std::memset(base() + dest_, 0xEE, kExpandedBodyLength);
    task_ = HeapAlloc(sizeof(SaveReadTask));
    Call(sym::SaveReadTask_SaveReadTask, task_, dest_, entry, status_);
  }

  // The creator's body: a 200-byte body with its own name and XUID.
  uint32_t SourceBody(uint32_t body_length = 200) {
    const uint32_t body = Alloc(kExpandedBodyLength);
    Call(sym::InitSaveBody, body);
    Poke<uint32_t>(body, body_length);
    Poke<uint32_t>(body + 8, 0x7AAA);
    std::strcpy(reinterpret_cast<char*>(base() + body + 12), "Mine");
    Poke<uint64_t>(body + 32, 0x1111);
    return body;
  }
  void StartEntryWrite(int32_t entry, uint32_t body, uint32_t stamp = 1) {
    task_ = HeapAlloc(sizeof(SaveEntryWriteTask));
    Call(sym::SaveEntryWriteTask_SaveEntryWriteTask, task_, body, entry, status_, stamp);
  }

  uint32_t summaries_ = 0;
  uint32_t dest_ = 0;
  uint32_t unpack_size_ = kUnpackedPayloadSize;
  int32_t unpack_result_ = 0;
  uint32_t unpacked_ = 0;
  std::vector<uint32_t> unpack_input_;  // input, size, budget
  std::map<uint32_t, std::tuple<uint32_t, uint32_t, uint32_t>> unpack_words_;
};

// ---------------------------------------------------------------------------
// Deleting an entry

TEST_F(SaveTasksTest, DeletingWritesTheFileWithoutTheEntry) {
  struct Case {
    const char* what;
    int32_t entry;
    int32_t write;  // the write's result, 0 for done
    int32_t status;
    std::vector<int32_t> lengths;  // of entries 0 to 2 afterwards
    bool written;
    bool no_write_task = false;  // no room for the write task
  };
  const Case cases[] = {
      {"the first entry", 0, 0, kContentDone, {0, 24, 34}, true},
      {"an empty slot", 3, 0, 3, {14, 24, 34}, false},
      {"a bad index", 99, 0, 3, {14, 24, 34}, false},
      {"a failed write", 1, kNoStorageDevice, kNoStorageDevice, {14, 0, 34}, true},
      {"no room for the write task", 1, 0, kContentCallFailed, {14, 0, 34}, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    NewContainer();
    for (int32_t i = 0; i < 3; ++i) StoreRecord(i, kSaveFormatVersion, 10 + 10 * uint32_t(i));
    events_.clear();
    write_result_ = k.write;
    Poke<int32_t>(status_, kUntouched);
    StartDelete(k.entry);
    if (k.no_write_task) {
      xrt::testkit::FailingAllocator fail(2);  // the container's new data, then the write task
      Frame(task_);
    }
    EXPECT_LE(RunToEnd(task_), 3);
    EXPECT_EQ(Status(), k.status);
    EXPECT_EQ((std::vector<int32_t>{Length(0), Length(1), Length(2)}), k.lengths);
    EXPECT_EQ(events_, k.written ? Events{"write"} : Events{});
    if (k.written) {
      EXPECT_EQ(written_, ContainerBytes());
    }
  }
  EXPECT_EQ(content_names_.back(), "SAVEDATA01.SAV|Saves|SAVEDATA01.SAV");
}

// A damaged entry becomes empty and the file keeps its size.
TEST_F(SaveTasksTest, DeletingADamagedEntryKeepsTheSize) {
  NewContainer();
  StoreRecord(0, kSaveFormatVersion, 10);
  std::vector<uint8_t> image = ContainerBytes();
  image[11] = 100;  // entry 1: 5 bytes at offset 100, inside the table: rejected on load
  image[15] = 5;
  const uint32_t at = Alloc(uint32_t(image.size()));
  std::memcpy(base() + at, image.data(), image.size());
  Call(sym::SaveContainer_Load, at, int32_t(image.size()));
  ASSERT_EQ(Length(1), kRejectedEntry);
  const uint32_t size = DataSize();
  StartDelete(1);
  RunToEnd(task_);
  EXPECT_EQ(Status(), kContentDone);
  EXPECT_EQ(Length(1), 0);
  EXPECT_EQ(DataSize(), size);
}

TEST_F(SaveTasksTest, WithoutAContainerTheDeleteEndsAtOnce) {
  StartDelete(0);
  EXPECT_EQ(RunToEnd(task_), 1);
  EXPECT_EQ(Status(), kUntouched);
  EXPECT_EQ(events_, Events{});
}

// While the task lives the save-data slot's device is current; slot 1
// without a device keeps the current one. Deleting the task goes back to
// slot 0.
TEST_F(SaveTasksTest, TheTaskSwitchesToTheSaveDataSlot) {
  const uint32_t device = Device();
  for (const uint32_t slot_device : {kSlotTwoDevice, 0u}) {
    SCOPED_TRACE(slot_device);
    ChooseDevice(kDevice);
    Poke<uint32_t>(device + offsetof(StorageDevice, slot), 0);
    Poke<uint32_t>(device + offsetof(StorageDevice, slot_devices) + 4, slot_device);
    StartDelete(0);
    const uint32_t current = slot_device ? slot_device : kDevice;
    EXPECT_EQ(Peek<uint32_t>(device + offsetof(StorageDevice, device_id)), current);
    EXPECT_EQ(Peek<uint32_t>(device + offsetof(StorageDevice, slot)), 1u);
    EXPECT_EQ(Peek<uint32_t>(device + offsetof(StorageDevice, slot_devices)), kDevice);
    Delete();
    EXPECT_EQ(Peek<uint32_t>(device + offsetof(StorageDevice, device_id)), kDevice);
    EXPECT_EQ(Peek<uint32_t>(device + offsetof(StorageDevice, slot)), 0u);
    EXPECT_EQ(Peek<uint32_t>(device + offsetof(StorageDevice, slot_devices) + 4), current);
    EXPECT_FALSE(IsLiveBlock(task_));
  }
}

// ---------------------------------------------------------------------------
// Loading the save list

TEST_F(SaveTasksTest, TheListShowsEachEntry) {
  NewContainer();
  StoreRecord(0, kSaveFormatVersion, 200);
  StoreRecord(2, 0x09100700, 200);  // another format
  StoreRecord(3, kSaveFormatVersion, 200, 50);
  StoreRecord(4, kSaveFormatVersion, 120);
  ContainerToFile();
  (*file_)[8 * 4 + 4] = 0xFF;  // entry 4 longer than a record: rejected on load
  notice_rested_ = false;
  StartList();
  for (int i = 0; i < 6; ++i) Frame(task_);
  EXPECT_FALSE(Finished(task_));
  EXPECT_EQ(events_, (Events{"wait ListWait", "size", "read", "close after 45", "close after 45", "close after 45"}));
  EXPECT_EQ(widget_words_, (std::vector<uint32_t>{0, 0, 0, 3}));
  notice_rested_ = true;
  Frame(task_);
  EXPECT_TRUE(Finished(task_));
  EXPECT_EQ(Status(), kContentDone);

  // Slot 0 holds the summary, its last four bytes zero.
  EXPECT_EQ(SlotWord(0, 0), 200u);
  EXPECT_EQ(SlotWord(0, 4), kSaveFormatVersion);
  EXPECT_EQ(SlotWord(0, 8), 0x7A00u);
  EXPECT_EQ(SlotWord(0, 96), Peek<uint32_t>(Data() + 792 + 8 + 96));
  EXPECT_EQ(SlotWord(0, 100), 0u);
  const std::pair<uint32_t, uint32_t> marks[] = {{0, 0xFFFFFFFF}, {0xFFFFFFFF, 0xFFFFFFFF}, {0xFFFFFFFF, 0xFFFFFFFF},
                                                 {0xFFFFFFFF, 0xFFFFFFFF}, {0, 0xFFFFFFFF}};
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::pair(SlotWord(i, 4), SlotWord(i, 8)), marks[i - 1]);
  }
  EXPECT_EQ(std::pair(SlotWord(98, 4), SlotWord(98, 8)), std::pair(0u, 0xFFFFFFFFu));
  EXPECT_EQ(content_names_, (std::vector<std::string>(2, "SAVEDATA01.SAV|Saves|SAVEDATA01.SAV")));

  const uint32_t buffer = Peek<uint32_t>(task_ + offsetof(SaveListLoadTask, file_buffer));
  EXPECT_TRUE(IsLiveBlock(buffer));
  Delete();
  EXPECT_FALSE(IsLiveBlock(buffer));
}

TEST_F(SaveTasksTest, AFailedListLeavesTheSlotsCleared) {
  struct Case {
    const char* what;
    std::optional<uint32_t> file;
    int32_t read;
    int32_t status;
  };
  const Case cases[] = {
      {"no package", {}, 0, 2},
      {"700 bytes", 700, 0, 3},
      {"no device", 8192, kNoStorageDevice, kNoStorageDevice},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    file_.reset();
    if (k.file) file_ = std::vector<uint8_t>(*k.file, 0);
    read_result_ = k.read;
    StartList();
    EXPECT_LE(RunToEnd(task_), 5);
    EXPECT_EQ(Status(), k.status);
    std::vector<uint8_t> slots(base() + summaries_, base() + summaries_ + kSaveSlots * sizeof(SaveSummary));
    EXPECT_EQ(slots, std::vector<uint8_t>(slots.size(), 0));
    EXPECT_EQ(DataSize(), kEntryTableSize);
  }
}

// A second list discards the container of the first, with what was
// stored in it but not written.
TEST_F(SaveTasksTest, ASecondListReplacesTheContainer) {
  StartList();
  RunToEnd(task_);
  StoreRecord(0, kSaveFormatVersion, 10);
  ASSERT_EQ(DataSize(), kEntryTableSize + 14);
  StartList();
  EXPECT_EQ(Length(0), 0);
  EXPECT_EQ(DataSize(), kEntryTableSize);
}

// Without room for the container or the file's buffer the file counts as
// one that could not be loaded.
TEST_F(SaveTasksTest, WithoutRoomTheFileCannotBeLoaded) {
  NewContainer();
  StoreRecord(0, kSaveFormatVersion, 10);
  ContainerToFile();
  StartList(1);  // the container
  EXPECT_EQ(Root(), 0u);
  RunToEnd(task_);
  EXPECT_EQ(Status(), 3);

  Poke<int32_t>(status_, kUntouched);
  StartList();
  SaveFlowTest::RunUntil(offsetof(SaveListLoadTask, state_routine), sym::SaveListLoadTask_ReadFileState);
  {
    xrt::testkit::FailingAllocator fail(1);  // the file's buffer
    Frame(task_);
  }
  EXPECT_TRUE(Finished(task_));
  EXPECT_EQ(Status(), 3);
  EXPECT_EQ(events_.back(), "size");

  // Without room for the read task the read has failed: the size query's
  // success doesn't stand for it.
  Poke<int32_t>(status_, kUntouched);
  events_.clear();
  StartList();
  SaveFlowTest::RunUntil(offsetof(SaveListLoadTask, state_routine), sym::SaveListLoadTask_ReadFileState);
  {
    xrt::testkit::FailingAllocator fail(2);  // the file's buffer, then the read task
    Frame(task_);
  }
  RunToEnd(task_);
  EXPECT_EQ(Status(), kContentCallFailed);
  EXPECT_EQ(events_, (Events{"wait ListWait", "size"}));
}

// ---------------------------------------------------------------------------
// Loading an entry

// A good entry: its payload (without the four bytes the entry leaves out)
// goes to the decompression; the creator's body gets the summary and the
// expanded payload.
TEST_F(SaveTasksTest, ReadingExpandsTheEntry) {
  NewContainer();
  StoreRecord(5, kSaveFormatVersion, 200);
  StartRead(5);
  Frame(task_);  // the copy
  Frame(task_);  // the check; the decompression expands
  EXPECT_EQ(Status(), kContentDone) << "1 while the payload is expanded";
  const uint32_t payload = task_ + offsetof(SaveReadTask, record) + 8 + 104;
  EXPECT_EQ(unpack_input_, (std::vector<uint32_t>{payload, 96, 4194304}));
  EXPECT_EQ(Peek<uint32_t>(payload + 92), 0u) << "the bytes the entry leaves out";
  EXPECT_EQ(RunToEnd(task_), 1);
  EXPECT_EQ(Status(), kContentDone);
  EXPECT_EQ(Peek<uint32_t>(dest_), kExpandedBodyLength);
  EXPECT_EQ(Peek<uint32_t>(dest_ + 4), kSaveFormatVersion);
  EXPECT_EQ(Peek<uint32_t>(dest_ + 8), 0x7A05u);
  EXPECT_EQ(Peek<uint8_t>(dest_ + 104), 1);
  EXPECT_EQ(Peek<uint8_t>(dest_ + 104 + 4096 * 200), 201);
  EXPECT_EQ(Peek<uint8_t>(dest_ + kExpandedBodyLength - 1), 0);
  EXPECT_FALSE(IsLiveBlock(unpacked_));
  EXPECT_EQ(events_, Events{"unpack"});
}

TEST_F(SaveTasksTest, AnUnusableEntryIsReported) {
  struct Case {
    const char* what;
    int32_t entry;
    uint32_t unpack_size;
    int32_t unpack_result;
    Events events;
  };
  const Case cases[] = {
      {"an empty slot", 9, kUnpackedPayloadSize, 0, {"notice ReadError"}},
      {"a bad index", -1, kUnpackedPayloadSize, 0, {"notice ReadError"}},
      {"stored short of its body", 1, kUnpackedPayloadSize, 0, {"notice ReadError"}},
      {"another format", 2, kUnpackedPayloadSize, 0, {"notice ReadError"}},
      // A body longer than a body, or shorter than its summary, would hand
      // the decompression a size past the record.
      {"longer than a body", 3, kUnpackedPayloadSize, 0, {"notice ReadError"}},
      {"shorter than the summary", 4, kUnpackedPayloadSize, 0, {"notice ReadError"}},
      {"expands a byte short", 0, kUnpackedPayloadSize - 1, 0, {"unpack", "notice UnpackError"}},
      {"does not expand", 0, kUnpackedPayloadSize, 5, {"unpack", "notice UnpackError"}},
      // A stream that claims any other plain size gets no decompression
      // (and no buffer of the size it claims).
      {"claims more than a save body", 5, kUnpackedPayloadSize, 0, {"notice UnpackError"}},
  };
  NewContainer();
  StoreRecord(0, kSaveFormatVersion, 200);
  StoreRecord(1, kSaveFormatVersion, 200, 150);
  StoreRecord(2, 0x09100700, 200);
  StoreRecord(3, kSaveFormatVersion, kExpandedBodyLength + 4);  // a whole record
  StoreRecord(4, kSaveFormatVersion, 50);
  StoreRecord(5, kSaveFormatVersion, 200, 0, kUnpackedPayloadSize + 4096);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    events_.clear();
    unpack_size_ = k.unpack_size;
    unpack_result_ = k.unpack_result;
    Poke<int32_t>(status_, kUntouched);
    StartRead(k.entry);
    EXPECT_LE(RunToEnd(task_), 4);
    EXPECT_EQ(Status(), 3);
    EXPECT_EQ(events_, k.events);
    EXPECT_EQ(Peek<uint32_t>(dest_), 0xEEEEEEEEu) << "the creator's body stays";
    if (unpacked_) {
      EXPECT_FALSE(IsLiveBlock(unpacked_));
    }
    unpacked_ = 0;
    Delete();
  }
}

TEST_F(SaveTasksTest, WithoutAContainerTheReadEndsAtOnce) {
  StartRead(0);
  EXPECT_EQ(RunToEnd(task_), 1);
  EXPECT_EQ(Status(), kUntouched);
  EXPECT_EQ(events_, Events{});
}

// ---------------------------------------------------------------------------
// Saving an entry

TEST_F(SaveTasksTest, WithoutAPlayerTheEntryIsNotSaved) {
  SetActiveUser(kNoUser);
  StartEntryWrite(0, SourceBody());
  EXPECT_EQ(Status(), kContentNoUser);
  EXPECT_TRUE(Finished(task_));
  EXPECT_EQ(Peek<uint32_t>(Device() + offsetof(StorageDevice, slot)), 0u);
}

// The outcomes by the existing entry, the answers and the device.
TEST_F(SaveTasksTest, SavingAnEntry) {
  struct Case {
    const char* what;
    int32_t entry;
    std::vector<int32_t> answers;
    uint64_t free;  // 0: the chosen device is gone
    int32_t write;
    Events events;
    int32_t status;
    bool part = true;  // the hub has its storage-device part
    // No room for the write task, over a file that stands (its size query
    // succeeds).
    bool no_write_task = false;
  };
  const Events written = {"size", "wait EntrySaving", "write", "close after 180", "notice Saved"};
  const Case cases[] = {
      {"into an empty slot", 5, {}, kRoomyDevice, 0, written, kContentDone},
      {"over an entry, declined", 0, {2}, kRoomyDevice, 0, {"ask Overwrite"}, kSaveDeclined},
      {"over an entry, accepted", 0, {1}, kRoomyDevice, 0,
       {"ask Overwrite", "size", "wait EntrySaving", "write", "close after 180", "notice Saved"}, kContentDone},
      {"over another format", 1, {2}, kRoomyDevice, 0, {"ask OtherVersion"}, kSaveDeclined},
      {"over a damaged entry", 2, {2}, kRoomyDevice, 0, {"ask EntryDamaged"}, kSaveDeclined},
      {"no room", 5, {}, 1, 0, {"size", "notice NoRoom"}, kNoStorageDevice},
      {"the write fails", 5, {}, kRoomyDevice, kContentFileUnopenable,
       {"size", "wait EntrySaving", "write", "close after 180", "notice Failed"}, kContentFileUnopenable},
      {"no device, declined", 5, {2}, 0, 0, {"ask Device"}, kNoStorageDevice},
      // A hub without its storage-device part has no device, and no
      // selector opens for one.
      {"no storage-device part, declined", 5, {2}, kRoomyDevice, 0, {"ask Device"}, kNoStorageDevice, false},
      {"no storage-device part, accepted", 5, {1}, kRoomyDevice, 0, {"ask Device"}, kNoStorageDevice, false},
      {"no room for the write task", 5, {}, kRoomyDevice, 0,
       {"size", "wait EntrySaving", "close after 180", "notice Failed"}, kContentCallFailed, true, true},
  };
  const uint32_t console = Peek<uint32_t>(Peek<uint32_t>(Addr(sym::ServiceHubPointer)) + offsetof(ServiceHub, console));
  const uint32_t device = Device();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Poke<uint32_t>(console + offsetof(ConsoleServices, storage_device), device);
    NewContainer();
    StoreRecord(0, kSaveFormatVersion, 100);
    StoreRecord(1, 0x09100700, 100);
    std::vector<uint8_t> image = ContainerBytes();
    // Entry 2: 5 bytes at offset 100, inside the table: rejected on load.
    image[8 * 2] = image[8 * 2 + 1] = image[8 * 2 + 2] = 0;
    image[8 * 2 + 3] = 100;
    image[8 * 2 + 7] = 5;
    const uint32_t at = Alloc(uint32_t(image.size()));
    std::memcpy(base() + at, image.data(), image.size());
    Call(sym::SaveContainer_Load, at, int32_t(image.size()));
    const std::vector<uint8_t> before = ContainerBytes();
    devices_.clear();
    if (k.free) devices_[kDevice] = k.free;
    ChooseDevice(kDevice);
    answers_.assign(k.answers.begin(), k.answers.end());
    write_result_ = k.write;
    events_.clear();
    Poke<int32_t>(status_, kUntouched);
    if (!k.part) Poke<uint32_t>(console + offsetof(ConsoleServices, storage_device), 0);
    if (k.no_write_task) file_ = before;
    StartEntryWrite(k.entry, SourceBody());
    if (k.no_write_task) {
      SaveFlowTest::RunUntil(offsetof(SaveEntryWriteTask, state_routine), sym::SaveEntryWriteTask_WriteState);
      xrt::testkit::FailingAllocator fail(1);  // the write task
      Frame(task_);
    }
    EXPECT_LE(RunToEnd(task_), 12);
    EXPECT_EQ(events_, k.events);
    EXPECT_EQ(Status(), k.status);
    if (k.status == kSaveDeclined) {
      EXPECT_EQ(ContainerBytes(), before);
    } else if (k.events.size() > 1) {
      EXPECT_EQ(Length(k.entry), 204) << "the new entry stays in the container";
    }
    if (k.events.size() > 2 && k.events[2] == "write") {
      EXPECT_EQ(written_, ContainerBytes());
    }
    Delete();
  }
}

// The package being replaced counts as free space: the save goes ahead
// with just the old file's room.
TEST_F(SaveTasksTest, TheReplacedFileCountsAsRoom) {
  NewContainer();
  file_ = ContainerBytes();
  file_->resize(file_->size() + 204);  // the container after the save
  devices_[kDevice] = 0;
  StartEntryWrite(0, SourceBody());
  RunToEnd(task_);
  EXPECT_EQ(Status(), kContentDone);
}

TEST_F(SaveTasksTest, StampingTheEntry) {
  for (const uint32_t stamp : {1u, 0u}) {
    SCOPED_TRACE(stamp);
    NewContainer();
    const uint32_t body = SourceBody();
    StartEntryWrite(3, body, stamp);
    RunToEnd(task_);
    const uint32_t entry = Data() + 792;
    EXPECT_EQ(Peek<uint32_t>(entry), kSaveFormatVersion);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(base() + entry + 8 + 12)), stamp ? "Player0" : "Mine");
    EXPECT_EQ(Peek<uint64_t>(entry + 8 + 32), stamp ? kXuid : 0x1111u);
    EXPECT_EQ(Peek<uint16_t>(entry + 8 + 40), stamp ? kYear : 0u);
    // The stamps reach the creator's body too.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(base() + body + 12)), stamp ? "Player0" : "Mine");
    Delete();
  }
}

// A device chosen in the selector ends the task with 8 for the creator to
// save again; none chosen with 5.
TEST_F(SaveTasksTest, ChoosingADeviceForTheEntry) {
  for (const uint32_t chosen : {kSlotTwoDevice, 0u}) {
    SCOPED_TRACE(chosen);
    NewContainer();
    devices_.erase(kDevice);
    ChooseDevice(kDevice);
    Poke<uint32_t>(Device() + offsetof(StorageDevice, slot_devices) + 4, 0);
    answers_ = {1};
    StartEntryWrite(0, SourceBody());
    SaveFlowTest::RunUntil(offsetof(SaveEntryWriteTask, state_routine), sym::SaveEntryWriteTask_AwaitDeviceState);
    EXPECT_EQ(Peek<uint32_t>(Device() + offsetof(StorageDevice, state)), kDeviceRequestPending);
    EXPECT_EQ(Peek<uint32_t>(Device() + offsetof(StorageDevice, selector_flags)), 0x200u);
    ChooseDevice(chosen);
    RunToEnd(task_);
    EXPECT_EQ(Status(), chosen ? 8 : int32_t(kNoStorageDevice));
    EXPECT_EQ(Length(0), 0) << "nothing stored";
    Delete();
  }
}

// A record the container cannot take is a failed save: 9, nothing written.
TEST_F(SaveTasksTest, ARecordTheContainerCannotTakeIsNotWritten) {
  struct Case {
    const char* what;
    uint32_t body_length;
    uint32_t failing;  // the allocation of the storing step that fails
  };
  const Case cases[] = {
      {"no room", 200, 1},
      {"an entry past the record", kSaveRecordSize - kEntryOverBody + 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    NewContainer();
    events_.clear();
    StartEntryWrite(0, SourceBody(k.body_length), 0);
    SaveFlowTest::RunUntil(offsetof(SaveEntryWriteTask, state_routine), sym::SaveEntryWriteTask_StoreState);
    {
      std::optional<xrt::testkit::FailingAllocator> fail;
      if (k.failing) fail.emplace(k.failing);
      Frame(task_);
    }
    EXPECT_TRUE(Finished(task_));
    EXPECT_EQ(Status(), 9);
    EXPECT_EQ(events_, Events{});
    EXPECT_EQ(Length(0), 0);
    Delete();
  }
}

TEST_F(SaveTasksTest, TheSavingMessageHoldsTheEnd) {
  NewContainer();
  notice_rested_ = false;
  StartEntryWrite(0, SourceBody());
  for (int i = 0; i < 20; ++i) Frame(task_);
  EXPECT_FALSE(Finished(task_));
  EXPECT_EQ(Status(), kUntouched);
  notice_rested_ = true;
  RunToEnd(task_);
  EXPECT_EQ(Status(), kContentDone);
}

}  // namespace
}  // namespace orvane::main_image
