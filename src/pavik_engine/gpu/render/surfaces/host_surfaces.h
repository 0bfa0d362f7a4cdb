#pragma once
// Host render targets of the guest's EDRAM surfaces: one host texture per
// (EDRAM base, pitch, multisample code, depth flag, scale, host format) key,
// shared by every guest surface object that describes it, created at the
// internal render resolution and grown on demand. Render thread under the
// Video's device mutex.

#include <cstdint>
#include <memory>
#include <vector>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/render/draw/state/format_helpers.h"
#include "src/pavik_engine/gpu/render/surfaces/keyed_view.h"

namespace pavik::gpu {

struct DepthImage;

struct Surface {
  uint32_t guestAddress = 0;
  uint32_t sizeWord = 0, infoWord = 0, formatWord = 0;
  uint32_t width = 0, height = 0;  // guest pixels; only ever grow
  uint32_t scaleIndex = 0;
  bool isDepth = false;
  rhi::RenderFormat format = rhi::RenderFormat::UNKNOWN;
  uint32_t samples = 1;
  std::unique_ptr<rhi::RenderTexture> texture;
  rhi::RenderTextureLayout layout = rhi::RenderTextureLayout::UNDEFINED;
  uint64_t serial = 0;
  std::unique_ptr<rhi::RenderTextureView> sampleView;
  int32_t sampleSlot = kNoSlot;
  std::unique_ptr<rhi::RenderTextureView> depthView;
  int32_t depthSlot = kNoSlot;
  std::vector<KeyedView> views;
  // The textures linked to this surface and the draw path's link flag.
  // Nothing links a texture to a surface yet: the draw path's link
  // procedure is missing (when a texture is linked, with which serial and
  // count, when a binding drops the link, and how a depth surface refreshes
  // its links before its image goes), so the count stays 0 and only a
  // texture's release would take one back.
  uint32_t linkedTextures = 0;
  bool linkFlag = false;
  // The draw path's target binding keeps per-surface state here.
  int32_t targetState0 = -1;
  int32_t targetState1 = -1;
  // Raised by every draw and clear that writes the surface; a resolve that
  // finds it unchanged since an identical resolve need not copy again.
  uint64_t writeCount = 0;
  // Set by every draw into this depth surface with the stencil test on.
  bool stencilUsed = false;

  uint32_t ScaledWidth() const;
  uint32_t ScaledHeight() const;
  // Hands the image, its views, slots and framebuffers to the deferred
  // releases; the record stays.
  void ReleaseImage();
  // Gives `image` a new depth texture shaped like this surface.
  bool CreateHandOverImage(DepthImage& image) const;
};

// A depth surface's image taken over by the textures that still sample it.
struct DepthImage {
  std::unique_ptr<rhi::RenderTexture> texture;
  rhi::RenderTextureLayout layout = rhi::RenderTextureLayout::UNDEFINED;
  uint64_t serial = 0;
  std::unique_ptr<rhi::RenderTextureView> sampleView;
  int32_t sampleSlot = kNoSlot;
  std::unique_ptr<rhi::RenderTextureView> depthView;
  int32_t depthSlot = kNoSlot;
  std::vector<KeyedView> views;
  int32_t width = 0, height = 0;
  rhi::RenderFormat format = rhi::RenderFormat::UNKNOWN;
  uint32_t samples = 1;
  uint32_t formatWord = 0;

  void ReleaseResources();
};

// The surface key of a guest surface's words at a scale index.
uint64_t SurfaceKey(const SurfaceInfo& info, uint32_t scaleIndex);
bool IsDepthSurfaceFormat(uint32_t formatWord);

// The host surface of the guest surface object at `address` (0 gives null).
Surface* GetHostSurface(uint32_t address);
// The table path, with the host pointer of the words at address + 24.
Surface* GetHostSurfaceSlow(uint32_t address, const uint8_t* words);
// The guest surface object at `address` was destroyed.
void ReleaseHostSurface(uint32_t address);
// Every other colour surface with a texture over the same EDRAM (same key
// bits 0-31, another host format).
void SurfaceAliases(const Surface* surface, std::vector<Surface*>& aliases);
Surface* FindSurfaceBySerial(uint64_t serial);
void TransitionSurface(Surface* surface, rhi::RenderTextureLayout layout);
int32_t SurfaceTextureSlot(Surface* surface);
int32_t SurfaceDepthViewSlot(Surface* surface);
int32_t BindSurfaceView(rhi::RenderTexture* texture, rhi::RenderFormat format, std::vector<KeyedView>& views,
                        uint32_t mapping);
// Surfaces with a texture and their bytes.
void SurfaceMemory(uint64_t& count, uint64_t& bytes);
// The next serial of the counter that surfaces and depth images share.
uint64_t NextSurfaceSerial();

// --- framebuffers and the depth hand-over -----------------------------------

rhi::RenderFramebuffer* GetFramebufferLocked(uint32_t colorCount, Surface* const colors[4], Surface* depth);
// Exchanges the images of a surface and a depth image.
void SwapSurfaceImage(Surface& surface, DepthImage& image);
void TransitionDepthImage(DepthImage& image, rhi::RenderTextureLayout layout);
// Removes every cached framebuffer that uses `surface` (as a colour target
// or as depth) or, with a depth serial, whose depth serial is that one.
void ForgetFramebuffersOf(const Surface* surface);
void ForgetFramebuffersOfDepthSerial(uint64_t serial);

}  // namespace pavik::gpu
