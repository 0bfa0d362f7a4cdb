#pragma once
// The guest C runtime as the image's routines reach it: through the
// dispatcher at the runtime's symbols.

#include "generated/default/image.h"
#include "xrt/guestlib/containers/heap.h"

namespace orvane::main_image {

// operator new: a zeroed block, or 0 when the guest heap has no room.
template <typename T = void>
gp<T> GuestNew(GuestContext& c, uint32_t size) {
  return gp<T>(c.Call<uint32_t>(sym::operator_new, size));
}
// operator delete; 0 is a no-op.
inline void GuestDelete(GuestContext& c, uint32_t block) { c.Call(sym::operator_delete, block); }

// operator new[] and operator delete[].
template <typename T = void>
gp<T> GuestNewArray(GuestContext& c, uint32_t size) {
  return gp<T>(c.Call<uint32_t>(sym::operator_new__, size));
}
inline void GuestDeleteArray(GuestContext& c, uint32_t block) {
  c.Call(sym::operator_delete__, block);
}

// The heap of the image's in-line container code (the guest library's
// containers, xrt/guestlib/containers): its operator new and delete.
inline uint32_t NewBlock(GuestContext& c, uint32_t size) { return GuestNew(c, size).address(); }
inline constexpr xrt::containers::Heap kImageHeap{&NewBlock, &GuestDelete};

}  // namespace orvane::main_image
