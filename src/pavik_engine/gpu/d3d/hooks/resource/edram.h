#pragma once
// The embedded render memory the game's render targets live in, modelled as
// 10 MiB of 2,048 tiles of 5,120 bytes. The allocator keeps 6,144 units so
// that a best-fit search may run past the real tiles; a reservation that
// would end beyond tile 2,047 is given back and fails.

#include <cstdint>
#include <optional>

namespace pavik::gpu {

inline constexpr uint32_t kEdramTileBytes = 5120;
inline constexpr uint32_t kEdramTileCount = 2048;
inline constexpr uint32_t kEdramUnitCount = 6144;

// The first unit of `count` free units (best fit, lowest of equals), or
// nothing when EDRAM has no such run inside the real tiles.
std::optional<uint32_t> ReserveEdramRange(uint32_t count);
void ReleaseEdramRange(uint32_t first, uint32_t count);
// Free units, for diagnostics and tests.
uint32_t EdramFreeUnits();

}  // namespace pavik::gpu
