/*
 * Works out where the game's picture goes in the output and what the present shader is told about
 * it. FitGameImage gives a centred rectangle and the share of the picture's width to show,
 * PresentPushFor turns that share into texture coordinates, and LeavesBars tells whether output
 * around the rectangle stays uncovered.
 */
#include "src/pavik_engine/gpu/backend/present/image_fit.h"

#include <algorithm>

#include "src/pavik_engine/gpu/backend/video/video.h"

namespace pavik::gpu {
namespace {

// The narrowest part of the picture's width that fill-crop shows.
constexpr float kMinimumCrop = 0.85f;

}  // namespace

ImageFit FitGameImage(uint32_t outputWidth, uint32_t outputHeight, uint32_t sourceWidth, uint32_t sourceHeight,
                      bool fillCrop) {
  ImageFit fit{0, 0, float(outputWidth), float(outputHeight), 1.0f};
  if (outputWidth == 0 || outputHeight == 0 || sourceWidth == 0 || sourceHeight == 0) return fit;
  const uint64_t W = outputWidth, H = outputHeight, w = sourceWidth, h = sourceHeight;
  if (!fillCrop) {
    // Compares the aspect ratios by cross-multiplying in 64-bit integers. For 640 x 480 in 1920 x
    // 1080, 691200 < 921600, so the width is (691200 + 240) / 480 = 1440, with 240 left on each
    // side.
    if (H * w < W * h) {
      const uint64_t width = (H * w + h / 2) / h;
      fit.width = float(width);
      fit.x = float((W - width) / 2);
    } else {
      const uint64_t height = (W * h + w / 2) / w;
      fit.height = float(height);
      fit.y = float((H - height) / 2);
    }
    return fit;
  }
  float s = float(sourceWidth) / float(sourceHeight);
  const float r = float(outputWidth) / float(outputHeight);
  if (s > r) {
    // Too wide a picture loses its sides first, but at most 15 % of its width. 16:9 in 1600 x 1200
    // would need 0.75 and gets 0.85, so it is still too wide and ends up about 1059 high, between
    // bars.
    fit.crop = std::max(kMinimumCrop, r / s);
    s *= fit.crop;
  }
  if (s > r) {
    fit.width = float(outputWidth);
    fit.height = float(outputWidth) / s;
  } else {
    fit.width = s * float(outputHeight);
    fit.height = float(outputHeight);
  }
  fit.x = (float(outputWidth) - fit.width) / 2;
  fit.y = (float(outputHeight) - fit.height) / 2;
  return fit;
}

bool LeavesBars(const ImageFit& fit, uint32_t outputWidth, uint32_t outputHeight) {
  return fit.x > 0 || fit.y > 0 || fit.x + fit.width < float(outputWidth) ||
         fit.y + fit.height < float(outputHeight);
}

UtilityPush PresentPushFor(const PresentSource& source, const ImageFit& fit, float presentExponent,
                           uint32_t gammaSlot) {
  const float u = source.textureWidth != 0 ? float(source.SourceWidth()) / float(source.textureWidth) : 1.0f;
  const float v = source.textureHeight != 0 ? float(source.SourceHeight()) / float(source.textureHeight) : 1.0f;
  UtilityPush push{};
  push.scale[0] = source.textureWidth != 0 ? u * fit.crop : 1.0f;
  push.scale[1] = v;
  // Cuts the same share off left and right: with crop 0.85 and u 0.5, the scale is 0.425 and the
  // offset 0.0375.
  push.translate[0] = (1.0f - fit.crop) / 2.0f * u;
  push.translate[1] = 0.0f;
  push.textureIndex = static_cast<uint32_t>(source.slot);
  push.samplerIndex = kLinearClampSamplerSlot;
  // A source's own exponent replaces the present's and also switches the game's ramp off, as slot
  // 0 means no gamma.
  const bool ownExponent = source.exponent > 0.0f;
  push.param0 = ownExponent ? source.exponent : presentExponent;
  push.param1 = ownExponent ? 0u : gammaSlot;
  return push;
}

}  // namespace pavik::gpu
