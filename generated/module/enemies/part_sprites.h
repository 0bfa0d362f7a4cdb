#pragma once
// Drawing one part of a multi-part object: a sprite by id, dressed with a
// colour, a fade level under an additive draw-mode pattern and top bits of
// its header; and the glow with its sparks that draw task 1a-11 puts at a
// point.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {

// Whole pixels to 16.16, wrapping as the game's shifts do.
inline int32_t PixelsToFixed(int32_t whole) {
  return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16);
}

// Ground shadows lie three quarters of the way from screen x 160 to their
// point: the whole-pixel x of the shadow of whole-pixel x `p`.
inline int32_t ShadowPixelX(int32_t p) { return ((p * 240 - 38400) >> 1) / 160 + 160; }

// `colour` and `fade` are guest addresses of a colour word and of a word
// whose low byte is the fade level, or 0; `top_bits` goes into bits 26 up.
void DrawPartSprite(GuestContext& c, uint32_t id, uint32_t x, uint32_t y, uint32_t layer,
                    uint32_t colour, uint32_t fade, uint32_t top_bits);
void DrawPartSpriteB(GuestContext& c, uint32_t id, uint32_t x, uint32_t y, uint32_t layer,
                     uint32_t colour, uint32_t fade, uint32_t top_bits);
// `work` is the owner's work area of type 1a-10, `glow` the address of its
// glow level word.
void Type1a11DrawGlow(GuestContext& c, uint32_t work, uint32_t x, uint32_t y, uint32_t layer,
                      uint32_t glow);

}  // namespace orvane::module
