/*
 * Sets up, frees and appends to a vector of 32-bit words in guest memory, tracked by the addresses
 * first, last and end.
 */
#include "generated/default/graphics/guest_vector.h"

#include "generated/default/crt_calls.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

void ConstructVector(GuestContext& c, gp<GuestVector> vector) {
  const gp<be<uint32_t>> proxy = GuestNew<be<uint32_t>>(c, 4);
  // The proxy points back at its vector; if its allocation fails, the vector stores 0 as its
  // proxy.
  if (proxy) *proxy = vector.address();
  vector->proxy = proxy.address();
  vector->first = 0;
  vector->last = 0;
  vector->end = 0;
}

void DestroyVector(GuestContext& c, gp<GuestVector> vector) {
  if (vector->first) GuestDelete(c, vector->first);
  vector->first = 0;
  vector->last = 0;
  vector->end = 0;
  GuestDelete(c, vector->proxy);
}

void PushBackWord(GuestContext& c, gp<GuestVector> vector, uint32_t value) {
  const uint32_t last = vector->last;
  // An empty vector has last and end both 0, so its first push already takes the growth path
  // below.
  if (last != vector->end.get()) {
    *gp<be<uint32_t>>(last) = value;
    vector->last = last + 4;
    return;
  }
  // The library takes the element by guest address, so the value needs a place in guest memory.
  StackFrame frame(c.ctx, c.base, sizeof(uint32_t));
  const gp<be<uint32_t>> element = frame.Alloc<be<uint32_t>>();
  *element = value;
  c.Call(sym::std_vector_push_back, vector, element);
}

}  // namespace orvane::main_image
