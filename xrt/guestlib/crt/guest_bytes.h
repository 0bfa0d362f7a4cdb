#pragma once
// Byte-level access to guest memory for the C runtime's routines: ranges are
// checked against the guest space before they are touched, and a range that
// runs into the upper physical view (whose host memory lies one page further
// on) is split where the host mapping jumps.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace xrt::crt {

// First address past the guest space.
inline constexpr uint64_t kGuestSpaceEnd = 0x100000000ull;

// True when [address, address + size) can be reached: above the null guard
// and not past the end of the guest space. An empty range always can.
bool InGuestSpace(uint32_t address, uint64_t size);

// Room from `address` to the end of the guest space, 0 below the null guard.
uint64_t RoomInGuestSpace(uint32_t address);

// Copies, fills and moves. Ranges must be InGuestSpace. MoveGuest handles
// overlapping ranges as memmove does.
void CopyToGuest(uint8_t* base, uint32_t address, const void* source, size_t size);
void FillGuest(uint8_t* base, uint32_t address, uint8_t value, size_t size);
void MoveGuest(uint8_t* base, uint32_t destination, uint32_t source, size_t size);

// Big-endian 16-bit unit at `address` (any alignment).
uint16_t LoadUnit(uint8_t* base, uint32_t address);

// Number of characters of the zero-terminated text at `address`, looking at
// no more than `limit` characters (the result is `limit` when no terminator
// came first). Null when the text can't be read at all.
std::optional<uint64_t> GuestStringLength(uint8_t* base, uint32_t address, uint64_t limit);
// The same for a text of big-endian 16-bit units, counted in units.
std::optional<uint64_t> GuestWideStringLength(uint8_t* base, uint32_t address, uint64_t limit);

// The text itself, at most `limit` characters.
std::optional<std::string> ReadGuestString(uint8_t* base, uint32_t address, uint64_t limit);
std::optional<std::u16string> ReadGuestWideString(uint8_t* base, uint32_t address, uint64_t limit);

}  // namespace xrt::crt
