#pragma once
// The effect kinds' viewport: the whole of a render texture, or the screen
// without one; and a texture bound to a stage.

#include "generated/default/graphics/texture_stages.h"

namespace orvane::main_image {

void SetTargetViewport(GuestContext& c, gp<TextureStageRecord> record);
void BindStageTexture(GuestContext& c, uint32_t stage, uint32_t texture);

}  // namespace orvane::main_image
