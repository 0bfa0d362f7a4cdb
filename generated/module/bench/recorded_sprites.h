#pragma once
// The doubles the object-code benchmarks register: the sprite draw, which
// records every drawn sprite and hands out sprite entries from a buffer of
// guest memory that every frame reuses, a routine that returns 0, a hit area
// of two boxes and a shot counter. And the same sprite draw for their host
// code, with the comparison of both sides' drawn sprites.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "xrt/guest/memory.h"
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
  g_guest_drawn.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                           static_cast<uint32_t>(ctx.r6)});
  ctx.r3 = g_sprite_entries + kSpriteEntrySize * (g_guest_drawn.size() % kSpriteEntries);
}

inline void ReturnsZero(PPCContext& ctx, uint8_t*) { ctx.r3 = 0; }

// Hit areas of two boxes (240 bytes each), laid out one after another from
// g_hit_areas, which the benchmark points at a buffer of guest memory.
inline uint32_t g_hit_areas = 0;
inline void TakeTwoBoxHitArea(PPCContext& ctx, uint8_t* base) {
  const uint32_t entry = g_hit_areas;
  g_hit_areas += 40 + 2 * 100;
  xrt::StoreBE<uint32_t>(base, entry + 28, entry + 40);
  xrt::StoreBE<uint32_t>(base, entry + 40, entry + 140);
  ctx.r3 = entry;
}

// The shots the guest side's firing doubles count.
inline uint32_t g_guest_shots = 0;
inline void CountShot(PPCContext&, uint8_t*) { ++g_guest_shots; }

inline bool SameSprites(const std::vector<DrawnSprite>& a, const std::vector<DrawnSprite>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const DrawnSprite& l, const DrawnSprite& r) {
    return l.id == r.id && l.x == r.x && l.y == r.y && l.layer == r.layer;
  });
}

// --- the host side ---------------------------------------------------------

// A sprite entry: its header, its place and the point it was drawn at, and
// its colour.
struct HostSprite {
  uint32_t header = 0;
  int32_t x = 0, y = 0, point_x = 0, point_y = 0;
  uint32_t colour = 0;
};

// The recording sprite draw, reached through a pointer as the guest side
// reaches the double through the dispatcher.
using HostDrawRoutine = HostSprite* (*)(std::vector<DrawnSprite>&, HostSprite*, const DrawnSprite&);
inline HostSprite* HostDraw(std::vector<DrawnSprite>& drawn, HostSprite* entries, const DrawnSprite& s) {
  drawn.push_back(s);
  return &entries[drawn.size() % kSpriteEntries];
}

// The host side's draw list: the drawn sprites, the reused entries and the
// count of flagged sprites, as the guest side's FlagSprite keeps it.
struct HostSpriteList {
  HostDrawRoutine draw = &HostDraw;
  HostSprite entries[kSpriteEntries];
  std::vector<DrawnSprite> drawn;
  uint32_t flagged = 0;

  HostSprite* Sprite(uint32_t id, int32_t x, int32_t y, int32_t layer) {
    return draw(drawn, entries, {id, x, y, static_cast<uint32_t>(layer)});
  }
  void Flag(HostSprite* s, uint32_t mode) {
    if (!s) return;
    s->header |= mode;
    ++flagged;
  }
  void Flag(HostSprite* s, uint32_t mode, uint32_t colour) {
    if (s) s->colour = colour;
    Flag(s, mode);
  }
};

}  // namespace orvane::module::bench
