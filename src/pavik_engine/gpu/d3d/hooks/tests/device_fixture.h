#pragma once
// A zeroed guest device record in guest physical memory, with guest objects
// (surfaces, textures, buffers) to bind to it.

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "src/pavik_engine/gpu/d3d/hooks/device/draw_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"
#include "xrt/testkit/guest_fixture.h"

namespace pavik::gpu::testing_support {

// Zeroes `state` and gives it what the state setter rows read: a depth
// surface, blending on, a saved blend state, and at `sampler` a texture with
// its levels and a saved anisotropy.
inline void PrepareForStateRows(GuestDeviceState& state, uint32_t depth_surface, uint32_t texture, uint32_t sampler) {
  std::memset(state.Bytes(), 0, kDeviceRecordSize);
  state.depth_surface = depth_surface;
  state.blend_flags = 0x80000000;
  state.saved_blend_control = 0x00020004;
  state.textures[sampler] = texture;
  state.saved_anisotropy[sampler] = 8;
  state.fetch_constants[sampler][4] = (1u << 10) | (9u << 6);
  state.SetWord(10568, 0x10007);
}

class DeviceTest : public xrt::testkit::GuestTest {
 protected:
  DeviceTest() {
    // The record heap and an earlier test's device's vertex area at this
    // address lay in that test's guest memory.
    records::ForgetHeap();
    device_ = records::AllocPhysicalBlock(kDeviceRecordSize);
    ref_ = GuestDeviceRef::FromGuest(device_);
    ForgetVertexArea(device_);
  }

  GuestDeviceState& d() { return *ref_.host; }
  // A guest object of `size` bytes with the given words at byte offsets.
  uint32_t Object(std::initializer_list<std::pair<uint32_t, uint32_t>> words, uint32_t size = 64) {
    const uint32_t object = Alloc(size);
    for (const auto& [offset, value] : words) Poke<uint32_t>(object + offset, value);
    return object;
  }
  static uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }
  // Offsets of the record whose bytes differ from `before`.
  bool OnlyChanged(const uint8_t* before, std::initializer_list<std::pair<uint32_t, uint32_t>> spans) {
    const uint8_t* now = d().Bytes();
    for (uint32_t i = 0; i < kDeviceRecordSize; ++i) {
      bool allowed = false;
      for (const auto& [offset, size] : spans) allowed |= i >= offset && i < offset + size;
      if (!allowed && now[i] != before[i]) {
        ADD_FAILURE() << "byte " << i << " of the record changed";
        return false;
      }
    }
    return true;
  }

  uint32_t device_ = 0;
  GuestDeviceRef ref_;
};

}  // namespace pavik::gpu::testing_support
