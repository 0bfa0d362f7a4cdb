/*
 * Checks whole ranges before touching a byte, then leaves the work to MoveGuest or FillGuest,
 * which don't check again. memcpy, memmove and memset return the destination even when they
 * refuse, so the log is the only sign of it; memmove_s reports a code instead.
 */
#include "xrt/guestlib/crt/memory_routines.h"

#include <string_view>

#include "xrt/base/logging.h"
#include "xrt/guestlib/crt/common.h"
#include "xrt/guestlib/crt/guest_bytes.h"

namespace xrt::crt {
namespace {

// Both ranges must pass, so a bad source leaves the destination whole rather than partly written.
// A count of 0 passes with any addresses.
bool CanMove(std::string_view routine, uint32_t destination, uint32_t source, uint32_t count) {
  if (InGuestSpace(destination, count) && InGuestSpace(source, count)) return true;
  XRT_LOG_ERROR(CrtLog(),
                "{} of {} bytes from {:08X} to {:08X} reaches outside guest memory; not done",
                routine, count, source, destination);
  return false;
}

}  // namespace

gp<void> Memcpy(GuestContext& c, gp<void> destination, gp<void> source, uint32_t count) {
  if (CanMove("memcpy", destination.address(), source.address(), count)) {
    MoveGuest(c.base, destination.address(), source.address(), count);
  }
  return destination;
}

gp<void> Memmove(GuestContext& c, gp<void> destination, gp<void> source, uint32_t count) {
  if (CanMove("memmove", destination.address(), source.address(), count)) {
    MoveGuest(c.base, destination.address(), source.address(), count);
  }
  return destination;
}

gp<void> Memset(GuestContext& c, gp<void> destination, int32_t value, uint32_t count) {
  if (InGuestSpace(destination.address(), count)) {
    // Values -1 and 0x1FF both fill with 0xFF.
    FillGuest(c.base, destination.address(), static_cast<uint8_t>(value), count);
  } else {
    XRT_LOG_ERROR(CrtLog(), "memset of {} bytes at {:08X} reaches outside guest memory; not done",
                  count, destination.address());
  }
  return destination;
}

int32_t MemmoveS(GuestContext& c, gp<void> destination, uint32_t destination_size, gp<void> source,
                 uint32_t count) {
  // Tested before the pointers, so null pointers with a zero count succeed without a warning.
  if (count == 0) return 0;
  if (!destination || !source) {
    XRT_LOG_WARN(CrtLog(), "memmove_s of {} bytes with a null {}", count,
                 destination ? "source" : "destination");
    return kEinval;
  }
  if (destination_size < count) {
    XRT_LOG_WARN(CrtLog(), "memmove_s of {} bytes into a {}-byte destination at {:08X}", count,
                 destination_size, destination.address());
    return kErange;
  }
  // Non-null pointers can still lie in the null guard or run past the guest space.
  if (!CanMove("memmove_s", destination.address(), source.address(), count)) return kEinval;
  MoveGuest(c.base, destination.address(), source.address(), count);
  return 0;
}

}  // namespace xrt::crt
