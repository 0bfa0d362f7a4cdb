#pragma once
// The guest C runtime as the image's routines reach it: through the
// dispatcher at the runtime's symbols.

#include "generated/default/image.h"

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

// The trap the runtime's checked iterators raise for an iterator outside its
// container.
inline constexpr uint16_t kIteratorTrap = 22;

}  // namespace orvane::main_image
