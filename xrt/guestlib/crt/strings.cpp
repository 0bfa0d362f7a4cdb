/*
 * Measures and compares guest texts, with the end of the guest space as the limit. Strlen and
 * Wcslen leave the scan to shared helpers and turn a missing result into 0, while Wcscmp bounds
 * its own loop.
 */
#include "xrt/guestlib/crt/strings.h"

#include <algorithm>

#include "xrt/base/logging.h"
#include "xrt/guestlib/crt/common.h"
#include "xrt/guestlib/crt/guest_bytes.h"

namespace xrt::crt {

uint32_t Strlen(GuestContext& c, gp<char> text) {
  const auto length = GuestStringLength(c.base, text.address(), kGuestSpaceEnd);
  if (!length) {
    XRT_LOG_ERROR(CrtLog(), "strlen of an unreadable text at {:08X}", text.address());
    return 0;
  }
  return static_cast<uint32_t>(*length);
}

uint32_t Wcslen(GuestContext& c, gp<WideChar> text) {
  const auto length = GuestWideStringLength(c.base, text.address(), kGuestSpaceEnd);
  if (!length) {
    XRT_LOG_ERROR(CrtLog(), "wcslen of an unreadable text at {:08X}", text.address());
    return 0;
  }
  return static_cast<uint32_t>(*length);
}

int32_t Wcscmp(GuestContext& c, gp<WideChar> left, gp<WideChar> right) {
  const uint32_t a = left.address();
  const uint32_t b = right.address();
  // Whole units that both texts have room for, so neither read leaves the guest space: 7 bytes of
  // room against 100 gives 3 units.
  const uint64_t units = std::min(RoomInGuestSpace(a), RoomInGuestSpace(b)) / 2;
  if (units == 0) {
    XRT_LOG_ERROR(CrtLog(), "wcscmp of unreadable texts at {:08X} and {:08X}", a, b);
    return 0;
  }
  for (uint64_t i = 0; i < units; ++i) {
    const uint16_t x = LoadUnit(c.base, static_cast<uint32_t>(a + 2 * i));
    const uint16_t y = LoadUnit(c.base, static_cast<uint32_t>(b + 2 * i));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  // No difference and no terminator within the shared room counts as equal.
  return 0;
}

}  // namespace xrt::crt
