/*
 * Exercises the hooks that answer questions about a guest device: its bound targets, its front
 * buffer, whether a resource is bound anywhere, and its capabilities. Tests write bindings
 * straight into the device record, call a hook with guest registers and read the result from r3.
 * Reference counts are read from the resource objects, because the getters hand out a reference
 * that the caller must release. The capability tests also swap the shared library data, which
 * their fixture puts back afterwards.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/device_queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "src/pavik_engine/gpu/d3d/hooks/device/device_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_library.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_objects.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/device_fixture.h"

namespace pavik::gpu {
namespace {

constexpr uint32_t kSurfaceType = 4;
constexpr uint32_t kTextureType = 3;

class DeviceQueriesTest : public testing_support::DeviceTest {
 protected:
  // Arguments fill the registers from r3 upwards. As r3 also carries the result, it is overwritten
  // by a hook that returns one, so each call passes its full argument list.
  uint32_t Call(RecompiledFunction hook, std::initializer_list<uint32_t> args) {
    unsigned reg = 3;
    for (uint32_t arg : args) ctx().gpr(reg++) = arg;
    hook(ctx(), base());
    return static_cast<uint32_t>(ctx().r3);
  }
  // A resource object of `type` that holds one reference.
  uint32_t Resource(uint32_t type) { return Object({{0, type}, {4, 1}}); }
  // The count is the word at offset 4, which Resource starts at 1.
  uint32_t References(uint32_t resource) { return Peek<uint32_t>(resource + 4); }
  size_t Warnings(const std::string& text) {
    // Held in one local so that both iterators below belong to the same vector.
    const std::vector<xrt::testkit::LogLine> lines = log().lines();
    return std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
      return line.level == spdlog::level::warn && line.text.find(text) != std::string::npos;
    });
  }
};

// Each getter raises the count from 1 to 2, and the release brings it back to 1, so the device's
// own reference survives.
TEST_F(DeviceQueriesTest, TheBoundTargetAndTheFrontBufferComeWithAReferenceTheCallerReleases) {
  const uint32_t target = Resource(kSurfaceType);
  const uint32_t front_buffer = Resource(kTextureType);
  d().render_targets[3] = target;
  d().front_buffer = front_buffer;

  EXPECT_EQ(Call(D3DDevice_GetRenderTarget_hook, {device_, 3}), target);
  EXPECT_EQ(References(target), 2u);
  EXPECT_EQ(ResourceRelease(target), 1u);

  EXPECT_EQ(Call(D3DDevice_GetFrontBuffer_hook, {device_}), front_buffer);
  EXPECT_EQ(References(front_buffer), 2u);
  EXPECT_EQ(ResourceRelease(front_buffer), 1u);
}

TEST_F(DeviceQueriesTest, NothingBoundOrNoDeviceGivesZero) {
  // Slot 0 and the front buffer are filled so that the zeros for a null device cannot come from
  // empty bindings.
  d().render_targets[0] = Resource(kSurfaceType);
  d().front_buffer = Resource(kTextureType);
  EXPECT_EQ(Call(D3DDevice_GetRenderTarget_hook, {device_, 1}), 0u);
  EXPECT_EQ(Call(D3DDevice_GetRenderTarget_hook, {0, 0}), 0u);
  EXPECT_EQ(Call(D3DDevice_GetFrontBuffer_hook, {0}), 0u);
  d().front_buffer = 0;
  EXPECT_EQ(Call(D3DDevice_GetFrontBuffer_hook, {device_}), 0u);
}

TEST_F(DeviceQueriesTest, ATargetPastTheFourIsRefusedAndTakesNoReference) {
  const uint32_t target = Resource(kSurfaceType);
  // With the same target in all four slots, an index that wrapped round to a valid slot would
  // return it and raise its count.
  for (be<uint32_t>& bound : d().render_targets) bound = target;
  for (uint32_t index : {4u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(index);
    // Cleared on each pass, so that exactly one warning is counted for each index.
    log().Clear();
    EXPECT_EQ(Call(D3DDevice_GetRenderTarget_hook, {device_, index}), 0u);
    EXPECT_EQ(Warnings("render target " + std::to_string(index) + " asked for"), 1u);
  }
  EXPECT_EQ(References(target), 1u);
}

// Every kind of binding, at its first and its last slot.
struct BindingRow {
  const char* binding;
  // Writes the field directly instead of going through a device setter, so no other part of the
  // record changes.
  std::function<void(GuestDeviceState&, uint32_t)> bind;
};

// The last slots, 3, 15 and 25, catch a search that stops one short of its array's end.
const BindingRow kBindings[] = {
    {"index buffer", [](GuestDeviceState& d, uint32_t r) { d.index_buffer = r; }},
    {"render target 0", [](GuestDeviceState& d, uint32_t r) { d.render_targets[0] = r; }},
    {"render target 3", [](GuestDeviceState& d, uint32_t r) { d.render_targets[3] = r; }},
    {"depth surface", [](GuestDeviceState& d, uint32_t r) { d.depth_surface = r; }},
    {"vertex stream 0", [](GuestDeviceState& d, uint32_t r) { d.vertex_buffers[0] = r; }},
    {"vertex stream 15", [](GuestDeviceState& d, uint32_t r) { d.vertex_buffers[15] = r; }},
    {"texture 0", [](GuestDeviceState& d, uint32_t r) { d.textures[0] = r; }},
    {"texture 25", [](GuestDeviceState& d, uint32_t r) { d.textures[25] = r; }},
};

TEST_F(DeviceQueriesTest, IsSetFindsTheResourceInEveryKindOfBinding) {
  const uint32_t resource = Resource(kTextureType);
  const uint32_t other = Resource(kTextureType);
  for (const BindingRow& row : kBindings) {
    SCOPED_TRACE(row.binding);
    // Wipes the previous row's binding, so the resource sits in only one place and a hit must come
    // from the kind under test.
    std::memset(d().Bytes(), 0, kDeviceRecordSize);
    EXPECT_EQ(Call(D3DResource_IsSet_hook, {resource, device_}), 0u);
    row.bind(d(), resource);
    EXPECT_EQ(Call(D3DResource_IsSet_hook, {resource, device_}), 1u);
    EXPECT_EQ(Call(D3DResource_IsSet_hook, {other, device_}), 0u);
    EXPECT_EQ(Call(D3DResource_IsSet_hook, {resource, 0}), 0u);
  }
}

TEST_F(DeviceQueriesTest, NoResourceIsNeverSetThoughEmptyBindingsHoldZero) {
  // Every binding is 0 here, so a plain comparison with resource 0 would match; the hook must
  // still answer 0.
  std::memset(d().Bytes(), 0, kDeviceRecordSize);
  EXPECT_EQ(Call(D3DResource_IsSet_hook, {0, device_}), 0u);
}

// Saves the shared library data before a test changes it, and fills a capability block with a
// pattern for comparing copies.
class CapabilitiesTest : public DeviceQueriesTest {
 protected:
  CapabilitiesTest() : saved_(GuestLibrary()) {
    block_ = Alloc(kCapabilitiesSize);
    // The pattern runs 1, 14, 27 and so on, modulo 256. Since 13 is odd, values repeat only every
    // 256 bytes, so a copy shifted by a few bytes does not match.
    for (uint32_t i = 0; i < kCapabilitiesSize; ++i) Poke<uint8_t>(block_ + i, static_cast<uint8_t>(i * 13 + 1));
  }
  // The library data outlives the test, but the block it may point to lies in this test's guest
  // memory.
  ~CapabilitiesTest() override { GuestLibrary() = saved_; }
  std::vector<uint8_t> Bytes(uint32_t record) {
    return std::vector<uint8_t>(GuestToHost(record), GuestToHost(record) + kCapabilitiesSize);
  }

  GuestLibraryData saved_;
  uint32_t block_ = 0;
};

TEST_F(CapabilitiesTest, TheLibraryQueryServesTheDevicesCapabilityBlock) {
  GuestLibrary().capabilities = block_;
  const uint32_t from_device = Alloc(kCapabilitiesSize);
  const uint32_t from_library = Alloc(kCapabilitiesSize);
  Call(D3DDevice_GetDeviceCaps_hook, {device_, from_device});
  // Must return 0 for success and fill the record with the same bytes as the device query.
  EXPECT_EQ(Call(Direct3D_GetDeviceCaps_hook, {0, 1, from_library}), 0u);
  EXPECT_EQ(Bytes(from_library), Bytes(block_));
  EXPECT_EQ(Bytes(from_library), Bytes(from_device));
}

// The two causes are tried apart: first a valid record with no block, then a block with no record.
// The snapshot taken beforehand shows that the first failure leaves the record's bytes alone.
TEST_F(CapabilitiesTest, WithoutABlockOrARecordTheQueryFailsAndWritesNothing) {
  const uint32_t record = Alloc(kCapabilitiesSize);
  const std::vector<uint8_t> before = Bytes(record);
  GuestLibrary().capabilities = 0;
  EXPECT_EQ(Call(Direct3D_GetDeviceCaps_hook, {0, 1, record}), kCapabilitiesUnavailable);
  EXPECT_EQ(Bytes(record), before);
  GuestLibrary().capabilities = block_;
  EXPECT_EQ(Call(Direct3D_GetDeviceCaps_hook, {0, 1, 0}), kCapabilitiesUnavailable);
}

}  // namespace
}  // namespace pavik::gpu
