#pragma once
// The selection screen's moving pieces, for the screen's own frame: the
// panels' slides, the spiralling tiles, and the spawns of its burst and
// spark pools.

#include <cstdint>

#include "generated/module/stage/selection_work.h"

namespace orvane::module::selection_pieces {

void StepInOutSlides(GuestContext& c);
void StepSpiralPieces(GuestContext& c);
void AddScreenEffect(GuestContext& c, uint32_t kind, uint32_t x, uint32_t y, uint32_t speed, uint32_t angle,
                     uint32_t delay);
void AddGridFlash(GuestContext& c, uint32_t x, uint32_t y, uint32_t speed, uint32_t angle);

}  // namespace orvane::module::selection_pieces
