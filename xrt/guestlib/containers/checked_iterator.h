#pragma once
// The library's checked iterators. An iterator names its owner (the
// container's address) and a position; using one that belongs to another
// container, or that stands outside its container's elements, raises the
// guest trap below. The trap is logged and execution goes on, so a failed
// check leaves everything as it was and the caller's step does nothing.

#include <cstdint>

#include "xrt/kit/be.h"
#include "xrt/kit/layout.h"
#include "xrt/kit/routine.h"

namespace xrt::containers {

using kit::be;
using kit::GuestContext;

// The trap of a failed iterator check.
inline constexpr uint16_t kIteratorTrap = 22;

struct GuestIterator {
  be<uint32_t> owner;     // the container
  be<uint32_t> position;  // an element address, a node, or the end
};
XRT_CHECK_SIZE(GuestIterator, 8);

void RaiseIteratorTrap(GuestContext& c);

}  // namespace xrt::containers
