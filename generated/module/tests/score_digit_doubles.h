#pragma once
// Doubles of the digit routines the decimal scores are built on. No library
// builds them, so the tests stand in for them as host code over guest
// memory: a number is eleven digit bytes with the units first; an addition
// carries 0 or 1 from digit to digit and drops a carry out of the top digit;
// a comparison runs from the top digit down and the first difference
// decides (-1, 0 or 1); a 64-bit number is written as its eleven lowest
// digits.

#include <cstdint>

#include "generated/module/players/player_record.h"
#include "xrt/guest/memory_access.h"
#include "xrt/testkit/guest_fixture.h"

namespace orvane::module {

// AddScoreDigits(number, value).
inline xrt::testkit::TestRoutine AddScoreDigitsDouble() {
  return [](PPCContext& c, uint8_t* base) {
    const auto number = static_cast<uint32_t>(c.r3);
    uint32_t value = static_cast<uint32_t>(c.r4);
    uint32_t carry = 0;
    for (uint32_t k = 0; k < kScoreDigits; ++k, value /= 10) {
      const uint32_t sum = xrt::LoadBE<uint8_t>(base, number + k) + value % 10 + carry;
      carry = sum >= 10 ? 1 : 0;
      xrt::StoreBE<uint8_t>(base, number + k, static_cast<uint8_t>(sum - 10 * carry));
    }
  };
}

// CompareScoreDigits(a, b).
inline xrt::testkit::TestRoutine CompareScoreDigitsDouble() {
  return [](PPCContext& c, uint8_t* base) {
    const auto a = static_cast<uint32_t>(c.r3), b = static_cast<uint32_t>(c.r4);
    int32_t order = 0;
    for (uint32_t k = kScoreDigits; k-- > 0 && order == 0;) {
      const uint8_t x = xrt::LoadBE<uint8_t>(base, a + k), y = xrt::LoadBE<uint8_t>(base, b + k);
      if (x != y) order = x < y ? -1 : 1;
    }
    c.r3 = static_cast<uint32_t>(order);
  };
}

// WideScoreToDigits(destination, value).
inline xrt::testkit::TestRoutine WideScoreToDigitsDouble() {
  return [](PPCContext& c, uint8_t* base) {
    const auto destination = static_cast<uint32_t>(c.r3);
    uint64_t value = c.r4;
    for (uint32_t k = 0; k < kScoreDigits; ++k, value /= 10) {
      xrt::StoreBE<uint8_t>(base, destination + k, static_cast<uint8_t>(value % 10));
    }
  };
}

}  // namespace orvane::module
