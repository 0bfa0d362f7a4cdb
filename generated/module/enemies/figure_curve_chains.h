#pragma once
// The posed figure's curve chains and its mirrored sprite groups, drawn by
// the figure's drawing task. `work` is the figure's work area; `colour` and
// `blend` are the guest addresses of the task's colour and blend words, or 0.

#include <cstdint>

#include "generated/module/enemies/burst_table.h"
#include "generated/module/module_image.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {

// Draws one sprite of the figure: the colour word's value when one is named,
// and then the blend word's level under the additive pattern, counted among
// the frame's flagged sprites; a flip value goes into the header's top bits.
// Returns the sprite, 0 when none was made.
gp<SpriteCommand> DrawTintedSprite(GuestContext& c, uint32_t id, int32_t x, int32_t y,
                                   int32_t layer, uint32_t colour, uint32_t blend, uint32_t flip);

// One chain per side, each on the curve of its side's chain record.
void DrawCurveChainPair(GuestContext& c, uint32_t work, int32_t layer, uint32_t colour,
                        uint32_t blend);
// The four chains of `side` (0 or 1).
void DrawCurveChainSet(GuestContext& c, uint32_t side, uint32_t work, int32_t layer,
                       uint32_t colour, uint32_t blend);
// Flags bit 0 mirrors the offsets; non-zero flags go into every sprite's top
// header bits.
void DrawSpriteGroupMirror(GuestContext& c, gp<SpriteGroup> group, int32_t x, int32_t y,
                           int32_t layer, uint32_t colour, uint32_t blend, uint32_t flags);

}  // namespace orvane::module
