#pragma once
// Where the game's picture goes in the output: fitted whole with letterbox
// bars, or (orvane_fill_crop) filling the height of a screen narrower than
// 16:9 with up to 15 % of its width trimmed from the sides; never stretched.
// And the present shader's constants for it.

#include <cstdint>

#include "src/pavik_engine/gpu/backend/present/present_source.h"
#include "src/pavik_engine/gpu/backend/video/fixed_shader_push.h"

namespace pavik::gpu {

struct ImageFit {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  float crop = 1.0f;  // the part of the picture's width that is shown
};

// The picture of `sourceWidth` x `sourceHeight` in an output of
// `outputWidth` x `outputHeight`; the whole output when any size is 0.
ImageFit FitGameImage(uint32_t outputWidth, uint32_t outputHeight, uint32_t sourceWidth, uint32_t sourceHeight,
                      bool fillCrop);

// The fitted picture leaves part of the output uncovered.
bool LeavesBars(const ImageFit& fit, uint32_t outputWidth, uint32_t outputHeight);

// The present shader's constants: texture coordinates of the shown part,
// the source's slot with the linear-clamp sampler, and either the source's
// own exponent or `presentExponent` with the game's gamma lookup at
// `gammaSlot` (0 for none).
UtilityPush PresentPushFor(const PresentSource& source, const ImageFit& fit, float presentExponent,
                           uint32_t gammaSlot);

}  // namespace pavik::gpu
