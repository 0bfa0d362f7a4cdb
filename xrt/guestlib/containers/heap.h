#pragma once
// Where a container's blocks come from. The library's own members take them
// from the C runtime's heap directly; code of an image that works on a
// container in line (what the game's compiler expanded into its routines)
// passes its image's operator new and delete, so that those calls go through
// the dispatcher like every other call of the image.

#include <cstdint>

#include "xrt/kit/routine.h"

namespace xrt::containers {

using kit::GuestContext;

struct Heap {
  // A zeroed block, or 0 when there is no room.
  uint32_t (*allocate)(GuestContext& c, uint32_t size);
  // Frees a block; 0 is a no-op.
  void (*release)(GuestContext& c, uint32_t block);
};

// The C runtime's operator new and delete, called in place.
const Heap& LibraryHeap();

}  // namespace xrt::containers
