#pragma once
// The guest C runtime's allocation routines, on the active guest heap.
//
// operator new[] and operator delete[] are the same routines as operator new
// and operator delete (the element count cookie, where there is one, is the
// calling code's business). A failed allocation gives 0, as the console's
// operator new does; callers test it.

#include <cstdint>

#include "xrt/kit/guest_ptr.h"
#include "xrt/kit/routine.h"

namespace xrt::crt {

using kit::gp;
using kit::GuestContext;

// operator new and operator new[]: a zeroed block of `size` bytes, 16-byte
// aligned, or 0.
gp<void> New(GuestContext& c, uint32_t size);
// operator delete and operator delete[]. 0 is a no-op.
void Delete(GuestContext& c, gp<void> block);

// malloc and free: the same heap and the same rules.
gp<void> Malloc(GuestContext& c, uint32_t size);
void Free(GuestContext& c, gp<void> block);

}  // namespace xrt::crt
