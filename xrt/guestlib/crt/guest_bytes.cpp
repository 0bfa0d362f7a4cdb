/*
 * Splits guest ranges into runs of contiguous host memory, so that copies, fills and narrow-text
 * scans can use memcpy, memset and memchr on each run. Moves and 16-bit units translate single
 * bytes where a run boundary could get in their way. Copies, fills and moves rely on the caller
 * having tested the range with InGuestSpace, while the text functions clamp their own length. Text
 * is read in two passes: first its length, then its characters.
 */
#include "xrt/guestlib/crt/guest_bytes.h"

#include <algorithm>
#include <cstring>

#include "xrt/guest/memory.h"

namespace xrt::crt {
namespace {

// Calls `visit(host, offset, length)` for the parts of [address, address +
// size) that are contiguous in host memory.
template <typename Visit>
void ForEachRun(uint8_t* base, uint32_t address, uint64_t size, Visit visit) {
  uint64_t offset = 0;
  while (offset < size) {
    // The sum is 64-bit and doesn't wrap. The range must end by kGuestSpaceEnd: at that address a
    // run has length 0 and the loop would stop advancing.
    const uint64_t at = address + offset;
    // A range of 0x30 bytes starting 0x10 below kUpperPhysicalView gives two runs: offset 0 with
    // length 0x10, then offset 0x10 with length 0x20.
    const uint64_t run_end =
        at < memory::kUpperPhysicalView ? memory::kUpperPhysicalView : kGuestSpaceEnd;
    const uint64_t length = std::min(size - offset, run_end - at);
    visit(memory::TranslateVirtual(base, static_cast<uint32_t>(at)), offset, length);
    offset += length;
  }
}

// A range that ends exactly at the view's start doesn't cross it.
bool CrossesUpperView(uint32_t address, uint64_t size) {
  return address < memory::kUpperPhysicalView && address + size > memory::kUpperPhysicalView;
}

}  // namespace

bool InGuestSpace(uint32_t address, uint64_t size) {
  return size == 0 || (address >= memory::kLowGuard && address + size <= kGuestSpaceEnd);
}

uint64_t RoomInGuestSpace(uint32_t address) {
  return address < memory::kLowGuard ? 0 : kGuestSpaceEnd - address;
}

void CopyToGuest(uint8_t* base, uint32_t address, const void* source, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(source);
  ForEachRun(base, address, size, [&](uint8_t* host, uint64_t offset, uint64_t length) {
    std::memcpy(host, bytes + offset, length);
  });
}

void FillGuest(uint8_t* base, uint32_t address, uint8_t value, size_t size) {
  ForEachRun(base, address, size,
             [&](uint8_t* host, uint64_t, uint64_t length) { std::memset(host, value, length); });
}

void MoveGuest(uint8_t* base, uint32_t destination, uint32_t source, size_t size) {
  // Two overlapping ranges that both stay uncrossed lie on the same side of the view, so their
  // host ranges overlap the same way and memmove picks the right direction.
  if (!CrossesUpperView(destination, size) && !CrossesUpperView(source, size)) {
    std::memmove(memory::TranslateVirtual(base, destination),
                 memory::TranslateVirtual(base, source), size);
    return;
  }
  // Split host mappings: byte by byte, in the direction that never reads a
  // byte already overwritten.
  auto at = [base](uint64_t address) {
    return memory::TranslateVirtual(base, static_cast<uint32_t>(address));
  };
  if (destination < source) {
    for (uint64_t i = 0; i < size; ++i) *at(destination + i) = *at(source + i);
  } else {
    for (uint64_t i = size; i-- > 0;) *at(destination + i) = *at(source + i);
  }
}

// The bytes are translated separately because a unit can straddle the view. The caller ensures
// room for the second byte, since address + 1 wraps to 0 after 0xFFFFFFFF.
uint16_t LoadUnit(uint8_t* base, uint32_t address) {
  return static_cast<uint16_t>(*memory::TranslateVirtual(base, address) << 8 |
                               *memory::TranslateVirtual(base, address + 1));
}

std::optional<uint64_t> GuestStringLength(uint8_t* base, uint32_t address, uint64_t limit) {
  if (address < memory::kLowGuard) return std::nullopt;
  // An unterminated text near the end of the guest space thus gets the remaining room as its
  // length, which can be below `limit`.
  const uint64_t size = std::min(limit, RoomInGuestSpace(address));
  std::optional<uint64_t> found;
  ForEachRun(base, address, size, [&](uint8_t* host, uint64_t offset, uint64_t length) {
    // ForEachRun can't be stopped early; without this test a zero in a later run would replace the
    // first one found.
    if (found) return;
    if (const void* zero = std::memchr(host, 0, length)) {
      found = offset + static_cast<uint64_t>(static_cast<const uint8_t*>(zero) - host);
    }
  });
  return found ? *found : size;
}

std::optional<uint64_t> GuestWideStringLength(uint8_t* base, uint32_t address, uint64_t limit) {
  if (address < memory::kLowGuard) return std::nullopt;
  // Halving rounds down, so 5 bytes of room allow 2 whole units.
  const uint64_t size = std::min(limit, RoomInGuestSpace(address) / 2);
  for (uint64_t i = 0; i < size; ++i) {
    if (LoadUnit(base, static_cast<uint32_t>(address + 2 * i)) == 0) return i;
  }
  return size;
}

std::optional<std::string> ReadGuestString(uint8_t* base, uint32_t address, uint64_t limit) {
  const std::optional<uint64_t> length = GuestStringLength(base, address, limit);
  if (!length) return std::nullopt;
  std::string text(*length, '\0');
  ForEachRun(base, address, *length, [&](uint8_t* host, uint64_t offset, uint64_t size) {
    std::memcpy(text.data() + offset, host, size);
  });
  return text;
}

std::optional<std::u16string> ReadGuestWideString(uint8_t* base, uint32_t address, uint64_t limit) {
  const std::optional<uint64_t> length = GuestWideStringLength(base, address, limit);
  if (!length) return std::nullopt;
  std::u16string text(*length, u'\0');
  for (uint64_t i = 0; i < *length; ++i) {
    text[i] = static_cast<char16_t>(LoadUnit(base, static_cast<uint32_t>(address + 2 * i)));
  }
  return text;
}

}  // namespace xrt::crt
