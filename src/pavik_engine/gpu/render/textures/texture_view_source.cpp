#include "src/pavik_engine/gpu/render/textures/texture_view_source.h"

#include "src/pavik_engine/gpu/render/draw/geometry/clears.h"
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"

namespace pavik::gpu {

PresentSource TextureViewForAddress(uint32_t address) {
  PresentSource source;
  TextureRecord* record = FindTexture(address);
  if (record == nullptr || record->texture == nullptr || record->slot < 0) return source;
  source.texture = record->texture.get();
  source.layout = &record->layout;
  source.slot = record->slot;
  source.textureWidth = record->hostWidth;
  source.textureHeight = record->hostHeight;
  // The guest image at the texture's scale (at least 1 each); the host size
  // may be padded to whole blocks.
  source.imageWidth = uint32_t(ScaleCoordAtLeast1(int32_t(record->width), record->scaleIndex));
  source.imageHeight = uint32_t(ScaleCoordAtLeast1(int32_t(record->height), record->scaleIndex));
  return source;
}

uint8_t TextureFlagAt(uint32_t address) {
  const TextureRecord* record = FindTexture(address);
  return record != nullptr && record->texture != nullptr && record->isResolveDestination ? 1 : 0;
}

PresentSource DiagnosticTextureForAddress(uint32_t address) {
  const TextureRecord* record = FindTexture(address);
  if (record == nullptr || record->slot < 0) return {};
  if (record->dimensionKind != TextureKind::k2D) return {};  // a stacked array is of the volume kind
  // Shown whole, at its host size.
  PresentSource source = TextureViewForAddress(address);
  source.imageWidth = 0;
  source.imageHeight = 0;
  return source;
}

}  // namespace pavik::gpu
