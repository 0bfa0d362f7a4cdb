// The record exchange buffer's halfword copies: game code moves records into
// and out of the 512-byte buffer by halfword index.

#include <algorithm>
#include <cstring>

#include "generated/module/module_image.h"

namespace orvane::module {
namespace {

constexpr uint32_t kExchangeBufferBytes = 512;
constexpr uint32_t kExchangeHalfwords = kExchangeBufferBytes / 2;

// Halfwords of a copy that lie inside the exchange buffer: its callers keep
// within its 256 halfwords, and a copy that would run past the end stops
// there instead of overrunning the module data behind it.
uint32_t HalfwordsInBuffer(uint32_t first, uint32_t count) {
  return first >= kExchangeHalfwords ? 0 : std::min(count, kExchangeHalfwords - first);
}

uint32_t ExchangeAddress(const GuestContext& c, uint32_t first) {
  return c.Address(sym::RecordExchangeBuffer) + first * 2;
}

uint32_t CopyIntoExchangeBuffer(GuestContext& c, uint32_t source, uint32_t index, uint32_t bytes) {
  const uint32_t first = index & 0xFF;
  const uint32_t count = (bytes / 2) & 0x7FFF;
  const uint32_t copied = HalfwordsInBuffer(first, count);
  if (copied) std::memmove(HostOf(ExchangeAddress(c, first)), HostOf(source), copied * 2);
  // The caller reads on from where the whole count would have ended.
  return source + count * 2;
}

uint32_t CopyFromExchangeBuffer(GuestContext& c, uint32_t destination, uint32_t index,
                                uint32_t bytes) {
  const uint32_t first = index & 0xFF;
  const uint32_t copied = HalfwordsInBuffer(first, (bytes / 2) & 0x7FFF);
  if (copied) std::memmove(HostOf(destination), HostOf(ExchangeAddress(c, first)), copied * 2);
  return 1;
}

void ClearExchangeBuffer(GuestContext& c) {
  std::memset(HostOf(c.Address(sym::RecordExchangeBuffer)), 0, kExchangeBufferBytes);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::CopyIntoExchangeBuffer, CopyIntoExchangeBuffer);
XRT_GUEST_ROUTINE(sym::CopyFromExchangeBuffer, CopyFromExchangeBuffer);
XRT_GUEST_ROUTINE(sym::ClearExchangeBuffer, ClearExchangeBuffer);

}  // namespace orvane::module
