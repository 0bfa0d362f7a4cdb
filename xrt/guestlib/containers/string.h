#pragma once
// The guest library's strings, 28 bytes: an allocator word, 16 bytes that
// hold the text while it fits (15 characters or 7 wide units and the
// terminator) and else the heap text's address in their first word, the
// size and the capacity in characters. The text is always terminated; the
// heap text is freed when the capacity is above the inline one.
//
// The library's members are below as bodies on guest memory (registration.h
// puts them at an image's names for them); the inline operations are what
// the game's compiler expanded into its own routines.

#include <cstdint>

#include "xrt/guestlib/containers/checked_iterator.h"
#include "xrt/guestlib/containers/heap.h"
#include "xrt/guestlib/containers/vector.h"
#include "xrt/kit/args.h"
#include "xrt/kit/be.h"
#include "xrt/kit/guest_ptr.h"
#include "xrt/kit/layout.h"

namespace xrt::containers {

using kit::be;
using kit::gp;

struct GuestString {
  be<uint32_t> allocator;
  uint8_t buffer[16];  // the text, or the heap text's address in its first word
  be<uint32_t> size;
  be<uint32_t> capacity;
};
XRT_CHECK_OFFSET(GuestString, buffer, 4);
XRT_CHECK_OFFSET(GuestString, size, 20);
XRT_CHECK_OFFSET(GuestString, capacity, 24);
XRT_CHECK_SIZE(GuestString, 28);

inline constexpr uint32_t kInlineCapacity = 15;
inline constexpr uint32_t kInlineWideCapacity = 7;
// The position a failed search gives.
inline constexpr uint32_t kNoPosition = 0xFFFFFFFF;

// ---- In line ----------------------------------------------------------

// Address of a narrow string's text; of a wide string's units.
uint32_t TextOf(gp<GuestString> s);
uint32_t WideTextOf(gp<GuestString> s);
// Empty: size 0, inline capacity, a terminating zero first.
void MakeEmpty(gp<GuestString> s);
void MakeEmptyWide(gp<GuestString> s);
// Frees the heap text, if any, and leaves the string empty: what every
// string passed by value gets from its callee.
void ReleaseString(GuestContext& c, const Heap& heap, gp<GuestString> s);
void ReleaseWideString(GuestContext& c, const Heap& heap, gp<GuestString> s);

// ---- The library's members --------------------------------------------
// A result too long for a string raises the length error, a position past
// the end the range error (library_errors.h). When the heap has no room for
// a longer text the string is left as it was. (A namespace of their own, so
// that an image's in-line calls of the same members by the same names stay
// apart from them.)

namespace members {

// The constructor from a zero-terminated text.
gp<GuestString> ConstructString(GuestContext& c, gp<GuestString> s, uint32_t text);
// assign and append of `count` characters at `text` (which may lie in the
// string itself).
gp<GuestString> AssignChars(GuestContext& c, gp<GuestString> s, uint32_t text, uint32_t count);
gp<GuestString> AppendChars(GuestContext& c, gp<GuestString> s, uint32_t text, uint32_t count);
// assign of up to `count` characters of `from` from `position` on.
gp<GuestString> AssignPart(GuestContext& c, gp<GuestString> s, gp<GuestString> from, uint32_t position,
                           uint32_t count);
// push_back of one character.
void PushBackChar(GuestContext& c, gp<GuestString> s, uint8_t character);
// The first position from `position` on where the `count` characters at
// `text` stand, or kNoPosition.
uint32_t FindChars(GuestContext& c, gp<GuestString> s, uint32_t text, uint32_t position, uint32_t count);
// replace of up to `replaced` characters from `position` on by the `count`
// characters at `text`.
gp<GuestString> ReplaceChars(GuestContext& c, gp<GuestString> s, uint32_t position, uint32_t replaced,
                             uint32_t text, uint32_t count);
// compare of the first min(size, count) characters with at most `length`
// characters at `text`, then of the lengths: below 0, 0 or above 0.
int32_t CompareChars(GuestContext& c, gp<GuestString> s, uint32_t count, uint32_t text, uint32_t length);
// 1 when the string is the whole zero-terminated text, else 0.
uint32_t EqualsText(GuestContext& c, gp<GuestString> s, uint32_t text);
// _Tidy: the heap text freed, the string empty.
void TidyString(GuestContext& c, gp<GuestString> s);
// begin and end as checked iterators (owner: the string).
void StringBegin(GuestContext& c, kit::Hidden<GuestIterator> result, gp<GuestString> s);
void StringEnd(GuestContext& c, kit::Hidden<GuestIterator> result, gp<GuestString> s);

// The wide string's assign of `count` units at `units`, assign of a part of
// another wide string, and erase of up to `count` units from `position` on.
gp<GuestString> AssignWideUnits(GuestContext& c, gp<GuestString> s, uint32_t units, uint32_t count);
gp<GuestString> AssignWidePart(GuestContext& c, gp<GuestString> s, gp<GuestString> from, uint32_t position,
                               uint32_t count);
gp<GuestString> EraseWide(GuestContext& c, gp<GuestString> s, uint32_t position, uint32_t count);

// A vector of strings (vector.h): reserve, and the destruction of the
// strings in [first, last).
void ReserveStrings(GuestContext& c, gp<GuestVector> strings, uint32_t capacity);
void DestroyStrings(GuestContext& c, uint32_t first, uint32_t last);

}  // namespace members

}  // namespace xrt::containers
