#pragma once
// The guest memory of a benchmark with one device record in it, made once
// per process.

#include <cstdint>

#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"
#include "xrt/guest/memory.h"

namespace pavik::gpu::bench {

struct GuestDeviceSpace {
  xrt::memory::Memory memory;
  uint32_t device = 0;
  GuestDeviceSpace() {
    memory.Initialize();
    xrt::memory::SetActiveMemory(&memory);
    device = records::AllocPhysicalBlock(kDeviceRecordSize);
  }
  GuestDeviceState& d() { return *GuestDeviceRef::FromGuest(device).host; }
};

inline GuestDeviceSpace& TheSpace() {
  static GuestDeviceSpace space;
  return space;
}

}  // namespace pavik::gpu::bench
