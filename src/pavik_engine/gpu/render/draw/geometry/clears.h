#pragma once
// The game's clears: the device's current targets cleared over the clear
// rectangle (limited to the viewport), and the colour surfaces that share a
// cleared target's memory cleared with it. Render thread under the Video's
// device mutex.

#include <cstdint>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/render/draw/draw_call.h"
#include "src/pavik_engine/gpu/render/draw/state/draw_targets.h"

namespace pavik::gpu {

// Clear flags: bits 0-3 colour targets 0-3, bit 4 depth, bit 5 stencil.
inline constexpr uint32_t kClearDepth = 0x10;
inline constexpr uint32_t kClearStencil = 0x20;

// The colour of a clear given none: zeros.
inline constexpr float kNoClearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// A guest coordinate at a render scale: times numerator over denominator,
// rounded to nearest with halves away from zero.
int32_t ScaleCoord(int32_t value, uint32_t scaleIndex);
// The same, 1 where the scaled coordinate comes out 0.
int32_t ScaleCoordAtLeast1(int32_t value, uint32_t scaleIndex);
rhi::RenderRect ScaleRect(const rhi::RenderRect& rect, uint32_t scaleIndex);

// The clear the render thread hands over: `image` the device image (null
// allowed), `rect` in guest pixels (null: the whole target), `colour` four
// floats (null: zeros).
void RunClearLocked(const uint8_t* image, uint32_t flags, const ClearRect* rect, const float* colour, float depth,
                    uint32_t stencil);

// The rectangle ClearTargets receives for a clear of the device's targets:
// the clear rectangle or the whole target, limited to a viewport of positive
// size, clamped to the target. `viewport` holds x, y, width, height.
rhi::RenderRect ClearRectangle(const DrawTargets& targets, const ClearRect* rect, const float viewport[4]);

// Clears the targets the flags select over `rect` (guest pixels, already
// clipped), then the colour surfaces that alias a cleared colour target over
// the part of the rectangle inside their own size. Each cleared surface's
// write count goes up by one.
void ClearTargets(const DrawTargets& targets, uint32_t flags, const rhi::RenderRect& rect, const float colour[4],
                  float depth, uint32_t stencil);

}  // namespace pavik::gpu
