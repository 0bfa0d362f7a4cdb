/*
 * Checks the storage device part as a state machine driven by Update. State 0 is new and becomes
 * 1, ready; a request moves it to 2, where Update tries to open the selector; 3 means the selector
 * is up, and Update returns to 1 once the overlapped result is no longer pending. The fixture
 * fakes the size and selector calls and records them in imports_, so tests can check both the
 * state and the calls made. Many tests write state, device and slot straight into the part instead
 * of walking there.
 */
#include <gtest/gtest.h>

#include "generated/default/services/console_parts.h"
#include "generated/default/tests/console_hub_test.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kDevice = 0x11;
constexpr uint32_t kOtherDevice = 0x22;

class DeviceSelectTest : public ConsoleHubTest {
 protected:
  DeviceSelectTest() {
    signin_ = Alloc(sizeof(UserState));
    SetPart(offsetof(ConsoleServices, user_state), signin_);
    SetUser(1);
    settings_ = SeedSettings();
    // The flag starts set, so a test can see when a chosen device clears it.
    Poke<uint32_t>(settings_ + offsetof(SaveDataObject, without_profile), 1);
    FakeImport("XContentCalculateSize", [this](PPCContext& ctx, uint8_t*) {
      imports_.push_back("size" + Words({ctx.r3, ctx.r4}));
      // Adding 0x10000 makes the computed size differ from the input, so the selector's size
      // argument shows which of the two was passed on.
      ctx.r3 = ctx.r3 + 0x10000;
    });
    FakeImport("XShowDeviceSelectorUI", [this](PPCContext& ctx, uint8_t*) {
      imports_.push_back("selector" + Words({ctx.r3, ctx.r4, ctx.r5, ctx.r6}));
      // The selector's choice goes straight into the part, so the pointer must be that of
      // device_id.
      EXPECT_EQ(uint32_t(ctx.r7), part_.address() + offsetof(StorageDevice, device_id));
      // Kept so that a test can finish the call later by writing a result over the pending one.
      overlapped_ = uint32_t(ctx.r8);
      if (selector_result_ == kCallPending) Poke<uint32_t>(overlapped_, kCallPending);
      ctx.r3 = selector_result_;
    });
    part_ = gp<StorageDevice>(Alloc(sizeof(StorageDevice)));
    Call(sym::DeviceSelect_DeviceSelect, part_.address(), kSystemListener);
  }
  void SetUser(uint32_t user) { Poke<uint32_t>(signin_ + offsetof(UserState, active_user), user); }
  void Update() { Call(sym::DeviceSelect_Update, part_.address()); }
  void Ready(uint32_t device, uint32_t slot = 0) {
    part_->state = 1;
    part_->device_id = device;
    part_->slot = slot;
  }
  uint32_t SaveFlag() { return Peek<uint32_t>(settings_ + offsetof(SaveDataObject, without_profile)); }

  uint32_t signin_ = 0;
  uint32_t settings_ = 0;
  uint32_t overlapped_ = 0;
  uint32_t selector_result_ = kCallPending;
  gp<StorageDevice> part_;
};

TEST_F(DeviceSelectTest, ConstructionStartsNewWithoutADevice) {
  EXPECT_EQ(part_->task.vtable.get(), Addr(sym::DeviceSelect_vtable));
  EXPECT_EQ(part_->listener.get(), kSystemListener);
  EXPECT_EQ(part_->state.get(), 0u);
  // OR-ing the fields gives 0 only if each of them is 0.
  EXPECT_EQ(part_->device_id.get() | part_->content_size.get() | part_->devices_changed.get() | part_->slot.get() |
                part_->slot_devices[0].get() | part_->slot_devices[1].get(),
            0u);
  Update();
  EXPECT_EQ(part_->state.get(), 1u);
}

// A content size of 0x4000 comes back from the fake as 0x14000, or 81920, and the requested flags
// 0x200 reach the selector as 0x300, or 768. Each try computes the size anew, hence two pairs of
// calls.
TEST_F(DeviceSelectTest, ARequestOpensTheSelectorForTheActiveUser) {
  part_->content_size = 0x4000;
  Ready(0);
  Call(sym::DeviceSelect_RequestDevice, part_.address(), uint32_t{0}, uint32_t{0x200});
  ASSERT_EQ(part_->state.get(), 2u);

  selector_result_ = 0;  // the selector would not open: tried again next frame
  Update();
  EXPECT_EQ(part_->state.get(), 2u);
  selector_result_ = kCallPending;
  Update();
  EXPECT_EQ(part_->state.get(), 3u);
  EXPECT_EQ(imports_, (std::vector<std::string>{"size 16384 1", "selector 1 1 768 81920", "size 16384 1",
                                                "selector 1 1 768 81920"}));

  Update();
  EXPECT_EQ(part_->state.get(), 3u) << "pending";
  // The test plays the selector here: the device id must be in place before the result leaves
  // pending, since the next Update acts on both.
  part_->device_id = kDevice;
  Poke<uint32_t>(overlapped_, 0);
  Update();
  EXPECT_EQ(part_->state.get(), 1u);
  EXPECT_EQ(part_->device_id.get(), kDevice);
  EXPECT_EQ(SaveFlag(), 0u) << "a device for the first slot lets the game save again";
}

// Whatever the selector left is kept; the save flag is cleared only for a
// device of the first slot.
TEST_F(DeviceSelectTest, TheClosedSelectorClearsTheSaveFlagOnlyForADeviceOfTheFirstSlot) {
  // The flag ends as 0 only for a nonzero device in slot 0. The result does not matter once it is
  // not pending: 0 and 1223 give the same outcome for the same device.
  struct Case {
    uint32_t device;
    uint32_t slot;
    uint32_t result;
    uint32_t flag_after;
  } cases[] = {{kDevice, 0, 0, 0}, {kDevice, 0, 1223, 0}, {0, 0, 0, 1}, {kDevice, 1, 0, 1}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.device + 10 * test.slot + test.result);
    Poke<uint32_t>(settings_ + offsetof(SaveDataObject, without_profile), 1);
    part_->state = 3;
    part_->slot = test.slot;
    part_->device_id = test.device;
    part_->overlapped.result = test.result;
    Update();
    EXPECT_EQ(part_->state.get(), 1u);
    EXPECT_EQ(part_->device_id.get(), test.device);
    EXPECT_EQ(SaveFlag(), test.flag_after);
  }
}

// Users 4 and 0xFFFFFFFF both lie outside 0 to 3. The part stays in state 2, so the request is not
// lost, and neither the size nor the selector call is made.
TEST_F(DeviceSelectTest, WithoutAnActiveUserTheSignInUiIsAskedFor) {
  for (const uint32_t user : {4u, 0xFFFFFFFFu}) {
    SetUser(user);
    part_->state = 2;
    Update();
    EXPECT_EQ(part_->state.get(), 2u);
  }
  EXPECT_EQ(imports_, (std::vector<std::string>{"sign-in UI 1 0", "sign-in UI 1 0"}));
}

TEST_F(DeviceSelectTest, AStorageChangeIsNotedAndKept) {
  Notify(kSystemListener, kNotifyStorageDevicesChanged);
  Update();
  Update();
  EXPECT_EQ(part_->devices_changed.get(), 1u);
}

// SelectSlot stores the current device under the old slot, then returns the one kept for the new
// slot. Its last argument lets an empty slot inherit the current device. Here 0x11 passes from
// slot 0 to slot 1, then 0x22 is stored for slot 1 on the way back, and slot 0 still gives 0x11.
TEST_F(DeviceSelectTest, SlotsKeepTheirDevices) {
  Ready(kDevice);
  EXPECT_EQ(Call<uint32_t>(sym::DeviceSelect_SelectSlot, part_.address(), uint32_t{0}, uint32_t{0}), kDevice)
      << "the current slot changes nothing";
  EXPECT_EQ(Call<uint32_t>(sym::DeviceSelect_SelectSlot, part_.address(), uint32_t{1}, uint32_t{1}), kDevice)
      << "keep: a slot without a device takes the current one";
  EXPECT_EQ(part_->slot_devices[0].get(), kDevice);
  part_->device_id = kOtherDevice;
  EXPECT_EQ(Call<uint32_t>(sym::DeviceSelect_SelectSlot, part_.address(), uint32_t{0}, uint32_t{0}), kDevice);
  EXPECT_EQ(part_->slot_devices[1].get(), kOtherDevice);
  part_->slot_devices[1] = 0;
  EXPECT_EQ(Call<uint32_t>(sym::DeviceSelect_SelectSlot, part_.address(), uint32_t{1}, uint32_t{0}), 0u)
      << "without keep";
  EXPECT_EQ(Call<uint32_t>(sym::DeviceSelect_GetDeviceId, part_.address()), 0u);
}

// The return value reflects the state before the reset: 0 from state 0, then 1, because the first
// call left the part in state 1.
TEST_F(DeviceSelectTest, ResetForgetsEverythingAndTellsWhetherItWasReady) {
  part_->device_id = kDevice;
  part_->slot = 1;
  part_->slot_devices[0] = kOtherDevice;
  EXPECT_EQ(Call<uint32_t>(sym::DeviceSelect_Reset, part_.address()), 0u) << "first after construction";
  EXPECT_EQ(part_->state.get(), 1u);
  EXPECT_EQ(part_->device_id.get() | part_->slot.get() | part_->slot_devices[0].get(), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::DeviceSelect_Reset, part_.address()), 1u);
}

TEST_F(DeviceSelectTest, FreeBytesOfTheCurrentDevice) {
  // The value needs more than 32 bits, so a result cut to its low word, 0x23456789, would fail.
  devices_[kDevice] = 0x123456789ull;
  // A device missing from devices_ is still asked about and gives 0, while device 0 gives 0
  // without a call.
  struct Case {
    uint32_t device;
    uint64_t free;
    size_t calls;
  } cases[] = {{kDevice, 0x123456789ull, 1}, {kOtherDevice, 0, 1}, {0, 0, 0}};
  for (const Case& test : cases) {
    imports_.clear();
    part_->device_id = test.device;
    EXPECT_EQ(Call<uint64_t>(sym::DeviceSelect_GetFreeBytes, part_.address()), test.free) << test.device;
    EXPECT_EQ(imports_.size(), test.calls);
  }
}

// The check forgets a lost device; the peek reports a ready part even
// without a device.
TEST_F(DeviceSelectTest, CheckAndPeekByStateAndDevice) {
  devices_[kDevice] = 1;
  // Both calls fail outside state 1, and there the device id stays as it was: the check forgets a
  // device only when the part is ready.
  struct Case {
    uint32_t state;
    uint32_t device;
    uint32_t check, check_id, device_after;
    uint32_t peek, peek_id;
  } cases[] = {
      {1, kDevice, 1, kDevice, kDevice, 1, kDevice},
      {1, kOtherDevice, 0, 0, 0, 1, kOtherDevice},
      {1, 0, 0, 0, 0, 1, 0},
      {2, kDevice, 0, 0, kDevice, 0, 0},
      {0, kDevice, 0, 0, kDevice, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.state * 1000 + test.device);
    const uint32_t out = Alloc(4);
    part_->state = test.state;
    part_->device_id = test.device;
    // No row expects 0x77, so an out word of 0 proves that a failing call wrote it.
    Poke<uint32_t>(out, 0x77);
    // Peek runs first because the check may clear device_id, which the peek reads.
    EXPECT_EQ(Call<uint32_t>(sym::DeviceSelect_PeekDevice, part_.address(), out), test.peek);
    EXPECT_EQ(Peek<uint32_t>(out), test.peek_id);
    Poke<uint32_t>(out, 0x77);
    EXPECT_EQ(Call<uint32_t>(sym::DeviceSelect_CheckDevice, part_.address(), out), test.check);
    EXPECT_EQ(Peek<uint32_t>(out), test.check_id);
    EXPECT_EQ(part_->device_id.get(), test.device_after);
    part_->device_id = test.device;
    EXPECT_EQ(Call<uint32_t>(sym::DeviceSelect_CheckDevice, part_.address(), uint32_t{0}), test.check)
        << "no out word";
  }
}

TEST_F(DeviceSelectTest, RequestsOpenTheSelectorOnlyWhenNeededOrForced) {
  devices_[kDevice] = 1;
  struct Case {
    uint32_t state;
    uint32_t device;
    uint32_t force;
    uint32_t state_after;
    uint32_t device_after;
  } cases[] = {
      {1, kDevice, 0, 1, kDevice},       // a present device: nothing
      {1, kDevice, 1, 2, kDevice},       // forced
      {1, kOtherDevice, 0, 2, 0},        // lost: forgotten and asked for
      {1, 0, 0, 2, 0},
      {3, 0, 1, 3, 0},                   // the selector is up already
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.state * 1000 + test.device + test.force);
    part_->state = test.state;
    part_->device_id = test.device;
    part_->selector_flags = 0;
    Call(sym::DeviceSelect_RequestDevice, part_.address(), test.force, uint32_t{0x5});
    EXPECT_EQ(part_->state.get(), test.state_after);
    EXPECT_EQ(part_->device_id.get(), test.device_after);
    // The flags are taken over only when the request leads to state 2. With the selector already
    // up, force has no effect and the old flags stay.
    EXPECT_EQ(part_->selector_flags.get(), test.state_after == 2 ? 5u : 0u);
  }
}

}  // namespace
}  // namespace orvane::main_image
