// The storage check task: the selector request, the wait for the console
// services and the report of a changed device to the creator.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/storage_check_task.h"
#include "generated/default/tests/main_image_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

// The fixture fills the creator's word and both neighbours with this value, so a later read tells
// a word the task wrote (0 or 1) from one it left alone.
constexpr uint32_t kGuardWord = 0xA5A5A5A5;
// Nonzero answer of the faked content service; rows that use it expect the device to be dropped
// from the record.
constexpr uint32_t kDataFails = 0x80070461;

// Builds the task by hand in guest memory next to one shared StorageDevice record. The tests play
// the console services by rewriting that record between frames, and the task reacts when its
// current state routine is called.
class StorageCheckTaskTest : public MainImageTest {
 protected:
  StorageCheckTaskTest() {
    SeedTaskModel();
    SeedTable(sym::StorageCheckTask_vtable, {FreeingDestructor()});
    services_ = SeedConsoleServices();
    request_ = Alloc(sizeof(StorageDevice));
    // The task finds the record through this pointer, so replacing it with 0 before construction
    // takes the storage-device part away.
    Poke<uint32_t>(services_ + offsetof(ConsoleServices, storage_device), request_);
    // The fake reads data_result_ at the time of the call, so a test may set it after the fixture
    // is built. It also requires a non-null second argument and keeps the device ids in call
    // order.
    FakeImport("XContentGetDeviceData", [this](PPCContext& ctx, uint8_t*) {
      queried_.push_back(uint32_t(ctx.r3));
      EXPECT_NE(uint32_t(ctx.r4), 0u);
      ctx.r3 = data_result_;
    });
    // The creator's word with a guard on each side.
    flag_ = Alloc(12) + 4;
    // flag_ is the middle word of a 12-byte block, which leaves one guard word below it and one
    // above.
    Poke<uint32_t>(flag_ - 4, kGuardWord);
    Poke<uint32_t>(flag_, kGuardWord);
    Poke<uint32_t>(flag_ + 4, kGuardWord);
    task_ = Alloc(sizeof(StorageCheckTask));
  }

  // Call this before Construct when the starting device matters, because the task copies the
  // device id while it is constructed.
  void SetRecord(int32_t state, uint32_t device) {
    Poke<int32_t>(request_ + offsetof(StorageDevice, state), state);
    Poke<uint32_t>(request_ + offsetof(StorageDevice, device_id), device);
  }
  int32_t RequestState() { return Peek<int32_t>(request_ + offsetof(StorageDevice, state)); }
  uint32_t Device() { return Peek<uint32_t>(request_ + offsetof(StorageDevice, device_id)); }
  uint32_t SelectorFlags() { return Peek<uint32_t>(request_ + offsetof(StorageDevice, selector_flags)); }
  uint32_t StateRoutine() { return Peek<uint32_t>(task_ + offsetof(StorageCheckTask, state_routine)); }
  uint32_t Sequence() { return task_ + offsetof(TaskGroup, sequence); }

  // A flag of 0 stands for a creator that wants no report.
  void Construct(uint32_t flag) { Call(sym::StorageCheckTask_StorageCheckTask, task_, flag); }
  // One frame of the task: the state routine stored in it.
  void Frame() {
    // The routine is read from the task again for each frame, so a state stored during one frame
    // first runs in the next.
    GuestContext c = Guest();
    c.Call(StateRoutine(), task_);
  }
  // The console services close the selector on the given device.
  void CloseSelector(uint32_t device) { SetRecord(kStorageDeviceChosen, device); }

  uint32_t services_ = 0;
  uint32_t request_ = 0;
  uint32_t flag_ = 0;
  uint32_t task_ = 0;
  // Zero lets the device query succeed, which is the default for tests that don't set it.
  uint32_t data_result_ = 0;
  std::vector<uint32_t> queried_;
};

TEST_F(StorageCheckTaskTest, ConstructionClearsTheFlagAndRemembersTheDevice) {
  SetRecord(kStorageDeviceChosen, 5);
  Construct(flag_);

  EXPECT_EQ(Peek<uint32_t>(task_), Addr(sym::StorageCheckTask_vtable));
  EXPECT_EQ(Peek<int32_t>(task_ + offsetof(Task, state)), kTaskRunning);
  // A list is empty when its tail link points at its own head field; the same check returns below
  // for the parallel list and after destruction.
  EXPECT_EQ(Peek<uint32_t>(Sequence() + offsetof(TaskList, tail_link)), Sequence() + offsetof(TaskList, head));
  EXPECT_EQ(Peek<uint8_t>(Sequence() + offsetof(Task, list_flag)), 1);
  const uint32_t parallel = task_ + offsetof(TaskGroup, parallel);
  EXPECT_EQ(Peek<uint32_t>(parallel + offsetof(TaskList, tail_link)), parallel + offsetof(TaskList, head));
  EXPECT_EQ(Peek<uint32_t>(task_ + offsetof(StorageCheckTask, changed_flag)), flag_);
  // The guard value has given way to 0, so the creator reads "no change" from the moment the task
  // exists.
  EXPECT_EQ(Peek<uint32_t>(flag_), 0u);
  EXPECT_EQ(Peek<uint32_t>(task_ + offsetof(StorageCheckTask, device_at_start)), 5u);
  EXPECT_EQ(StateRoutine(), Addr(sym::StorageCheckTask_RequestState));
}

// One run of the task from construction to its removal: the record and service answers it meets,
// then what each stage must leave behind.
struct CheckCase {
  std::string name;
  int32_t first_state;   // the request state on the first frame
  uint32_t device;       // in use at construction
  uint32_t data_result;  // of the content service
  uint32_t chosen;       // the device when the selector has closed
  // When false, the constructor gets 0 and flag_ must still hold the guard word at the end.
  bool with_flag;
  // Expected:
  bool queried;
  // Device id left in the record after the first frame; it is 0 when the query failed and the
  // device was dropped.
  uint32_t device_before_selector;
  bool requested;
  // Compared only when with_flag is set.
  uint32_t flag;
};

class StorageCheckCaseTest : public StorageCheckTaskTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(StorageCheckCaseTest, RunsToItsRemoval) {
  const CheckCase& row = GetParam();
  // The record has to be filled before Construct, which remembers row.device for the final
  // comparison.
  SetRecord(row.first_state, row.device);
  data_result_ = row.data_result;
  Construct(row.with_flag ? flag_ : 0);

  Frame();
  // The query needs both a record in the chosen state and a nonzero device, so the busy rows and
  // the row with device 0 expect an empty list.
  EXPECT_EQ(queried_, row.queried ? std::vector<uint32_t>{row.device} : std::vector<uint32_t>{});
  EXPECT_EQ(Device(), row.device_before_selector);
  EXPECT_EQ(SelectorFlags(), row.requested ? kStorageSelectorFlags : 0u);
  // A request moves the record to pending; a busy record keeps its state 3 and its selector flags
  // stay 0.
  EXPECT_EQ(RequestState(), row.requested ? kDeviceRequestPending : row.first_state);
  // The task goes on to wait whether or not it made a request itself.
  EXPECT_EQ(StateRoutine(), Addr(sym::StorageCheckTask_WaitState));

  // The selector is up: the task waits.
  Poke<int32_t>(request_ + offsetof(StorageDevice, state), 3);
  // With the record in state 3 the wait state must neither advance nor report.
  Frame();
  EXPECT_EQ(StateRoutine(), Addr(sym::StorageCheckTask_WaitState));
  EXPECT_EQ(Peek<uint32_t>(flag_), row.with_flag ? 0u : kGuardWord);

  // Returning the record to the chosen state ends the wait, and the device stored with it is the
  // one compared.
  CloseSelector(row.chosen);
  Frame();
  EXPECT_EQ(StateRoutine(), Addr(sym::StorageCheckTask_FinishState));
  // For example, device 5 at the start and 9 now gives 1, while 5 and 5 gives 0.
  EXPECT_EQ(Peek<uint32_t>(flag_), row.with_flag ? row.flag : kGuardWord);
  EXPECT_EQ(Peek<uint32_t>(flag_ - 4), kGuardWord);
  EXPECT_EQ(Peek<uint32_t>(flag_ + 4), kGuardWord);

  // The finish queues a callback that marks the task for deletion.
  Frame();
  // The callback hangs on the task's own sequence list, so the task isn't finished until that
  // callback runs.
  const uint32_t callback = Peek<uint32_t>(Sequence() + offsetof(TaskList, head));
  ASSERT_NE(callback, 0u);
  EXPECT_EQ(Peek<uint32_t>(callback + offsetof(CallbackTask, target)), task_);
  // The tail link points at the next field of the last node; finding it in the head node proves
  // exactly one callback was queued.
  EXPECT_EQ(Peek<uint32_t>(Sequence() + offsetof(TaskList, tail_link)), callback + offsetof(Task, next));
  // The callback is run directly here instead of through an update of the list.
  Call(sym::CallbackTask_Update, callback);
  EXPECT_EQ(Peek<int32_t>(task_ + offsetof(Task, state)), kTaskFinished);
}

// In UnreadableDeviceThenNone the task starts with 5, the failed query sets the record to 0, and 0
// is still there when the selector closes; 0 differs from 5, so the flag becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, StorageCheckCaseTest,
    ::testing::Values(
        CheckCase{"SameDeviceChosen", kStorageDeviceChosen, 5, 0, 5, true, true, 5, true, 0},
        CheckCase{"OtherDeviceChosen", kStorageDeviceChosen, 5, 0, 9, true, true, 5, true, 1},
        // The outcome compares with the device remembered at construction:
        // choosing the dropped device again is no change.
        CheckCase{"UnreadableDeviceIsDroppedFirst", kStorageDeviceChosen, 5, kDataFails, 5, true, true, 0, true, 0},
        CheckCase{"UnreadableDeviceThenNone", kStorageDeviceChosen, 5, kDataFails, 0, true, true, 0, true, 1},
        CheckCase{"NoDeviceIsNotQueried", kStorageDeviceChosen, 0, 0, 0, true, false, 0, true, 0},
        CheckCase{"BusyRecordGetsNoRequest", 3, 5, 0, 7, true, false, 5, false, 1},
        CheckCase{"BusyRecordSameDeviceAfterwards", 3, 5, 0, 5, true, false, 5, false, 0},
        CheckCase{"WithoutFlagNothingIsReported", kStorageDeviceChosen, 5, 0, 9, false, true, 5, true, 0}),
    [](const auto& info) { return info.param.name; });

// A hub whose storage-device part could not be made: no device at the start,
// no selector to ask for or wait on, and no change to report.
TEST_F(StorageCheckTaskTest, WithoutAStorageDevicePartTheCheckEndsWithoutAChange) {
  // Must come before Construct, which already looks for the part to read the starting device.
  Poke<uint32_t>(services_ + offsetof(ConsoleServices, storage_device), 0);
  Construct(flag_);
  EXPECT_EQ(Peek<uint32_t>(task_ + offsetof(StorageCheckTask, device_at_start)), 0u);
  Frame();
  EXPECT_EQ(StateRoutine(), Addr(sym::StorageCheckTask_WaitState));
  // With no record to watch, the wait state ends on its first frame instead of holding the task.
  Frame();
  EXPECT_EQ(StateRoutine(), Addr(sym::StorageCheckTask_FinishState));
  EXPECT_EQ(Peek<uint32_t>(flag_), 0u);
  EXPECT_TRUE(queried_.empty());
}

TEST_F(StorageCheckTaskTest, FinishWithoutCallbackTaskTriesAgainNextFrame) {
  SetRecord(kStorageDeviceChosen, 5);
  Construct(flag_);
  Frame();
  CloseSelector(5);
  Frame();
  ASSERT_EQ(StateRoutine(), Addr(sym::StorageCheckTask_FinishState));
  {
    // The inner block confines the failing allocator to this one frame, so the retry below can
    // allocate again.
    xrt::testkit::FailingAllocator fail(1);
    Frame();
  }
  // After the failed attempt the list must still be properly empty, or the retry would link its
  // callback in the wrong place.
  EXPECT_EQ(Peek<uint32_t>(Sequence() + offsetof(TaskList, head)), 0u);
  EXPECT_EQ(Peek<uint32_t>(Sequence() + offsetof(TaskList, tail_link)), Sequence() + offsetof(TaskList, head));
  EXPECT_EQ(StateRoutine(), Addr(sym::StorageCheckTask_FinishState));

  Frame();
  EXPECT_NE(Peek<uint32_t>(Sequence() + offsetof(TaskList, head)), 0u);
}

TEST_F(StorageCheckTaskTest, DestructionFreesThePendingCallbacks) {
  SetRecord(kStorageDeviceChosen, 5);
  Construct(flag_);
  Frame();
  CloseSelector(5);
  Frame();
  Frame();
  Frame();  // a second frame before the removal queues a second callback
  // Both addresses are taken before the destructor runs, since it unlinks and frees the callbacks.
  const uint32_t first = Peek<uint32_t>(Sequence() + offsetof(TaskList, head));
  const uint32_t second = Peek<uint32_t>(first + offsetof(Task, next));
  ASSERT_NE(second, 0u);

  Call(sym::StorageCheckTask_Destructor, task_);
  EXPECT_FALSE(IsLiveBlock(first));
  EXPECT_FALSE(IsLiveBlock(second));
  EXPECT_EQ(Peek<uint32_t>(Sequence() + offsetof(TaskList, tail_link)), Sequence() + offsetof(TaskList, head));
  // The destructor leaves the base class table in the first word. The task's own memory stays
  // readable because this call destroys the object without freeing its block.
  EXPECT_EQ(Peek<uint32_t>(task_), Addr(sym::Task_vtable));
}

}  // namespace
}  // namespace orvane::main_image
