#pragma once
// The deleting destructor that every task class has in its first virtual
// slot: the class's destructor body runs the chain down to the base, then
// the storage is freed when bit 0 of the flags is set (other bits are
// ignored). Destructor bodies themselves never free the storage.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/task_list.h"

namespace orvane::main_image {

template <typename Body>
struct DestroyedBy;
template <typename T>
struct DestroyedBy<void (*)(GuestContext&, gp<T>)> {
  using Object = T;
};

template <auto Body, typename T = typename DestroyedBy<decltype(Body)>::Object>
gp<T> DeleteWithBody(GuestContext& c, gp<T> object, uint32_t flags) {
  Body(c, object);
  if (flags & kDeleteObject) GuestDelete(c, object.address());
  return object;
}

}  // namespace orvane::main_image
