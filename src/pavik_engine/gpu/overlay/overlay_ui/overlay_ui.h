#pragma once
// The renderer's own overlay: an ImGui context of its own, fed with the game
// window's input, run about every 16 ms on the UI thread over the overlay
// panels, and drawn by every present over the game's picture and the
// runtime's dialogs. A tick publishes a whole frame and the texture requests
// ImGui made; the present applies the requests and draws the frame.

#include <cstdint>
#include <functional>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/backend/video/video.h"

namespace pavik::gpu::overlay {

// Something the overlay draws: Draw runs with the overlay's ImGui context
// current, between its new frame and its render.
class OverlayPanel {
 public:
  virtual ~OverlayPanel() = default;
  virtual void Draw() = 0;
};

// The panel list. Not owned; a panel is removed before it is destroyed.
void AddPanel(OverlayPanel* panel);
void RemovePanel(OverlayPanel* panel);

// Hands a call to the UI thread.
using UiThreadPoster = std::function<void(std::function<void()>)>;

// Hooks the game window, makes the overlay's ImGui context and starts the
// tick thread; false without a game window or poster. Once started, later
// calls return true and do nothing.
bool Start(UiThreadPoster poster);
// Ends the tick thread and unhooks the window; the context and the
// published state stay.
void Stop();

// One overlay frame: input, panels, textures, draw lists. UI thread.
void Tick();

// Applies the texture requests and draws the last frame into the bound
// framebuffer of `width` x `height` pixels. Present path, device mutex held.
void DrawAtPresent(rhi::RenderCommandList* list, uint32_t width, uint32_t height);
// The same on a given Video (DrawAtPresent draws on the renderer's).
void DrawAtPresentOn(Video& video, rhi::RenderCommandList* list, uint32_t width, uint32_t height);

}  // namespace pavik::gpu::overlay
