#pragma once
// The rounded outline: a soft band round the outside of a screen quad, one
// strip along each edge and one fan round each corner, drawn with the
// outline shaders from a shade value per vertex.

#include "generated/default/graphics/screen_effect_task.h"

namespace orvane::main_image {

void DrawRoundedOutline(GuestContext& c, gp<ScreenQuad> quad);
void DrawOutlineEdge(GuestContext& c, gp<ScreenQuad> quad, uint32_t a, uint32_t b, uint32_t direction);
void DrawOutlineCorner(GuestContext& c, gp<ScreenQuad> quad, uint32_t corner, uint32_t direction);

}  // namespace orvane::main_image
