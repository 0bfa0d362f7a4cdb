#pragma once
// Where the sprite texture cache keeps a sprite's picture in the texture page.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kSpriteIds = 1'500;
inline constexpr uint32_t kSpriteCacheEntries = 500;

struct BlockPosition {
  uint32_t x;
  uint32_t y;
};

// The picture position of cache entry number `entry` (1-based); false for 0
// or a number beyond the cache.
bool CacheEntryPosition(const GuestContext& c, uint32_t entry, BlockPosition& position);
// The picture position of a cached sprite; false for an id beyond the index
// or a sprite that is not cached.
bool CachedSpritePosition(const GuestContext& c, uint32_t sprite, BlockPosition& position);

}  // namespace orvane::module
