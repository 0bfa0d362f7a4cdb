#pragma once
// Presentation: the game's front buffer fitted into the window with the
// game's gamma, the overlays on top, the frame ended and presented; and the
// overlay pump's re-present while the game stalls.

#include <cstdint>
#include <functional>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/backend/present/present_source.h"

namespace pavik::gpu {

class Video;

// What the present path asks of the draw path and the texture cache, which
// install it; while a lookup is missing, a stalled present shows no image
// and the diagnostic texture is not shown.
struct PresentTextureLookup {
  // The host texture of the guest texture object at an address (the draw
  // path's TextureViewForAddress); an empty source when there is none.
  std::function<PresentSource(uint32_t address)> textureViewForAddress;
  // The host texture at an address is a resolve destination (TextureFlagAt).
  std::function<bool(uint32_t address)> isResolveDestination;
  // drune_pavik_diag_show_texture: the texture cache's record at an address
  // as a source with its host size, when it has a host texture and a slot,
  // is two-dimensional and not a stacked array; else an empty source.
  std::function<PresentSource(uint32_t address)> diagnosticTexture;
};
void SetPresentTextureLookup(PresentTextureLookup lookup);

// What the present path asks of the overlays, which install it; while it is
// missing no overlay of the renderer's own is drawn, and a stalled present
// finds no overlay work.
struct PresentOverlay {
  // Draws the renderer's own overlay into the bound framebuffer of `width`
  // x `height` on a Video (overlay::DrawAtPresentOn). Device mutex held.
  std::function<void(Video& video, rhi::RenderCommandList* list, uint32_t width, uint32_t height)> draw;
  // The latest published overlay frame holds a draw (overlay::HasWork).
  std::function<bool()> hasWork;
};
void SetPresentOverlay(PresentOverlay overlay);

// The frame's present on the render thread (null: no game image).
void Present(const PresentSource* source);
// The overlay pump's re-present (about every 16 ms): only while the game has
// no device or has not presented for 100 ms, and never waiting for the
// device mutex.
void PresentStalledFrame();

// The present itself; device mutex held.
void PresentLocked(Video& video, const PresentSource* source);
// Draws the source fitted into the bound framebuffer of `width` x `height`.
void DrawGameImage(Video& video, const PresentSource& source, uint32_t width, uint32_t height);
// Recreates the swap chain and its targets for the window's size.
void RebuildSwapChainLocked(Video& video);

}  // namespace pavik::gpu
