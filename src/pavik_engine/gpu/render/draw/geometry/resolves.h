#pragma once
// Resolves: a render target copied (or multisample-resolved) from its host
// surface into the host texture of a guest texture, or for a depth target
// drawn into a float texture and the guest's packed depth-stencil words;
// identical resolves from a surface nothing wrote since are skipped; the
// clears a resolve asks for follow. Render thread under the Video's device
// mutex.

#include <cstdint>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/backend/video/fixed_shader_push.h"
#include "src/pavik_engine/gpu/render/draw/draw_call.h"

namespace pavik::gpu {

struct Surface;
struct TextureRecord;

// Resolve flags: bits 0-2 the source (0-3 colour target, 4 depth-stencil),
// then the clears afterwards.
inline constexpr uint32_t kResolveClearColour = 0x100;
inline constexpr uint32_t kResolveClearDepth = 0x200;
inline constexpr uint32_t kDepthResolveWordsLimit = 300;

// The source rectangle and destination point after clipping, in guest
// pixels; empty when nothing is to be resolved.
struct ResolveRegion {
  rhi::RenderRect rect;
  int32_t x = 0;
  int32_t y = 0;
  bool Empty() const { return rect.right <= rect.left || rect.bottom <= rect.top; }
};

// Clips the request against the surface's allocated size and the
// destination level's size (`levelWidth` x `levelHeight`).
ResolveRegion ClipResolve(const ClearRect* rect, int32_t x, int32_t y, uint32_t surfaceWidth, uint32_t surfaceHeight,
                          uint32_t levelWidth, uint32_t levelHeight);

// The non-zero key of a resolve of `region` from `surface` into level and
// slice: equal keys copy the same pixels to the same place from a surface
// nothing wrote since.
uint64_t ResolveKey(const Surface& surface, const ResolveRegion& region, uint32_t level, uint32_t slice);

// The resolve the render thread hands over (`fetchWords`: the destination's
// 24 fetch-constant bytes as they lie in guest memory, or null).
void RunResolveLocked(const uint8_t* image, uint32_t flags, const ClearRect* rect, uint32_t destination,
                      const uint8_t* fetchWords, int32_t x, int32_t y, uint32_t level, uint32_t slice,
                      const float* colour, float depth, uint32_t stencil);

// The depth resolve's push block: `surface`'s image in texture slot `slot`
// drawn so that the clipped rectangle `rect` lands at guest point (x, y),
// the stencil read from `stencilSlot` (kNoSlot: none). Its last two words
// are floats: 1.0 for a float depth format, and 1.0 when there is a stencil
// to read, else 0.0.
UtilityPush DepthResolvePush(const Surface& surface, const rhi::RenderRect& rect, int32_t x, int32_t y,
                             uint32_t slot, int32_t stencilSlot);

// Draws `surface`'s depth into the destination's float target and, with
// `writeWords`, its packed words; true when drawn.
bool DrawDepthResolve(Surface& surface, TextureRecord& destination, const rhi::RenderRect& rect, int32_t x,
                      int32_t y, bool writeWords);

// A texture over the destination's packed words is about to be bound: notes
// that the words are read and, when the last resolve left them out, draws
// them now from the remembered source while it is unchanged.
void PrepareDepthWordsTexture(TextureRecord& destination);

}  // namespace pavik::gpu
