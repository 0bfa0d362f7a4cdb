#pragma once
// Frame steps the large walking and swaying enemies share: the hit flash
// and low-health blink of their tint, and their test of being inside the
// field.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// The tint of the frame: the hit flags of the entry's boxes are taken (and
// cleared); a frame with hits flashes on every second hit frame (`count`
// counts them), a frame without blinks red on two frames in sixteen while
// `low` holds.
inline uint32_t FrameTint(const GuestContext& c, gp<HitEntry> entry, be<int32_t>& count, bool low) {
  if ((TakeHitContactFlags(entry) & kCellHitFlags) != 0) {
    const int32_t before = count;
    count = AddWrap(before, 1);
    return (before & 1) != 0 ? kHitFlashColour : kPartColour;
  }
  if (low && (Word(c, sym::StageFrameCounter).get() & 0xE) == 0) return kLowHealthColour;
  return kPartColour;
}

// One crackle of a dying large enemy: one of its two explosion sounds,
// drawn at random.
inline void PlayDeathCrackle(GuestContext& c) {
  if (c.Call<uint32_t>(sym::RandomInt, 1u) == 0) {
    c.Call(sym::PushSoundCommandC, 5u, 94u, 50u, 33u);
  } else {
    c.Call(sym::PushSoundCommandC, 5u, 91u, 30u, 33u);
  }
}

// Whether a body reaching `half_x` and `half_y` pixels from its centre
// (x on screen, y) touches the field: 320 pixels high, from -40 to 280
// pixels across.
inline bool TouchesField(int32_t x, int32_t y, int32_t half_x, int32_t half_y) {
  return AddWrap(y, half_y * kUnit) > 0 && SubWrap(y, half_y * kUnit) < 320 * kUnit &&
         AddWrap(x, half_x * kUnit) > -40 * kUnit && SubWrap(x, half_x * kUnit) < 280 * kUnit;
}

// The depth of the object's override pair `pair` (0 or 1) with its offset,
// or the object's own depth with its offset where the override is negative.
inline int32_t OverrideDepth(gp<ObjectRecord> object, uint32_t pair) {
  if (object->draw_order_overrides[pair] >= 0) {
    return AddWrap(object->draw_order_overrides[pair], object->draw_order_offsets[pair]);
  }
  return AddWrap(object->draw_order, object->draw_order_offset);
}

}  // namespace orvane::module
