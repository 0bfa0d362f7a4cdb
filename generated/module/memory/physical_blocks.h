#pragma once
// The module's physical-memory blocks: what its callers ask of the
// allocator (PhysicalAllocAligned, whose blocks the list of physical blocks
// keeps until the module stops).

#include <cstdint>

namespace orvane::module {

// The alignment every block of the module's code is asked for with.
inline constexpr uint32_t kPhysicalAlignment = 16;

}  // namespace orvane::module
