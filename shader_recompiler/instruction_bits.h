// Fields of the microcode's instruction words, shared by the ALU and fetch
// translators.
#pragma once

#include <cstdint>

namespace orvane::shader_recompiler {

// Register components in swizzle order.
inline constexpr const char* kComponents = "xyzw";

inline uint32_t Bits(uint32_t word, uint32_t first, uint32_t count) {
  return (word >> first) & ((1u << count) - 1);
}
inline bool Bit(uint32_t word, uint32_t bit) { return (word >> bit) & 1; }
inline int32_t SignedBits(uint32_t word, uint32_t first, uint32_t count) {
  const uint32_t value = Bits(word, first, count);
  return static_cast<int32_t>(value << (32 - count)) >> (32 - count);
}

}  // namespace orvane::shader_recompiler
