#pragma once
// Resolve destinations: texture records that the GPU writes (never rebuilt
// from guest memory), the 8:8:8:8 words texture of a depth resolve and its
// copy into the textures that sample it, scratch targets, and the host-only
// mip levels of upscaled destinations. Render thread under the Video's
// device mutex.

#include <cstdint>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/render/textures/fetch_constant.h"

namespace pavik::gpu {

struct TextureRecord;

// The destination record of a resolve into the guest texture object at
// `address`, made or re-made for `hostFormat` at `scaleIndex`; `fetch`
// receives the object's fetch constant. `fetchWords` may point at the
// object's fetch constant (null: read it at address + 28).
TextureRecord* ResolveTarget(uint32_t address, rhi::RenderFormat hostFormat, uint32_t scaleIndex,
                             const uint8_t* fetchWords, bool depth, FetchConstant& fetch);
TextureRecord* ResolveTargetFor(uint32_t address, rhi::RenderFormat hostFormat, uint32_t scaleIndex,
                                const uint8_t* fetchWords);
// A depth resolve's destination (32-bit float) with its words texture and
// the framebuffer over both (depthWordsFramebuffer: the float target, then
// the words).
TextureRecord* DepthResolveWordsTexture(uint32_t address, uint32_t scaleIndex, const uint8_t* fetchWords);
// Copies the destination's depth words into the sampling record's texture
// when they changed since the last copy.
void CopyDepthWords(TextureRecord& sampling, TextureRecord& destination);

// A render target of that format and size with its framebuffer and a
// sampling slot (made on first use); kept for the rest of the process.
struct ScratchEntry;
ScratchEntry* ScratchTarget(rhi::RenderFormat format, uint32_t width, uint32_t height);
// The scratch target's texture record (its texture and current layout).
TextureRecord& ScratchRecord(ScratchEntry& entry);

struct MipRect {
  uint32_t left = 0, top = 0, right = 0, bottom = 0;  // host pixels of level 0
};
// Fills the destination's host-only mip levels inside `rect`.
void GenerateMipsLocked(TextureRecord& destination, const MipRect& rect);

}  // namespace pavik::gpu
