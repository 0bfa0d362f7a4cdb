#pragma once
// The module's physical-memory blocks: what its callers ask of the
// allocator (PhysicalAllocAligned, whose blocks the list of physical blocks
// keeps until the module stops).

#include <cstdint>
#include "generated/module/module_image.h"

namespace orvane::module {

// The alignment every block of the module's code is asked for with.
inline constexpr uint32_t kPhysicalAlignment = 16;

// A block of physical memory, and its release (0 is a no-op).
uint32_t PhysicalAllocAligned(GuestContext& c, uint32_t size, uint32_t alignment);
void PhysicalFree(GuestContext& c, uint32_t block);

}  // namespace orvane::module
