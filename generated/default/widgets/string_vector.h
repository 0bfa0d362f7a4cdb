#pragma once
// The guest library's vector of 28-byte strings.

#include "generated/default/graphics/guest_vector.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

// None while the range runs backwards.
inline uint32_t StringCount(gp<GuestVector> strings) { return VectorCount(strings, sizeof(GuestString)); }
inline gp<GuestString> StringAt(gp<GuestVector> strings, uint32_t index) {
  return gp<GuestString>(strings->first.get()) + static_cast<int32_t>(index);
}

// A copy with its own proxy and storage for the source's strings.
gp<GuestVector> CopyStringVector(GuestContext& c, gp<GuestVector> copy, gp<GuestVector> source);
// Releases every string, the storage and the proxy.
void DestroyStringVector(GuestContext& c, gp<GuestVector> strings);

}  // namespace orvane::main_image
