#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/default/save/save_flows.h"
#include "generated/default/tests/save_flow_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

constexpr uint64_t kSaveNeed = PackageSize(kSaveFileSize);

class SaveWriteFlowTest : public SaveFlowTest {
 protected:
  uint32_t Start(uint8_t force_save = 0) {
    task_ = HeapAlloc(sizeof(SaveWriteTask));
    Call(sym::SaveWriteTask_SaveWriteTask, task_, status_, force_save);
    return task_;
  }
  gp<SaveWriteTask> Task() { return gp<SaveWriteTask>(task_); }
  void AskBeforeSaving() { Store()->save_options->words[0] = 0; }
  void SaveUnchanged() { Call(sym::SaveDataStore_TakeCompareImage, Store().address()); }
  // The data count as changed: the comparison image was taken on another
  // device.
  void MakeChange() { Store()->compare_device = kDevice + 1; }
  // A save file on the device: the mark and `size` bytes in all.
  void StoreFile(uint32_t size, uint32_t mark = kSaveFileMark) {
    file_ = std::vector<uint8_t>(size, 0);
    for (int i = 0; i < 4; ++i) (*file_)[i] = uint8_t(mark >> (24 - 8 * i));
  }
  void RunUntil(CodeSymbol step) { SaveFlowTest::RunUntil(offsetof(SaveWriteTask, state_routine), step); }
};

TEST_F(SaveWriteFlowTest, WithoutAPlayerTheTaskEndsAtOnce) {
  SetActiveUser(kNoUser);
  Start();
  EXPECT_EQ(Status(), kContentNoUser);
  EXPECT_TRUE(Finished(task_));
  EXPECT_EQ(Task()->state_routine.get(), 0u);
}

TEST_F(SaveWriteFlowTest, UnchangedDataIsNotSavedAgain) {
  SaveUnchanged();
  Start();
  EXPECT_EQ(RunToEnd(task_), 1);
  EXPECT_EQ(Status(), kContentDone);
  EXPECT_EQ(events_, Events{});
}

// A plain save: the size query, the write of the whole save file beside the
// saving notice, then the status; the data count as saved.
TEST_F(SaveWriteFlowTest, APlainSaveWritesTheSaveFile) {
  Start();
  EXPECT_EQ(RunToEnd(task_), 7);
  EXPECT_EQ(events_, (Events{"size", "wait Saving", "write", "close after 180"}));
  EXPECT_EQ(widget_words_, (std::vector<uint32_t>{0, 0, 60, 2}));
  EXPECT_EQ(Status(), kContentDone);
  ASSERT_EQ(written_.size(), kSaveFileSize);
  EXPECT_EQ(Peek<uint32_t>(task_ + offsetof(SaveWriteTask, save_buffer)), kSaveFileMark);
  EXPECT_EQ(0, std::memcmp(written_.data() + kSaveImageOffset, Store()->save_image, kSaveImageSize));
  EXPECT_EQ(Call<uint32_t>(sym::SaveDataStore_HasChanges), 0u);
  EXPECT_EQ(content_names_, (std::vector<std::string>(2, "ORVSAVE|Orvane|save.dat")));
}

TEST_F(SaveWriteFlowTest, TheSavingNoticeHoldsTheEnd) {
  Start();
  notice_rested_ = false;
  RunUntil(sym::FinishSaveWrite);
  for (int i = 0; i < 3; ++i) Frame(task_);
  EXPECT_FALSE(Finished(task_));
  EXPECT_EQ(Status(), kUntouched);
  notice_rested_ = true;
  Frame(task_);
  EXPECT_TRUE(Finished(task_));
  EXPECT_EQ(Status(), kContentDone);
}

// A notice that could not be made is not polled; the flow ends with the
// write's status.
TEST_F(SaveWriteFlowTest, AMissingSavingNoticeIsNotWaitedFor) {
  Start();
  RunUntil(sym::WriteSave);
  {
    xrt::testkit::FailingAllocator fail(2);  // the write task, then the notice
    Frame(task_);
  }
  EXPECT_EQ(Task()->notice.get(), 0u);
  Frame(task_);
  EXPECT_TRUE(Finished(task_));
  EXPECT_EQ(Status(), kContentDone);
  EXPECT_EQ(events_, (Events{"size", "write"}));
}

// A write that fails, or whose task can't be made, ends with the failure
// as status and leaves the data unsaved, though a save file already stood
// (its size query succeeded).
TEST_F(SaveWriteFlowTest, AFailedWriteLeavesTheChanges) {
  struct Case {
    const char* what;
    bool no_write_task;
    Events events;
  };
  const Case cases[] = {
      {"the write fails", false, {"size", "wait Saving", "write", "close after 180"}},
      {"no room for the write task", true, {"size", "wait Saving", "close after 180"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    events_.clear();
    MakeChange();
    StoreFile(kSaveFileSize);
    write_result_ = 9;
    Start();
    RunUntil(sym::WriteSave);
    if (k.no_write_task) {
      xrt::testkit::FailingAllocator fail(1);  // the write task
      Frame(task_);
    }
    RunToEnd(task_);
    EXPECT_EQ(Status(), 9);
    EXPECT_EQ(Call<uint32_t>(sym::SaveDataStore_HasChanges), 1u);
    EXPECT_EQ(events_, k.events);
  }
}

// Outcomes by the questions' answers and the device.
TEST_F(SaveWriteFlowTest, QuestionsAndOutcomes) {
  struct Case {
    const char* what;
    bool ask_first;
    uint8_t force;
    uint64_t free;  // on the chosen device; 0 for no device
    std::optional<uint32_t> file;
    std::vector<int32_t> answers;
    Events events;
    int32_t status;
    bool part = true;  // the hub has its storage-device part
  };
  const Case cases[] = {
      {"confirmed", true, 0, kRoomyDevice, {}, {1}, {"ask SaveConfirm", "size", "wait Saving", "write",
                                                      "close after 180"}, kContentDone},
      {"declined", true, 0, kRoomyDevice, {}, {2}, {"ask SaveConfirm"}, kSaveDeclined},
      {"no device, given up", false, 0, 0, {}, {2}, {"ask DeviceLost"}, kNoStorageDevice},
      {"room to the byte", false, 0, kSaveNeed, {}, {}, {"size", "wait Saving", "write", "close after 180"},
       kContentDone},
      {"a byte short, given up", false, 0, kSaveNeed - 1, {}, {2}, {"size", "ask NoSpace"}, kNoSpaceGivenUp},
      {"a byte short, accepted", false, 0, kSaveNeed - 1, {}, {1}, {"size", "ask NoSpace"}, kNoStorageDevice},
      {"a byte short, forced, given up", false, 1, kSaveNeed - 1, {}, {1, 2}, {"read", "ask Unreadable",
                                                                           "size", "ask NoSpace"}, kNoStorageDevice},
      // The file being replaced counts as free space.
      {"the old file's room", false, 0, kSaveNeed - PackageSize(4096), 4096, {},
       {"size", "wait Saving", "write", "close after 180"}, kContentDone},
      {"forced over a good file", false, 1, kRoomyDevice, kSaveFileSize, {},
       {"read", "size", "wait Saving", "write", "close after 180"}, kContentDone},
      // An 8,000-byte save with the right mark is damaged.
      {"forced over a short file", false, 1, kRoomyDevice, 8000, {1},
       {"read", "ask Damaged", "size", "wait Saving", "write", "close after 180"}, kContentDone},
      // A hub without its storage-device part has no device, and no
      // selector opens for a new one.
      {"no storage-device part, given up", false, 0, kRoomyDevice, {}, {2}, {"ask DeviceLost"}, kNoStorageDevice,
       false},
      {"no storage-device part, accepted", false, 0, kRoomyDevice, {}, {1}, {"ask DeviceLost"}, kNoStorageDevice,
       false},
  };
  const uint32_t console = Peek<uint32_t>(Peek<uint32_t>(Addr(sym::ServiceHubPointer)) + offsetof(ServiceHub, console));
  const uint32_t device = Device();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Poke<uint32_t>(console + offsetof(ConsoleServices, storage_device), device);
    events_.clear();
    file_.reset();
    if (k.file) StoreFile(*k.file);
    devices_.clear();
    if (k.free) devices_[kDevice] = k.free;
    ChooseDevice(kDevice);
    Store()->save_options->words[0] = k.ask_first ? 0 : 1;
    answers_.assign(k.answers.begin(), k.answers.end());
    Poke<int32_t>(status_, kUntouched);
    MakeChange();
    if (!k.part) Poke<uint32_t>(console + offsetof(ConsoleServices, storage_device), 0);
    Start(k.force);
    EXPECT_LE(RunToEnd(task_), 400);
    EXPECT_EQ(events_, k.events);
    EXPECT_EQ(Status(), k.status);
  }
}

TEST_F(SaveWriteFlowTest, ShortSpaceForgetsTheDevice) {
  devices_[kDevice] = kSaveNeed - 1;
  Poke<uint32_t>(Device() + offsetof(StorageDevice, slot), 7);
  Start();
  RunUntil(sym::AskNoSpace);
  EXPECT_EQ(Peek<uint32_t>(Device() + offsetof(StorageDevice, device_id)), 0u);
  EXPECT_EQ(Peek<uint32_t>(Device() + offsetof(StorageDevice, slot)), 0u);
  EXPECT_EQ(Peek<uint32_t>(Device() + offsetof(StorageDevice, state)), kStorageDeviceChosen);
}

TEST_F(SaveWriteFlowTest, TheDeviceQuestionFollowsTheWithoutProfileWord) {
  devices_.clear();
  Store()->without_profile = 1;
  Start();
  RunToEnd(task_);
  EXPECT_EQ(events_, Events{"ask DeviceLost2"});
  // A device the system no longer finds is forgotten.
  EXPECT_EQ(Peek<uint32_t>(Device() + offsetof(StorageDevice, device_id)), 0u);
}

// Declining to replace a damaged file keeps it and the status word.
TEST_F(SaveWriteFlowTest, DecliningTheOverwriteKeepsTheFile) {
  StoreFile(kSaveFileSize, 0x12345678);
  const std::vector<uint8_t> before = *file_;
  answers_ = {2};
  Start(1);
  RunToEnd(task_);
  EXPECT_EQ(events_, (Events{"read", "ask Damaged"}));
  EXPECT_EQ(Status(), kUntouched);
  EXPECT_EQ(Store()->without_profile.get(), 1u);
  EXPECT_EQ(*file_, before);
}

// Accepting a new device opens the selector (shown even for one device);
// a chosen device starts the flow over, none ends it with 5.
TEST_F(SaveWriteFlowTest, ChoosingANewDevice) {
  for (const bool chosen : {true, false}) {
    SCOPED_TRACE(chosen);
    devices_.clear();
    ChooseDevice(kDevice);
    answers_ = {1};
    Poke<int32_t>(status_, kUntouched);
    MakeChange();
    Start();
    RunUntil(sym::AwaitDevice);
    EXPECT_EQ(Peek<uint32_t>(Device() + offsetof(StorageDevice, state)), kDeviceRequestPending);
    EXPECT_EQ(Peek<uint32_t>(Device() + offsetof(StorageDevice, selector_flags)), 0x200u);
    for (int i = 0; i < 3; ++i) Frame(task_);
    EXPECT_EQ(Task()->state_routine.get(), Addr(sym::AwaitDevice));
    devices_[0x20] = kRoomyDevice;
    ChooseDevice(chosen ? 0x20 : 0);
    RunToEnd(task_);
    EXPECT_EQ(Status(), chosen ? kContentDone : kNoStorageDevice);
  }
}

// A question that could not be shown answers "back", whatever the answer
// word held before: no step waits for it or takes the earlier answer.
TEST_F(SaveWriteFlowTest, AQuestionThatCannotBeShownAnswersBack) {
  struct Case {
    CodeSymbol ask;
    uint8_t force;
    uint64_t free;  // on the chosen device; 0 for no device
    int32_t status;
  };
  const Case cases[] = {
      {sym::AskSaveConfirm, 0, kRoomyDevice, kSaveDeclined},
      {sym::AskDeviceLost, 0, 0, kNoStorageDevice},
      {sym::AskNoSpace, 0, kSaveNeed - 1, kNoSpaceGivenUp},
      {sym::AskOverwriteUnreadable, 1, kRoomyDevice, kUntouched},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.status);
    devices_.clear();
    if (k.free) devices_[kDevice] = k.free;
    ChooseDevice(kDevice);
    AskBeforeSaving();
    answers_ = {1};  // the save confirmation, where it comes first
    Poke<int32_t>(status_, kUntouched);
    MakeChange();
    Start(k.force);
    RunUntil(k.ask);
    Task()->answer = kAnswerAccept;  // an earlier answer
    {
      xrt::testkit::FailingAllocator fail(1);
      Frame(task_);
    }
    EXPECT_LE(RunToEnd(task_, 3), 3);
    EXPECT_EQ(Status(), k.status);
  }
}

}  // namespace
}  // namespace orvane::main_image
