#pragma once
// The bindless slot of a texture a draw samples: the guest object's fetch
// constant reconciled with the device's, the host texture found or made and
// kept up to date from guest memory. Render thread under the Video's device
// mutex, with a frame open.

#include <cstdint>

#include "src/pavik_engine/gpu/render/textures/fetch_constant.h"

namespace pavik::gpu {

struct TextureRecord;

struct TextureBinding {
  // Before a texture is found: the null slot of the fetch's kind (0 2D,
  // 1 volume or array, 2 cube).
  int32_t slot = 0;
  uint32_t dimensionKind = 1;  // 1 2D, 2 volume or array, 3 cube
  bool stacked = false;
  uint32_t scaleIndex = 0;
  uint32_t mipScaleIndex = 0;  // the scale index when the texture has host-only mips
};

// What a draw notes about one bind.
struct TextureBindNote {
  TextureRecord* record = nullptr;
  bool hasDepthWords = false;
  bool samplesDepthWords = false;
};

// `address` is the guest texture object, `deviceFetch` the device's fetch
// constant for the sampler.
TextureBinding BindTextureLocked(uint32_t address, const FetchConstant& deviceFetch, TextureBindNote* note);

// The statistics a bind makes of depth resolves: `floatTarget`, it bound a
// depth resolve's destination itself (the float target with the packed
// words beside it); `wordsCopy`, it sampled a resolve's packed words
// through their copy. Also for a bind the draw path repeats.
void CountDepthResolveBind(bool floatTarget, bool wordsCopy);

}  // namespace pavik::gpu
