#pragma once
// The big-endian words of a captured device image, as tests write them.

#include <cstdint>
#include <cstring>

namespace pavik::gpu::testing_support {

inline void PutImageWord(uint8_t* image, uint32_t offset, uint32_t value) {
  const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  std::memcpy(image + offset, bytes, 4);
}

inline void PutImageFloat(uint8_t* image, uint32_t offset, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  PutImageWord(image, offset, bits);
}

}  // namespace pavik::gpu::testing_support
