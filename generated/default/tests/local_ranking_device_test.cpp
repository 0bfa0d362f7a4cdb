/*
 * Checks how the local ranking screen changes its storage device by poking the device's words,
 * calling the screen's handlers and comparing what they leave. The choosing handler moves to
 * device slot 1, queues one storage check task and stores the address of the ending handler in the
 * screen's sub-state. Running the screen's state then calls that handler, which returns to slot 0
 * and asks for a reload only if the device changed. The last two tests cover a missing device part
 * and a failed allocation.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/storage_check_task.h"
#include "generated/default/tests/ranking_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

// The local ranking screen's change of storage device: the choice runs on
// the second device slot and the first is back in place once it has ended.
class LocalRankingDeviceTest : public RankingTest {
 protected:
  LocalRankingDeviceTest() {
    device_ = Alloc(sizeof(StorageDevice));
    // The symbol is a word holding the hub's address, hence the two nested reads before the
    // console services are reached.
    const uint32_t services = Peek<uint32_t>(Peek<uint32_t>(Addr(sym::ServiceHubPointer)) + offsetof(ServiceHub, console));
    Poke<uint32_t>(services + offsetof(ConsoleServices, storage_device), device_);
  }

  // Takes the words in the order in which Device returns them: current device, active slot, slot
  // 0's device, slot 1's device.
  void SetDevice(uint32_t current, uint32_t slot, uint32_t slot0, uint32_t slot1) {
    Poke<uint32_t>(device_ + offsetof(StorageDevice, device_id), current);
    Poke<uint32_t>(device_ + offsetof(StorageDevice, slot), slot);
    Poke<uint32_t>(device_ + offsetof(StorageDevice, slot_devices), slot0);
    Poke<uint32_t>(device_ + offsetof(StorageDevice, slot_devices) + 4, slot1);
  }
  std::vector<uint32_t> Device() {
    return {Peek<uint32_t>(device_ + offsetof(StorageDevice, device_id)),
            Peek<uint32_t>(device_ + offsetof(StorageDevice, slot)),
            Peek<uint32_t>(device_ + offsetof(StorageDevice, slot_devices)),
            Peek<uint32_t>(device_ + offsetof(StorageDevice, slot_devices) + 4)};
  }
  // Holds the address of the handler to run next, or 0 when none is set.
  uint32_t SubState(uint32_t screen) { return Peek<uint32_t>(screen + offsetof(LocalRankingScreen, sub_state)); }
  // The screen's constructor adds children of its own, so the first ones are skipped. The count
  // must be taken right after construction and must not exceed the present number of children, or
  // the range is invalid.
  std::vector<uint32_t> WorkTasks(uint32_t screen, size_t constructed) {
    const std::vector<uint32_t> tasks = ListChildren(screen + offsetof(TaskGroup, sequence));
    return std::vector<uint32_t>(tasks.begin() + std::ptrdiff_t(constructed), tasks.end());
  }

  uint32_t device_ = 0;
};

// Leaving slot 0 saves its current device: {5, 0, 0, 9} becomes {9, 1, 5, 9}. An empty slot 1
// keeps 5 current, and a start on slot 1 saves nothing, so slot 0's 3 survives.
TEST_F(LocalRankingDeviceTest, TheChoiceRunsOnTheSecondSlot) {
  struct Case {
    const char* name;
    std::vector<uint32_t> before;  // current, slot, slot 0's, slot 1's
    std::vector<uint32_t> during;
  };
  const std::vector<Case> cases = {
      {"slot 1 holds a device", {5, 0, 0, 9}, {9, 1, 5, 9}},
      {"slot 1 holds none: the current device stays", {5, 0, 0, 0}, {5, 1, 5, 0}},
      {"already on slot 1", {7, 1, 3, 0}, {7, 1, 3, 0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t screen = NewLocalScreen(0, 1, -1);
    const size_t constructed = ListChildren(screen + offsetof(TaskGroup, sequence)).size();
    SetDevice(test.before[0], test.before[1], test.before[2], test.before[3]);
    // Any value other than 0 would do; it shows that the choice clears the word.
    Poke<int32_t>(screen + offsetof(LocalRankingScreen, device_changed), 5);
    Call(sym::LocalRankingScreen_ChooseStorageDevice, screen);
    EXPECT_EQ(Device(), test.during);
    const std::vector<uint32_t> tasks = WorkTasks(screen, constructed);
    // Asserted and not just expected, because the checks below index the first task.
    ASSERT_EQ(tasks.size(), 1u);
    // The task is given the address of the screen's own word, which is where the ending handler
    // finds the answer.
    EXPECT_EQ(Peek<uint32_t>(tasks[0] + offsetof(StorageCheckTask, changed_flag)),
              screen + offsetof(LocalRankingScreen, device_changed));
    // Recorded after the switch of slots: 9 in the first case, not the 5 that was current before.
    EXPECT_EQ(Peek<uint32_t>(tasks[0] + offsetof(StorageCheckTask, device_at_start)), test.during[0]);
    EXPECT_EQ(Peek<int32_t>(screen + offsetof(LocalRankingScreen, device_changed)), 0) << "the task's answer starts 0";
    EXPECT_EQ(SubState(screen), Addr(sym::LocalRankingScreen_StorageDeviceChosen));
  }
}

// Going back mirrors the choice: from {9, 1, 5, 0} the current 9 is saved in slot 1 and slot 0's 5
// becomes current. The reported selection is reset to -1 with or without a change.
TEST_F(LocalRankingDeviceTest, TheEndOfTheChoiceRestoresSlotZeroAndReloadsOnlyAfterAChange) {
  for (const int32_t changed : {0, 1}) {
    SCOPED_TRACE(changed);
    const uint32_t screen = NewLocalScreen(0, 1, -1);
    SetDevice(9, 1, 5, 0);
    Poke<int32_t>(screen + offsetof(LocalRankingScreen, device_changed), changed);
    // Enters the ending handler directly, so the answer can be set by hand without a check task.
    Poke<uint32_t>(screen + offsetof(LocalRankingScreen, sub_state), Addr(sym::LocalRankingScreen_StorageDeviceChosen));
    Poke<int32_t>(screen + offsetof(RankingList, reported_selected), 4);
    Call(sym::LocalRankingScreen_RunState, screen);
    EXPECT_EQ(Device(), (std::vector<uint32_t>{5, 0, 5, 9})) << "slot 0's device is current again, even a 0";
    EXPECT_EQ(SubState(screen), 0u);
    EXPECT_EQ(Peek<int32_t>(screen + offsetof(RankingList, reported_selected)), -1);
    EXPECT_EQ(Peek<int32_t>(screen + offsetof(LocalRankingScreen, reload_requested)), changed);
    EXPECT_EQ(State(screen), changed ? Addr(sym::Widget_RestartingState) : kInitialState);
  }
}

// A hub without its storage-device part: the choice and its end touch no
// device, and the check starts from none.
TEST_F(LocalRankingDeviceTest, WithoutAStorageDevicePartTheChoiceRunsWithoutADevice) {
  const uint32_t services = Peek<uint32_t>(Peek<uint32_t>(Addr(sym::ServiceHubPointer)) + offsetof(ServiceHub, console));
  // Takes out the part that the fixture's constructor put in; 0 means there is none.
  Poke<uint32_t>(services + offsetof(ConsoleServices, storage_device), 0);
  const uint32_t screen = NewLocalScreen(0, 1, -1);
  const size_t constructed = ListChildren(screen + offsetof(TaskGroup, sequence)).size();
  Call(sym::LocalRankingScreen_ChooseStorageDevice, screen);
  const std::vector<uint32_t> tasks = WorkTasks(screen, constructed);
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(tasks[0] + offsetof(StorageCheckTask, device_at_start)), 0u);
  EXPECT_EQ(SubState(screen), Addr(sym::LocalRankingScreen_StorageDeviceChosen));
  Call(sym::LocalRankingScreen_RunState, screen);
  EXPECT_EQ(SubState(screen), 0u);
  EXPECT_EQ(State(screen), kInitialState);
}

// The choice and its end both happen within one run of the state, since no task exists to wait
// for.
TEST_F(LocalRankingDeviceTest, WithoutRoomForTheChoiceItEndsAtOnceOnSlotZero) {
  const uint32_t screen = NewLocalScreen(0, 1, -1);
  const size_t constructed = ListChildren(screen + offsetof(TaskGroup, sequence)).size();
  SetDevice(5, 0, 0, 9);
  Poke<uint32_t>(screen + offsetof(LocalRankingScreen, sub_state), Addr(sym::LocalRankingScreen_ChooseStorageDevice));
  {
    // The inner scope confines the failure to this single call, so the screen above is built
    // normally.
    xrt::testkit::FailingAllocator fail(1, xrt::testkit::FailingAllocator::After::kFail);
    Call(sym::LocalRankingScreen_RunState, screen);
  }
  EXPECT_TRUE(WorkTasks(screen, constructed).empty());
  EXPECT_EQ(SubState(screen), 0u);
  // Slot 0's entry went from 0 to 5, which shows that the move to slot 1 was made and then undone,
  // not skipped.
  EXPECT_EQ(Device(), (std::vector<uint32_t>{5, 0, 5, 9}));
  EXPECT_EQ(Peek<int32_t>(screen + offsetof(LocalRankingScreen, reload_requested)), 0);
  EXPECT_EQ(State(screen), kInitialState);
}

}  // namespace
}  // namespace orvane::main_image
