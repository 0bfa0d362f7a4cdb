#pragma once
// The guest library's vector with iterator validation: a proxy object that
// points back at the vector, then first, last and end of storage.

#include "generated/default/image.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

struct GuestVector {
  be<uint32_t> proxy;
  be<uint32_t> unused[2];
  be<uint32_t> first;
  be<uint32_t> last;
  be<uint32_t> end;
};
XRT_CHECK_OFFSET(GuestVector, first, 12);
XRT_CHECK_OFFSET(GuestVector, last, 16);
XRT_CHECK_OFFSET(GuestVector, end, 20);
XRT_CHECK_SIZE(GuestVector, 24);

// Empty, with a new proxy (0 when it could not be allocated).
void ConstructVector(GuestContext& c, gp<GuestVector> vector);
// Frees the storage and the proxy and leaves first, last and end 0.
void DestroyVector(GuestContext& c, gp<GuestVector> vector);
// push_back of a word: in place while there is room, else the library
// grows the storage.
void PushBackWord(GuestContext& c, gp<GuestVector> vector, uint32_t value);

}  // namespace orvane::main_image
