#pragma once
// The guest library's strings (xrt/guestlib/containers/string.h) as the
// image's code uses them: the in-line operations on the image's heap, and
// the library's members called through the dispatcher at their symbols.

#include <cstring>

#include "generated/default/crt_calls.h"
#include "xrt/guestlib/containers/string.h"

namespace orvane::main_image {

using xrt::containers::GuestString;
using xrt::containers::kInlineCapacity;
using xrt::containers::kInlineWideCapacity;
using xrt::containers::MakeEmpty;
using xrt::containers::MakeEmptyWide;
using xrt::containers::TextOf;
using xrt::containers::WideTextOf;

// Frees the heap text, if any, and leaves the string empty.
inline void ReleaseString(GuestContext& c, gp<GuestString> s) { xrt::containers::ReleaseString(c, kImageHeap, s); }
inline void ReleaseWideString(GuestContext& c, gp<GuestString> s) {
  xrt::containers::ReleaseWideString(c, kImageHeap, s);
}

// The library's assign of `count` characters from `text`.
inline void AssignChars(GuestContext& c, gp<GuestString> s, uint32_t text, uint32_t count) {
  c.Call(sym::std_string_assign_chars, s, text, count);
}
// The library's assign of a zero-terminated text.
inline void AssignText(GuestContext& c, gp<GuestString> s, uint32_t text) {
  AssignChars(c, s, text, uint32_t(std::strlen(reinterpret_cast<const char*>(HostOf(text)))));
}
// The string of a packed tree's string pool whose index a node holds.
inline void AssignTreeString(GuestContext& c, gp<GuestString> s, uint32_t tree, uint32_t node) {
  const uint32_t index = c.Call<uint32_t>(sym::PackedTree_ReadIntB, node);
  AssignText(c, s, c.Call<uint32_t>(sym::PackedTree_GetString, tree, index));
}
// A whole copy of another string.
inline void AssignString(GuestContext& c, gp<GuestString> s, gp<GuestString> from) {
  AssignChars(c, s, TextOf(from), from->size);
}
// The library's wide assign of `count` units from `units`.
inline void AssignWideUnits(GuestContext& c, gp<GuestString> s, uint32_t units, uint32_t count) {
  c.Call(sym::std_wstring_assign_chars, s, units, count);
}

}  // namespace orvane::main_image
