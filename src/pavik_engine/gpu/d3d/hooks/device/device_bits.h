#pragma once
// Bit-field helpers of the device setters (bit 0 is the lowest bit of the
// big-endian value) and the dirty sets they share.

#include <cstdint>

#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"

namespace pavik::gpu::device_bits {

constexpr uint64_t Bit(unsigned bit) { return uint64_t{1} << bit; }
constexpr uint64_t Bits(unsigned low, unsigned high) {
  return (high >= 63 ? ~uint64_t{0} : (uint64_t{1} << (high + 1)) - 1) & ~(Bit(low) - 1);
}

// `word` with bits low..high replaced by the low bits of `value`.
constexpr uint32_t WithField(uint32_t word, unsigned low, unsigned high, uint32_t value) {
  const uint32_t mask = static_cast<uint32_t>(Bits(low, high));
  return (word & ~mask) | ((value << low) & mask);
}
constexpr uint32_t Field(uint32_t word, unsigned low, unsigned high) {
  return (word & static_cast<uint32_t>(Bits(low, high))) >> low;
}

inline void SetField(GuestDeviceState& d, uint32_t offset, unsigned low, unsigned high,
                     uint32_t value) {
  d.SetWord(offset, WithField(d.Word(offset), low, high, value));
}
inline void MarkDirty(GuestDeviceState& d, unsigned mask, uint64_t bits) { d.dirty[mask] |= bits; }

// What the shader-state set marks in dirty masks 2, 3 and 4.
inline constexpr uint64_t kShaderStateMask2 = Bit(3) | Bit(5) | Bit(6) | Bit(7) | Bit(8) |
                                              Bit(11) | Bit(19) | Bit(20) | Bit(37) | Bit(39) |
                                              Bit(40) | Bit(41) | Bit(44);
inline constexpr uint64_t kShaderStateMask3 = Bit(31) | Bit(35) | Bit(54);
inline constexpr uint64_t kShaderStateMask4 = Bit(19) | Bit(35);

}  // namespace pavik::gpu::device_bits
