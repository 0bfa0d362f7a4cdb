#pragma once
// Big-endian fields of the image file. Callers check the bounds first.

#include <cstdint>
#include <cstring>

#include "xrt/guest/memory_access.h"

namespace xrt::loader {

inline uint32_t ReadBe32(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, sizeof(value));
  return ByteSwap(value);
}

inline uint16_t ReadBe16(const uint8_t* p) {
  uint16_t value;
  std::memcpy(&value, p, sizeof(value));
  return ByteSwap(value);
}

}  // namespace xrt::loader
