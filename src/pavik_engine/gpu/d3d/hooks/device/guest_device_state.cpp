/*
 * Floats share the record's word accessors: only the bits are reinterpreted, so NaN payloads and
 * signed zeros survive.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"

#include <bit>


namespace pavik::gpu {

float GuestDeviceState::Float(uint32_t offset) const { return std::bit_cast<float>(Word(offset)); }

void GuestDeviceState::SetFloat(uint32_t offset, float value) {
  SetWord(offset, std::bit_cast<uint32_t>(value));
}

}  // namespace pavik::gpu
