#pragma once
// The doubles the object-code benchmarks register: the sprite draw, which
// records every drawn sprite and hands out sprite entries from a buffer of
// guest memory that every frame reuses, and a routine that returns 0.

#include <cstdint>
#include <vector>

#include "xrt/kit/routine.h"

namespace orvane::module::bench {

inline constexpr uint32_t kSpriteEntries = 4096;
inline constexpr uint32_t kSpriteEntrySize = 64;

struct DrawnSprite {
  uint32_t id;
  int32_t x, y;
  uint32_t layer;
};

// The guest side's drawn sprites and its entry buffer (the benchmark
// allocates kSpriteEntries entries there).
inline std::vector<DrawnSprite> g_guest_drawn;
inline uint32_t g_sprite_entries = 0;

inline void RecordSprite(PPCContext& ctx, uint8_t*) {
  g_guest_drawn.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                           static_cast<int32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6)});
  ctx.r3 = g_sprite_entries + kSpriteEntrySize * (g_guest_drawn.size() % kSpriteEntries);
}

inline void ReturnsZero(PPCContext& ctx, uint8_t*) { ctx.r3 = 0; }

}  // namespace orvane::module::bench
