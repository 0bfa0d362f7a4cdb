#pragma once
// The image's constants of the screen-effect chain as the tests and the
// benchmark give them: a 640 x 480 quad with a pivot at its centre, an
// identity model template and glow levels of 80 x 60, 40 x 30 and 20 x 15,
// on a screen of the given size.

#include "generated/default/image.h"

namespace orvane::main_image {

inline void SeedScreenEffectConstants(GuestContext& c, float screen_width, float screen_height) {
  const auto set = [&c](DataSymbol symbol, float value) { *c.Data<be<float>>(symbol) = value; };
  set(sym::OneFloat, 1.0f);
  set(sym::OneHalf, 0.5f);
  set(sym::OrthoScale, 2.0f);
  set(sym::DepthScale, -1.0f);
  set(sym::ScreenQuadWidth, 640.0f);
  set(sym::ScreenQuadHeight, 480.0f);
  set(sym::ScreenQuadTextureHeight, 0.9375f);
  set(sym::ScreenWidth, screen_width);
  set(sym::ScreenHeight, screen_height);
  set(sym::PresentationPivotX, 320.0f);
  set(sym::PresentationPivotY, 240.0f);
  set(sym::PresentationMarginFactor, 4.0f);
  set(sym::GlowCutoff, 1.0f);
  set(sym::GlowScale, 2.0f);
  set(sym::GlowTexelOffset, 0.5f);
  const float model[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (uint32_t k = 0; k < 12; ++k) c.Data<be<float>>(sym::PresentationModelTemplate)[k] = model[k];
  const uint32_t widths[3] = {80, 40, 20};
  const uint32_t heights[3] = {60, 30, 15};
  for (uint32_t i = 0; i < 3; ++i) {
    c.Data<be<uint32_t>>(sym::GlowLevelWidths)[i] = widths[i];
    c.Data<be<uint32_t>>(sym::GlowLevelHeights)[i] = heights[i];
  }
}

}  // namespace orvane::main_image
