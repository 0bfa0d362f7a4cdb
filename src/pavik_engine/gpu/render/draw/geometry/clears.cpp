/*
 * Clears a rectangle of the current colour and depth targets and repeats the colour clear on other
 * surfaces that alias them. A clear takes its targets and viewport from the device image, then
 * narrows the rectangle in unscaled guest coordinates. Scaling to host pixels comes last, just
 * before the clear commands, because an alias may have its own scale. An open command list and
 * gathered targets are needed before anything is cleared.
 */
#include "src/pavik_engine/gpu/render/draw/geometry/clears.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/draw/geometry/geometry_words.h"
#include "src/pavik_engine/gpu/render/draw/state/command_list_state.h"
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"

namespace pavik::gpu {

namespace {

rhi::RenderColor Colour(const float c[4]) { return rhi::RenderColor{c[0], c[1], c[2], c[3]}; }

bool Empty(const rhi::RenderRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// One axis of the clear rectangle limited to the viewport.
void LimitToViewport(int32_t& start, int32_t& end, float origin, float size, int32_t targetSize,
                     int32_t requestedSize) {
  // The limit is normally the viewport's far edge. When the target is larger than was requested
  // and the viewport covers the requested size, the limit is the whole target instead. With a
  // target of 1280 and a request of 1152, a viewport ending at 1152 allows 1280, but one ending at
  // 600 allows 600.
  const int32_t farEdge = static_cast<int32_t>(origin + size);
  const bool targetWithinRequest = uint32_t(targetSize) <= uint32_t(requestedSize);
  const int32_t limit = targetWithinRequest || requestedSize > farEdge ? farEdge : targetSize;
  start = std::max(start, static_cast<int32_t>(origin));
  end = std::min(end, limit);
}

// The end is clamped against the already clamped start, so the result is never inverted. With size
// 1280, 1500 to 1600 becomes 1280 to 1280, which is empty.
void ClampToSize(int32_t& start, int32_t& end, int32_t size) {
  start = start > size ? size : std::max(start, 0);
  end = end > size ? size : std::max(end, start);
}

}  // namespace

int32_t ScaleCoord(int32_t value, uint32_t scaleIndex) {
  const ResolutionScale scale = ResolutionScaleFor(scaleIndex);
  // Multiplies before dividing, in double, and rounds halves away from zero: 5 at 3/2 is 7.5 and
  // gives 8.
  return static_cast<int32_t>(std::round(double(value) * scale.numerator / scale.denominator));
}

int32_t ScaleCoordAtLeast1(int32_t value, uint32_t scaleIndex) {
  const int32_t scaled = ScaleCoord(value, scaleIndex);
  return scaled != 0 ? scaled : 1;
}

rhi::RenderRect ScaleRect(const rhi::RenderRect& rect, uint32_t scaleIndex) {
  // Edges are scaled rather than sizes, so neighbouring rectangles still meet: at 2/3, 0 to 5 and
  // 5 to 10 become 0 to 3 and 3 to 7.
  return rhi::RenderRect{ScaleCoord(rect.left, scaleIndex), ScaleCoord(rect.top, scaleIndex),
                         ScaleCoord(rect.right, scaleIndex), ScaleCoord(rect.bottom, scaleIndex)};
}

rhi::RenderRect ClearRectangle(const DrawTargets& targets, const ClearRect* rect, const float viewport[4]) {
  rhi::RenderRect r{0, 0, targets.width, targets.height};
  if (rect != nullptr) r = rhi::RenderRect{rect->x1, rect->y1, rect->x2, rect->y2};
  // A viewport without a positive width and height does not limit the clear.
  if (viewport[2] > 0.0f && viewport[3] > 0.0f) {
    LimitToViewport(r.left, r.right, viewport[0], viewport[2], targets.width, targets.requestedWidth);
    LimitToViewport(r.top, r.bottom, viewport[1], viewport[3], targets.height, targets.requestedHeight);
  }
  ClampToSize(r.left, r.right, targets.width);
  ClampToSize(r.top, r.bottom, targets.height);
  return r;
}

void ClearTargets(const DrawTargets& targets, uint32_t flags, const rhi::RenderRect& rect, const float colour[4],
                  float depth, uint32_t stencil) {
  if (drune::pavik_gpu::TraceActive() && GpuLogger()->should_log(spdlog::level::info)) {
    PAVIK_LOG_INFO("[trace] clear {:X} rect ({},{})-({},{}) of {}x{}", flags, rect.left, rect.top, rect.right,
                   rect.bottom, targets.width, targets.height);
  }
  // Emptiness is tested first, so an empty clear leaves the bound targets as they are.
  if (Empty(rect) || !targets.BindTargets()) return;
  rhi::RenderCommandList* list = Video::Get().CurrentCommandList();
  if (colour == nullptr) colour = kNoClearColour;
  const rhi::RenderRect host = ScaleRect(rect, targets.scaleIndex);

  // Kept between calls to reuse their storage, so this function must not run on two threads at
  // once.
  static std::vector<Surface*> aliases;
  static std::vector<Surface*> sharing;
  aliases.clear();
  for (uint32_t i = 0; i < targets.colorCount; ++i) {
    if ((flags & (1u << i)) == 0) continue;
    Surface* surface = targets.colors[i];
    ++surface->writeCount;
    list->clearColor(i, Colour(colour), &host, 1);
    SurfaceAliases(surface, sharing);
    for (Surface* alias : sharing) {
      // Surfaces already among the gathered targets are left out, and an alias shared by several
      // targets is listed once.
      const bool gathered = std::find(targets.colors, targets.colors + targets.colorCount, alias) !=
                            targets.colors + targets.colorCount;
      if (!gathered && std::find(aliases.begin(), aliases.end(), alias) == aliases.end()) aliases.push_back(alias);
    }
  }
  if (targets.depth != nullptr && (flags & (kClearDepth | kClearStencil)) != 0) {
    ++targets.depth->writeCount;
    list->clearDepthStencil((flags & kClearDepth) != 0, (flags & kClearStencil) != 0, depth, stencil & 0xFF, &host,
                            1);
  }
  // Aliases wait until the clears above are recorded, because binding one replaces the targets
  // those clears index. Each is bound alone as colour 0, without depth.
  for (Surface* alias : aliases) {
    DrawTargets single;
    single.colors[0] = alias;
    single.colorCount = 1;
    single.width = int32_t(alias->width);
    single.height = int32_t(alias->height);
    single.scaleIndex = alias->scaleIndex;
    // Starts again from the unscaled rectangle, cut to the alias's own size: 0 to 1280 on a 640
    // wide alias becomes 0 to 640. One lying wholly outside turns empty and is skipped.
    const rhi::RenderRect inside{std::min(rect.left, single.width), std::min(rect.top, single.height),
                                 std::min(rect.right, single.width), std::min(rect.bottom, single.height)};
    if (Empty(inside) || !single.BindTargets()) continue;
    const rhi::RenderRect scaled = ScaleRect(inside, alias->scaleIndex);
    ++alias->writeCount;
    list->clearColor(0, Colour(colour), &scaled, 1);
  }
}

void RunClearLocked(const uint8_t* image, uint32_t flags, const ClearRect* rect, const float* colour, float depth,
                    uint32_t stencil) {
  Video& video = Video::Get();
  if (!video.EnsureCommandListLocked()) return;
  // The list state is reset even when the image is null and no clear follows.
  ResetCommandListState(video);
  if (image == nullptr) return;
  DrawTargets targets;
  if (!GatherTargets(image, targets)) return;
  float viewport[4];
  for (uint32_t i = 0; i < 4; ++i) viewport[i] = device_words::Float(image, geometry_words::kViewport + 4 * i);
  ClearTargets(targets, flags, ClearRectangle(targets, rect, viewport), colour, depth, stencil);
}

}  // namespace pavik::gpu
