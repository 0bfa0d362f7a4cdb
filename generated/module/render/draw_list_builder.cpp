// The draw list builder: at the end of each game frame the worker keeps the
// display list's quads that can be seen on the screen, and holds back the
// draw-layer switches until the next visible quad, emitting them grouped by
// layer.

#include <cstring>

#include "generated/module/render/display_list.h"
#include "generated/module/render/draw_list.h"
#include "generated/module/render/slot_textures.h"

namespace orvane::module {
namespace {

constexpr uint32_t kBucketCount = 6;
constexpr uint32_t kBucketCapacity = 15'000;
// Positions carry a 32-pixel origin; the screen is 320 x 240.
constexpr int32_t kOrigin = 32;
constexpr int32_t kLastX = 351;
constexpr int32_t kLastY = 271;

bool Visible(const DrawRecord& quad) {
  const int32_t x = static_cast<int16_t>(quad.position.get() >> 16);
  const int32_t y = static_cast<int16_t>(quad.position.get() & 0xFFFF);
  const int32_t width = static_cast<int32_t>(quad.size.get() >> 16) + 1;
  const int32_t height = static_cast<int32_t>(quad.size.get() & 0xFFFF) + 1;
  return x <= kLastX && y <= kLastY && x - kOrigin + width > 0 && y - kOrigin + height > 0;
}

}  // namespace

void BuildDrawList(GuestContext& c) {
  if (!Word(c, sym::ModuleDeviceWord).get()) return;
  RenderLockScope lock(c);
  const gp<DrawRecord> list = c.Data<DrawRecord>(sym::DrawList);
  const gp<be<uint32_t>> buckets = c.Data<be<uint32_t>>(sym::DrawLayerBuckets);
  uint32_t counts[kBucketCount] = {};
  uint32_t written = 0;
  const uint32_t end = Word(c, sym::DisplayListWrite);
  for (uint32_t read = Word(c, sym::DisplayListStart); read < end;) {
    const uint32_t kind = gp<be<uint32_t>>(read)->get() >> 28;
    if (kind == kKindNothing || kind == kKindMarker) {
      read += 4;
      continue;
    }
    if (kind != kKindQuad) break;
    const DrawRecord& quad = *gp<DrawRecord>(read);
    if (const uint32_t layer = LayerOfPosition(quad.position.get())) {
      // A bucket holds 15,000 switches; further ones before a visible quad
      // are dropped rather than written past it.
      const uint32_t bucket = layer - 1;
      if (counts[bucket] < kBucketCapacity) {
        buckets[bucket * kBucketCapacity + counts[bucket]++] = read;
      }
    } else if (Visible(quad)) {
      for (uint32_t bucket = 0; bucket < kBucketCount; ++bucket) {
        for (uint32_t i = 0; i < counts[bucket]; ++i) {
          list[written++] = *gp<DrawRecord>(buckets[bucket * kBucketCapacity + i].get());
        }
        counts[bucket] = 0;
      }
      list[written++] = quad;
    }
    read += sizeof(DrawRecord);
  }
  Word(c, sym::DrawListLength) = written * (sizeof(DrawRecord) / 4);
}

XRT_GUEST_ROUTINE(sym::BuildDrawList, BuildDrawList);

}  // namespace orvane::module
