#pragma once
// The sampler table: a fetch constant's sampler fields (words 0, 3, 4 and 5)
// at a resolution scale become a bindless sampler slot, one sampler per
// distinct description. Render thread under the Video's device mutex.

#include <cstdint>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/render/textures/fetch_constant.h"

namespace pavik::gpu {

// The sampler description and its 64-bit key for a fetch constant at a
// scale index with the anisotropy setting's level.
struct SamplerDescription {
  rhi::RenderSamplerDesc desc;
  uint64_t key = 0;
};
SamplerDescription DescribeSampler(const FetchConstant& fetch, uint32_t scaleIndex, uint32_t anisotropy);

// The slot of the sampler for the fetch constant at the latched anisotropy
// level; slot 0 (linear clamp) when the table is full or the sampler cannot
// be made.
int32_t SamplerSlot(const FetchConstant& fetch, uint32_t scaleIndex);

}  // namespace pavik::gpu
