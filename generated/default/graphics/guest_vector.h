#pragma once
// The guest library's vector (xrt/guestlib/containers/vector.h) as the
// image's code uses it: the in-line operations on the image's heap, and the
// library's growth called through the dispatcher.

#include "generated/default/crt_calls.h"
#include "xrt/guestlib/containers/vector.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

using xrt::containers::CheckedBack;
using xrt::containers::CheckedElement;
using xrt::containers::CheckVectorRange;
using xrt::containers::GuestVector;
using xrt::containers::VectorCount;

// Empty, with a new proxy (0 when it could not be allocated).
inline void ConstructVector(GuestContext& c, gp<GuestVector> vector) {
  xrt::containers::ConstructVector(c, kImageHeap, vector);
}
// Frees the storage and the proxy and leaves first, last and end 0.
inline void DestroyVector(GuestContext& c, gp<GuestVector> vector) {
  xrt::containers::DestroyVector(c, kImageHeap, vector);
}
// push_back of a word: in place while there is room, else the library
// grows the storage.
inline void PushBackWord(GuestContext& c, gp<GuestVector> vector, uint32_t value) {
  const uint32_t last = vector->last;
  if (last != vector->end.get()) {
    *gp<be<uint32_t>>(last) = value;
    vector->last = last + 4;
    return;
  }
  StackFrame frame(c.ctx, c.base, sizeof(uint32_t));
  const gp<be<uint32_t>> element = frame.Alloc<be<uint32_t>>();
  *element = value;
  c.Call(sym::std_vector_push_back, vector, element);
}

}  // namespace orvane::main_image
