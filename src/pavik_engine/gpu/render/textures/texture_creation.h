#pragma once
// Host textures of guest texture objects: reading a fetch constant from
// guest memory, the guest size it describes, the component mapping of a
// Xenos swizzle, the host texture with its default view and slot, and the
// per-swizzle views. Render thread under the Video's device mutex.

#include <cstdint>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/render/textures/fetch_constant.h"

namespace pavik::gpu {

struct TextureRecord;

// The six big-endian words at `words` (the guest texture object + 28) in
// host order; words 1 and 5 above 4,095 get guest physical page addresses.
FetchConstant ReadFetchConstant(const uint8_t* words);

struct FetchSize {
  uint32_t width = 1, height = 1, depth = 1;
};
FetchSize FetchConstantSize(const FetchConstant& fetch);

// Selectors for R, G, B, A of a 12-bit Xenos swizzle; with `redBlueSwap`
// channels 0 and 2 exchange; single-channel host formats read R for every
// channel.
rhi::RenderComponentMapping ComponentMapping(uint32_t swizzle, bool redBlueSwap, rhi::RenderFormat hostFormat);

// Fills the record from the fetch constant and creates its host texture,
// default view and slot. `hostFormat` UNKNOWN takes the guest format's;
// `mips` adds host-only mip levels to a resolve destination.
bool Create(TextureRecord& record, const FetchConstant& fetch, bool resolveDestination, rhi::RenderFormat hostFormat,
            bool redBlueSwap, uint32_t scaleIndex, bool mips);

// The slot of a view with the swizzle `swizzle`; the default slot when the
// view cannot be made.
int32_t TextureSwizzleSlot(TextureRecord& record, uint32_t swizzle);

void TransitionTexture(TextureRecord& record, rhi::RenderTextureLayout layout);

}  // namespace pavik::gpu
