#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/default/save/save_flows.h"
#include "generated/default/tests/save_flow_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kNoPackage = 2;

class SaveLoadFlowTest : public SaveFlowTest {
 protected:
  uint32_t Start(uint8_t offer_create = 1, uint8_t keep_live_data = 0) {
    task_ = HeapAlloc(sizeof(SaveLoadTask));
    Call(sym::SaveLoadTask_SaveLoadTask, task_, status_);
    Task()->offer_create = offer_create;
    Task()->keep_live_data = keep_live_data;
    return task_;
  }
  gp<SaveLoadTask> Task() { return gp<SaveLoadTask>(task_); }
  // A save file of `size` bytes whose image has the sound levels `level`.
  void StoreFile(uint32_t size, int32_t level) {
    const int32_t live = Store()->sound_levels->levels[0];
    Store()->sound_levels->levels[0] = level;
    const uint32_t buffer = Alloc(kSaveFileSize);
    Call(sym::SaveDataStore_BuildSaveBuffer, Store().address(), buffer);
    Store()->sound_levels->levels[0] = live;
    file_ = std::vector<uint8_t>(base() + buffer, base() + buffer + size);
  }
  void RunUntil(CodeSymbol step) { SaveFlowTest::RunUntil(offsetof(SaveLoadTask, state_routine), step); }
};

TEST_F(SaveLoadFlowTest, AGoodSaveIsRestored) {
  StoreFile(kSaveFileSize, 40);
  Start();
  EXPECT_EQ(RunToEnd(task_), 2);
  EXPECT_EQ(events_, Events{"read"});
  EXPECT_EQ(Status(), kContentDone);
  EXPECT_EQ(Store()->sound_levels->levels[0].get(), 40);
  EXPECT_EQ(Call<uint32_t>(sym::SaveDataStore_HasChanges), 0u);
  EXPECT_EQ(content_names_, Events{"ORVSAVE|Orvane|save.dat"});
}

// A read whose task can't be made has failed: its status says so, and
// nothing is restored.
TEST_F(SaveLoadFlowTest, AReadWithoutItsTaskFails) {
  StoreFile(kSaveFileSize, 40);
  Start(0);
  {
    xrt::testkit::FailingAllocator fail(1);  // the read task
    Frame(task_);
  }
  RunToEnd(task_);
  EXPECT_EQ(events_, Events{});
  EXPECT_EQ(Status(), 9);
  EXPECT_EQ(Store()->sound_levels->levels[0].get(), 100);
}

TEST_F(SaveLoadFlowTest, KeepingTheLiveDataOnlyTakesTheComparison) {
  StoreFile(kSaveFileSize, 40);
  Start(1, 1);
  RunToEnd(task_);
  EXPECT_EQ(Status(), kContentDone);
  EXPECT_EQ(Store()->sound_levels->levels[0].get(), 100);
  EXPECT_EQ(Call<uint32_t>(sym::SaveDataStore_HasChanges), 0u);
}

// The read's code reaches the status word first; the questions and the
// write flow follow from it.
TEST_F(SaveLoadFlowTest, ReadOutcomes) {
  struct Case {
    const char* what;
    std::optional<uint32_t> file;
    int32_t read;  // 0: the store's own result
    uint8_t offer_create;
    std::vector<int32_t> answers;
    Events events;
    int32_t status;
    uint32_t without_profile;
  };
  const Case cases[] = {
      {"no save, just report", {}, 0, 0, {}, {"read"}, kNoPackage, 0},
      {"damaged, just report", 8000, 0, 0, {}, {"read", "notice DamagedSave"}, kContentDone, 0},
      // An 8,000-byte save with the right mark is damaged.
      {"damaged, replaced", 8000, 0, 1, {1},
       {"read", "ask ReplaceDamaged", "size", "wait Saving", "write", "close after 180", "notice Created"},
       kContentDone, 0},
      {"no save, created", {}, 0, 1, {1},
       {"read", "ask CreateSave", "size", "wait Saving", "write", "close after 180", "notice Created"},
       kContentDone, 0},
      {"no save, declined", {}, 0, 1, {2}, {"read", "ask CreateSave", "notice NotCreated"}, kNoPackage, 1},
      {"not opened", {}, kContentFileUnopenable, 1, {2}, {"read", "ask ReplaceDamaged", "notice NotCreated"},
       kContentFileUnopenable, 1},
      {"no device, declined", {}, kNoStorageDevice, 1, {2}, {"read", "ask RetryLoad", "notice NoDevice"}, kNoStorageDevice, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    events_.clear();
    file_.reset();
    if (k.file) StoreFile(*k.file, 40);
    read_result_ = k.read;
    Store()->without_profile = 0;
    Store()->compare_device = kDevice + 1;  // changed since the last save
    answers_.assign(k.answers.begin(), k.answers.end());
    Poke<int32_t>(status_, kUntouched);
    Start(k.offer_create);
    EXPECT_LE(RunToEnd(task_), 400);
    EXPECT_EQ(events_, k.events);
    EXPECT_EQ(Status(), k.status);
    EXPECT_EQ(Store()->without_profile.get(), k.without_profile);
  }
}

// A write flow that can't be made over a damaged save (whose read itself
// succeeded) is a failed creation: its status is a failed write's, and no
// creation is announced.
TEST_F(SaveLoadFlowTest, AWriteFlowWithoutRoomCreatesNothing) {
  StoreFile(8000, 40);
  answers_ = {1};
  Start();
  RunUntil(sym::HandleCreateSave);
  {
    xrt::testkit::FailingAllocator fail(1);  // the write flow
    Frame(task_);
  }
  RunToEnd(task_);
  EXPECT_EQ(events_, (Events{"read", "ask ReplaceDamaged", "notice LoadNoSpace"}));
  EXPECT_EQ(Status(), 9);
}

// A write flow that finds no room and is given up ends the load with its
// status 9; one that ends otherwise (here without a device) makes the
// load forget the device and read again.
TEST_F(SaveLoadFlowTest, TheWriteFlowsStatus) {
  devices_[kDevice] = 0;  // no room for the save
  answers_ = {1, 2};
  Start();
  RunToEnd(task_);
  EXPECT_EQ(events_, (Events{"read", "ask CreateSave", "size", "ask NoSpace", "notice LoadNoSpace"}));
  EXPECT_EQ(Status(), kNoSpaceGivenUp);
  EXPECT_EQ(Store()->without_profile.get(), 1u);

  events_.clear();
  devices_.clear();
  ChooseDevice(kDevice);
  Poke<uint32_t>(Device() + offsetof(StorageDevice, slot), 7);
  answers_ = {1, 2};  // create a save, then give up the device
  Start();
  RunUntil(sym::AfterCreateSave);
  RunUntil(sym::BeginSaveLoad);
  EXPECT_EQ(Status(), kNoStorageDevice);
  EXPECT_EQ(Task()->state_routine.get(), Addr(sym::BeginSaveLoad));
  EXPECT_EQ(Peek<uint32_t>(Device() + offsetof(StorageDevice, slot)), 0u);
  // The player went on without a save before: the second wording.
  EXPECT_EQ(events_, (Events{"read", "ask CreateSave", "ask DeviceLost2"}));
}

TEST_F(SaveLoadFlowTest, ANewDeviceIsReadAgain) {
  read_result_ = kNoStorageDevice;
  answers_ = {1};
  Start();
  RunUntil(sym::AwaitLoadDevice);
  EXPECT_EQ(Status(), kNoStorageDevice);
  // The chosen device is still found, so no selector is asked for.
  EXPECT_EQ(Peek<uint32_t>(Device() + offsetof(StorageDevice, state)), kStorageDeviceChosen);

  devices_.clear();
  answers_ = {1};
  Start();
  RunUntil(sym::AwaitLoadDevice);
  EXPECT_EQ(Peek<uint32_t>(Device() + offsetof(StorageDevice, state)), kDeviceRequestPending);
  EXPECT_EQ(Peek<uint32_t>(Device() + offsetof(StorageDevice, selector_flags)), 0u);
  for (int i = 0; i < 3; ++i) Frame(task_);
  EXPECT_EQ(Task()->state_routine.get(), Addr(sym::AwaitLoadDevice));

  // None chosen: the question again; one chosen: a new read.
  ChooseDevice(0);
  Frame(task_);
  EXPECT_EQ(Task()->state_routine.get(), Addr(sym::AskRetryLoad));
  answers_ = {1};
  RunUntil(sym::AwaitLoadDevice);
  devices_[0x20] = kRoomyDevice;
  ChooseDevice(0x20);
  read_result_ = 0;
  StoreFile(kSaveFileSize, 40);
  events_.clear();
  RunToEnd(task_);
  EXPECT_EQ(events_, Events{"read"});
  EXPECT_EQ(Status(), kContentDone);
}

// A hub without its storage-device part: the load has no device, asks
// again after a "yes" (no selector opens) and ends without a device.
TEST_F(SaveLoadFlowTest, WithoutAStorageDevicePartNoDeviceIsChosen) {
  const uint32_t console = Peek<uint32_t>(Peek<uint32_t>(Addr(sym::ServiceHubPointer)) + offsetof(ServiceHub, console));
  Poke<uint32_t>(console + offsetof(ConsoleServices, storage_device), 0);
  read_result_ = kNoStorageDevice;
  answers_ = {1};
  Start();
  RunToEnd(task_);
  EXPECT_EQ(events_, (Events{"read", "ask RetryLoad", "ask RetryLoad", "notice NoDevice"}));
  EXPECT_EQ(Status(), kNoStorageDevice);
}

// A question that could not be shown answers "back", never the answer of
// the question before it.
TEST_F(SaveLoadFlowTest, AQuestionThatCannotBeShownAnswersBack) {
  struct Case {
    CodeSymbol ask;
    int32_t read;
    int32_t status;
  };
  const Case cases[] = {
      {sym::AskCreateSave, 0, kNoPackage},
      {sym::AskReplaceDamaged, kPackageUnopenable, kPackageUnopenable},
      {sym::AskRetryLoad, kNoStorageDevice, kNoStorageDevice},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.status);
    read_result_ = k.read;
    Store()->without_profile = 0;
    Start();
    RunUntil(k.ask);
    Task()->answer = kAnswerAccept;  // an earlier answer
    {
      xrt::testkit::FailingAllocator fail(1);
      Frame(task_);
    }
    EXPECT_LE(RunToEnd(task_, 4), 4);
    EXPECT_EQ(Status(), k.status);
    EXPECT_EQ(Store()->without_profile.get(), 1u);
  }
}

}  // namespace
}  // namespace orvane::main_image
