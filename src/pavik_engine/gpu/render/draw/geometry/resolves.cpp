#include "src/pavik_engine/gpu/render/draw/geometry/resolves.h"

#include <algorithm>
#include <atomic>
#include <bit>

#include "src/pavik_engine/gpu/backend/backend/backend.h"
#include "src/pavik_engine/gpu/backend/gpu_profile/gpu_profile.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/draw/geometry/clears.h"
#include "src/pavik_engine/gpu/render/draw/state/command_list_state.h"
#include "src/pavik_engine/gpu/render/draw/state/device_words.h"
#include "src/pavik_engine/gpu/render/draw/state/draw_targets.h"
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"
#include "src/pavik_engine/gpu/render/textures/resolve_targets.h"
#include "src/pavik_engine/gpu/render/textures/texture_creation.h"
#include "src/pavik_engine/gpu/render/textures/texture_record.h"

namespace pavik::gpu {

namespace {

constexpr uint32_t kDepthSource = 4;
constexpr uint32_t kFloatDepthFormat = 23;

std::atomic<uint32_t> g_depth_level_warnings{0};

bool Tuned(const std::atomic<bool>& flag) { return flag.load(std::memory_order_relaxed); }

uint64_t Pack(int32_t low, int32_t high) { return uint64_t(uint32_t(low)) | uint64_t(uint32_t(high)) << 32; }

// The command-list state a fixed pass changes behind the draw path's back.
void ForgetDrawBindings(bool framebuffer) {
  CommandListState& bound = BoundState();
  if (framebuffer) bound.framebuffer = nullptr;
  bound.pipeline = nullptr;
  bound.layoutBound = false;
  bound.viewportValid = false;
  bound.viewportCount = 0;
}

// The destination of a colour resolve gets the clipped region; true when a
// copy or resolve was recorded.
bool ResolveColour(Surface& surface, TextureRecord& destination, const ResolveRegion& region, uint32_t slice) {
  Video& video = Video::Get();
  rhi::RenderCommandList* list = video.CurrentCommandList();
  if (surface.texture == nullptr || destination.texture == nullptr) return false;
  const bool volume = destination.dimensionKind == TextureKind::k3DOrArray && !destination.stacked;
  const uint32_t layer = volume ? 0 : slice;
  const uint32_t depthSlice = volume ? slice : 0;

  BoundState().framebuffer = nullptr;
  rhi::RenderRect scaled = ScaleRect(region.rect, surface.scaleIndex);
  const int32_t x = ScaleCoord(region.x, surface.scaleIndex);
  const int32_t y = ScaleCoord(region.y, surface.scaleIndex);
  scaled.right = std::min<int64_t>(scaled.right, int64_t(scaled.left) + int64_t(destination.hostWidth) - x);
  scaled.bottom = std::min<int64_t>(scaled.bottom, int64_t(scaled.top) + int64_t(destination.hostHeight) - y);
  if (scaled.right <= scaled.left || scaled.bottom <= scaled.top) return false;
  const int32_t width = scaled.right - scaled.left;
  const int32_t height = scaled.bottom - scaled.top;

  if (surface.samples <= 1) {
    TransitionSurface(&surface, rhi::RenderTextureLayout::COPY_SOURCE);
    TransitionTexture(destination, rhi::RenderTextureLayout::COPY_DEST);
    const rhi::RenderBox box{scaled.left, scaled.top, 0, scaled.right, scaled.bottom, 1};
    list->copyTextureRegion(rhi::RenderCopyLocation::Subresource(destination.texture.get(), 0, layer),
                            rhi::RenderCopyLocation::Subresource(surface.texture.get(), 0, 0), uint32_t(x),
                            uint32_t(y), depthSlice, &box);
  } else if (destination.extraMips > 0 && CachedBackend() == Backend::Vulkan) {
    // A multisample resolve cannot write one level of a texture with more
    // levels here: resolve into a single-level scratch target and copy.
    ScratchEntry* scratch = ScratchTarget(destination.hostFormat, destination.hostWidth, destination.hostHeight);
    if (scratch == nullptr) return false;
    TextureRecord& s = ScratchRecord(*scratch);
    TransitionSurface(&surface, rhi::RenderTextureLayout::RESOLVE_SOURCE);
    TransitionTexture(s, rhi::RenderTextureLayout::RESOLVE_DEST);
    list->resolveTextureRegion(s.texture.get(), uint32_t(x), uint32_t(y), surface.texture.get(), &scaled,
                               rhi::RenderResolveMode::AVERAGE);
    TransitionTexture(s, rhi::RenderTextureLayout::COPY_SOURCE);
    TransitionTexture(destination, rhi::RenderTextureLayout::COPY_DEST);
    const rhi::RenderBox box{x, y, 0, x + width, y + height, 1};
    list->copyTextureRegion(rhi::RenderCopyLocation::Subresource(destination.texture.get(), 0, layer),
                            rhi::RenderCopyLocation::Subresource(s.texture.get(), 0, 0), uint32_t(x), uint32_t(y),
                            depthSlice, &box);
  } else {
    TransitionSurface(&surface, rhi::RenderTextureLayout::RESOLVE_SOURCE);
    TransitionTexture(destination, rhi::RenderTextureLayout::RESOLVE_DEST);
    list->resolveTextureRegion(destination.texture.get(), uint32_t(x), uint32_t(y), surface.texture.get(), &scaled,
                               rhi::RenderResolveMode::AVERAGE);
  }

  TransitionTexture(destination, rhi::RenderTextureLayout::SHADER_READ);
  if (destination.extraMips > 0) {
    GenerateMipsLocked(destination, MipRect{uint32_t(x), uint32_t(y), uint32_t(x + width), uint32_t(y + height)});
    ForgetDrawBindings(false);
  }
  return true;
}

void ResolveDepth(Surface& surface, uint32_t address, const uint8_t* fetchWords, const ClearRect* rect, int32_t x,
                  int32_t y, uint32_t level, uint32_t slice) {
  TextureRecord* destination =
      level == 0 && slice == 0 ? DepthResolveWordsTexture(address, surface.scaleIndex, fetchWords) : nullptr;
  if (destination == nullptr) {
    if (WithinLogLimit(g_depth_level_warnings, 2)) {
      PAVIK_LOG_WARN("Depth resolve into {:08X} (level {}, slice {}) not done", address, level, slice);
    }
    return;
  }
  const ResolveRegion region =
      ClipResolve(rect, x, y, surface.width, surface.height, destination->width, destination->height);
  if (region.Empty()) return;
  const uint64_t key = ResolveKey(surface, region, level, slice);
  const drune::pavik_gpu::TuningSnapshot& tuning = drune::pavik_gpu::Tuning();
  TextureRecord::ResolveHistory& history = destination->resolve;
  const bool writeWords = !Tuned(tuning.depth_words_lazy) || history.wordsRead ||
                          history.depthResolveCount < kDepthResolveWordsLimit;
  if (Tuned(tuning.resolve_skip) && history.lastKey == key) {
    // The resolves call this a resolve outcome (1: a depth resolve
    // skipped); the statistics count it as a depth resolve of an unchanged
    // source not done again.
    drune::pavik_gpu::CountResolveSkipped(true);
    return;
  }
  if (!DrawDepthResolve(surface, *destination, region.rect, region.x, region.y, writeWords)) {
    history.lastKey = 0;
    return;
  }
  history.lastKey = key;
  history.wordsWritten = writeWords;
  if (!history.wordsRead && history.depthResolveCount < kDepthResolveWordsLimit) ++history.depthResolveCount;
  // The resolves call this a depth-words bind count of kind 0 (a resolve
  // without its words); the statistics count the same three kinds as the
  // lazy depth words: without them, written late, read stale.
  if (!writeWords) drune::pavik_gpu::CountLazyDepthWords(0);
  history.sourceSerial = surface.serial;
  history.sourceWrites = surface.writeCount;
  history.rect[0] = region.rect.left;
  history.rect[1] = region.rect.top;
  history.rect[2] = region.rect.right;
  history.rect[3] = region.rect.bottom;
  history.point[0] = region.x;
  history.point[1] = region.y;
}

void Trace(const Surface& surface, uint32_t flags, const ClearRect* rect, uint32_t destination, int32_t x, int32_t y,
           uint32_t level, uint32_t slice) {
  if (!drune::pavik_gpu::TraceActive() || !GpuLogger()->should_log(spdlog::level::info)) return;
  const ClearRect r = rect != nullptr ? *rect : ClearRect{0, 0, -1, -1};
  PAVIK_LOG_INFO(
      "[trace] resolve {} {:08X} ({}x{} fmt {} samples {}) -> texture {:08X} at ({},{}) level {} slice {}, rect "
      "({},{})-({},{}), flags {:X} ({}{})",
      surface.isDepth ? "depth" : "colour", surface.guestAddress, surface.width, surface.height,
      uint32_t(surface.format), surface.samples, destination, x, y, level, slice, r.x1, r.y1, r.x2, r.y2, flags,
      (flags & kResolveClearColour) != 0 ? "clear colour after " : "",
      (flags & kResolveClearDepth) != 0 ? "clear depth after" : "");
}

// The clears a resolve asks for, over the source rectangle clamped to the
// surface (or the whole surface).
void ClearAfterResolve(Surface& surface, uint32_t flags, const ClearRect* rect, const float* colour, float depth,
                       uint32_t stencil) {
  DrawTargets targets;
  if (surface.isDepth) {
    targets.depth = &surface;
  } else {
    targets.colors[0] = &surface;
    targets.colorCount = 1;
  }
  targets.width = int32_t(surface.width);
  targets.height = int32_t(surface.height);
  targets.scaleIndex = surface.scaleIndex;
  rhi::RenderRect r{0, 0, targets.width, targets.height};
  if (rect != nullptr) {
    auto clampAxis = [](int32_t start, int32_t end, int32_t size, int32_t& outStart, int32_t& outEnd) {
      outStart = std::clamp(start, 0, size);
      outEnd = std::max(std::min(end, size), outStart);
    };
    clampAxis(rect->x1, rect->x2, targets.width, r.left, r.right);
    clampAxis(rect->y1, rect->y2, targets.height, r.top, r.bottom);
  }
  const uint32_t clearFlags = ((flags & kResolveClearDepth) != 0 ? kClearDepth | kClearStencil : 0) |
                              ((flags & kResolveClearColour) != 0 ? 1u : 0u);
  ClearTargets(targets, clearFlags, r, colour != nullptr ? colour : kNoClearColour, depth, stencil & 0xFF);
}

}  // namespace

ResolveRegion ClipResolve(const ClearRect* rect, int32_t x, int32_t y, uint32_t surfaceWidth, uint32_t surfaceHeight,
                          uint32_t levelWidth, uint32_t levelHeight) {
  auto axis = [](bool hasRect, int32_t rectStart, int32_t rectEnd, int64_t size, int64_t level, int32_t point,
                 int32_t& start, int32_t& end, int32_t& clippedPoint) {
    int64_t s = hasRect ? rectStart : 0;
    s = std::clamp<int64_t>(s, 0, size);
    int64_t e = hasRect ? rectEnd : level;
    e = e > size ? size : std::max(e, s);
    const int64_t p = std::clamp<int64_t>(point, 0, level);
    e = std::min(e, s + level - p);
    start = int32_t(s);
    end = int32_t(std::max(e, s));
    clippedPoint = int32_t(p);
  };
  ResolveRegion region;
  const bool hasRect = rect != nullptr;
  axis(hasRect, hasRect ? rect->x1 : 0, hasRect ? rect->x2 : 0, surfaceWidth, levelWidth, x, region.rect.left,
       region.rect.right, region.x);
  axis(hasRect, hasRect ? rect->y1 : 0, hasRect ? rect->y2 : 0, surfaceHeight, levelHeight, y, region.rect.top,
       region.rect.bottom, region.y);
  return region;
}

// The resolves take the surface's key as the second value and find a depth
// resolve's source again by that key; the surface record carries no key,
// only the serial it gets at every (re-)creation of its image, and the
// surfaces are found again by serial. The serial stands in for the key in
// both places: the key and write count would also let a later bind draw
// depth words from an image made again since the resolve, whose contents
// are gone.
uint64_t ResolveKey(const Surface& surface, const ResolveRegion& region, uint32_t level, uint32_t slice) {
  const uint64_t values[8] = {
      uint64_t(uintptr_t(&surface)),
      surface.serial,
      surface.writeCount,
      surface.formatWord,
      Pack(region.rect.left, region.rect.top),
      Pack(region.rect.right, region.rect.bottom),
      Pack(region.x, region.y),
      Pack(int32_t(level), int32_t(slice)),
  };
  uint64_t h = 0xCBF29CE484222325ull;
  for (uint64_t v : values) h = (h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2))) * 0x100000001B3ull;
  return h != 0 ? h : 1;
}

UtilityPush DepthResolvePush(const Surface& surface, const rhi::RenderRect& rect, int32_t x, int32_t y,
                             uint32_t slot, int32_t stencilSlot) {
  UtilityPush push{};
  push.scale[0] = 1.0f;
  push.scale[1] = 1.0f;
  push.translate[0] = float(ScaleCoord(rect.left, surface.scaleIndex) - ScaleCoord(x, surface.scaleIndex));
  push.translate[1] = float(ScaleCoord(rect.top, surface.scaleIndex) - ScaleCoord(y, surface.scaleIndex));
  push.textureIndex = slot;
  push.samplerIndex = stencilSlot >= 0 ? uint32_t(stencilSlot) : 1u;
  push.param0 = (surface.formatWord & 63) == kFloatDepthFormat ? 1.0f : 0.0f;
  push.param1 = std::bit_cast<uint32_t>(stencilSlot >= 0 ? 1.0f : 0.0f);
  return push;
}

bool DrawDepthResolve(Surface& surface, TextureRecord& destination, const rhi::RenderRect& rect, int32_t x,
                      int32_t y, bool writeWords) {
  Video& video = Video::Get();
  rhi::RenderCommandList* list = video.CurrentCommandList();
  const int32_t slot = SurfaceTextureSlot(&surface);
  if (list == nullptr || slot < 0 || destination.depthWordsFramebuffer == nullptr ||
      destination.depthWords == nullptr) {
    return false;
  }
  const uint32_t variant = surface.samples > 1 ? 1 : 0;
  rhi::RenderPipeline* full = video.depthResolvePipelines[variant].get();
  rhi::RenderPipeline* depthOnly = video.depthOnlyResolvePipelines[variant].get();
  if (full == nullptr) return false;
  rhi::RenderPipeline* pipeline = writeWords || depthOnly == nullptr ? full : depthOnly;

  static const uint32_t label = gpu_profile::InternString("depth resolves");
  gpu_profile::Mark(label);
  TextureRecord& words = *destination.depthWords;
  TransitionSurface(&surface, rhi::RenderTextureLayout::SHADER_READ);
  TransitionTexture(destination, rhi::RenderTextureLayout::COLOR_WRITE);
  TransitionTexture(words, rhi::RenderTextureLayout::COLOR_WRITE);
  list->setFramebuffer(destination.depthWordsFramebuffer.get());

  const rhi::RenderViewport viewport{0.0f, 0.0f, float(destination.hostWidth), float(destination.hostHeight), 0.0f,
                                     1.0f};
  list->setViewports(&viewport, 1);
  const int32_t sx = ScaleCoord(x, surface.scaleIndex);
  const int32_t sy = ScaleCoord(y, surface.scaleIndex);
  const rhi::RenderRect scissor{sx, sy, ScaleCoord(x + (rect.right - rect.left), surface.scaleIndex),
                                ScaleCoord(y + (rect.bottom - rect.top), surface.scaleIndex)};
  list->setScissors(&scissor, 1);
  list->setGraphicsPipelineLayout(video.utilityLayout.get());
  list->setPipeline(pipeline);
  list->setGraphicsDescriptorSet(video.textureSet.get(), 0);
  list->setGraphicsDescriptorSet(video.samplerSet.get(), 1);
  list->setGraphicsDescriptorSet(video.textureSet.get(), 2);

  const int32_t stencilSlot =
      writeWords && Tuned(drune::pavik_gpu::Tuning().depth_words_stencil) ? SurfaceDepthViewSlot(&surface) : kNoSlot;
  const UtilityPush push = DepthResolvePush(surface, rect, x, y, uint32_t(slot), stencilSlot);
  list->setGraphicsPushConstants(0, &push, 0, sizeof(push));
  list->drawInstanced(3, 1, 0, 0);
  TransitionTexture(destination, rhi::RenderTextureLayout::SHADER_READ);
  ForgetDrawBindings(true);
  return true;
}

void PrepareDepthWordsTexture(TextureRecord& destination) {
  if (!Tuned(drune::pavik_gpu::Tuning().depth_words_lazy)) return;
  TextureRecord::ResolveHistory& history = destination.resolve;
  history.wordsRead = true;
  if (history.wordsWritten) return;
  Surface* source = FindSurfaceBySerial(history.sourceSerial);
  const rhi::RenderRect rect{history.rect[0], history.rect[1], history.rect[2], history.rect[3]};
  if (source != nullptr && source->writeCount == history.sourceWrites &&
      DrawDepthResolve(*source, destination, rect, history.point[0], history.point[1], true)) {
    history.wordsWritten = true;
    // Depth-words bind kinds 1 and 2 of the resolves: the statistics' lazy
    // depth words written late, and needed but not written (read stale).
    drune::pavik_gpu::CountLazyDepthWords(1);
  } else {
    drune::pavik_gpu::CountLazyDepthWords(2);
  }
}

void RunResolveLocked(const uint8_t* image, uint32_t flags, const ClearRect* rect, uint32_t address,
                      const uint8_t* fetchWords, int32_t x, int32_t y, uint32_t level, uint32_t slice,
                      const float* colour, float depth, uint32_t stencil) {
  static const uint32_t label = gpu_profile::InternString("resolves");
  gpu_profile::Mark(label);
  Video& video = Video::Get();
  if (!video.EnsureCommandListLocked()) return;
  ResetCommandListState(video);
  if (image == nullptr) return;
  // The source picks one of the four colour-target words or the depth word
  // after them. Taken as an index into the device words, sources 5 to 7
  // would read the registers that follow the depth word as surface
  // addresses and make host surfaces of whatever they hold; they name no
  // target, so nothing is resolved and nothing cleared.
  const uint32_t source = flags & 7;
  if (source > kDepthSource) return;
  Surface* surface = GetHostSurface(device_words::Word(image, device_words::kRenderTargets + 4 * source));
  if (surface == nullptr) return;
  Trace(*surface, flags, rect, address, x, y, level, slice);

  if (address != 0) {
    if (surface->isDepth) {
      ResolveDepth(*surface, address, fetchWords, rect, x, y, level, slice);
    } else if (TextureRecord* destination =
                   ResolveTargetFor(address, surface->format, surface->scaleIndex, fetchWords)) {
      const ResolveRegion region = ClipResolve(rect, x, y, surface->width, surface->height,
                                               std::max(destination->width >> level, 1u),
                                               std::max(destination->height >> level, 1u));
      if (!region.Empty()) {
        const uint64_t key = ResolveKey(*surface, region, level, slice);
        if (Tuned(drune::pavik_gpu::Tuning().resolve_skip) && destination->resolve.lastKey == key) {
          // A resolve outcome of kind 0 to the resolves: the statistics'
          // colour resolve of an unchanged source not done again.
          drune::pavik_gpu::CountResolveSkipped(false);
        } else {
          // Only a resolve that copied something may let a later identical
          // one be skipped: a key kept for one that copied nothing (its
          // scratch target could not be made) would skip the next identical
          // resolve, which may copy, and leave the destination without the
          // source's picture.
          destination->resolve.lastKey = ResolveColour(*surface, *destination, region, slice) ? key : 0;
        }
      }
    }
  }
  if ((flags & (kResolveClearColour | kResolveClearDepth)) != 0) {
    ClearAfterResolve(*surface, flags, rect, colour, depth, stencil);
  }
}

}  // namespace pavik::gpu
