/*
 * Drives the two vertical-blank hooks as guest code would: the fixture loads the arguments into
 * registers r3 and r4, calls the hook, and the tests then look at the device record's bytes and at
 * the recorded guest calls. The setter writes one word of the record and the handler reads that
 * word back as the routine to call. Comparing byte copies of the record shows that neither hook
 * touches other bytes.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/vertical_blank_hooks.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/pavik_engine/gpu/d3d/hooks/tests/device_fixture.h"

namespace pavik::gpu {
namespace {

// Byte offset of the callback word in the device record, 0x4170 in hexadecimal.
constexpr uint32_t kCallbackOffset = 16752;

class VerticalBlankTest : public testing_support::DeviceTest {
 protected:
  void SetCallback(uint32_t device, uint32_t routine) {
    ctx().r3 = device;
    ctx().r4 = routine;
    D3DDevice_SetVerticalBlankCallback_hook(ctx(), base());
  }
  void Handle(uint32_t device) {
    ctx().r3 = device;
    D3DDevice_VerticalBlankHandler_hook(ctx(), base());
  }
};

TEST_F(VerticalBlankTest, TheCallbackIsTheRecordsWordAtItsOffsetAndNothingElse) {
  const std::vector<uint8_t> before(d().Bytes(), d().Bytes() + kDeviceRecordSize);
  SetCallback(device_, 0x8216AD38);
  EXPECT_EQ(Peek<uint32_t>(device_ + kCallbackOffset), 0x8216AD38u);
  OnlyChanged(before.data(), {{kCallbackOffset, 4}});
  SetCallback(device_, 0);
  EXPECT_EQ(Peek<uint32_t>(device_ + kCallbackOffset), 0u);
  SetCallback(0, 0x8216AD38);  // no device: nothing
}

TEST_F(VerticalBlankTest, TheHandlerCallsTheStoredCallbackWithTheDevice) {
  struct Row {
    const char* what;
    bool device;
    bool callback;
  };
  const Row rows[] = {
      {"a stored callback", true, true},
      {"no callback stored", true, false},
      {"no device", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ClearCalls();
    const uint32_t callback = NewRoutine();
    // The record outlives a row, so the row without a callback has to store 0 to clear the one
    // before it.
    SetCallback(device_, row.callback ? callback : 0);
    // Copied after SetCallback, so that a difference found below can come from the handler alone.
    const std::vector<uint8_t> before(d().Bytes(), d().Bytes() + kDeviceRecordSize);
    Handle(row.device ? device_ : 0);
    const bool called = row.device && row.callback;
    ASSERT_EQ(calls().size(), called ? 1u : 0u);
    if (called) {
      EXPECT_EQ(calls()[0].address, callback);
      EXPECT_EQ(calls()[0].r[0], device_);
    }
    OnlyChanged(before.data(), {});
  }
}

TEST_F(VerticalBlankTest, ACallbackWithoutHostCodeStopsTheThreadAsAnyGuestCallDoes) {
  SetCallback(device_, 0x82FFFF00);
  // The handler does not swallow the stop: it passes through the hook to the caller.
  EXPECT_THROW(Handle(device_), xrt::runtime::GuestThreadStop);
  EXPECT_TRUE(log().Contains("Call to guest address 82FFFF00"));
}

}  // namespace
}  // namespace pavik::gpu
