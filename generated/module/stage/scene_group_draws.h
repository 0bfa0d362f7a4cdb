#pragma once
// Drawing of the play scene's chain groups, which the side display runs
// once per frame for its side, and the sprite calls the scene's draws share.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/sprites/sprite_pool.h"

namespace orvane::module {

// The play mode (the game block's hit mode word) in which the chains are
// drawn plainly, without their glows.
inline constexpr uint32_t kPlainChainDrawMode = 2;

// Draws a side's bending chains (scene group 3) and its straight chain
// (scene group 4).
void SceneGroup3Draw(GuestContext& c, uint32_t side);
void SceneGroup4Draw(GuestContext& c, uint32_t side);

// Draws sprite `id` at (x, y) (16.16) on `layer`; the command, or 0 when
// the sprite was not drawn.
inline gp<SpriteCommand> DrawSprite(GuestContext& c, uint32_t id, int32_t x, int32_t y,
                                    uint32_t layer) {
  return gp<SpriteCommand>(c.Call<uint32_t>(sym::DrawSpriteById, id, x, y, layer));
}

// Counts a sprite drawn with an additive mode pattern (0x0221 or 0x0223).
inline void CountFlaggedSprite(const GuestContext& c) {
  be<uint32_t>& count = Word(c, sym::FlaggedSpriteCount);
  count = count.get() + 1;
}

}  // namespace orvane::module
