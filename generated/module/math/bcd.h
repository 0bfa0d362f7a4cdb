#pragma once
// Binary-coded decimal bytes: the console's clock keeps its date and time
// fields as two decimal digits in the two halves of a byte.

#include <cstdint>

namespace orvane::module {

// The low byte of `value` as two decimal digits; 100 and more carry into
// the high digit past 9 and wrap at the byte (160 gives 0x00).
inline constexpr uint8_t BcdByte(uint32_t value) {
  const uint32_t v = value & 0xFF;
  return static_cast<uint8_t>((v / 10) * 16 + v % 10);
}

inline constexpr uint32_t FromBcdByte(uint8_t bcd) { return 10u * (bcd >> 4) + (bcd & 15u); }

static_assert(BcdByte(59) == 0x59 && BcdByte(160) == 0x00 && FromBcdByte(0x59) == 59);

}  // namespace orvane::module
