#pragma once
// Little-endian fields of the game's data files, assembled byte by byte.

#include "generated/default/image.h"

namespace orvane::main_image {

// The unsigned value of `width` (0..8) bytes, byte 0 lowest.
inline uint64_t LoadLittleEndian(gp<uint8_t> at, uint32_t width) {
  uint64_t value = 0;
  for (uint32_t i = width; i-- > 0;) value = (value << 8) | *(at + int32_t(i));
  return value;
}

// A field of `width` bytes sign-extended from its top byte.
inline int64_t SignExtend(uint64_t value, uint32_t width) {
  if (width == 0 || width >= 8) return static_cast<int64_t>(value);
  const unsigned shift = 64 - 8 * width;
  return static_cast<int64_t>(value << shift) >> shift;
}

inline int64_t LoadLittleEndianSigned(gp<uint8_t> at, uint32_t width) {
  return SignExtend(LoadLittleEndian(at, width), width);
}

inline uint32_t ReadLittleEndian32(gp<uint8_t> at) {
  return static_cast<uint32_t>(LoadLittleEndian(at, 4));
}

}  // namespace orvane::main_image
