#pragma once
// What a present shows: a host texture with its bindless slot, the picture's
// size inside it and the present shader's exponent.

#include <cstdint>

#include "rhi/rhi.h"

namespace pavik::gpu {

struct PresentSource {
  rhi::RenderTexture* texture = nullptr;  // null: no game image
  // The texture record's current-layout word; the present updates it when it
  // transitions the texture. May be null.
  rhi::RenderTextureLayout* layout = nullptr;
  int32_t slot = -1;  // -1: no game image
  uint32_t textureWidth = 0;
  uint32_t textureHeight = 0;
  uint32_t imageWidth = 0;  // 0: the whole texture
  uint32_t imageHeight = 0;
  float exponent = 0.0f;  // 0: none (the Video's exponent and the game's gamma apply)

  bool HasImage() const { return texture != nullptr && slot >= 0; }
  uint32_t SourceWidth() const { return imageWidth != 0 ? imageWidth : textureWidth; }
  uint32_t SourceHeight() const { return imageHeight != 0 ? imageHeight : textureHeight; }
};

}  // namespace pavik::gpu
