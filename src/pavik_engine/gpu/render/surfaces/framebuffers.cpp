/*
 * Finds or creates the framebuffer for a set of surfaces, and creates, swaps, transitions and
 * releases the depth images that a surface can exchange with its own. Framebuffers are owned by
 * one cache, with a four-slot memo of bare pointers in front of it. Both are keyed by surface
 * address and image serial, so an image swapped into a surface is told apart from the one it
 * replaced. Before an image is released, the framebuffers built on it have to leave the cache.
 */
#include <algorithm>
#include <array>
#include <vector>

#include "src/pavik_engine/gpu/backend/backend/device_diagnostics.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"

namespace pavik::gpu {
namespace {

// The address alone is not enough, since a surface can change its image while staying in place;
// the serial names the image. Unused places stay null with serial 0, so that equal sets compare
// equal.
struct FramebufferKey {
  std::array<const Surface*, 4> colors{};
  std::array<uint64_t, 4> colorSerials{};
  const Surface* depth = nullptr;
  uint64_t depthSerial = 0;
  bool operator==(const FramebufferKey&) const = default;
};

struct CacheEntry {
  FramebufferKey key;
  std::unique_ptr<rhi::RenderFramebuffer> framebuffer;
};

// The pointer is not owned. A slot counts only while its stamp equals the current change count,
// which keeps a pointer to a removed framebuffer from being returned.
struct FramebufferMemoSlot {
  FramebufferKey key;
  rhi::RenderFramebuffer* framebuffer = nullptr;
  uint64_t stamp = 0;
};

std::vector<CacheEntry>& Cache() {
  static std::vector<CacheEntry> cache;
  return cache;
}

std::array<FramebufferMemoSlot, 4> g_framebuffer_memo;

// Shifts slots 0 to 2 up by one and drops the last, so the memo runs from most to least recently
// used.
void PutFirst(const FramebufferKey& key, rhi::RenderFramebuffer* framebuffer) {
  std::move_backward(g_framebuffer_memo.begin(), g_framebuffer_memo.end() - 1, g_framebuffer_memo.end());
  g_framebuffer_memo[0] = {key, framebuffer, FramebufferChangeCount()};
}

template <typename Match>
void RemoveEntries(Match match) {
  std::vector<CacheEntry>& cache = Cache();
  for (size_t i = 0; i < cache.size();) {
    if (!match(cache[i].key)) {
      ++i;
      continue;
    }
    Video::Get().ReleaseFramebufferAfterFrame(cache[i].framebuffer);
    // The last entry fills the gap and the index stays put, so that the moved entry is tested too:
    // removing A from A, B, C leaves C, B, and C is looked at next.
    cache[i] = std::move(cache.back());
    cache.pop_back();
    NoteFramebufferChange();
  }
}

// The serial, views and slots travel with the texture, as they describe that image and not the
// surface holding it.
void ExchangeImages(Surface& s, DepthImage& i) {
  std::swap(s.texture, i.texture);
  std::swap(s.layout, i.layout);
  std::swap(s.serial, i.serial);
  std::swap(s.sampleView, i.sampleView);
  std::swap(s.sampleSlot, i.sampleSlot);
  std::swap(s.depthView, i.depthView);
  std::swap(s.depthSlot, i.depthSlot);
  std::swap(s.views, i.views);
}

}  // namespace

// Tries the memo, then the whole cache, then the device. The cache keeps ownership, so the caller
// must not hold the pointer past a removal. A failed creation is not remembered, and the next call
// tries again.
rhi::RenderFramebuffer* GetFramebufferLocked(uint32_t colorCount, Surface* const colors[4], Surface* depth) {
  const uint32_t n = std::min(colorCount, 4u);
  FramebufferKey key;
  for (uint32_t i = 0; i < n; ++i) {
    key.colors[i] = colors[i];
    key.colorSerials[i] = colors[i] != nullptr ? colors[i]->serial : 0;
  }
  key.depth = depth;
  key.depthSerial = depth != nullptr ? depth->serial : 0;

  const uint64_t stamp = FramebufferChangeCount();
  for (uint32_t k = 0; k < g_framebuffer_memo.size(); ++k) {
    if (g_framebuffer_memo[k].stamp != stamp || g_framebuffer_memo[k].framebuffer == nullptr ||
        !(g_framebuffer_memo[k].key == key))
      continue;
    // Moves the hit to the front and keeps the order of the others: a hit at k = 2 turns A, B, C,
    // D into C, A, B, D.
    if (k > 0)
      std::rotate(g_framebuffer_memo.begin(), g_framebuffer_memo.begin() + k, g_framebuffer_memo.begin() + k + 1);
    return g_framebuffer_memo[0].framebuffer;
  }
  for (const CacheEntry& entry : Cache()) {
    if (entry.key == key) {
      PutFirst(key, entry.framebuffer.get());
      return entry.framebuffer.get();
    }
  }

  std::array<const rhi::RenderTexture*, 4> textures{};
  uint32_t used = 0;
  // Attachments are taken up to the first gap: with A, null, C just A is attached.
  while (used < n && colors[used] != nullptr && colors[used]->texture != nullptr) {
    textures[used] = colors[used]->texture.get();
    ++used;
  }
  rhi::RenderFramebufferDesc desc;
  desc.colorAttachments = textures.data();
  desc.colorAttachmentsCount = used;
  desc.depthAttachment = depth != nullptr ? depth->texture.get() : nullptr;
  Video& video = Video::Get();
  std::unique_ptr<rhi::RenderFramebuffer> framebuffer =
      video.device != nullptr ? video.device->createFramebuffer(desc) : nullptr;
  if (framebuffer == nullptr) {
    PAVIK_LOG_ERROR("Framebuffer creation failed ({} color targets, depth {})", used, depth != nullptr);
    return nullptr;
  }
  rhi::RenderFramebuffer* result = framebuffer.get();
  Cache().push_back({key, std::move(framebuffer)});
  PutFirst(key, result);
  return result;
}

// Compares addresses and ignores serials, so it also drops framebuffers built on images the
// surface held earlier.
void ForgetFramebuffersOf(const Surface* surface) {
  RemoveEntries([surface](const FramebufferKey& key) {
    return key.depth == surface || std::find(key.colors.begin(), key.colors.end(), surface) != key.colors.end();
  });
}

// Finds framebuffers by image, wherever that image now is. The null test is needed because serial
// 0 also stands in keys without depth.
void ForgetFramebuffersOfDepthSerial(uint64_t serial) {
  RemoveEntries([serial](const FramebufferKey& key) { return key.depth != nullptr && key.depthSerial == serial; });
}

// Creates a second depth image with the surface's scaled size, format and sample count, so that
// the two can be exchanged. The fresh serial keeps it from matching framebuffers cached for
// another image.
bool Surface::CreateHandOverImage(DepthImage& image) const {
  Video& video = Video::Get();
  rhi::RenderTextureDesc desc;
  desc.dimension = rhi::RenderTextureDimension::TEXTURE_2D;
  desc.width = ScaledWidth();
  desc.height = ScaledHeight();
  desc.depth = 1;
  desc.mipLevels = 1;
  desc.arraySize = 1;
  desc.multisampling.sampleCount = samples;
  desc.format = format;
  desc.flags = rhi::RenderTextureFlag::DEPTH_TARGET;
  image.texture = video.device != nullptr ? video.device->createTexture(desc) : nullptr;
  // The wrapper can exist without a native object behind it, so the pointer alone does not prove
  // success.
  if (!IsNativeObjectPresent(image.texture.get())) {
    image.texture.reset();
    ReportDeviceLost(video.device.get());
    return false;
  }
  image.texture->setName("pavik depth surface (hand-over)");
  image.layout = rhi::RenderTextureLayout::UNDEFINED;
  image.serial = NextSurfaceSerial();
  image.width = int32_t(desc.width);
  image.height = int32_t(desc.height);
  image.format = format;
  image.samples = samples;
  image.formatWord = formatWord;
  return true;
}

// After the exchange the image object holds what was the surface's, so its size and format are
// filled in from the surface. Framebuffers of the outgoing image may stay cached under its serial
// and match again once it is swapped back.
void SwapSurfaceImage(Surface& surface, DepthImage& image) {
  NoteSurfaceImageChange();
  ExchangeImages(surface, image);
  image.width = int32_t(surface.ScaledWidth());
  image.height = int32_t(surface.ScaledHeight());
  image.format = surface.format;
  image.samples = surface.samples;
  image.formatWord = surface.formatWord;
}

// Framebuffers go first, while the serial still identifies them, then slots and views, and the
// texture they refer to last. The releases are queued for after the frame, as recorded commands
// may still use the objects.
void DepthImage::ReleaseResources() {
  ForgetFramebuffersOfDepthSerial(serial);
  Video& video = Video::Get();
  for (KeyedView& entry : views) {
    if (entry.slot >= 0) video.ReleaseTextureSlotAfterFrame(uint32_t(entry.slot));
    video.ReleaseTextureViewAfterFrame(entry.view);
  }
  views.clear();
  if (sampleSlot >= 0) video.ReleaseTextureSlotAfterFrame(uint32_t(sampleSlot));
  video.ReleaseTextureViewAfterFrame(sampleView);
  if (depthSlot >= 0) video.ReleaseTextureSlotAfterFrame(uint32_t(depthSlot));
  video.ReleaseTextureViewAfterFrame(depthView);
  video.ReleaseTextureAfterFrame(texture);
  // With the slots reset, a second call does not hand back numbers that may by then belong to
  // another texture.
  sampleSlot = depthSlot = kNoSlot;
}

void TransitionDepthImage(DepthImage& image, rhi::RenderTextureLayout layout) {
  if (image.texture == nullptr || image.layout == layout) return;
  rhi::RenderCommandList* list = Video::Get().CurrentCommandList();
  if (list == nullptr) return;
  const rhi::RenderTextureBarrier barrier{image.texture.get(), layout};
  list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
  // Recorded only once the barrier is in the list. Without a list the old layout stands, and a
  // later call issues the barrier.
  image.layout = layout;
}

}  // namespace pavik::gpu
