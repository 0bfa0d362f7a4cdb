#pragma once
// A sprite drawn by id for the object code, and what the drawing routines do
// to a drawn sprite: mirror it, give it a draw-mode pattern (every sprite so
// marked counts as one more flagged sprite of the frame) and a colour.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/sprites/sprite_pool.h"

namespace orvane::module {

// Draw-mode patterns, bits 16 to 25 of a sprite command's header.
inline constexpr uint32_t kAdditivePattern = 0x02210000;
inline constexpr uint32_t kAdditivePatternB = 0x02230000;
inline constexpr uint32_t kShadowPattern = 0x02060000;
// The header bit that mirrors a sprite, and where a fade level goes.
inline constexpr uint32_t kTopBitsShift = 26;
inline constexpr uint32_t kMirrorBit = 1u << kTopBitsShift;
inline constexpr uint32_t kFadeShift = 8;

// A sprite of the frame's draw list, 0 when none was made.
inline gp<SpriteCommand> DrawSprite(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer) {
  return gp<SpriteCommand>(c.Call<uint32_t>(sym::DrawSpriteById, id, x, y, layer));
}
// Places a drawn sprite by its top-left corner at the point it was drawn
// at, or by its bottom-left corner.
inline void PlaceByCorner(gp<SpriteCommand> sprite) {
  if (!sprite) return;
  sprite->x = sprite->reference_x.get();
  sprite->y = sprite->reference_y.get();
}
inline void PlaceByBottomCorner(gp<SpriteCommand> sprite) {
  if (!sprite) return;
  sprite->x = sprite->reference_x.get();
  sprite->y = sprite->reference_y.get() - sprite->height.get();
}
// Mirrors a drawn sprite (mirror 0 or 1).
inline void MirrorSprite(gp<SpriteCommand> sprite, uint32_t mirror) {
  if (sprite) sprite->header = sprite->header.get() | mirror << kTopBitsShift;
}
// ORs a draw-mode pattern (with its fade level) into a drawn sprite's header
// and counts it among the flagged sprites.
inline void FlagSprite(GuestContext& c, gp<SpriteCommand> sprite, uint32_t mode) {
  if (!sprite) return;
  sprite->header = sprite->header.get() | mode;
  be<uint32_t>& flagged = Word(c, sym::FrameTallies, kFlaggedSpriteTally);
  flagged = flagged.get() + 1;
}
inline void FlagSprite(GuestContext& c, gp<SpriteCommand> sprite, uint32_t mode, uint32_t colour) {
  if (sprite) sprite->colour = colour;
  FlagSprite(c, sprite, mode);
}

}  // namespace orvane::module
