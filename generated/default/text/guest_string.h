#pragma once
// The guest standard library's strings: 28 bytes, the text inline while the
// capacity is below 16 bytes (8 units for wide strings), else on the heap.
// Assignments go to the library's own members through the dispatcher; the
// release that every by-value argument gets is written here.

#include "generated/default/image.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

struct GuestString {
  be<uint32_t> allocator;
  uint8_t buffer[16];  // the text, or the heap pointer in its first word
  be<uint32_t> size;
  be<uint32_t> capacity;
};
XRT_CHECK_OFFSET(GuestString, buffer, 4);
XRT_CHECK_OFFSET(GuestString, size, 20);
XRT_CHECK_OFFSET(GuestString, capacity, 24);
XRT_CHECK_SIZE(GuestString, 28);

inline constexpr uint32_t kInlineCapacity = 15;
inline constexpr uint32_t kInlineWideCapacity = 7;

// Address of a narrow string's text.
uint32_t TextOf(gp<GuestString> s);
// Address of a wide string's units.
uint32_t WideTextOf(gp<GuestString> s);

// Empty: size 0, inline capacity, a terminating zero first.
void MakeEmpty(gp<GuestString> s);
void MakeEmptyWide(gp<GuestString> s);
// Frees the heap text, if any, and leaves the string empty.
void ReleaseString(GuestContext& c, gp<GuestString> s);
void ReleaseWideString(GuestContext& c, gp<GuestString> s);

// The library's assign of `count` characters from `text`.
void AssignChars(GuestContext& c, gp<GuestString> s, uint32_t text, uint32_t count);
// A whole copy of another string.
void AssignString(GuestContext& c, gp<GuestString> s, gp<GuestString> from);
// The library's wide assign of `count` units from `units`.
void AssignWideUnits(GuestContext& c, gp<GuestString> s, uint32_t units, uint32_t count);

}  // namespace orvane::main_image
